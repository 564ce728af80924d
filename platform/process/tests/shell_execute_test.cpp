#include "platform/process/shell_execute.h"

#include <gtest/gtest.h>

#include "platform/core/win32_error.h"

namespace orvyn::platform {
namespace {

// A shell start opens http and https links and starts programs by their path, nothing else: a
// file named by another scheme, a long or device path or a shell namespace is no program on
// either system, whatever handler the machine has for it.
TEST(ShellExecute, OtherSchemesAndDevicePathsStartNothing) {
  const char* const files[] = {
      "mailto:someone@halcyon.invalid",
      "MAILTO:someone@halcyon.invalid",
      "file:///C:/Windows/notepad.exe",
      "file://127.0.0.1/share/setup.exe",
      "ftp://127.0.0.1/setup.exe",
      "javascript:alert(1)",
      "halcyon-custom-handler:run?x=1",
      "ms-settings:",
      "shell:startup",
      "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}",
      "\\\\?\\C:\\orvyn-no-such-folder\\setup.exe",
      "\\\\.\\C:\\orvyn-no-such-folder\\setup.exe",
      "C:\\orvyn-no-such-folder\\setup.exe:stream",
  };
  for (const char* file : files) {
    for (const char* verb : {"open", "runas", ""}) {
      const ProcessStart start = ShellExecute(verb, file, "");
      EXPECT_FALSE(start.Started()) << verb << " " << file;
      EXPECT_EQ(start.error, ERROR_FILE_NOT_FOUND) << verb << " " << file;
    }
  }
}

}  // namespace
}  // namespace orvyn::platform
