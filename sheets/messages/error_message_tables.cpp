#include "sheets/messages/error_message_tables.h"

#include <algorithm>

namespace orvyn::sheets {

std::span<const ErrorSequenceRow> ErrorSequenceTable() {
  static const std::vector<ErrorSequenceRow> table = {
      {{30413, 10009, 19900, 12152}, 11071},
      {{30413, 10009, 19900, 12030}, 11071},
      {{30413, 10009, 10019}, 11070},
      {{11005, 20641, 20643}, 11080},
      {{11006, 20641, 20643}, 11080},
      {{30413, 20495}, 11044},
      {{30605, 10009, 10020}, 11045},
      {{11005, 20815, 20866, 19900, 32}, 11047},
      {{30605, 10009, 19900, 10045}, 11048},
      {{20447, 20446}, 11007},
      {{20447, 10009, 19900, static_cast<int32_t>(0x80710102u)}, 11007},
      // A 409 or 410 anywhere decides the text before this table is consulted, so these three
      // rows never match; they are kept so the table reads as the codes were meant.
      {{30410, 20457, 409}, 11081},
      {{30410, 30607, 20457, 410}, 11042},
      {{30410, 30607, 20457, 409}, 11041},
  };
  return table;
}

std::span<const ErrorPairRow> ErrorPairTable() {
  static const ErrorPairRow table[] = {
      {20448, 11050}, {20446, 11007}, {20402, 11019}, {20403, 11017},
      {20459, 11051}, {20457, 11008}, {20461, 11059}, {20462, 11060},
  };
  return table;
}

const ErrorSequenceRow* FindSequenceRow(const foundation::ErrorCodeList& codes) {
  for (const ErrorSequenceRow& row : ErrorSequenceTable()) {
    if (std::equal(row.codes.begin(), row.codes.end(), codes.rbegin(), codes.rend()))
      return &row;
  }
  return nullptr;
}

const ErrorPairRow* FindPairRow(const foundation::ErrorCodeList& codes) {
  // The oldest code is usually a raw system or HTTP value; the code that names the failure is
  // the first one above it that has a text.
  for (const int32_t code : codes) {
    for (const ErrorPairRow& pair : ErrorPairTable()) {
      if (pair.code == code)
        return &pair;
    }
  }
  return nullptr;
}

}  // namespace orvyn::sheets
