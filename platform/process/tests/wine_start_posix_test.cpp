// Windows programs started on Linux: fake Wines record how they were asked to run one, and a Linux
// program records that it ran itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/win32_error.h"
#include "platform/process/process.h"
#include "platform/process/wine_start_posix.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::platform {
namespace {

using Lines = std::vector<std::string>;

class WineStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each Wine writes its own name, then what it was given, one per line; shell built-ins only,
    // so a PATH without the system's folders still runs them.
    const std::string record =
        "{ echo \"wine:${0##*/}\"; printf '%s\\n' \"$@\"; } > '" + Ran() + "'";
    WriteFile("bin/wine", "#!/bin/sh\n" + record + "\n", 0755);
    WriteFile("bin/wine64", "#!/bin/sh\n" + record + "\n", 0755);
    WriteFile("chosen-wine", "#!/bin/sh\n" + record + "\n", 0755);
    // A Windows program need not be marked as runnable; one found on PATH is, as any program.
    WriteFile("game/orvyn.exe", std::string("MZ\x90\0\x03\0\0\0", 8), 0644);
    WriteFile("programs/orvyn_dx11.exe", std::string("MZ\x90\0\x03\0\0\0", 8), 0755);
    WriteFile("nothing/.keep", "", 0644);
    WriteFile("game/orvyn64.exe", PeProgram(0x8664), 0644);
    WriteFile("game/orvyn32.exe", PeProgram(0x014c), 0644);
  }

  // A program's DOS header pointing at a PE header that names the machine it is built for.
  static std::string PeProgram(uint16_t machine) {
    std::string bytes(64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[60] = 64;
    bytes += std::string("PE\0\0", 4);
    bytes += static_cast<char>(machine & 0xff);
    bytes += static_cast<char>(machine >> 8);
    return bytes;
  }

  void WriteFile(const std::string& relative, const std::string& bytes, mode_t mode) {
    testsupport::WriteText(m_temp.Path(relative), bytes);
    ::chmod(m_temp.Path(relative).c_str(), mode);
  }
  std::string Ran() const { return m_temp.Path("ran"); }
  Lines RanLines() const {
    std::ifstream in(Ran());
    Lines lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  testsupport::TempFolder m_temp{"wine-start-test"};
  std::string m_root = m_temp.Root();
};

TEST_F(WineStartTest, AWindowsProgramRunsThroughWineWithItsArguments) {
  const std::string game = m_root + "/game/orvyn.exe";
  const std::string systemPath = m_root + "/bin:/usr/bin:/bin";
  struct Case {
    const char* name;
    std::string commandLine;  // started as a command line when given
    std::vector<std::string> argv;
    std::string workingFolder;
    std::optional<std::string> wine;  // ORVYN_WINE; none: unset
    std::string path;
    int error;
    Lines ran;  // none when nothing may have run
  };
  const Case cases[] = {
      {"the Wine that ORVYN_WINE names",
       "\"" + game + "\" \"//a b\" x\\\"y",
       {},
       "",
       m_root + "/chosen-wine",
       systemPath,
       0,
       {"wine:chosen-wine", game, "//a b", "x\"y"}},
      {"wine on PATH",
       "\"" + game + "\" \"//a b\"",
       {},
       "",
       std::nullopt,
       systemPath,
       0,
       {"wine:wine", game, "//a b"}},
      {"an empty ORVYN_WINE leaves wine to PATH",
       "",
       {game, "arg"},
       "",
       "",
       systemPath,
       0,
       {"wine:wine", game, "arg"}},
      // A 64-bit program runs where the kernel runs no 32-bit programs, which `wine` may not.
      {"a 64-bit program goes through the 64-bit loader",
       "",
       {m_root + "/game/orvyn64.exe", "arg"},
       "",
       std::nullopt,
       systemPath,
       0,
       {"wine:wine64", m_root + "/game/orvyn64.exe", "arg"}},
      {"a 32-bit program goes through wine",
       "",
       {m_root + "/game/orvyn32.exe"},
       "",
       "",
       systemPath,
       0,
       {"wine:wine", m_root + "/game/orvyn32.exe"}},
      {"ORVYN_WINE runs a 64-bit program too",
       "",
       {m_root + "/game/orvyn64.exe"},
       "",
       m_root + "/chosen-wine",
       systemPath,
       0,
       {"wine:chosen-wine", m_root + "/game/orvyn64.exe"}},
      {"a bare name found on PATH goes to Wine as the file found",
       "",
       {"orvyn_dx11.exe", "arg"},
       "",
       std::nullopt,
       m_root + "/programs:" + systemPath,
       0,
       {"wine:wine", m_root + "/programs/orvyn_dx11.exe", "arg"}},
      {"a relative path is the working folder's",
       "",
       {"game/orvyn.exe"},
       m_root,
       std::nullopt,
       systemPath,
       0,
       {"wine:wine", "game/orvyn.exe"}},
      {"a Linux program starts itself, whatever Wine there is",
       "",
       {"/bin/sh", "-c", "{ echo direct; printf '%s\\n' \"$@\"; } > '" + Ran() + "'", "sh", "a b"},
       "",
       m_root + "/chosen-wine",
       systemPath,
       0,
       {"direct", "a b"}},
      // As a missing program's start fails, so the caller reports it the same way.
      {"no wine anywhere",
       "",
       {game, "arg"},
       "",
       std::nullopt,
       m_root + "/nothing",
       ERROR_FILE_NOT_FOUND,
       {}},
      {"ORVYN_WINE names a missing program",
       "",
       {game},
       "",
       m_root + "/missing-wine",
       systemPath,
       ERROR_FILE_NOT_FOUND,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(Ran().c_str());
    const testsupport::ScopedEnv path("PATH", c.path);
    const testsupport::ScopedEnv wine(WINE_VARIABLE, c.wine ? c.wine->c_str() : nullptr);
    ProcessOptions options;
    options.workingFolder = c.workingFolder;
    ProcessStart start =
        c.commandLine.empty() ? StartProcess(c.argv, options) : StartCommandLine(c.commandLine);
    EXPECT_EQ(start.error, c.error);
    EXPECT_EQ(start.Started(), c.error == 0);
    if (start.Started()) {
      EXPECT_EQ(start.process.Wait(30'000), 0);
    }
    EXPECT_EQ(RanLines(), c.ran);
  }
}

TEST(IsWindowsProgram, LooksAtTheFirstTwoBytes) {
  testsupport::TempFolder folder{"wine-start-test"};
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no such file
    bool windows;
  };
  const Case cases[] = {
      {"program", std::string("MZ\x90\0", 4), true},
      {"just the mark", "MZ", true},
      {"one byte", "M", false},
      {"empty", "", false},
      {"ELF",
       "\x7f"
       "ELF",
       false},
      {"script", "#!/bin/sh\n", false},
      {"lower case", "mz", false},
      {"missing", std::nullopt, false},
  };
  for (const Case& c : cases) {
    if (c.bytes)
      testsupport::WriteText(folder.Path(c.name), *c.bytes);
    EXPECT_EQ(IsWindowsProgram(folder.Path(c.name)), c.windows) << c.name;
  }
  EXPECT_FALSE(IsWindowsProgram(folder.Root())) << "a folder";
  // A pipe without a writer would hold an open that waits for one.
  const std::string pipe = folder.Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(IsWindowsProgram(pipe)) << "a pipe";
}

}  // namespace
}  // namespace orvyn::platform
