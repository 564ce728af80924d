#pragma once
// The installer hands paths over as UTF-16 with either separator; the file layer takes UTF-8 with
// '/'. Both directions are lenient: a unit or byte that does not convert becomes U+FFFD.
#include <string>
#include <string_view>

namespace orvyn::installsupport {

// A null pointer gives an empty path; '\' becomes '/'.
std::string NativePathFromWide(const char16_t* path);
// With the system's separator: '/' on Linux, '\' on Windows.
std::u16string WideFromNative(std::string_view path);

}  // namespace orvyn::installsupport
