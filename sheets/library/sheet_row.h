#pragma once

#include <cstdint>

namespace orvyn::sheets {

class Sheet;

// One decoded sub-row: its in-memory row (from the provider's allocator) and the sheet that
// knows its columns. Row objects come from the SheetRowPool.
class SheetRow {
 public:
  bool IsLoaded() const { return m_data != nullptr; }
  // Address of the column's cell, or null when the row is empty or the column does not exist.
  const uint8_t* CellPointer(int column) const;
  // Text of a text column; an empty text for an empty row or a column that is not text.
  const char* GetText(int column) const;
  // Frees the row's data (and the text blocks of a version-2 row); the row is then empty.
  void Release();

  Sheet* GetSheet() const { return m_sheet; }
  uint8_t* GetData() const { return m_data; }
  void Assign(Sheet* sheet, uint8_t* data) {
    m_sheet = sheet;
    m_data = data;
  }

 private:
  uint8_t* m_data = nullptr;
  Sheet* m_sheet = nullptr;
};

// Two pointers: 16 bytes in 64-bit programs, 8 in the 32-bit boot programs.
static_assert(sizeof(SheetRow) == 2 * sizeof(void*));

}  // namespace orvyn::sheets
