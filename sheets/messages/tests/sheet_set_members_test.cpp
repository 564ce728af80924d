/*
 * Exercises the helpers that find rows in a SheetSet by sheet name, by row id, position or text.
 * They return a row handle that is empty when nothing is found, and some also report the sheet or
 * row id through an optional pointer. The SheetSet has to be opened first.
 */
#include "sheets/messages/sheet_set_members.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orvyn::sheets {
namespace {

TEST(SheetSetMembers, RowLookUpsByName) {
  SheetSet sheets;
  ASSERT_TRUE(sheets.Open("root.exl", kSheetLanguageEnglish));
  Sheet* sheet = nullptr;

  SheetRowHandlePtr row = GetLoadedSheetRow(sheets, "BootupError", 11039, &sheet);
  ASSERT_TRUE(row);
  EXPECT_STREQ(row->GetRow()->GetText(0), "Version check failed.");
  EXPECT_EQ(sheet, sheets.GetManager().GetSheet("BootupError"));

  int64_t rowId = 0;
  // The 0 is a position and not an id: the first row of the sheet has id 100.
  row = GetLoadedSheetRowAt(sheets, "BootupMessage", 0, &rowId);
  EXPECT_TRUE(row);
  EXPECT_EQ(rowId, 100);

  uint32_t found = 0;
  row = FindSheetRowByText(sheets, "BootupMessage", 0, "File Check", &found);
  EXPECT_TRUE(row);
  EXPECT_EQ(found, 128u);

  // The message sheets have no sub-keys, so a key with one finds nothing.
  EXPECT_FALSE(GetLoadedSheetSubRow(sheets, "BootupMessage", 124, 1));

  // sheet still points to the error sheet from above, so the null check proves that a failed
  // look-up resets it.
  EXPECT_FALSE(GetSheetRow(sheets, "NoSuchSheet", 124, &sheet));
  EXPECT_EQ(sheet, nullptr);
  EXPECT_FALSE(GetSheetRow(sheets, "BootupMessage", 99));
  // Set to 0 beforehand so that the -1 afterwards must have come from the failed call.
  rowId = 0;
  EXPECT_FALSE(GetLoadedSheetRowAt(sheets, "NoSuchSheet", 0, &rowId));
  EXPECT_EQ(rowId, -1);
}

// After Reload and one tick the row must be readable again, and still in French: the reload keeps
// the language given to Open.
TEST(SheetSetMembers, ReloadKeepsTheSheetsAvailable) {
  SheetSet sheets;
  ASSERT_TRUE(sheets.Open("root.exl", kSheetLanguageFrench));
  EXPECT_TRUE(sheets.Reload());
  sheets.Tick();
  const SheetRowHandlePtr row = GetLoadedSheetRow(sheets, "BootupMessage", 124);
  ASSERT_TRUE(row);
  EXPECT_STREQ(row->GetRow()->GetText(0), "Annuler");
}

}  // namespace
}  // namespace orvyn::sheets
