/*
 * Loads a whole name=value text file into a map and writes a whole map back. Get and Set each read
 * the list anew from the path, so no state is kept between calls.
 */
#include "patch/engine/key_value_file.h"

#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/safe_file_write.h"

namespace orvyn::patch {

bool ReadTextLine(foundation::StdioFile& file, std::string& line) {
  line.clear();
  bool any = false;
  char c = 0;
  while (file.Read(&c, 1) == 1) {
    any = true;
    if (c == '\n')
      return true;
    if (c != 0)
      line.push_back(c);
  }
  // A last line without "\n" still counts; an empty line gives true with line empty, which sets it
  // apart from the end.
  return any;
}

namespace KeyValueFile {

bool Read(const Utf8String& path, Map& map) {
  foundation::StdioFile file;
  {
    // A list not written yet is the ordinary case: it leaves no code behind.
    foundation::ScopedErrorSuppression quiet;
    if (!file.Open(path, "rb", 0))
      return false;
  }
  std::string line;
  while (ReadTextLine(file, line)) {
    if (line.empty())
      break;
    size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    // The first '=' splits: "a=b=c" stores "b=c" under "a". A repeated name keeps its last value.
    map[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return true;
}

bool Write(const Utf8String& path, const Map& map) {
  std::string text;
  for (const auto& [name, value] : map)
    text += name + "=" + value + "\n";
  return foundation::WriteFileReplacing(path, text.data(), text.size());
}

bool Get(const Utf8String& path, const std::string& name, std::string* value) {
  Map map;
  if (!Read(path, map))
    return false;
  auto it = map.find(name);
  if (it == map.end())
    return false;
  if (value != nullptr)
    *value = it->second;
  return true;
}

bool Set(const Utf8String& path, const std::string& name, const std::string& value) {
  Map map;
  // When the file cannot be opened the map stays empty, and a list of one entry is written.
  Read(path, map);
  map[name] = value;
  return Write(path, map);
}

}  // namespace KeyValueFile
}  // namespace orvyn::patch
