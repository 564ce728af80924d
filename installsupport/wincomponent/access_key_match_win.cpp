#include "platform/ui/win32_api.h"

#include "installsupport/wincomponent/access_key.h"

namespace orvyn::installsupport::WinComponent {
namespace {

// The system's upper case of one character of the basic plane; others stay as they are.
char32_t Upper(char32_t c) {
  if (c > 0xFFFF)
    return c;
  wchar_t unit = static_cast<wchar_t>(c);
  ::CharUpperBuffW(&unit, 1);
  return static_cast<char32_t>(unit);
}

}  // namespace

bool AccessKeyMatches(char16_t accessKey, char32_t typed) {
  if (accessKey == 0 || typed == 0)
    return false;
  return accessKey == typed || Upper(accessKey) == Upper(typed);
}

}  // namespace orvyn::installsupport::WinComponent
