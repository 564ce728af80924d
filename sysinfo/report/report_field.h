#pragma once
// The one way a text from outside (a program's path, a window's title, a device's name, a drive's
// label, a firmware string, a registry value, the proxy) enters the report: whatever bytes it
// holds, it stays inside its own line and field, so no program on the machine can add lines of
// its own to what support reads.
#include <string>
#include <string_view>

namespace orvyn::sysinfo {

// The text with every control character (C0, DEL and C1: line feeds, carriage returns and tabs
// included), the line and paragraph separators, and every byte that does not begin a well-formed
// UTF-8 character replaced by U+FFFD; everything else unchanged.
std::string ReportField(std::string_view text);

// The same for a field of a line whose fields are parted by a gap of blanks (the storage line):
// besides, a blank next to another blank, or at the field's start or end, is written "\040" as
// the system's mount tables write it, so the field's own blanks never read as a gap. A field with
// single blanks inside it stays as it is.
std::string ReportGappedField(std::string_view text);

// The same for a block of lines that is shown as it came (the wrapper's own report): only its
// line feeds stay.
std::string ReportBlock(std::string_view text);

}  // namespace orvyn::sysinfo
