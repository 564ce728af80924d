#pragma once
// File names as UTF-16, for callers that name files that way (the installer's library): every
// name the system can hold has exactly one UTF-16 form, and only those forms are taken back, so a
// name handed back reaches the entry it was reported for and no text reaches another entry.
//
// On Linux a name is bytes: the UTF-8 in it reads as itself, and each byte that is no part of
// UTF-8 reads as the unpaired unit U+DC00 + byte (U+DC80 to U+DCFF), which no UTF-8 gives. On
// Windows a name is the system's UTF-16; an unpaired surrogate names nothing the suite reaches.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/utf16.h"

namespace orvyn::platform {

// The name's UTF-16 form.
Utf16String FileNameToUtf16(std::string_view name);
// The name whose UTF-16 form this is ('/'-separated paths pass as they are); none when no name
// has it.
std::optional<std::string> FileNameFromUtf16(Utf16View name);

}  // namespace orvyn::platform
