#pragma once
// UTF-8 text as the system's wide calls take it. Internal to platform/ui on Windows.
#include <string>
#include <string_view>

namespace orvyn::platform::detail {

std::wstring WideFromUtf8(std::string_view utf8);

}  // namespace orvyn::platform::detail
