#pragma once
// The one way a path that came from outside (patch files, patch lists, server URLs, messages of
// other processes) is joined onto a folder of ours.

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// Joins relativePath ('/' or '\' separators) onto baseFolder and writes base + '/' + the
// relative components joined by '/'. Refuses, leaving out untouched, a relative path that is
// empty or names no component, that is absolute ("/x", "\x"), UNC ("\\server\share"), a drive
// form ("C:\x", "C:x"), that has a ".." component or a control character, or whose existing
// components below the base include a symbolic link (which could lead out of the folder).
// "." components and repeated separators are dropped.
bool JoinContainedPath(const Utf8String& baseFolder, const Utf8String& relativePath,
                       Utf8String& out);

}  // namespace orvyn::foundation
