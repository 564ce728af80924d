#pragma once
// Whether the boot patch that an earlier start listed is being installed now: the updater that
// installs it runs in boot mode (it holds that mode's mutex for its whole life) and has not yet
// deleted the list it works from, which it does only once every listed patch is in.
#include <string>

namespace orvyn::boot {

// Where the boot program lists the patch it downloaded and the updater it starts reads it.
std::u16string BootPatchListPath(const std::u16string& userPath);

bool IsBootInstallUnderWay(const std::u16string& userPath);

}  // namespace orvyn::boot
