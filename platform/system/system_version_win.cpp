/*
 * Asks Windows for its version in two ways: the wide call fills the whole record, the ANSI call
 * gives the major number alone.
 */
#include "platform/system/system_version.h"

#include "platform/core/system_call_log.h"
#include "platform/core/utf8_wide_win.h"

#include <windows.h>

namespace orvyn::platform {

std::optional<SystemVersion> ReadSystemVersion() {
  OSVERSIONINFOEXW answer = {};
  // The call tells by this size which record it was given. The longer one is needed for the suite
  // mask and product type, and a size it does not know makes it fail.
  answer.dwOSVersionInfoSize = sizeof(answer);
  if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&answer)))
    return std::nullopt;
  SystemVersion version;
  version.platformId = answer.dwPlatformId;
  version.major = answer.dwMajorVersion;
  version.minor = answer.dwMinorVersion;
  version.build = answer.dwBuildNumber;
  version.servicePack = Utf8FromWide(answer.szCSDVersion);
  version.suiteMask = answer.wSuiteMask;
  version.productType = answer.wProductType;
  return version;
}

// A failure cannot be made to happen under Wine: the call is noted with its record's size.
std::optional<int> ReadSystemMajorVersion() {
  OSVERSIONINFOA answer = {};
  answer.dwOSVersionInfoSize = sizeof(answer);
  NoteSystemCall("GetVersionExA", {answer.dwOSVersionInfoSize});
  if (!::GetVersionExA(&answer))
    return std::nullopt;
  return static_cast<int>(answer.dwMajorVersion);
}

}  // namespace orvyn::platform
