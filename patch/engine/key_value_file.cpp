#include "patch/engine/key_value_file.h"

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/files/native_path.h"
#include "foundation/files/safe_file_write.h"

namespace orvyn::patch {

bool ReadTextLine(FILE* file, std::string& line) {
  line.clear();
  bool any = false;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    any = true;
    if (c == '\n') return true;
    if (c != 0) line.push_back(static_cast<char>(c));
  }
  return any;
}

namespace KeyValueFile {

bool Read(const Utf8String& path, Map& map) {
  std::string native = foundation::files_detail::ToNativePath(path);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(native.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  std::string line;
  while (ReadTextLine(file.get(), line)) {
    if (line.empty()) break;
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    map[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return true;
}

bool Write(const Utf8String& path, const Map& map) {
  std::string text;
  for (const auto& [name, value] : map) text += name + "=" + value + "\n";
  return foundation::WriteFileReplacing(path, text.data(), text.size());
}

bool Get(const Utf8String& path, const std::string& name, std::string* value) {
  Map map;
  if (!Read(path, map)) return false;
  auto it = map.find(name);
  if (it == map.end()) return false;
  if (value != nullptr) *value = it->second;
  return true;
}

bool Set(const Utf8String& path, const std::string& name, const std::string& value) {
  Map map;
  Read(path, map);
  map[name] = value;
  return Write(path, map);
}

}  // namespace KeyValueFile
}  // namespace orvyn::patch
