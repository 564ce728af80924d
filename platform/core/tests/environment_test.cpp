/*
 * Writes values to an environment variable and reads them back, to check that UTF-8 text comes
 * through unchanged.
 */
#include "platform/core/environment.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/scoped_env.h"

namespace orvyn::platform {
namespace {

TEST(EnvironmentValue, ASetValueIsReadBackAsItsUtf8Text) {
  const testsupport::ScopedEnv restore("ORVYN_ENVIRONMENT_TEST", nullptr);
  const std::string cases[] = {
      "1",
      "C:/Users/Jörg Müller/Documents",  // beyond ASCII
      "\xE6\x97\xA5\xE6\x9C\xAC",        // beyond the ANSI code page
      "with = sign and spaces",
  };
  // Each value replaces the one before, so a set that reported success without effect would read
  // back the previous text.
  for (const std::string& value : cases) {
    ASSERT_TRUE(SetEnvironmentValue("ORVYN_ENVIRONMENT_TEST", value)) << value;
    EXPECT_EQ(GetEnvironmentValue("ORVYN_ENVIRONMENT_TEST"), value);
  }
}

}  // namespace
}  // namespace orvyn::platform
