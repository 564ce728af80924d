#pragma once
// The box FindFile_Debug shows the walk's first error in: captioned "Error", with OK alone and no
// owner.
#include <string_view>

namespace orvyn::installsupport {

void ShowDebugBox(std::u16string_view text);

}  // namespace orvyn::installsupport
