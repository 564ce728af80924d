/*
 * Checks the text that lists the boot programs with their sizes and SHA-1 digests, from the entry
 * of a single file to the joined line and the upward search behind it. Each test puts its files in
 * a temporary folder and passes a ManualClock, so that waiting between attempts can be read as
 * ticks. Error codes are read from a shared stack, which is cleared before each call that should
 * fail.
 */
#include "patch/client/boot_program_hashes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "foundation/errors/error_code_stack.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/version_files.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::patch {
namespace {

namespace Errors = foundation::ErrorCodeStack;
using testsupport::TempFolder;

// The order matters: the finished line is expected to list its entries in this sequence.
const char* const kPrograms[] = {"orvynboot.exe",       "orvynboot64.exe",  "orvynlauncher.exe",
                                 "orvynlauncher64.exe", "orvynupdater.exe", "orvynupdater64.exe"};

TEST(BootProgramHashesTest, EntryIsNameSizeAndSha1) {
  TempFolder folder;
  testsupport::WriteText(folder / "x/abc.exe", "abc");
  Utf8String out;
  platform::ManualClock clock;
  ASSERT_EQ(FormatFileHashEntry(Utf8String((folder / "x/abc.exe").c_str()), out, clock), 0);
  EXPECT_STREQ(out.CStr(), "abc.exe/3/a9993e364706816aba3e25717850c26c9cd0d89d");

  Errors::Clear();
  EXPECT_EQ(FormatFileHashEntry(Utf8String((folder / "none.exe").c_str()), out, clock), -1);
  EXPECT_EQ(Errors::Last(), ERR_HASH_FILE_OPEN);
  EXPECT_EQ(std::string(Errors::GetMessage().CStr()), folder / "none.exe");
  // The same clock served the successful call above, so exactly 10000 also shows that a file which
  // opens at once costs no wait.
  EXPECT_EQ(clock.TickCount(), 10000u) << "ten more attempts, a second apart";
}

TEST(BootProgramHashesTest, ProgramsAreFoundUpwardAndJoinedInOrder) {
  TempFolder folder;
  std::string expected = "2012.01.01.0000.0000=";
  for (int i = 0; i < 6; ++i) {
    // Half of them one folder up: the search climbs.
    const std::string path = i % 2 ? folder / std::string("install/") + kPrograms[i]
                                   : folder / std::string("install/boot/") + kPrograms[i];
    // Lengths run from 1 to 6 bytes, so each program has its own size and digest in the expected
    // line.
    testsupport::WriteText(path, std::string(static_cast<std::size_t>(i + 1), 'x'));
    Utf8String entry;
    platform::ManualClock clock;
    ASSERT_EQ(FormatFileHashEntry(Utf8String(path.c_str()), entry, clock), 0);
    // The entries come from FormatFileHashEntry itself, so this test covers the search, the order
    // and the joining; the digest is checked against a fixed value in the test above.
    expected += (i ? "," : "") + std::string(entry.CStr());
  }
  platform::ManualClock clock;
  Utf8String line;
  ASSERT_TRUE(BuildBootProgramHashLine(Utf8String(BASE_VERSION_TEXT),
                                       Utf8String((folder / "install/boot").c_str()), line, clock));
  EXPECT_EQ(std::string(line.CStr()), expected);
}

TEST(BootProgramHashesTest, AMissingProgramPushesItsCode) {
  TempFolder folder;
  // With five of the six programs present, the pushed code can only be that of the absent one.
  for (const char* name : kPrograms) {
    if (std::string(name) != "orvynlauncher64.exe")
      testsupport::WriteText(folder / name, "x");
  }
  platform::ManualClock clock;
  Utf8String line;
  Errors::Clear();
  EXPECT_FALSE(
      BuildBootProgramHashLine(Utf8String("v"), Utf8String(folder.Root().c_str()), line, clock));
  EXPECT_EQ(Errors::Last(), ERR_HASH_ORVYNLAUNCHER64);
  EXPECT_EQ(clock.TickCount(), 0u) << "nothing to wait for when the file is not found";

  // A folder of that name found first counts as missing.
  std::filesystem::create_directories(testsupport::Utf8Path(folder / "orvynlauncher64.exe"));
  Errors::Clear();
  EXPECT_FALSE(
      BuildBootProgramHashLine(Utf8String("v"), Utf8String(folder.Root().c_str()), line, clock));
  EXPECT_EQ(Errors::Last(), ERR_HASH_ORVYNLAUNCHER64);
  Utf8String found;
  // A result of 2 means that a folder bears the name, 0 that nothing does. Both calls share one
  // output variable, so it must be empty after the miss.
  EXPECT_EQ(FindUpward(Utf8String(folder.Root().c_str()), "orvynlauncher64.exe", found), 2);
  EXPECT_EQ(FindUpward(Utf8String(folder.Root().c_str()), "no-such-file.exe", found), 0);
  EXPECT_TRUE(found.IsEmpty());
}

}  // namespace
}  // namespace orvyn::patch
