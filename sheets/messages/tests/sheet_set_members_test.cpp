#include "sheets/messages/sheet_set_members.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace orvyn::sheets {
namespace {

// A provider whose requests never complete, so the manager keeps loads pending.
class StalledProvider final : public SheetFileProvider {
 public:
  void* Allocate(size_t size, size_t) override { return std::malloc(size); }
  void Free(void* block) override { std::free(block); }
  void Lock() override {}
  void Unlock() override {}
  SheetLoadedFile* RequestFile(const std::string& name, SheetFileCompletionTarget*, uintptr_t,
                               uintptr_t, uintptr_t, bool) override {
    m_requests.push_back(std::make_unique<Request>(name));
    return m_requests.back().get();
  }
  void ReleaseFile(SheetLoadedFile*) override {}
  size_t RequestCount() const { return m_requests.size(); }

 private:
  class Request final : public SheetLoadedFile {
   public:
    explicit Request(std::string name) : m_name(std::move(name)) {}
    const std::string& GetName() const override { return m_name; }
    bool IsCompleted() const override { return false; }
    bool IsFailed() const override { return true; }
    const uint8_t* GetData() const override { return nullptr; }
    size_t GetSize() const override { return 0; }
    uintptr_t GetContext() const override { return 0; }

   private:
    std::string m_name;
  };
  std::vector<std::unique_ptr<Request>> m_requests;
};

TEST(SetLanguageAndWait, ReturnsOnceTheSheetsHaveLoaded) {
  SheetSet sheets;
  ASSERT_TRUE(sheets.Open("root.exl", kSheetLanguageEnglish));
  platform::ManualClock clock;
  EXPECT_TRUE(SetLanguageAndWait(sheets, kSheetLanguageGerman, 100, clock, clock));
  EXPECT_EQ(clock.TickCount(), 0u);
  EXPECT_EQ(sheets.GetManager().GetLanguage(), kSheetLanguageGerman);
  const SheetRowHandlePtr row = GetSheetRow(sheets, "BootupMessage", 124);
  ASSERT_TRUE(row);
  EXPECT_STREQ(row->GetRow()->GetText(0), "Abbrechen");
}

TEST(SetLanguageAndWait, GivesUpAfterItsBoundWhileLoadsStayPending) {
  StalledProvider provider;
  SheetManager manager(&provider);
  const std::string list = "root.exl";
  manager.Open(&provider, &list, false, kSheetLanguageEnglish, 0);
  ASSERT_TRUE(manager.IsLoading());
  platform::ManualClock clock;
  EXPECT_FALSE(SetLanguageAndWait(manager, kSheetLanguageFrench, 50, clock, clock));
  EXPECT_GE(clock.TickCount(), 50u);
  EXPECT_LE(clock.TickCount(), 51u);
  EXPECT_EQ(manager.GetLanguage(), kSheetLanguageFrench);
  EXPECT_GE(provider.RequestCount(), 2u);
  SetSheetFileProvider(nullptr);
}

TEST(SheetSetMembers, RowLookUpsByName) {
  SheetSet sheets;
  ASSERT_TRUE(sheets.Open("root.exl", kSheetLanguageEnglish));
  Sheet* sheet = nullptr;

  SheetRowHandlePtr row = GetLoadedSheetRow(sheets, "BootupError", 11039, &sheet);
  ASSERT_TRUE(row);
  EXPECT_STREQ(row->GetRow()->GetText(0), "Version check failed.");
  EXPECT_EQ(sheet, sheets.GetManager().GetSheet("BootupError"));

  int64_t rowId = 0;
  row = GetLoadedSheetRowAt(sheets, "BootupMessage", 0, &rowId);
  EXPECT_TRUE(row);
  EXPECT_EQ(rowId, 100);

  uint32_t found = 0;
  row = FindSheetRowByText(sheets, "BootupMessage", 0, "File Check", &found);
  EXPECT_TRUE(row);
  EXPECT_EQ(found, 128u);

  // The message sheets have no sub-keys, so a key with one finds nothing.
  EXPECT_FALSE(GetLoadedSheetSubRow(sheets, "BootupMessage", 124, 1));

  EXPECT_FALSE(GetSheetRow(sheets, "NoSuchSheet", 124, &sheet));
  EXPECT_EQ(sheet, nullptr);
  EXPECT_FALSE(GetSheetRow(sheets, "BootupMessage", 99));
  rowId = 0;
  EXPECT_FALSE(GetLoadedSheetRowAt(sheets, "NoSuchSheet", 0, &rowId));
  EXPECT_EQ(rowId, -1);
}

TEST(SheetSetMembers, ReloadKeepsTheSheetsAvailable) {
  SheetSet sheets;
  ASSERT_TRUE(sheets.Open("root.exl", kSheetLanguageFrench));
  EXPECT_TRUE(ReloadSheets(sheets));
  sheets.Tick();
  const SheetRowHandlePtr row = GetLoadedSheetRow(sheets, "BootupMessage", 124);
  ASSERT_TRUE(row);
  EXPECT_STREQ(row->GetRow()->GetText(0), "Annuler");
}

}  // namespace
}  // namespace orvyn::sheets
