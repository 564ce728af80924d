/*
 * Tests how sheets are opened, looked up, reloaded and unloaded, with a fake provider in place of
 * real files. A load runs in steps: the list names the headers, a header brings its sheet and
 * requests its page, and the page brings the rows. The parameterized tests run once with a
 * provider that answers at once and once with one that queues files until DeliverNext or
 * DeliverAll is called. The lifetime tests at the end mostly use the queue to stop between two
 * steps and destroy or replace something there.
 */
#include "sheets/library/sheet_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheets/library/orphaned_file_targets.h"
#include "sheets/library/tests/fake_sheet_provider.h"

namespace orvyn::sheets {
namespace {

using testing::Bytes;
using testing::FakeSheetProvider;
using Mode = FakeSheetProvider::Mode;

const std::string kRoot = "root.exl";

// Gives a marker instead of a text when the sheet or row is absent, so a failed expectation shows
// the reason. The text is copied into the returned string while the row handle is still held.
std::string TextOf(Sheet* sheet, uint32_t rowId, int column = 0) {
  if (sheet == nullptr)
    return "<no sheet>";
  int status = -1;
  SheetRowHandlePtr row = sheet->GetRow(rowId, &status);
  if (!row)
    return "<status " + std::to_string(status) + ">";
  return row->GetRow()->GetText(column);
}

// The provider is a member of the fixture, so it outlives a manager declared in a test body.
class SheetManagerTest : public ::testing::TestWithParam<Mode> {
 protected:
  // Opens root.exl and, for a deferred provider, delivers everything.
  bool OpenAndDeliver(SheetManager& manager, int language) {
    bool result = manager.Open(&provider, &kRoot, GetParam() == Mode::kImmediate, language, 0);
    provider.DeliverAll();
    // A deferred Open can only tell that the list was requested. Its outcome is known after
    // delivery, so it is read from the manager.
    return GetParam() == Mode::kImmediate ? result : manager.GetSuccess();
  }

  FakeSheetProvider provider{GetParam()};
};

// Ids come from the list and not from its order: BootupError stands first there but has id 1.
TEST_P(SheetManagerTest, OpensTheRootListInEnglish) {
  provider.AddBootFixtures();
  SheetManager manager;
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  EXPECT_FALSE(manager.IsLoading());
  ASSERT_EQ(manager.GetSheetCount(), 2);
  Sheet* message = manager.GetSheetById(0);
  Sheet* error = manager.GetSheetById(1);
  ASSERT_NE(message, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(message->GetName(), "BootupMessage");
  EXPECT_EQ(error->GetName(), "BootupError");
  EXPECT_EQ(error->GetId(), 1);
  EXPECT_EQ(message->GetLanguageNumber(), 2);
  EXPECT_EQ(manager.GetSheet("BootupError"), error);
  EXPECT_EQ(manager.GetSheetById(2), nullptr);
  EXPECT_EQ(TextOf(message, 101), "Checking version");
  EXPECT_EQ(TextOf(error, 11110), "Final error");
  // The row lookups above must be served from the loaded page, without a second request.
  EXPECT_EQ(provider.CountRequests("BootupMessage_100_en.exd"), 1);
  EXPECT_EQ(provider.CountRequests("BootupError_11000_en.exd"), 1);
  // Both sheets are still loaded here, so a file is given back once it has been read and not kept
  // for the life of its sheet.
  EXPECT_EQ(provider.GetLiveFileCount(), 0u);
}

// Steps through the queue one file at a time to see the state between the steps, which an
// immediate provider passes through inside Open.
TEST_P(SheetManagerTest, DeferredDeliveryCountsLoadsInFlight) {
  if (GetParam() != Mode::kDeferred)
    GTEST_SKIP();
  provider.AddBootFixtures();
  SheetManager manager;
  EXPECT_TRUE(manager.Open(&provider, &kRoot, false, kSheetLanguageEnglish, 0));
  EXPECT_TRUE(manager.IsLoading());
  EXPECT_EQ(manager.GetSheetCount(), 0);
  // UnloadAll refuses while a load is in flight, even before there is a sheet.
  EXPECT_FALSE(manager.UnloadAll());
  ASSERT_TRUE(provider.DeliverNext());  // the list: two headers now in flight
  // The list's own load ends as the two header loads begin: 1 - 1 + 2 = 2.
  EXPECT_EQ(manager.GetLoadsInFlight(), 2);
  ASSERT_TRUE(provider.DeliverNext());  // BootupError.exh: its page is requested
  Sheet* error = manager.GetSheet("BootupError");
  ASSERT_NE(error, nullptr);
  // A sheet can be found as soon as its header is in, so finding one does not mean that its rows
  // are there.
  EXPECT_TRUE(error->IsLoading());
  EXPECT_EQ(manager.GetSheetById(1), error);  // the id arrives with the header
  provider.DeliverAll();
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_FALSE(error->IsLoading());
  EXPECT_EQ(manager.GetSheetById(0)->GetName(), "BootupMessage");
  EXPECT_EQ(TextOf(error, 11000), "Unknown error");
  EXPECT_TRUE(manager.GetSuccess());

  // A header on its way keeps every sheet in place.
  EXPECT_EQ(manager.GetSheet("Later"), nullptr);
  // Looking up a name that is not loaded has itself requested a header, so the manager counts as
  // loading again.
  EXPECT_TRUE(manager.IsLoading());
  EXPECT_FALSE(manager.UnloadAll());
  EXPECT_EQ(manager.GetSheetCount(), 2);
  EXPECT_EQ(manager.GetSheetById(1), error);
  provider.DeliverAll();
  EXPECT_TRUE(manager.UnloadAll());
}

// The id table has one slot more than the highest id, and at least one: ids 2 and 0 give size 3,
// while a lone -3 gives size 1. A sheet with a negative id is still loaded and found by name, but
// has no slot.
TEST_P(SheetManagerTest, ListEntriesAndTheirIds) {
  struct Case {
    const char* list;
    std::vector<std::string> headers;
    size_t idTableSize;
    int idOfItems;  // -1: not in the id table
  };
  const Case cases[] = {
      {"EXLT,2\r\n# nothing here\r\n", {}, 1, -1},
      {"EXLT,2\r\nItems,-3\r\n", {"Items.exh"}, 1, -1},
      {"EXLT,2\r\nItems,2\r\nOther,0\r\n", {"Items.exh", "Other.exh"}, 3, 2},
  };
  for (const Case& c : cases) {
    FakeSheetProvider local(GetParam());
    local.AddFile("list.exl", Bytes(c.list));
    local.AddFile("Items.exh", testing::Fixture("TEST_ITEMS_EXH"));
    local.AddFile("Items_10.exd", testing::Fixture("TEST_ITEMS_EXD"));
    SheetManager manager;
    const std::string name = "list.exl";
    // The result is not checked, because in the last case Other.exh is listed but not provided.
    manager.Open(&local, &name, GetParam() == Mode::kImmediate, kSheetLanguageEnglish, 0);
    local.DeliverAll();
    std::vector<std::string> headers;
    // Header requests are picked out by suffix and kept in order, so the comparison below also
    // checks that they follow the list.
    for (const std::string& requested : local.GetRequested()) {
      if (requested.size() > 4 && requested.substr(requested.size() - 4) == ".exh") {
        headers.push_back(requested);
      }
    }
    EXPECT_EQ(headers, c.headers) << c.list;
    EXPECT_EQ(manager.GetIdTableSize(), c.idTableSize) << c.list;
    Sheet* items = manager.GetSheet("Items");
    if (!c.headers.empty()) {
      ASSERT_NE(items, nullptr) << c.list;
    }
    for (size_t id = 0; id < c.idTableSize; ++id) {
      const bool isItems = static_cast<int>(id) == c.idOfItems;
      // A null sheet equals a null `items`, so the second condition is needed to keep an empty
      // slot from counting as a match when Items was not loaded.
      EXPECT_EQ(manager.GetSheetById(static_cast<int>(id)) == items && items != nullptr, isItems)
          << c.list << " id " << id;
    }
  }
  SetSheetFileProvider(nullptr);
}

// Each case spoils one file of a good set. The expected count shows how far the failure reaches: a
// bad list leaves no sheet, a bad header costs its own sheet, and a missing page leaves its sheet
// in place without the rows.
TEST_P(SheetManagerTest, FailuresClearTheSuccessFlag) {
  struct Case {
    const char* what;
    void (*prepare)(FakeSheetProvider&);
    int sheets;
  };
  const Case cases[] = {
      {"no list", [](FakeSheetProvider& p) { p.RemoveFile("root.exl"); }, 0},
      {"malformed list",
       [](FakeSheetProvider& p) { p.AddFile("root.exl", Bytes("EXLT,2\nBootupError\n")); }, 0},
      {"missing header", [](FakeSheetProvider& p) { p.RemoveFile("BootupError.exh"); }, 1},
      {"missing page", [](FakeSheetProvider& p) { p.RemoveFile("BootupError_11000_en.exd"); }, 2},
      {"header that is a list (would request itself again and again)",
       [](FakeSheetProvider& p) { p.AddFile("BootupError.exh", testing::Fixture("EXL")); }, 1},
      {"header without the language",
       [](FakeSheetProvider& p) {
         // The language entries start at 44: 32 bytes of head, 4 for the one column and 8 for the
         // one page. Each takes two bytes, so 44 and 46 are the first two entries. After the patch
         // no entry is English, and the sheet cannot be opened in that language.
         std::vector<uint8_t> header = testing::Fixture("EXH_ERROR");
         header[44] = 6;  // first language entry Japanese -> unnamed; English entry -> 6 too
         header[46] = 6;
         p.AddFile("BootupError.exh", header);
       },
       1},
  };
  for (const Case& c : cases) {
    FakeSheetProvider local(GetParam());
    local.AddBootFixtures();
    c.prepare(local);
    SheetManager manager;
    manager.Open(&local, &kRoot, GetParam() == Mode::kImmediate, kSheetLanguageEnglish, 0);
    local.DeliverAll();
    EXPECT_FALSE(manager.GetSuccess()) << c.what;
    EXPECT_EQ(manager.GetSheetCount(), c.sheets) << c.what;
    // A failed load must still be counted as ended, or the manager would stay loading and refuse
    // UnloadAll from then on.
    EXPECT_FALSE(manager.IsLoading()) << c.what;
  }
  SetSheetFileProvider(nullptr);
}

// Covers the three outcomes of a language change: nothing to do, a reload in the new language, and
// a listener that puts another language in its place.
TEST_P(SheetManagerTest, SetLanguage) {
  provider.AddBootFixtures();
  SheetManager manager;
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  provider.ClearRequested();
  // Asking for the current language succeeds without a single request.
  EXPECT_TRUE(manager.SetLanguage(kSheetLanguageEnglish));
  EXPECT_TRUE(provider.GetRequested().empty());

  // The result is left alone, since a deferred provider has delivered nothing yet; GetSuccess is
  // checked after delivery.
  manager.SetLanguage(kSheetLanguageGerman);
  provider.DeliverAll();
  EXPECT_TRUE(manager.GetSuccess());
  EXPECT_EQ(manager.GetLanguage(), kSheetLanguageGerman);
  EXPECT_EQ(TextOf(manager.GetSheet("BootupMessage"), 101), "Pruefe");
  EXPECT_EQ(TextOf(manager.GetSheet("BootupMessage"), 101, 1), "Titel");
  EXPECT_EQ(manager.GetSheetById(1)->GetLanguageNumber(), kSheetLanguageGerman);

  // Notes the language asked for and writes another through the pointer; the manager then loads
  // the one written.
  struct ToFrench : SheetLanguageListener {
    int asked = -1;
    void OnLanguageChanging(int language, int* use) override {
      asked = language;
      *use = kSheetLanguageFrench;
    }
  } listener;
  EXPECT_TRUE(manager.AddLanguageListener(&listener));
  EXPECT_FALSE(manager.AddLanguageListener(&listener));
  provider.ClearRequested();
  manager.SetLanguage(kSheetLanguageJapanese);
  provider.DeliverAll();
  EXPECT_EQ(listener.asked, kSheetLanguageJapanese);
  // The language stays switched even though its pages fail to load. Only GetSuccess tells the
  // failure.
  EXPECT_EQ(manager.GetLanguage(), kSheetLanguageFrench);
  EXPECT_EQ(provider.CountRequests("BootupMessage_100_fr.exd"), 1);
  EXPECT_EQ(provider.CountRequests("BootupMessage_100_ja.exd"), 0);
  EXPECT_FALSE(manager.GetSuccess());  // there is no French page among the fixtures
}

// One lookup of an absent sheet must cause one request, and the failing path must give back each
// lock it took on the provider.
TEST_P(SheetManagerTest, GetSheetOfAnUnlistedNameRequestsItsHeaderOnce) {
  provider.AddBootFixtures();
  SheetManager manager;
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  EXPECT_EQ(manager.GetSheet("Nope"), nullptr);
  provider.DeliverAll();
  EXPECT_EQ(provider.CountRequests("Nope.exh"), 1);
  EXPECT_EQ(provider.GetLockDepth(), 0);
  EXPECT_FALSE(manager.IsLoading());
}

// An immediate provider answers inside GetSheet, so the first call already returns the sheet. With
// a deferred one the first call only starts the load, and the caller has to ask again after
// delivery.
TEST_P(SheetManagerTest, GetSheetLoadsAHeaderThatArrivesLater) {
  provider.AddBootFixtures();
  provider.AddFile("Items.exh", testing::Fixture("TEST_ITEMS_EXH"));
  provider.AddFile("Items_10.exd", testing::Fixture("TEST_ITEMS_EXD"));
  SheetManager manager;
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  Sheet* items = manager.GetSheet("Items");
  if (GetParam() == Mode::kDeferred) {
    EXPECT_EQ(items, nullptr);
    provider.DeliverAll();
    items = manager.GetSheet("Items");
  }
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->GetLanguageNumber(), 0);  // language-neutral sheets load in any language
  EXPECT_EQ(TextOf(items, 12, 1), "solo");
  EXPECT_EQ(manager.GetSheetCount(), 3);
}

// The end of a reload is reported from Tick and not from the delivery of the last file. Even when
// everything arrives inside Reload, the listener has heard just "starting" and "requested" until
// the next Tick.
TEST_P(SheetManagerTest, ReloadFinishesOnTheFirstQuietTick) {
  provider.AddBootFixtures();
  SheetManager manager;
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  struct Counter : SheetReloadListener {
    std::vector<std::string> events;
    void OnReloadStarting() override { events.push_back("starting"); }
    void OnReloadRequested() override { events.push_back("requested"); }
    void OnReloadFinished() override { events.push_back("finished"); }
  } listener;
  ASSERT_TRUE(manager.AddReloadListener(&listener));
  manager.Reload(nullptr, true, false);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"starting", "requested"}));
  if (GetParam() == Mode::kDeferred) {
    manager.Tick();
    EXPECT_EQ(listener.events.size(), 2u);  // loads still in flight
    provider.DeliverAll();
  }
  manager.Tick();
  // A second quiet tick must not report the end again.
  manager.Tick();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"starting", "requested", "finished"}));
  EXPECT_EQ(manager.GetSheetCount(), 2);
  EXPECT_EQ(TextOf(manager.GetSheetById(1), 11000), "Unknown error");
}

// The new sheet takes the old one's place instead of being added beside it, so the count stays at
// 2. The lookups by name and by id must both lead to the replacement.
TEST_P(SheetManagerTest, ReloadOfOneSheetReplacesItAndKeepsItsId) {
  provider.AddBootFixtures();
  SheetManager manager;
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  const std::string name = "BootupError";
  EXPECT_TRUE(manager.Reload(&name, false, true));
  provider.DeliverAll();
  EXPECT_EQ(manager.GetSheetCount(), 2);
  Sheet* error = manager.GetSheetById(1);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error, manager.GetSheet(name));
  EXPECT_EQ(error->GetId(), 1);
  EXPECT_EQ(TextOf(error, 11000), "Unknown error");
}

// Waiters are put in at the front, and a loaded sheet tells the first one with its name and takes
// it off the list. Of the two waiting for BootupError, the one added last is told and the older
// one goes on waiting.
TEST_P(SheetManagerTest, OnlyTheFrontLoadWaiterIsTold) {
  provider.AddBootFixtures();
  struct Waiter : SheetLoadWaiter {
    using SheetLoadWaiter::SheetLoadWaiter;
    Sheet* sheet = nullptr;
    uintptr_t value = 0;
    void OnSheetLoaded(Sheet* s, uintptr_t v) override {
      sheet = s;
      value = v;
    }
  };
  // Declared before the manager, so the waiters are still alive when it is destroyed.
  Waiter older("BootupError", 1);
  Waiter newer("BootupError", 2);
  Waiter other("BootupMessage", 3);
  SheetManager manager;
  ASSERT_TRUE(manager.AddLoadWaiter(&older));
  ASSERT_TRUE(manager.AddLoadWaiter(&newer));
  ASSERT_TRUE(manager.AddLoadWaiter(&other));
  // A waiter that is already waiting cannot be added twice.
  EXPECT_FALSE(manager.AddLoadWaiter(&newer));
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  EXPECT_EQ(newer.sheet, manager.GetSheet("BootupError"));
  EXPECT_EQ(newer.value, 2u);
  EXPECT_EQ(older.sheet, nullptr);
  EXPECT_TRUE(older.IsWaiting());
  EXPECT_EQ(other.value, 3u);
  // Three were added and two told, which leaves the older one.
  EXPECT_EQ(manager.GetLoadWaiterCount(), 1u);
  EXPECT_TRUE(manager.RemoveLoadWaiter(&older));
  EXPECT_FALSE(manager.RemoveLoadWaiter(&older));
}

// An unloaded sheet must disappear from each way of finding it: name, id and ordinal. Ordinals
// close up, so the remaining sheet is at 0 and nothing is at 1, whereas the id of the remaining
// sheet does not move.
TEST_P(SheetManagerTest, UnloadSheetClearsItsIdSlot) {
  provider.AddBootFixtures();
  SheetManager manager;
  ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
  EXPECT_TRUE(manager.UnloadSheet("BootupError"));
  EXPECT_FALSE(manager.UnloadSheet("BootupError"));
  EXPECT_EQ(manager.GetSheetById(1), nullptr);
  EXPECT_FALSE(manager.IsSheetLoaded("BootupError"));
  EXPECT_EQ(manager.GetSheetCount(), 1);
  EXPECT_EQ(manager.GetSheetByOrdinal(0)->GetName(), "BootupMessage");
  EXPECT_EQ(manager.GetSheetByOrdinal(1), nullptr);
}

// The provider counts the memory blocks it has handed out. The count must be back at zero right
// after UnloadAll, while the manager still exists, and again after a second load ended by the
// destructor.
TEST_P(SheetManagerTest, UnloadAllFreesEveryRowAndTheIdTable) {
  provider.AddBootFixtures();
  {
    SheetManager manager;
    ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
    EXPECT_GT(provider.GetOutstandingBlocks(), 0);
    EXPECT_TRUE(manager.UnloadAll());
    EXPECT_TRUE(manager.IsClosing());
    EXPECT_EQ(manager.GetSheetCount(), 0);
    EXPECT_EQ(manager.GetIdTableSize(), 0u);
    EXPECT_EQ(provider.GetOutstandingBlocks(), 0);
    // UnloadAll leaves the manager marked as closing, but it can be opened again, and that clears
    // the mark.
    ASSERT_TRUE(OpenAndDeliver(manager, kSheetLanguageEnglish));
    EXPECT_FALSE(manager.IsClosing());
  }
  EXPECT_EQ(provider.GetOutstandingBlocks(), 0);
}

TEST_P(SheetManagerTest, BinaryListHasNoIdTable) {
  // The length is given because the literal contains zero bytes and would otherwise end at the
  // first: 16 bytes of head, 6 and 10 for the two strings, and 1 for the line end make 33.
  provider.AddFile("items.exl",
                   Bytes(std::string("EXLF\0\0\0\0\0\0\0\1\0\0\0\0Items\0Items.exh\0\n", 33)));
  provider.AddFile("Items.exh", testing::Fixture("TEST_ITEMS_EXH"));
  provider.AddFile("Items_10.exd", testing::Fixture("TEST_ITEMS_EXD"));
  SheetManager manager;
  const std::string list = "items.exl";
  manager.Open(&provider, &list, GetParam() == Mode::kImmediate, kSheetLanguageEnglish, 0);
  provider.DeliverAll();
  EXPECT_TRUE(manager.GetSuccess());
  // Entries of a binary list carry no id. GetSheetById then takes its argument as an ordinal, and
  // the sheet reports that ordinal as its id.
  EXPECT_EQ(manager.GetIdTableSize(), 0u);
  ASSERT_NE(manager.GetSheetById(0), nullptr);  // by ordinal
  EXPECT_EQ(manager.GetSheetById(0)->GetName(), "Items");
  EXPECT_EQ(manager.GetSheetById(0)->GetId(), 0);
}

TEST_P(SheetManagerTest, ListenersLeaveOnDestructionInEitherOrder) {
  struct Reload : SheetReloadListener {
    int finished = 0;
    void OnReloadStarting() override {}
    void OnReloadRequested() override {}
    void OnReloadFinished() override { ++finished; }
  };
  provider.AddBootFixtures();
  // Held by pointer so that the test can destroy the manager before the second listener.
  auto manager = std::make_unique<SheetManager>();
  {
    // Destroyed while still registered. It must take itself off the manager's list, or the reload
    // below would call a dead object.
    Reload gone;
    manager->AddReloadListener(&gone);
  }
  Reload stays;
  manager->AddReloadListener(&stays);
  OpenAndDeliver(*manager, kSheetLanguageEnglish);
  manager->Reload(nullptr, true, false);
  provider.DeliverAll();
  manager->Tick();
  EXPECT_EQ(stays.finished, 1);
  manager.reset();  // `stays` outlives the manager and must not reach it on destruction
}

// Runs each TEST_P above with both providers and puts the mode into the test name.
INSTANTIATE_TEST_SUITE_P(Providers, SheetManagerTest,
                         ::testing::Values(Mode::kImmediate, Mode::kDeferred),
                         [](const auto& info) {
                           return info.param == Mode::kImmediate ? "Immediate" : "Deferred";
                         });

TEST(SheetManagerLifetimeTest, FilesArrivingAfterTheManagerWentAreReleased) {
  FakeSheetProvider provider(FakeSheetProvider::Mode::kDeferred);
  provider.AddBootFixtures();
  {
    SheetManager manager;
    manager.Open(&provider, &kRoot, false, kSheetLanguageEnglish, 0);
    provider.DeliverNext();  // the list
    provider.DeliverNext();  // one header, whose page is now in flight
    // The list queued two headers; delivering one of them queued its page: 2 - 1 + 1 = 2.
    EXPECT_EQ(provider.GetQueuedCount(), 2u);
  }
  // The targets of files in flight are set aside when the manager goes, so that late files still
  // have a valid place to arrive. They disappear once their files have come, which the last line
  // checks.
  EXPECT_GE(GetOrphanedFileTargetCount(), 1u);
  EXPECT_EQ(provider.DeliverAll(), 2);
  EXPECT_EQ(provider.GetLiveFileCount(), 0u);
  EXPECT_EQ(provider.GetUnknownReleases(), 0);
  EXPECT_EQ(provider.GetOutstandingBlocks(), 0);
  EXPECT_EQ(GetOrphanedFileTargetCount(), 0u);
}

// The page is requested twice, for the old sheet and for its replacement. The file meant for the
// old one must be released without touching the new sheet.
TEST(SheetManagerLifetimeTest, ReplacingASheetWhosePageIsInFlight) {
  FakeSheetProvider provider(FakeSheetProvider::Mode::kDeferred);
  provider.AddBootFixtures();
  SheetManager manager;
  manager.Open(&provider, &kRoot, false, kSheetLanguageEnglish, 0);
  provider.DeliverNext();  // list
  provider.DeliverNext();  // BootupError.exh; its page is queued
  const std::string name = "BootupError";
  manager.Reload(&name, false, false);
  provider.DeliverAll();  // the old page arrives after its sheet was replaced
  EXPECT_EQ(manager.GetSheetCount(), 2);
  EXPECT_EQ(TextOf(manager.GetSheetById(1), 11110), "Final error");
  EXPECT_EQ(provider.GetLiveFileCount(), 0u);
}

// Without a provider a load must fail at once; if it were counted as in flight, nothing would ever
// end it.
TEST(SheetManagerLifetimeTest, NoProviderMeansFailedLoads) {
  SheetManager manager(nullptr);
  EXPECT_FALSE(manager.Open(nullptr, &kRoot, true, kSheetLanguageEnglish, 0));
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_EQ(manager.GetSheet("BootupError"), nullptr);
}

}  // namespace
}  // namespace orvyn::sheets
