/*
 * Writes timeline events to a file in a temporary folder, directly from several threads or through
 * the environment variable, and reads them back to see that each stayed one line with its fields
 * intact. Other cases hand literal lines to the parser, and the report test builds its events from
 * parsed lines, so its times and sizes are fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "suite/timeline/timeline.h"
#include "suite/timeline/timeline_report.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::suite {
namespace {

namespace fs = std::filesystem;

class Timeline : public ::testing::Test {
 protected:
  std::string ReadAll() const { return testsupport::ReadText(m_path); }

  testsupport::TempFolder m_folder{"orvyn-timeline"};
  // Built from m_folder, which therefore has to be declared before it.
  std::string m_path = m_folder.Path("timeline.txt");
  // Each test names its own file, or none.
  testsupport::ScopedEnv m_variable{TIMELINE_VARIABLE, nullptr};
};

// Six threads append 300 lines each to one file, and all 1800 must come back whole and distinct.
TEST_F(Timeline, LinesOfManyWritersAppendedAtOnceStayWhole) {
  // Each line opens the file anew, as each program of the chain does: writers share nothing but
  // the file.
  constexpr int kProcesses = 6;
  constexpr int kLines = 300;
  // A long detail makes a torn write visible.
  const std::string padding(900, 'p');
  std::vector<std::thread> writers;
  // One char per writer rather than a vector of bool, whose packed bits would make the threads
  // write to the same byte.
  std::vector<char> allWritten(kProcesses, 0);
  for (int p = 0; p < kProcesses; ++p) {
    writers.emplace_back([&, p] {
      bool all = true;
      for (int i = 0; i < kLines; ++i) {
        all &= AppendTimelineLine(m_path, 1000 + i, "p" + std::to_string(p), "step",
                                  "n=" + std::to_string(i) + " pad=" + padding);
      }
      // Each thread stores its result in its own element, which is read only after the joins.
      allWritten[p] = all;
    });
  }
  for (auto& writer : writers)
    writer.join();
  for (int p = 0; p < kProcesses; ++p)
    EXPECT_TRUE(allWritten[p]) << "writer " << p;
  const auto events = ReadTimeline(m_path);
  ASSERT_EQ(events.size(), static_cast<size_t>(kProcesses * kLines));
  std::set<std::string> seen;
  for (const auto& event : events) {
    // A line torn by another writer would break the run of 900 letters.
    EXPECT_EQ(event.Detail("pad"), padding);
    // Writer and number together name a line, so the size of the set shows that no line took the
    // place of another: a doubled line would leave it below 1800.
    seen.insert(event.program + "/" + event.Detail("n").value_or("?"));
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kProcesses * kLines));
}

TEST_F(Timeline, RecordsOnlyWhereTheEnvironmentSaysAndKeepsEachEventOnOneLine) {
  RecordTimelineEvent(TIMELINE_BOOT, "start");
  EXPECT_FALSE(fs::exists(testsupport::Utf8Path(m_path)));
  {
    // An empty value counts as no file, the same as a variable that is not set.
    testsupport::ScopedEnv empty(TIMELINE_VARIABLE, "");
    RecordTimelineEvent(TIMELINE_BOOT, "start");
    EXPECT_FALSE(fs::exists(testsupport::Utf8Path(m_path)));
  }

  testsupport::ScopedEnv named(TIMELINE_VARIABLE, m_path);
  const int64_t before = TimelineNowMs();
  // The line breaks try to split the event in two. The one inside the file value becomes an
  // underscore, as blanks there do; the one after the byte count becomes a space, so "forged 1 x
  // y" stays in the details of the same line.
  RecordTimelineEvent(TIMELINE_UPDATER, "install-end",
                      TimelineDetail("file", "D2025 one\npatch") + " " +
                          TimelineDetail("bytes", 42) + "\nforged 1 x y");
  RecordTimelineEvent(TIMELINE_LAUNCHER, "page-shown");
  const auto events = ReadTimeline(m_path);
  // A third event here would mean that the text after the line break was read as a line of its
  // own.
  ASSERT_EQ(events.size(), 2u) << ReadAll();
  // The stamp is taken inside the call, so it lies between a reading before it and one after it.
  EXPECT_GE(events[0].wallMs, before);
  EXPECT_LE(events[0].wallMs, TimelineNowMs());
  EXPECT_EQ(events[0].program, "updater");
  EXPECT_EQ(events[0].event, "install-end");
  EXPECT_EQ(events[0].Detail("file"), "D2025_one_patch");
  EXPECT_EQ(events[0].Detail("bytes"), "42");
  EXPECT_EQ(events[1].program, "launcher");
  EXPECT_EQ(events[1].details, "");
}

// The refused lines are an empty one, a stamp with a letter, a missing event, a doubled space that
// makes the program empty, and a stamp of 19 digits where 18 is the limit.
TEST(TimelineLine, ParsesWellFormedLinesAndRefusesTheRest) {
  const struct {
    const char* line;
    bool parsed;
    const char* program;
    const char* event;
    const char* details;
  } cases[] = {
      {"1700000000123 boot start", true, "boot", "start", ""},
      {"5 launcher download-end file=a bytes=9", true, "launcher", "download-end",
       "file=a bytes=9"},
      {"", false, "", "", ""},
      {"x12 boot start", false, "", "", ""},
      {"12 boot", false, "", "", ""},
      {"12  boot start", false, "", "", ""},
      {"1234567890123456789 boot start", false, "", "", ""},
  };
  for (const auto& c : cases) {
    const auto event = ParseTimelineLine(c.line);
    ASSERT_EQ(event.has_value(), c.parsed) << c.line;
    if (!event)
      continue;
    EXPECT_EQ(event->program, c.program) << c.line;
    EXPECT_EQ(event->event, c.event) << c.line;
    EXPECT_EQ(event->details, c.details) << c.line;
  }
}

TEST_F(Timeline, ALastLineWithoutItsEndIsStillBeingWritten) {
  // The third line has a stamp, a program and an event and would parse; only its missing line end
  // keeps it out.
  testsupport::WriteText(m_path, "10 boot start\n20 boot check-done patches=1\n30 boot downl");
  const auto events = ReadTimeline(m_path);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].Detail("patches"), "1");
  // A key must match up to its equals sign, so "patch" does not find "patches=1".
  EXPECT_EQ(events[1].Detail("patch"), std::nullopt);
}

// The two downloads overlap, so an end has to find its begin by file name and not by being the
// nearest one. The install-end at 1500 has no begin before it and yields no stage, which leaves
// three.
TEST(TimelineReport, StagesPairTheirBeginAndEndByProgramAndFile) {
  std::vector<TimelineEvent> events;
  for (const char* line : {
           "1000 launcher download-begin file=a.patch bytes=4194304",
           "1100 launcher download-begin file=b.patch bytes=100",
           "1500 updater install-end file=a.patch bytes=4194304",  // never began
           "3000 launcher download-end file=a.patch bytes=4194304",
           "3000 launcher download-end file=b.patch bytes=100",
           "3000 updater install-begin file=a.patch bytes=4194304",
           "3000 updater install-end file=a.patch bytes=4194304",
       }) {
    events.push_back(*ParseTimelineLine(line));
  }
  const auto stages = FindTimelineStages(events);
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(stages[0].program, "launcher");
  EXPECT_EQ(stages[0].stage, "download");
  EXPECT_EQ(stages[0].file, "a.patch");
  EXPECT_EQ(stages[0].endMs - stages[0].beginMs, 2000);
  // 4194304 bytes in 2000 ms are 2097152 bytes a second, the 2.0 MiB/s of the text below.
  EXPECT_DOUBLE_EQ(*stages[0].BytesPerSecond(), 2097152.0);
  EXPECT_EQ(stages[1].file, "b.patch");
  EXPECT_EQ(stages[1].endMs - stages[1].beginMs, 1900);
  EXPECT_EQ(stages[2].stage, "install");
  // Begin and end share the stamp 3000, and a rate would divide by zero.
  EXPECT_FALSE(stages[2].BytesPerSecond().has_value()) << "no time passed";

  const std::string text = FormatTimeline(events);
  // Offsets count from the first event: 3000 - 1000 is shown as +2.000 s.
  EXPECT_NE(text.find("+2.000 s  launcher    download-end      file=a.patch bytes=4194304  "
                      "(4.0 MiB in 2.000 s, 2.0 MiB/s)\n"),
            std::string::npos)
      << text;
  // Searching backwards from position 0 can match only at the very start of the text.
  EXPECT_EQ(text.rfind("   +0.000 s  launcher", 0), 0u) << text;
}

}  // namespace
}  // namespace orvyn::suite
