/*
 * Provides the lookups and text steps that the language formatters share. Row lookups go from
 * sheet name to sheet to row handle, and a miss at any step comes back as a HeldRow that fails
 * IsValid. The column readers check that row and the column's type before they touch a cell, and
 * report a miss as an empty optional, so callers can chain lookups and test the results together.
 * A separate parser splits a noun token into a case index and two numbers.
 */
#include "sheets/macro/noun_formatter.h"

#include <array>
#include <vector>

#include "foundation/text/text_split.h"
#include "sheets/library/sheet_header_reader.h"
#include "sheets/macro/number_format.h"

namespace orvyn::sheets {

using foundation::Utf8String;

namespace {

// The handle is stored next to the raw row pointer obtained from it, so both last as long as the
// HeldRow. Negative ids are refused before the cast, which would turn -1 into 4294967295.
HeldRow GetRow(SheetManager& manager, const std::string& sheetName, int32_t rowId) {
  HeldRow held;
  Sheet* sheet = manager.GetSheet(sheetName);
  if (sheet == nullptr || rowId < 0) {
    return held;
  }
  held.handle = sheet->GetRow(static_cast<uint32_t>(rowId));
  if (held.handle) {
    held.row = held.handle->GetRow();
    held.sheet = sheet;
  }
  return held;
}

}  // namespace

// A negative column needs no valid row: -1 yields 0 and -3 yields 2.
std::optional<int32_t> ColumnByte(const HeldRow& row, int column) {
  if (column < 0) {
    return ~column;
  }
  if (!row.IsValid() || row.sheet->GetColumn(column) == nullptr) {
    return std::nullopt;
  }
  const uint8_t* cell = row.row->CellPointer(column);
  if (cell == nullptr) {
    return std::nullopt;
  }
  switch (row.sheet->GetColumnType(column)) {
    // Integer cells only; the grammar reads their first byte, as the sheets store small numbers.
    case kColumnByte:
    case kColumnInt8:
    case kColumnUInt8:
    case kColumnPackedByte:
    case kColumnInt16:
    case kColumnUInt16:
    case kColumnInt32:
    case kColumnUInt32:
    case kColumnInt64:
    case kColumnUInt64:
      // The signed cast makes a first byte of 0xFF read as -1, so results from cells lie between
      // -128 and 127.
      return static_cast<int8_t>(cell[0]);
    default:
      return std::nullopt;
  }
}

std::optional<Utf8String> ColumnText(const HeldRow& row, int column) {
  if (!row.IsValid() || column < 0 || row.sheet->GetColumn(column) == nullptr ||
      row.sheet->GetColumnType(column) != kColumnText) {
    return std::nullopt;
  }
  return Utf8String(row.row->GetText(column));
}

// The manager is held by reference and must outlive the formatter.
NounFormatter::NounFormatter(SheetManager& manager, std::string nounSheet)
    : m_manager(manager), m_nounSheet(std::move(nounSheet)) {}

NounFormatter::~NounFormatter() = default;

HeldRow NounFormatter::GetNounRow(int32_t rowId) const {
  return GetRow(m_manager, m_nounSheet, rowId);
}

HeldRow NounFormatter::GetAttributiveRow(int32_t rowId) const {
  return GetRow(m_manager, ATTRIBUTIVE_SHEET_NAME, rowId);
}

void NounFormatter::ReplaceCount(Utf8String& text, int32_t count) {
  // The divisor 10 matters even in the plain style, because FormatNumber prints hexadecimal when
  // the divisor is not a multiple of 10.
  text.ReplaceAll(Utf8String("[n]"), FormatNumber(count, 10, NUMBER_STYLE_PLAIN, Utf8String()));
}

int ParseNounToken(const Utf8String& text, int32_t& number, int32_t& count) {
  // Built once, on first use; static initialisation is thread-safe.
  static const std::array<Utf8String, 9> NAMES = {"SET", "SGL", "SGG", "PLR", "PLG",
                                                  "GEN", "VOW", "CNT", "DEF"};
  std::vector<Utf8String> fields;
  foundation::SplitByAnyOf(text, Utf8String(";"), fields);
  if (fields.size() < 2 || fields.size() > 3) {
    return -2;
  }
  const int32_t value = fields[1].ToInt(10);
  number = fields[1].ByteLength() > 0 && fields[1].ByteAt(0) == '=' ? ~value : value;
  // The subtraction is done unsigned so that the lowest integer wraps instead of overflowing. A
  // third field of "3" gives 2.
  count = fields.size() == 3 ? static_cast<int32_t>(static_cast<uint32_t>(fields[2].ToInt(10)) - 1u)
                             : 0;
  // Both outputs are already written here, so they are set even when the name is unknown; a wrong
  // field count returns earlier and leaves them untouched.
  for (size_t i = 0; i < NAMES.size(); ++i) {
    if (fields[0] == NAMES[i]) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace orvyn::sheets
