/*
 * Reads cells of one decoded row at the column offsets its sheet gives, and returns the row's data
 * to that sheet on release.
 */
#include "sheets/library/sheet_row.h"

#include "sheets/library/big_endian.h"
#include "sheets/library/sheet.h"

namespace orvyn::sheets {

const uint8_t* SheetRow::CellPointer(int column) const {
  if (m_data == nullptr || m_sheet == nullptr)
    return nullptr;
  const Sheet::Column* c = m_sheet->GetColumn(column);
  return c == nullptr ? nullptr : m_data + c->offset;
}

const char* SheetRow::GetText(int column) const {
  if (m_data == nullptr || m_sheet == nullptr)
    return "";
  const Sheet::Column* c = m_sheet->GetColumn(column);
  if (c == nullptr || c->type != kColumnText)
    return "";
  const uint8_t* cell = m_data + c->offset;
  if (m_sheet->GetVersion() < 3) {
    const uint8_t* block = LoadUnaligned<const uint8_t*>(cell);
    return block == nullptr ? "" : reinterpret_cast<const char*>(block + 4);
  }
  // The low 24 bits are a distance from the cell itself, so a cell at row offset 8 holding 0x20
  // has its text at row offset 40.
  const uint32_t distance = LoadUnaligned<uint32_t>(cell) & 0xFFFFFFu;
  return reinterpret_cast<const char*>(cell + distance);
}

void SheetRow::Release() {
  if (m_data != nullptr && m_sheet != nullptr) {
    m_sheet->FreeRowData(m_data);
  }
  // Cleared so that a second Release frees nothing.
  m_data = nullptr;
}

}  // namespace orvyn::sheets
