/*
 * Keeps the registry as a folder tree: a key is a folder below the base and the root's folder, a
 * value is a file whose name carries its type and whose bytes are its content. Methods first turn
 * their names into a path through KeyFolder or ValueFile, and an invalid name stops them there.
 * Writes meet in WriteValue, which makes the key, replaces the file and then clears the same
 * name's file of the other type. Nothing is cached, so each call sees the tree as it is on disk.
 */
#include "platform/system/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/registry_names.h"

namespace orvyn::platform {
namespace fs = std::filesystem;

namespace {

const char* RootFolder(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
}

// Between a value's name and its type in the name of its file.
constexpr std::string_view kValueTypeMark = ".REG_";

// Each suffix begins with kValueTypeMark, by which ListValues finds the end of the name; a suffix
// without it would keep its values out of the list.
const char* TypeSuffix(RegistryValueType type) {
  return type == RegistryValueType::Dword ? ".REG_DWORD" : ".REG_SZ";
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::nullopt;
  return bytes;
}

// Values are replaced whole: a temporary file beside the value, flushed, then renamed over it.
bool WriteWholeFile(const fs::path& file, std::string_view bytes) {
  // The temporary file shares the value's folder because rename works within one file system,
  // where it swaps the file in one step: a reader finds the old bytes or the new ones, not a part.
  fs::path temp = file;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than asked, so each round goes on from done. Empty bytes skip the
  // loop and leave an empty file.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The flush comes before the rename; otherwise a crash could leave the value's name on a file
  // whose bytes never reached the disk.
  ok = ok && ::fsync(fd) == 0;
  // close stands before the && so that it runs after a failed write too; the other order would
  // leak the descriptor.
  ok = (::close(fd) == 0) && ok;
  if (ok)
    ok = ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok)
    ::unlink(temp.c_str());
  return ok;
}

}  // namespace

Registry::Registry(fs::path base) : m_base(std::move(base)) {}

Registry Registry::Default() {
  fs::path config;
  // Only an absolute XDG_CONFIG_HOME counts. With HOME=/home/a and no such variable the store is
  // /home/a/.config/halcyon-registry.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = fs::path(home) / ".config";
  } else {
    config = "/tmp";
  }
  return Registry(config / "halcyon-registry");
}

// The folders have a single view, so the copy reaches the same files whichever view is asked for.
Registry Registry::InView(RegistryView /*view*/) const {
  return *this;
}

std::optional<fs::path> Registry::KeyFolder(RegistryRoot root, std::string_view keyPath) const {
  const auto components = RegistryKeyComponents(keyPath);
  if (!components)
    return std::nullopt;
  // Appending a component that starts with '/' would replace the whole path, so only components
  // that passed the name check may be added. An empty key path leaves the root's own folder.
  fs::path folder = m_base / RootFolder(root);
  for (const std::string& component : *components)
    folder /= component;
  return folder;
}

// Builds the path without looking at the disk: "Language" as a Dword becomes Language.REG_DWORD in
// the key's folder.
std::optional<fs::path> Registry::ValueFile(RegistryRoot root, std::string_view keyPath,
                                            std::string_view name, RegistryValueType type) const {
  auto folder = KeyFolder(root, keyPath);
  if (!folder)
    return std::nullopt;
  if (!IsValidRegistryValueName(name))
    return std::nullopt;
  // The unnamed (default) value is stored as "@".
  std::string file = name.empty() ? std::string("@") : std::string(name);
  return *folder / (file + TypeSuffix(type));
}

bool Registry::KeyExists(RegistryRoot root, std::string_view keyPath) const {
  auto folder = KeyFolder(root, keyPath);
  std::error_code ec;
  // symlink_status does not follow a link in the last place, so a link to a folder is no key.
  return folder && fs::is_directory(fs::symlink_status(*folder, ec));
}

bool Registry::CreateKey(RegistryRoot root, std::string_view keyPath) {
  auto folder = KeyFolder(root, keyPath);
  if (!folder)
    return false;
  std::error_code ec;
  fs::create_directories(*folder, ec);
  // The folder itself decides the result, since create_directories returns false for one that
  // already exists.
  return fs::is_directory(fs::symlink_status(*folder, ec));
}

bool Registry::DeleteKey(RegistryRoot root, std::string_view keyPath) {
  auto folder = KeyFolder(root, keyPath);
  // Without the sub-key check, remove_all below would take the whole subtree and not just this
  // key's values.
  if (!folder || !KeyExists(root, keyPath) || !ListSubkeys(root, keyPath).empty())
    return false;
  std::error_code ec;
  return fs::remove_all(*folder, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}

std::vector<std::string> Registry::ListSubkeys(RegistryRoot root, std::string_view keyPath) const {
  std::vector<std::string> names;
  auto folder = KeyFolder(root, keyPath);
  std::error_code ec;
  if (!folder)
    return names;
  // A missing folder sets ec at once, so the loop does not run and the list stays empty; the ec
  // overloads report errors without throwing.
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Registry::ListValues(RegistryRoot root, std::string_view keyPath) const {
  std::vector<std::string> names;
  auto folder = KeyFolder(root, keyPath);
  std::error_code ec;
  if (!folder)
    return names;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec))
      continue;
    // A value of a type that this store neither reads nor writes is a value all the same.
    const std::string file = it->path().filename().string();
    // The last mark counts, so a value named "a.REG_b" and stored as "a.REG_b.REG_SZ" keeps its
    // full name.
    const size_t suffix = file.rfind(kValueTypeMark);
    // Text is needed on both sides of the mark: ".REG_SZ" has no name and "x.REG_" no type.
    if (suffix != std::string::npos && suffix > 0 && suffix + kValueTypeMark.size() < file.size()) {
      const std::string name = file.substr(0, suffix);
      names.push_back(name == "@" ? std::string() : name);
    }
  }
  // Folder order is unspecified; sorting makes the result repeatable, with the unnamed value
  // first.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<RegistryValueType> Registry::GetValueType(RegistryRoot root, std::string_view keyPath,
                                                        std::string_view name) const {
  // The type comes from which file exists, not from its content, so a Dword file with malformed
  // text still reports Dword. Should both files exist, Dword wins.
  for (RegistryValueType type : {RegistryValueType::Dword, RegistryValueType::String}) {
    auto file = ValueFile(root, keyPath, name, type);
    std::error_code ec;
    if (file && fs::is_regular_file(fs::symlink_status(*file, ec)))
      return type;
  }
  return std::nullopt;
}

std::optional<uint32_t> Registry::ReadDword(RegistryRoot root, std::string_view keyPath,
                                            std::string_view name) const {
  auto file = ValueFile(root, keyPath, name, RegistryValueType::Dword);
  if (!file)
    return std::nullopt;
  auto text = ReadWholeFile(*file);
  // The largest value, 4294967295, has ten digits. Ten digits also fit easily in 64 bits, so the
  // sum below cannot overflow before its range check, which is where 4294967296 fails.
  if (!text || text->empty() || text->size() > 10)
    return std::nullopt;
  uint64_t value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu)
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<std::string> Registry::ReadString(RegistryRoot root, std::string_view keyPath,
                                                std::string_view name) const {
  auto file = ValueFile(root, keyPath, name, RegistryValueType::String);
  if (!file)
    return std::nullopt;
  return ReadWholeFile(*file);
}

bool Registry::WriteValue(RegistryRoot root, std::string_view keyPath, std::string_view name,
                          RegistryValueType type, std::string_view bytes) {
  RegistryValueType other =
      type == RegistryValueType::Dword ? RegistryValueType::String : RegistryValueType::Dword;
  auto file = ValueFile(root, keyPath, name, type);
  auto otherFile = ValueFile(root, keyPath, name, other);
  if (!file || !CreateKey(root, keyPath))
    return false;
  if (!WriteWholeFile(*file, bytes))
    return false;
  std::error_code ec;
  // The old type's file goes only once the new one is in place, so a failed write keeps the old
  // value. Left behind, a Dword file would still decide GetValueType after a string was written.
  // otherFile holds a path whenever file does, as both depend on the same names.
  fs::remove(*otherFile, ec);
  return true;
}

bool Registry::WriteDword(RegistryRoot root, std::string_view keyPath, std::string_view name,
                          uint32_t value) {
  return WriteValue(root, keyPath, name, RegistryValueType::Dword, std::to_string(value));
}

bool Registry::WriteString(RegistryRoot root, std::string_view keyPath, std::string_view name,
                           std::string_view value) {
  return WriteValue(root, keyPath, name, RegistryValueType::String, value);
}

// Tries both types, and one removed file is enough for true. The key's folder stays even when its
// last value goes.
bool Registry::DeleteValue(RegistryRoot root, std::string_view keyPath, std::string_view name) {
  bool removed = false;
  for (RegistryValueType type : {RegistryValueType::Dword, RegistryValueType::String}) {
    auto file = ValueFile(root, keyPath, name, type);
    std::error_code ec;
    if (file && fs::remove(*file, ec))
      removed = true;
  }
  return removed;
}

}  // namespace orvyn::platform
