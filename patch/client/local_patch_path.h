#pragma once
// Where a downloaded patch file lies: <download folder>/orvynpatch/<URL folder>/patch/<file name>,
// the two names being the last two path segments of the URL (before any '?').

#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

using foundation::Utf8String;

// False, with out untouched, when the download folder is empty or either segment is anything but
// a plain name of [A-Za-z0-9._-] (never "." or ".."): a URL can never place a file elsewhere.
bool BuildLocalPatchPath(const Utf8String& url, const Utf8String& downloadFolder, Utf8String& out);

// The patch folder of a local patch path (the folder that holds the file).
Utf8String PatchFolderOf(const Utf8String& localPath);

}  // namespace orvyn::patch
