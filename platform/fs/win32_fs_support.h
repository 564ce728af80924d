#pragma once
// What the Windows side of the file layer shares: path texts in the system's wide form, the
// system's error numbers in the errno vocabulary that the file-system seam speaks, handles that
// close themselves, and file times. Included only by the Windows files.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The seam has an operation of this name; the system's macro would rename it.
#undef RemoveDirectory

#include <cstdint>
#include <string>

#include "platform/core/system_handle_win.h"

namespace orvyn::platform::fs::win32 {

// The UTF-8 path (either separator) as the wide path the system takes: separators become '\',
// and a path too long for the classic limit is made absolute and given the "\\?\" prefix.
// Answers 0, or EINVAL for text that is not UTF-8.
int WidePath(const std::string& path, std::wstring& out);
// A wide path from the system as the seam's UTF-8 text: '/' separators, any "\\?\" prefix gone.
std::string Utf8Path(const std::wstring& path);

// The errno value of the seam for a system error number, chosen so that the error table of the
// layer above gives the same Windows number back where callers test it.
int ErrnoFromWin32(DWORD error);
int LastErrno();

// A link of any kind (symbolic link, junction, mount point) as opposed to a reparse point that
// only stores its data elsewhere.
bool IsLinkAttributes(DWORD attributes, DWORD reparseTag);

// The entry itself (never what a link points to); the tag is 0 for anything but a reparse point.
// Answers 0 or an errno.
int EntryAttributes(const std::wstring& widePath, DWORD& attributes, DWORD& reparseTag);

// A handle to read or change what the system keeps about a file or folder (attributes, times,
// its final path), never its data. followLinks false opens a link itself. Answers 0 or an errno.
int OpenForAttributes(const std::wstring& widePath, DWORD access, bool followLinks,
                      OwnedHandle& out);
// The same for a UTF-8 path of the seam.
int OpenForAttributes(const std::string& path, DWORD access, bool followLinks, OwnedHandle& out);

// Hundreds of nanoseconds since 1601 to and from seconds and nanoseconds since 1970.
void UnixFromFileTime(const FILETIME& time, int64_t& seconds, uint32_t& nanoseconds);
FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);

}  // namespace orvyn::platform::fs::win32
