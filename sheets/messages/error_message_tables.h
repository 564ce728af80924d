#pragma once
// Which error text a thread's error codes select: a whole sequence of codes, or the oldest code
// that has a text of its own.
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/errors/error_code_list.h"

namespace orvyn::sheets {

inline constexpr int32_t ERROR_CODE_BAD_PROGRAM_FILES = 409;  // selects row 11041
inline constexpr int32_t ERROR_CODE_VERSION_MISMATCH = 410;   // selects row 11042
inline constexpr int32_t ERROR_ROW_BAD_PROGRAM_FILES = 11041;
inline constexpr int32_t ERROR_ROW_INCONSISTENT_VERSIONS = 11042;

struct ErrorSequenceRow {
  // Newest first: the reverse of the order in which the HTTP client, the patch client and the
  // programs push them.
  std::vector<int32_t> codes;
  int32_t messageId;
};

struct ErrorPairRow {
  int32_t code;
  int32_t messageId;
};

// In the order they are tried; the first row whose codes equal the whole sequence wins.
std::span<const ErrorSequenceRow> ErrorSequenceTable();
std::span<const ErrorPairRow> ErrorPairTable();
// The first row of the sequence table whose codes equal the whole of codes (held oldest first,
// so read back to front), or null.
const ErrorSequenceRow* FindSequenceRow(const foundation::ErrorCodeList& codes);
// The pair of the oldest of codes that has one, or null.
const ErrorPairRow* FindPairRow(const foundation::ErrorCodeList& codes);

}  // namespace orvyn::sheets
