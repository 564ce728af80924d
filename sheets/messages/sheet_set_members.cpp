/*
 * Resolves a sheet by name through the set's manager and then asks that sheet for a row by id,
 * key, position or text. All the look-ups share FindSheet, which fills sheetOut and, for the
 * Loaded forms, gives up while loads are pending.
 */
#include "sheets/messages/sheet_set_members.h"

namespace orvyn::sheets {

namespace {

Sheet* FindSheet(SheetSet& sheets, const std::string& sheetName, bool onlyWhenLoaded,
                 Sheet** sheetOut) {
  // Cleared first, so that the early return below cannot leave a stale pointer with the caller.
  // While loads are pending the result is null even for a sheet that exists.
  if (sheetOut != nullptr)
    *sheetOut = nullptr;
  SheetManager& manager = sheets.GetManager();
  if (onlyWhenLoaded && manager.IsLoading())
    return nullptr;
  Sheet* sheet = manager.GetSheet(sheetName);
  if (sheetOut != nullptr)
    *sheetOut = sheet;
  return sheet;
}

}  // namespace

SheetRowHandlePtr GetSheetRow(SheetSet& sheets, const std::string& sheetName, uint32_t rowId,
                              Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, false, sheetOut);
  return sheet != nullptr ? sheet->GetRow(rowId) : nullptr;
}

SheetRowHandlePtr GetLoadedSheetRow(SheetSet& sheets, const std::string& sheetName, uint32_t rowId,
                                    Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, true, sheetOut);
  return sheet != nullptr ? sheet->GetRow(rowId) : nullptr;
}

SheetRowHandlePtr GetLoadedSheetSubRow(SheetSet& sheets, const std::string& sheetName,
                                       uint32_t rowId, uint16_t subKey, Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, true, sheetOut);
  if (sheet == nullptr)
    return nullptr;
  SheetRowKey key;
  key.Set(rowId, &subKey, 1);
  return sheet->GetRowByKey(key);
}

SheetRowHandlePtr GetLoadedSheetRowAt(SheetSet& sheets, const std::string& sheetName, int position,
                                      int64_t* rowIdOut, Sheet** sheetOut) {
  // Set before the sheet is looked up, so -1 also stands for a missing sheet or pending loads. The
  // 64-bit type keeps -1 apart from every 32-bit row id.
  if (rowIdOut != nullptr)
    *rowIdOut = -1;
  Sheet* sheet = FindSheet(sheets, sheetName, true, sheetOut);
  if (sheet == nullptr)
    return nullptr;
  int64_t rowId = -1;
  SheetRowHandlePtr row = sheet->GetRowByPosition(position, &rowId);
  if (rowIdOut != nullptr)
    *rowIdOut = rowId;
  return row;
}

SheetRowHandlePtr FindSheetRowByText(SheetSet& sheets, const std::string& sheetName, int column,
                                     std::string_view text, uint32_t* rowIdOut, Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, false, sheetOut);
  if (sheet == nullptr)
    return nullptr;
  uint32_t rowId = 0;
  SheetRowHandlePtr row = sheet->FindRowIdByText(column, text, &rowId);
  // Without a match rowIdOut keeps its old value, unlike in GetLoadedSheetRowAt, so test the
  // returned handle before reading the id.
  if (row && rowIdOut != nullptr)
    *rowIdOut = rowId;
  return row;
}

}  // namespace orvyn::sheets
