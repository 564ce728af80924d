#pragma once
// A small text file of "name=value" lines, kept sorted by name (the repository list).

#include <map>
#include <string>

#include "foundation/files/stdio_file.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

using foundation::Utf8String;

namespace KeyValueFile {

using Map = std::map<std::string, std::string>;

// False when the file cannot be opened (the map is then unchanged). The first empty line ends
// the reading; lines without '=' are passed over.
bool Read(const Utf8String& path, Map& map);
// Writes every entry in name order through a temporary file renamed over the target.
bool Write(const Utf8String& path, const Map& map);
bool Get(const Utf8String& path, const std::string& name, std::string* value);
bool Set(const Utf8String& path, const std::string& name, const std::string& value);

}  // namespace KeyValueFile

// One line of a file read byte by byte up to "\n" or the end, NUL bytes dropped; false at the
// end of the file with nothing read.
bool ReadTextLine(foundation::StdioFile& file, std::string& line);

}  // namespace orvyn::patch
