// Numbers in configuration text are read and written the same whatever the process locale says.
// A locale with a decimal comma is compiled into a temporary folder with localedef, so the case
// runs on every machine, not only on those that happen to have such a locale installed.

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "foundation/config/config_number.h"
#include "foundation/config/tests/temp_folder.h"
#include "testsupport/run_program.h"
#include "testsupport/scoped_env.h"

namespace orvyn::foundation {
namespace {

// de_DE.UTF-8 (decimal comma, '.' between thousands) compiled into a temporary folder that
// LOCPATH points at for the life of the object.
class CommaLocale {
 public:
  CommaLocale() {
    // localedef reports warnings about the source through its exit status; what counts is whether
    // the locale was written.
    testsupport::RunProgram({"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", m_folder.Path(kName)},
                            std::chrono::seconds(120));
    m_path.emplace("LOCPATH", m_folder.Path(""));
  }
  bool Compiled() const { return m_folder.Exists(std::string(kName) + "/LC_NUMERIC"); }

  static constexpr const char* kName = "de_DE.UTF-8";

 private:
  TempFolder m_folder;
  std::optional<testsupport::ScopedEnv> m_path;
};

TEST(ConfigNumber, IgnoresTheProcessLocale) {
  CommaLocale comma;
  ASSERT_TRUE(comma.Compiled()) << "localedef could not compile " << CommaLocale::kName
                                << " (scripts/setup installs the locales package)";
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, CommaLocale::kName), nullptr);
  // The locale really writes a comma: the C library's own formatting follows it.
  char formatted[16];
  std::snprintf(formatted, sizeof formatted, "%.1f", 0.5);
  EXPECT_STREQ(formatted, "0,5");

  struct Case {
    double value;
    const char* text;
  } written[] = {{0.5, "0.500000"}, {-1234.25, "-1234.250000"}, {6.0, "6.000000"}};
  for (const Case& c : written) {
    Utf8String out;
    AppendFixedText(out, c.value);
    EXPECT_STREQ(out.CStr(), c.text);
  }
  struct Read {
    const char* text;
    double value;
  } read[] = {{"0.25", 0.25}, {"1,5", 1.0}, {"-2.5e1", -25.0}};
  for (const Read& r : read) {
    EXPECT_DOUBLE_EQ(ParseDouble(r.text), r.value) << r.text;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace orvyn::foundation
