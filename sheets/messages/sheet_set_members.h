#pragma once
// The updater's row look-ups by sheet name over a sheet set (its language change that waits and
// its full reload are SheetSet members).
#include <cstdint>
#include <string>
#include <string_view>

#include "sheets/library/sheet.h"
#include "sheets/library/sheet_manager.h"
#include "sheets/library/sheet_set.h"

namespace orvyn::sheets {

// Row look-ups by sheet name. Each answers null when the sheet or the row is missing and hands
// the sheet out through sheetOut when asked (null when missing). The Loaded forms answer null
// while the manager has loads pending.
SheetRowHandlePtr GetSheetRow(SheetSet& sheets, const std::string& sheetName, uint32_t rowId,
                              Sheet** sheetOut = nullptr);
SheetRowHandlePtr GetLoadedSheetRow(SheetSet& sheets, const std::string& sheetName, uint32_t rowId,
                                    Sheet** sheetOut = nullptr);
// The sub-row of a row with one sub-key.
SheetRowHandlePtr GetLoadedSheetSubRow(SheetSet& sheets, const std::string& sheetName,
                                       uint32_t rowId, uint16_t subKey, Sheet** sheetOut = nullptr);
// The row at a position of the sheet's row order; its id goes to rowIdOut (-1 when none).
SheetRowHandlePtr GetLoadedSheetRowAt(SheetSet& sheets, const std::string& sheetName, int position,
                                      int64_t* rowIdOut, Sheet** sheetOut = nullptr);
// The first row whose text in the column equals text (compared as stored); its id goes to
// rowIdOut.
SheetRowHandlePtr FindSheetRowByText(SheetSet& sheets, const std::string& sheetName, int column,
                                     std::string_view text, uint32_t* rowIdOut,
                                     Sheet** sheetOut = nullptr);

}  // namespace orvyn::sheets
