#pragma once
// The installer hands paths over as UTF-16 with either separator; the file layer takes UTF-8 with
// '/' (on Linux, the name's bytes). Both directions go through the file names' UTF-16 forms
// (platform/core/file_name_text.h): a name reported to the installer comes back as the same name,
// and a text that is no name's form is refused rather than read as another name.
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::installsupport {

// A null pointer gives an empty path; '\' becomes '/'. None when the text is no path's form.
std::optional<std::string> NativePathFromWide(const char16_t* path);
// With the system's separator: '/' on Linux, '\' on Windows.
std::u16string WideFromNative(std::string_view path);
// The characters that separate the names of a path for the file layer: '/', and on Windows '\'
// as well.
std::string_view PathSeparators();

}  // namespace orvyn::installsupport
