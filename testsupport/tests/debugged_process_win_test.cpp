#include "testsupport/debugged_process_win.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/started_program.h"
#include "testsupport/temp_folder.h"

namespace orvyn::testsupport {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr uint32_t kBoundMs = 60000;

// The opening program, started in the folder and waiting to be let go; its process id.
DWORD WaitingOpener(StartedProgram& program) {
  const auto line = program.ReadLine(60s);
  return line ? static_cast<DWORD>(std::stoul(*line)) : 0;
}

void Signal(DWORD process, const std::wstring& what) {
  const std::wstring name = L"Local\\orvyn-opening-" + std::to_wstring(process) + L"-" + what;
  const platform::OwnedHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
  ASSERT_TRUE(event.Valid());
  ASSERT_TRUE(::SetEvent(event.Get()));
}

bool NamesFile(const std::wstring& path, const std::wstring& name) {
  return path.size() > name.size() &&
         path.compare(path.size() - name.size(), name.size(), name) == 0;
}

// The program alone, and with sixteen more threads making the same call over and over on one
// processor, each stepped over the entry in turn: the call waited for comes while one of them is,
// and is held all the same.
class HeldCall : public ::testing::TestWithParam<const char*> {};

TEST_P(HeldCall, HoldsTheCallWantedAloneAndLetsItBeMadeOnceLetGo) {
  const TempFolder folder("orvyn-debugged");
  std::vector<std::string> command = {OPENING_PROGRAM, folder.Root()};
  if (std::string(GetParam()) != "0")
    command.insert(command.end(), {"--busy", GetParam()});
  command.insert(command.end(), {"first.txt", "second.txt", "held.txt"});
  StartedProgram program(command);
  const DWORD process = WaitingOpener(program);
  ASSERT_NE(process, 0u);
  {
    DebuggedProcess debugged(process, kBoundMs);
    ASSERT_TRUE(debugged.Attached());
    ASSERT_TRUE(debugged.BreakAt({L"kernelbase.dll", L"kernel32.dll"}, "CreateFileW"));
    Signal(process, L"go");
    auto held = debugged.RunUntilACallWith(
        [](const std::wstring& path) { return NamesFile(path, L"\\held.txt"); }, kBoundMs);
    ASSERT_TRUE(held);
    // The calls before it were made whole; it has done nothing yet; another thread of the
    // process still answers, through the same call.
    std::optional<std::string> answer;
    debugged.RunWhile([&] {
      Signal(process, L"ping");
      answer = program.ReadLine(60s);
    });
    EXPECT_EQ(answer, "pong");
    EXPECT_TRUE(fs::exists(fs::u8path(folder.Path("first.txt"))));
    EXPECT_TRUE(fs::exists(fs::u8path(folder.Path("second.txt"))));
    EXPECT_FALSE(fs::exists(fs::u8path(folder.Path("held.txt"))));
    debugged.Detach();
  }
  EXPECT_EQ(program.ReadLine(60s), "done");
  EXPECT_EQ(program.Wait(60s), 0);
  EXPECT_EQ(folder.Read("held.txt"), "made");
}

INSTANTIATE_TEST_SUITE_P(OtherThreadsMakingTheCall, HeldCall, ::testing::Values("0", "16"));

TEST(DebuggedProcess, AProcessThatNeverMakesTheCallRunsOnToItsOwnEnd) {
  const TempFolder folder("orvyn-debugged");
  StartedProgram program({OPENING_PROGRAM, folder.Root(), "first.txt", "second.txt", "third.txt"});
  const DWORD process = WaitingOpener(program);
  ASSERT_NE(process, 0u);
  {
    DebuggedProcess debugged(process, kBoundMs);
    ASSERT_TRUE(debugged.Attached());
    ASSERT_TRUE(debugged.BreakAt({L"kernelbase.dll", L"kernel32.dll"}, "CreateFileW"));
    Signal(process, L"go");
    EXPECT_FALSE(debugged.RunUntilACallWith(
        [](const std::wstring& path) { return NamesFile(path, L"\\never.txt"); }, kBoundMs));
  }
  EXPECT_EQ(program.ReadLine(60s), "done");
  EXPECT_EQ(program.Wait(60s), 0);
  for (const char* name : {"first.txt", "second.txt", "third.txt"})
    EXPECT_EQ(folder.Read(name), "made") << name;
}

}  // namespace
}  // namespace orvyn::testsupport
