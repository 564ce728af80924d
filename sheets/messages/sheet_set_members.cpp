#include "sheets/messages/sheet_set_members.h"

namespace orvyn::sheets {

namespace {

Sheet* FindSheet(SheetSet& sheets, const std::string& sheetName, bool onlyWhenLoaded,
                 Sheet** sheetOut) {
  if (sheetOut != nullptr) *sheetOut = nullptr;
  SheetManager& manager = sheets.GetManager();
  if (onlyWhenLoaded && manager.IsLoading()) return nullptr;
  Sheet* sheet = manager.GetSheet(sheetName);
  if (sheetOut != nullptr) *sheetOut = sheet;
  return sheet;
}

}  // namespace

bool SetLanguageAndWait(SheetManager& manager, int language, uint32_t maxWaitMs,
                        const platform::Clock& clock, platform::Sleeper& sleeper) {
  const bool accepted = manager.SetLanguage(language);
  if (!accepted) return false;
  const uint32_t start = clock.TickCount();
  for (;;) {
    manager.Tick();
    if (!manager.IsLoading()) return accepted;
    // Unsigned difference: correct across a wrap of the tick.
    if (clock.TickCount() - start >= maxWaitMs) return false;
    sleeper.SleepMs(1);
  }
}

bool SetLanguageAndWait(SheetSet& sheets, int language, uint32_t maxWaitMs,
                        const platform::Clock& clock, platform::Sleeper& sleeper) {
  return SetLanguageAndWait(sheets.GetManager(), language, maxWaitMs, clock, sleeper);
}

bool ReloadSheets(SheetSet& sheets) { return sheets.GetManager().Reload(nullptr, false, true); }

SheetRowHandlePtr GetSheetRow(SheetSet& sheets, const std::string& sheetName, uint32_t rowId,
                              Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, false, sheetOut);
  return sheet != nullptr ? sheet->GetRow(rowId) : nullptr;
}

SheetRowHandlePtr GetLoadedSheetRow(SheetSet& sheets, const std::string& sheetName,
                                    uint32_t rowId, Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, true, sheetOut);
  return sheet != nullptr ? sheet->GetRow(rowId) : nullptr;
}

SheetRowHandlePtr GetLoadedSheetSubRow(SheetSet& sheets, const std::string& sheetName,
                                       uint32_t rowId, uint16_t subKey, Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, true, sheetOut);
  if (sheet == nullptr) return nullptr;
  SheetRowKey key;
  key.Set(rowId, &subKey, 1);
  return sheet->GetRowByKey(key);
}

SheetRowHandlePtr GetLoadedSheetRowAt(SheetSet& sheets, const std::string& sheetName,
                                      int position, int64_t* rowIdOut, Sheet** sheetOut) {
  if (rowIdOut != nullptr) *rowIdOut = -1;
  Sheet* sheet = FindSheet(sheets, sheetName, true, sheetOut);
  if (sheet == nullptr) return nullptr;
  int64_t rowId = -1;
  SheetRowHandlePtr row = sheet->GetRowByPosition(position, &rowId);
  if (rowIdOut != nullptr) *rowIdOut = rowId;
  return row;
}

SheetRowHandlePtr FindSheetRowByText(SheetSet& sheets, const std::string& sheetName, int column,
                                     std::string_view text, uint32_t* rowIdOut,
                                     Sheet** sheetOut) {
  Sheet* sheet = FindSheet(sheets, sheetName, false, sheetOut);
  if (sheet == nullptr) return nullptr;
  uint32_t rowId = 0;
  SheetRowHandlePtr row = sheet->FindRowIdByText(column, text, &rowId);
  if (row && rowIdOut != nullptr) *rowIdOut = rowId;
  return row;
}

}  // namespace orvyn::sheets
