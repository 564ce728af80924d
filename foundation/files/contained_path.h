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
// The same join from the text alone: it looks at nothing on the disk, so links are left for the
// caller to refuse (one that reaches the entry through folders it holds open, say).
bool JoinContainedText(const Utf8String& baseFolder, const Utf8String& relativePath,
                       Utf8String& out);

// A full path that another program wrote for an entry inside baseFolder, however it spelled the
// folder (through a link, with "." steps or repeated separators, relative to the working folder):
// its shortest leading part that resolves to the same folder as baseFolder (folders not made yet
// compared as spelled) is replaced by baseFolder, and the rest is joined on with
// JoinContainedPath, so that nothing below the folder is reached through a link or "..". False
// when no leading part resolves to the folder, or the folder is empty or the root.
bool PlaceInsideFolder(const Utf8String& baseFolder, const Utf8String& path, Utf8String& out);

}  // namespace orvyn::foundation
