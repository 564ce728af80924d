#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/ansi_code_page.h"
#include "platform/core/wide_text.h"
#include "platform/mutex/lock_folder.h"
#include "platform/mutex/named_mutex.h"
#include "platform/mutex/tests/holder/mutex_holder_process.h"
#include "suite/startup/installer_check.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
#include "suite/startup/user_path_argument.h"
#include "testsupport/code_page_text.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::suite {
namespace {

using platform::NamedMutex;
using Holder = platform::test_support::MutexHolderProcess;

class SuiteStartupTest : public ::testing::Test {
 protected:
  testsupport::TempFolder m_temp{"suite-startup-test"};
  std::string m_folder = m_temp.Root();
  testsupport::ScopedEnv m_lockDir{platform::LOCK_DIR_VARIABLE, m_folder};
};

// A fake clock whose sleeps can also make something happen at a given moment.
class ScriptedClock : public platform::Clock, public platform::Sleeper {
 public:
  uint32_t TickCount() const override { return m_clock.TickCount(); }
  uint64_t MicrosecondCounter() const override { return m_clock.MicrosecondCounter(); }
  void SleepMs(uint32_t milliseconds) override {
    m_clock.AdvanceMs(milliseconds);
    if (m_at != 0 && TickCount() >= m_at) {
      m_at = 0;
      m_action();
    }
  }
  void At(uint32_t tick, std::function<void()> action) {
    m_at = tick;
    m_action = std::move(action);
  }

 private:
  platform::ManualClock m_clock;
  uint32_t m_at = 0;
  std::function<void()> m_action;
};

TEST(SuiteMutexTable, NamesEveryRoleByIndex) {
  const char* const roles[] = {"boot",
                               "updater_boot",
                               "updater_game",
                               "launcher",
                               "sysinfo",
                               "installer",
                               "setup",
                               "inst_common",
                               "boot_common",
                               "game_common",
                               "installer_installing",
                               "installer_uninstalling"};
  for (int32_t id = 0; id < SuiteMutexTable::COUNT; ++id) {
    EXPECT_EQ(SuiteMutexTable::Name(id),
              std::string("Global\\6AA83AB5-BAC4-4a36-9F66-A309770760CB_orvyn_") + roles[id]);
  }
  EXPECT_TRUE(SuiteMutexTable::Name(-1).empty());
  EXPECT_TRUE(SuiteMutexTable::Name(12).empty());
}

TEST_F(SuiteStartupTest, AFreeMutexIsAcquiredAtOnceAndHeldUntilClosed) {
  platform::ManualClock clock;
  MutexHolder holder(clock, clock);
  const std::string_view name = SuiteMutexTable::Name(SUITE_MUTEX_LAUNCHER);
  ASSERT_TRUE(holder.Acquire(name));
  EXPECT_EQ(clock.TickCount(), 0u);
  {
    Holder second(name.data(), Holder::TRY);
    EXPECT_FALSE(second.Ready());
  }
  holder.Close();
  EXPECT_FALSE(NamedMutex::Exists(name));
  Holder third(name.data(), Holder::TRY);
  EXPECT_TRUE(third.Ready());
}

TEST_F(SuiteStartupTest, AMutexOwnedElsewhereIsGivenUpAfterTenWaitsOfASecond) {
  const std::string_view name = SuiteMutexTable::Name(SUITE_MUTEX_BOOT);
  Holder first(name.data(), Holder::OWN);
  ASSERT_TRUE(first.Ready());
  platform::ManualClock clock;
  MutexHolder holder(clock, clock);
  EXPECT_FALSE(holder.Acquire(name));
  EXPECT_EQ(clock.TickCount(), 10'000u);
}

TEST_F(SuiteStartupTest, AnOwnerThatDiesDuringTheWaitsLeavesTheMutexToTheNextAttempt) {
  const std::string_view name = SuiteMutexTable::Name(SUITE_MUTEX_UPDATER_GAME);
  Holder first(name.data(), Holder::OWN);
  ASSERT_TRUE(first.Ready());
  ScriptedClock clock;
  clock.At(2'500, [&] { first.Kill(); });
  MutexHolder holder(clock, clock);
  EXPECT_TRUE(holder.Acquire(name));
  // The third wait takes it abandoned and counts as failed; the fourth finds it owned already.
  EXPECT_LT(clock.TickCount(), 4'000u);
  Holder other(name.data(), Holder::TRY);
  EXPECT_FALSE(other.Ready());
}

TEST_F(SuiteStartupTest, TheInstallerCheckLetsProgramsRunUnlessOnlyTheInstallerCommonMutexExists) {
  struct Case {
    bool installing;
    bool common;
    bool running;
  };
  const Case cases[] = {
      {false, false, false},
      {false, true, true},
      {true, true, false},
      {true, false, false},
  };
  for (const Case& c : cases) {
    NamedMutex installing;
    NamedMutex common;
    if (c.installing) {
      ASSERT_TRUE(installing.Create(SuiteMutexTable::Name(SUITE_MUTEX_INSTALLER_INSTALLING)));
    }
    if (c.common) {
      ASSERT_TRUE(common.Create(SuiteMutexTable::Name(SUITE_MUTEX_INST_COMMON)));
    }
    EXPECT_EQ(IsInstallerRunning(), c.running) << c.installing << c.common;
  }
}

TEST_F(SuiteStartupTest, TheBootCommonMutexIsHeldForTheRestOfTheProcess) {
  ASSERT_TRUE(HoldBootCommonMutex());
  EXPECT_TRUE(HoldBootCommonMutex());
  EXPECT_TRUE(NamedMutex::Exists(SuiteMutexTable::Name(SUITE_MUTEX_BOOT_COMMON)));
}

// The boot program and the launcher both read their user folder through this one rule, so that
// a folder one of them takes the other never replaces by the default one.
TEST(UserPathArgument, AFolderFitsInUtf16UnitsNotBytes) {
  // The argument comes in the ANSI code page: the cases are written in UTF-16 and given in the
  // one that runs (several bytes a character in UTF-8 on Linux, one in Windows' western pages).
  const std::u16string e = u"\u00E9";         // one unit
  const std::u16string clef = u"\U0001D11E";  // two units
  auto repeated = [](const std::u16string& text, size_t times) {
    std::u16string out;
    for (size_t i = 0; i < times; ++i)
      out += text;
    return out;
  };
  const struct {
    const char* name;
    std::u16string text;
    std::optional<size_t> units;  // nothing: refused
  } cases[] = {
      {"259 units", u"/" + std::u16string(258, u'x'), 259},
      {"260 units", u"/" + std::u16string(259, u'x'), std::nullopt},
      {"259 units of one or more bytes", u"/" + repeated(e, 258), 259},
      {"260 units in pairs", repeated(clef, 130), std::nullopt},
      {"empty", u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ansi;
    if (!platform::Utf16ToAnsi(c.text, true, ansi))
      continue;  // a character this code page lacks cannot be given
    const std::optional<std::u16string> path = ReadUserPathArgument(ansi);
    ASSERT_EQ(path.has_value(), c.units.has_value());
    if (path) {
      EXPECT_EQ(path->size(), *c.units);
    }
  }
}

// Text that does not decode names no folder: read with U+FFFD in its place it would name
// another, so it is refused like a folder too long. The boot program's own command line is UTF-8
// whatever the code page.
TEST(UserPathArgument, TextThatDoesNotDecodeIsRefused) {
  EXPECT_EQ(ReadUserPathText("/u/Jos\xC3\xA9 \xE6\x97\xA5"), u"/u/Jos\u00E9 \u65E5");
  EXPECT_FALSE(ReadUserPathText("/u/\xFF").has_value());
  EXPECT_FALSE(ReadUserPathText("/u/\xE6\x97").has_value());
  EXPECT_FALSE(ReadUserPathText("/" + std::string(259, 'x')).has_value());
  const std::optional<std::string> bytes = testsupport::BytesTheCodePageCannotRead();
  if (!bytes)
    GTEST_SKIP() << "every byte is a character in this code page";
  EXPECT_FALSE(ReadUserPathArgument(*bytes).has_value());
}

// A folder is written as the code page spells it, or where it cannot, by a form that reaches the
// same folder; one with neither is refused rather than passed as another folder.
TEST(UserPathArgument, AWrittenFolderIsReadBackAsTheSameFolder) {
  const char* const names[] = {
      "plain",
      "Jos\xC3\xA9",
      "Zo\xC3\xAB",
      ("\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC "
       "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80"),
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    testsupport::TempFolder folder(name);
    folder.Write("marker", "here");
    const std::u16string path = platform::Utf8ToUtf16(folder.Root());
    const std::optional<std::string> written = WriteUserPathArgument(path);
    ASSERT_TRUE(written.has_value());
    std::string ansi;
    if (platform::Utf16ToAnsi(path, true, ansi)) {
      EXPECT_EQ(*written, ansi);  // the code page holds it: as it is
    }
    const std::optional<std::u16string> read = ReadUserPathArgument(*written);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(testsupport::ReadText(platform::Utf16ToUtf8(*read) + "/marker"), "here");
  }
  // Missing, so without a short form, and spelled in no code page.
  EXPECT_FALSE(WriteUserPathArgument(u"/missing/\xD800").has_value());
}

}  // namespace
}  // namespace orvyn::suite
