#pragma once
// Access keys written into a button text as "(&Y)": pressing Y presses the button.
#include <string_view>

namespace orvyn::installsupport::WinComponent {

// The character of the first "(&" + character + ")" in text, or 0 when there is none.
char16_t AccessKey(std::u16string_view text);

// Whether a typed character presses a button with that access key; letter case does not count.
bool AccessKeyMatches(char16_t accessKey, char32_t typed);

}  // namespace orvyn::installsupport::WinComponent
