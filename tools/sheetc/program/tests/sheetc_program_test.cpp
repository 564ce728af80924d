// Runs the sheetc program the way the build does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/run_program.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace {

namespace fs = std::filesystem;

// Exit status of the program, or -1 when it did not end normally within 30 s (it is then killed).
int RunSheetc(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{SHEETC_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return orvyn::testsupport::RunProgram(argv, std::chrono::seconds(30));
}

// Gives each test its own folder with a manifest for one language and one sheet that must hold
// exactly one row, with an id from 10 to 19. The tests write the source file themselves.
class SheetcProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("src/sheets.manifest",
          "list root.exl\nlanguage en 2\n"
          "sheet Notes id=0 columns=1 first=10 span=10 rows=1 header-languages=2\n");
  }
  void Write(const std::string& name, const std::string& text) {
    orvyn::testsupport::WriteText((m_folder / name).string(), text);
  }
  // A complete, valid command line; tests append to it to make a single thing wrong.
  std::vector<std::string> Arguments() {
    return {"--manifest", (m_folder / "src/sheets.manifest").string(),
            "--sources",  (m_folder / "src").string(),
            "--output",   (m_folder / "out").string(),
            "--define",   "SITE=https://x.invalid/"};
  }

  // Declared before m_folder, which is initialised from it.
  orvyn::testsupport::TempFolder m_temp{"orvyn-sheetc"};
  fs::path m_folder = m_temp.Root();
};

TEST_F(SheetcProgram, WritesEveryFileOfACleanBuild) {
  Write("src/Notes_en.txt", "10\tSee @SITE@\n");
  ASSERT_EQ(RunSheetc(Arguments()), 0);
  for (const char* name : {"root.exl", "Notes.exh", "Notes_10_en.exd"}) {
    EXPECT_TRUE(fs::is_regular_file(m_folder / "out" / name)) << name;
  }
  const std::string bytes = m_temp.Read("out/Notes_10_en.exd");
  // Cell text is stored unencoded in the page, so the filled-in placeholder can be searched for in
  // the raw bytes.
  EXPECT_NE(bytes.find("See https://x.invalid/"), std::string::npos);
}

TEST_F(SheetcProgram, FaultsAndBadArgumentsWriteNothing) {
  // Status 1 stands for faults found during the build, 2 for a command line that is turned down
  // before any file is read. A null source leaves the source file absent.
  const struct {
    const char* name;
    const char* source;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {"warning", "10\t<nosuchtag>\n", {}, 1},
      {"missing source", nullptr, {}, 1},
      {"unknown option", "10\tok\n", {"--bogus", "x"}, 2},
      {"option without value", "10\tok\n", {"--define"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder; without this, "missing source" would find the file left by the
    // case before it.
    fs::remove(m_folder / "src/Notes_en.txt");
    if (c.source != nullptr)
      Write("src/Notes_en.txt", c.source);
    std::vector<std::string> arguments = Arguments();
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(RunSheetc(arguments), c.status);
    // The program creates the output folder only after the build has succeeded, so even an empty
    // folder would be a failure.
    EXPECT_FALSE(fs::exists(m_folder / "out"));
  }
}

}  // namespace
