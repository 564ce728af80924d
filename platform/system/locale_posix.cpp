/*
 * Picks the locale name from the environment or the system's locale files and leaves its
 * translation to LangIdFromLocaleName.
 */
#include "platform/system/locale.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace orvyn::platform {
namespace {

uint16_t LangIdFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so the next one is tried.
    if (value && *value)
      return LangIdFromLocaleName(value);
  }
  return kLangIdEnglishUnitedStates;
}

}  // namespace

uint16_t GetUserDefaultLangId() {
  return LangIdFromEnvironment();
}

uint16_t GetSystemDefaultLcid() {
  for (const char* file : {"/etc/default/locale", "/etc/locale.conf"}) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("LANG=", 0) != 0)
        continue;
      std::string value = line.substr(5);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      // An empty LANG= does not end the search: later lines, the second file and then the
      // environment follow.
      if (!value.empty())
        return LangIdFromLocaleName(value);
    }
  }
  return LangIdFromEnvironment();
}

}  // namespace orvyn::platform
