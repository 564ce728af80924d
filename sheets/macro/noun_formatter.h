#pragma once
// Noun formatters: print a noun of a noun sheet with the words its language's grammar needs
// around it (counter word, article, adjective ending, case), taken from the "Attributive" sheet.
//
// Sheets and rows are looked up through the manager on every call and no row is kept between
// calls, so a reload or an unloaded sheet never leaves a formatter with a stale pointer.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/text/utf8_string.h"
#include "sheets/library/sheet.h"
#include "sheets/library/sheet_manager.h"

namespace orvyn::sheets {

inline constexpr const char* ATTRIBUTIVE_SHEET_NAME = "Attributive";

struct NounRequest {
  foundation::Utf8String sheetName;  // the noun sheet
  int32_t caseIndex = 0;             // 0-based; every formatter has only case 0
  int32_t nounRow = 0;
  int32_t count = 1;           // printed in place of "[n]"
  int32_t attributiveRow = 0;  // row of "Attributive" with the article texts
  int32_t extra = 0;           // German grammatical case, 0-based
};

// A row looked up for the length of one call.
struct HeldRow {
  SheetRowHandlePtr handle;
  SheetRow* row = nullptr;
  const Sheet* sheet = nullptr;
  bool IsValid() const noexcept { return row != nullptr && row->IsLoaded(); }
};

// The signed byte at an integer cell, for the grammar rules. A negative column number is a
// literal: ~column. Empty when the column does not exist or holds no integer (texts, floats,
// blocks).
std::optional<int32_t> ColumnByte(const HeldRow& row, int column);
// Text of a text column; empty when the column does not exist or is not a text column.
std::optional<foundation::Utf8String> ColumnText(const HeldRow& row, int column);

class NounFormatter {
 public:
  NounFormatter(SheetManager& manager, std::string nounSheet);
  virtual ~NounFormatter();
  NounFormatter(const NounFormatter&) = delete;
  NounFormatter& operator=(const NounFormatter&) = delete;

  // Writes the noun form into out (replacing what was there); false when a needed sheet, row,
  // column or case is missing (out is then left alone).
  virtual bool Format(const NounRequest& request, foundation::Utf8String& out) = 0;

 protected:
  HeldRow GetNounRow(int32_t rowId) const;
  HeldRow GetAttributiveRow(int32_t rowId) const;
  static void ReplaceCount(foundation::Utf8String& text, int32_t count);

  SheetManager& m_manager;
  std::string m_nounSheet;
};

// Parses "NAME;number[;count]". Returns the case name's index (SET, SGL, SGG, PLR, PLG, GEN, VOW,
// CNT, DEF -> 0-8), -1 for another name, -2 for fewer than two or more than three fields. The
// number is stored as ~number when its field starts with '='; count is the third field - 1, or 0.
int ParseNounToken(const foundation::Utf8String& text, int32_t& number, int32_t& count);

}  // namespace orvyn::sheets
