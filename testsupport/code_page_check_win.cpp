// A Windows test program run for a code page (ORVYN_CODE_PAGE names it) first makes sure the
// system gives it that ANSI code page: Wine takes it from the locale it starts in, and a locale
// missing from the machine would quietly leave the run on another, proving nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

class CodePageCheck final : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* asked = std::getenv("ORVYN_CODE_PAGE");
    if (asked == nullptr || *asked == '\0')
      return;
    ASSERT_EQ(std::to_string(::GetACP()), asked)
        << "the ANSI code page is not the one this run is for: is its locale on the machine?";
  }
};

[[maybe_unused]] ::testing::Environment* const CODE_PAGE_CHECK =
    ::testing::AddGlobalTestEnvironment(new CodePageCheck);

}  // namespace
