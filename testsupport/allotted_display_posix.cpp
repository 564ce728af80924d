// A test program that ctest gave a display of its own (the 'displays' resource of the test
// command's pool) works on that display, and so does every program it starts: tests whose windows
// open at the screen's centre then run beside each other, each on its own screen.
#include <cstdlib>
#include <string>

namespace {

// ctest names the display as "id:<number>,slots:1".
bool UseAllottedDisplay() {
  const char* allotted = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
  if (allotted == nullptr)
    return false;
  const std::string text = allotted;
  const std::string prefix = "id:";
  const size_t end = text.find(',');
  if (text.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos)
    return false;
  const std::string display = ":" + text.substr(prefix.size(), end - prefix.size());
  return ::setenv("DISPLAY", display.c_str(), 1) == 0;
}

[[maybe_unused]] const bool g_allottedDisplay = UseAllottedDisplay();

}  // namespace
