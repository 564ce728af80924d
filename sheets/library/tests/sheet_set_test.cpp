/*
 * Tests opening sheets from files built into the program as resources, from single file requests
 * up to a whole sheet set. Opening a set registers its source as the global file provider, its
 * manager requests the list, headers and pages by name, and the set's tick finishes a pending
 * reload. Destroying the set leaves no global provider, which matters because another test expects
 * to start with none. The resource source completes requests inside the call, so the one test that
 * needs loads to stay pending uses a fake provider with deferred delivery.
 */
#include "sheets/library/sheet_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sheets/library/tests/fake_sheet_provider.h"

namespace orvyn::sheets {
namespace {

// Returns marker text for a missing sheet or row, so a failed comparison names what was missing.
// The text is copied into the string while the handle still holds the row.
std::string RowText(Sheet* sheet, uint32_t rowId) {
  if (sheet == nullptr)
    return "<no sheet>";
  SheetRowHandlePtr row = sheet->GetRow(rowId);
  return row ? row->GetRow()->GetText(0) : "<no row>";
}

TEST(ResourceFileSourceTest, ServesTheListFromTheResources) {
  ResourceFileSource source;
  SheetLoadedFile* list = source.OpenFile("root.exl", nullptr, 5, 0, 0, false);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsCompleted());
  EXPECT_FALSE(list->IsFailed());
  EXPECT_EQ(list->GetSize(), 40u);
  EXPECT_EQ(std::memcmp(list->GetData(), "EXLT,2", 6), 0);
  EXPECT_EQ(list->GetContext(), 5u);
  EXPECT_EQ(list->GetName(), "root.exl");
  source.ReleaseFile(list);
  EXPECT_EQ(source.GetOpenRequestCount(), 0u);
}

TEST(ResourceFileSourceTest, UnknownNamesCompleteWithoutData) {
  ResourceFileSource source;
  // Letter case counts; Korean and the French page have no resource in this program.
  for (const char* name :
       {"ROOT.EXL", "root.exl ", "BootupMessage_100_ko.exd", "BootupMessage_100_fr.exd", ""}) {
    // An unknown name still gives a file object, completed and failed at once, which has to be
    // released like any other.
    SheetLoadedFile* file = source.OpenFile(name, nullptr, 0, 0, 0, true);
    ASSERT_NE(file, nullptr) << name;
    EXPECT_TRUE(file->IsCompleted()) << name;
    EXPECT_TRUE(file->IsFailed()) << name;
    source.ReleaseFile(file);
  }
}

TEST(ResourceFileSourceTest, CompletesInsideTheRequestAndReturnsNothingToKeep) {
  struct Target : SheetFileCompletionTarget {
    ResourceFileSource* source = nullptr;
    std::string name;
    size_t size = 0;
    // With a target given, the file reaches the caller through this callback and is released here,
    // which is why the request itself returns null.
    void OnFileLoaded(SheetLoadedFile& file) override {
      name = file.GetName();
      size = file.GetSize();
      source->ReleaseFile(&file);
    }
  } target;
  ResourceFileSource source;
  target.source = &source;
  EXPECT_EQ(source.OpenFile("BootupError.exh", &target, 0, 0, 0, true), nullptr);
  EXPECT_EQ(target.name, "BootupError.exh");
  EXPECT_EQ(target.size, 56u);
  EXPECT_EQ(source.GetOpenRequestCount(), 0u);
}

TEST(SheetSetTest, OpensBothMessageSheets) {
  SheetSet set;
  EXPECT_EQ(GetSheetFileProvider(), nullptr);
  ASSERT_TRUE(set.Open("root.exl", 2));
  EXPECT_EQ(GetSheetFileProvider(), &set.GetSource());
  SheetManager& manager = set.GetManager();
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_EQ(manager.GetSheetById(0)->GetName(), "BootupMessage");
  EXPECT_EQ(RowText(manager.GetSheet("BootupMessage"), 101), "Checking version");
  EXPECT_EQ(RowText(manager.GetSheetById(1), 11000), "Unknown error");
  EXPECT_EQ(set.GetSource().GetOpenRequestCount(), 0u);
  set.Tick();
  EXPECT_TRUE(set.UnloadAll());
  EXPECT_EQ(manager.GetSheetCount(), 0);
}

TEST(SheetSetTest, LanguagesWithoutPagesGiveSheetsWithoutRows) {
  struct Case {
    int language;
    bool ok;
    const char* suffix;
  };
  // German has pages and opens; for Korean the list and headers load but the pages fail, so Open
  // returns false while both sheets still exist.
  const Case cases[] = {{3, true, "_de.exd"}, {7, false, "_ko.exd"}};
  for (const Case& c : cases) {
    SheetSet set;
    EXPECT_EQ(set.Open("root.exl", c.language), c.ok) << c.language;
    SheetManager& manager = set.GetManager();
    ASSERT_EQ(manager.GetSheetCount(), 2) << c.language;
    for (const char* name : {"BootupMessage", "BootupError"}) {
      Sheet* sheet = manager.GetSheet(name);
      ASSERT_NE(sheet, nullptr);
      const std::string page = sheet->GetPage(0).GetFileName();
      // Compares the end of the name: for the 24 characters of BootupMessage_100_de.exd and a
      // 7-character suffix, substr starts at 17.
      EXPECT_EQ(page.substr(page.size() - std::strlen(c.suffix)), c.suffix) << page;
      EXPECT_EQ(sheet->HasFailedPage(), !c.ok) << page;
    }
  }
}

TEST(SheetSetTest, ReloadAndLanguageChangeThroughTheSet) {
  SheetSet set;
  ASSERT_TRUE(set.Open("root.exl", 2));
  SheetManager& manager = set.GetManager();
  EXPECT_TRUE(manager.SetLanguage(3));
  EXPECT_EQ(RowText(manager.GetSheet("BootupError"), 11000), "Unbekannter Fehler");
  EXPECT_TRUE(manager.Reload(nullptr, true, false));
  // The reload stays pending until the next tick, even though this source answers requests at
  // once.
  EXPECT_TRUE(manager.IsReloadPending());
  set.Tick();
  EXPECT_FALSE(manager.IsReloadPending());
  EXPECT_EQ(manager.GetSheetCount(), 2);
}

TEST(SheetSetTest, SetLanguageAndWaitReturnsOnceTheSheetsHaveLoaded) {
  SheetSet set;
  ASSERT_TRUE(set.Open("root.exl", 2));
  platform::ManualClock clock;
  EXPECT_TRUE(set.SetLanguageAndWait(3, 100, clock, clock));
  EXPECT_EQ(clock.TickCount(), 0u);
  EXPECT_EQ(set.GetManager().GetLanguage(), 3);
  EXPECT_EQ(RowText(set.GetManager().GetSheet("BootupError"), 11000), "Unbekannter Fehler");
}

TEST(SheetSetTest, SetLanguageAndWaitGivesUpAfterItsBoundWhileLoadsStayPending) {
  testing::FakeSheetProvider provider(testing::FakeSheetProvider::Mode::kDeferred);
  provider.AddBootFixtures();
  SheetManager manager(&provider);
  const std::string list = "root.exl";
  manager.Open(&provider, &list, false, 2, 0);
  ASSERT_TRUE(manager.IsLoading());
  platform::ManualClock clock;
  EXPECT_FALSE(SetLanguageAndWait(manager, 3, 50, clock, clock));
  // The provider delivers nothing during the wait, so the manual clock runs to the bound of 50,
  // with one tick of slack allowed.
  EXPECT_GE(clock.TickCount(), 50u);
  EXPECT_LE(clock.TickCount(), 51u);
  // Giving up does not undo the change: the language is already 3 and the list was requested a
  // second time, so a later delivery completes the load.
  EXPECT_EQ(manager.GetLanguage(), 3);
  EXPECT_EQ(provider.CountRequests("root.exl"), 2);
  provider.DeliverAll();
  EXPECT_FALSE(manager.IsLoading());
}

TEST(SheetSetTest, ReloadRequestsTheListAndEverySheetAgain) {
  SheetSet set;
  ASSERT_TRUE(set.Open("root.exl", 2));
  EXPECT_TRUE(set.Reload());
  EXPECT_TRUE(set.GetManager().IsReloadPending());
  set.Tick();
  EXPECT_FALSE(set.GetManager().IsReloadPending());
  EXPECT_EQ(set.GetManager().GetSheetCount(), 2);
  EXPECT_EQ(RowText(set.GetManager().GetSheetById(1), 11000), "Unknown error");
}

TEST(SheetSetTest, DestructionLeavesNoProviderBehind) {
  {
    SheetSet set;
    ASSERT_TRUE(set.Open("root.exl", 2));
  }
  EXPECT_EQ(GetSheetFileProvider(), nullptr);
}

}  // namespace
}  // namespace orvyn::sheets
