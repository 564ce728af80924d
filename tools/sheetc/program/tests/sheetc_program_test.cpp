// Runs the sheetc program the way the build does.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Exit status of the program, or -1 when it did not end normally within 30 s (it is then killed).
int RunSheetc(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = SHEETC_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SheetcProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() /
               ("sheetc_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "src");
    Write("src/sheets.manifest",
          "list root.exl\nlanguage en 2\n"
          "sheet Notes id=0 columns=1 first=10 span=10 rows=1 header-languages=2\n");
  }
  void TearDown() override { fs::remove_all(m_folder); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(m_folder / name, std::ios::binary) << text;
  }
  std::vector<std::string> Arguments() {
    return {"--manifest", (m_folder / "src/sheets.manifest").string(),
            "--sources",  (m_folder / "src").string(),
            "--output",   (m_folder / "out").string(),
            "--define",   "SITE=https://x.invalid/"};
  }

  fs::path m_folder;
};

TEST_F(SheetcProgram, WritesEveryFileOfACleanBuild) {
  Write("src/Notes_en.txt", "10\tSee @SITE@\n");
  ASSERT_EQ(RunSheetc(Arguments()), 0);
  for (const char* name : {"root.exl", "Notes.exh", "Notes_10_en.exd"}) {
    EXPECT_TRUE(fs::is_regular_file(m_folder / "out" / name)) << name;
  }
  std::ifstream page(m_folder / "out/Notes_10_en.exd", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("See https://x.invalid/"), std::string::npos);
}

TEST_F(SheetcProgram, FaultsAndBadArgumentsWriteNothing) {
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
    fs::remove(m_folder / "src/Notes_en.txt");
    if (c.source != nullptr)
      Write("src/Notes_en.txt", c.source);
    std::vector<std::string> arguments = Arguments();
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(RunSheetc(arguments), c.status);
    EXPECT_FALSE(fs::exists(m_folder / "out"));
  }
}

}  // namespace
