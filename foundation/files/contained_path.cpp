#include "foundation/files/contained_path.h"

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/native_path.h"

namespace orvyn::foundation {
namespace {

using files_detail::IsSeparator;

bool HasControlByte(std::string_view text) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      return true;
  }
  return false;
}

bool IsDriveForm(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// "C:" alone names the current folder of that drive, not its root: it never stands for a folder
// of the path.
bool IsBareDrive(std::string_view path) {
  return path.size() == 2 && IsDriveForm(path);
}

// The path with the links of its part that is there resolved and the rest, not made yet, appended
// as spelled without "." steps and repeated separators; false when that rest climbs with "..".
bool ResolveSpelling(std::string path, std::string& out) {
  std::vector<std::string> missing;
  while (files_detail::Fs().ResolvePath(path, out) != 0) {
    path.resize(files_detail::LengthWithoutTrailingSeparators(path));
    if (path == "/" || path == "." || IsBareDrive(path))
      return false;
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name == "..")
      return false;
    if (name != ".")
      missing.push_back(name);
    // A root keeps its separator: "/" and "C:/".
    const size_t kept = slash == 0 || (slash == 2 && IsDriveForm(path)) ? slash + 1 : slash;
    path = slash == std::string::npos ? "." : path.substr(0, kept);
  }
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    if (out.back() != '/')
      out += '/';
    out += *name;
  }
  return true;
}

// The components of relativePath, or false when it is refused for its text alone.
bool SplitContained(std::string_view relative, std::vector<std::string_view>& components) {
  if (relative.empty() || HasControlByte(relative))
    return false;
  if (IsSeparator(relative[0]) || IsDriveForm(relative))
    return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos)
      end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (part == "..")
      return false;
    if (!part.empty() && part != ".")
      components.push_back(part);
    start = end + 1;
  }
  return !components.empty();
}

std::string BaseOfJoin(const Utf8String& baseFolder) {
  std::string joined(files_detail::View(baseFolder));
  if (!joined.empty() && !IsSeparator(joined.back()))
    joined += '/';
  return joined;
}

// What a join does with the path it has made so far.
enum class Look { Next, JoinTheRest, Refuse };

// Joins relativePath's components below baseFolder; look sees the path after each component.
template <typename LookAt>
bool JoinComponents(const Utf8String& baseFolder, const Utf8String& relativePath, Utf8String& out,
                    LookAt look) {
  std::vector<std::string_view> components;
  if (!SplitContained(files_detail::View(relativePath), components))
    return false;
  std::string joined = BaseOfJoin(baseFolder);
  bool looking = true;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0)
      joined += '/';
    joined.append(components[i]);
    if (!looking)
      continue;
    const Look next = look(joined);
    if (next == Look::Refuse)
      return false;
    looking = next == Look::Next;
  }
  out = Utf8String(joined.data(), joined.size());
  return true;
}

}  // namespace

bool JoinContainedText(const Utf8String& baseFolder, const Utf8String& relativePath,
                       Utf8String& out) {
  return JoinComponents(baseFolder, relativePath, out,
                        [](const std::string&) { return Look::JoinTheRest; });
}

bool JoinContainedPath(const Utf8String& baseFolder, const Utf8String& relativePath,
                       Utf8String& out) {
  return JoinComponents(baseFolder, relativePath, out, [](const std::string& joined) {
    const auto kind = files_detail::EntryKindOf(files_detail::ToNativePath(joined));
    if (kind == platform::fs::EntryKind::Symlink)
      return Look::Refuse;
    // Below a missing component nothing is there to be a link yet.
    return kind == platform::fs::EntryKind::Missing ? Look::JoinTheRest : Look::Next;
  });
}

bool PlaceInsideFolder(const Utf8String& baseFolder, const Utf8String& path, Utf8String& out) {
  std::string base = files_detail::ToNativePath(baseFolder);
  base.resize(files_detail::LengthWithoutTrailingSeparators(base));
  std::string resolvedBase;
  if (base.empty() || base == "/" || IsBareDrive(base) || !ResolveSpelling(base, resolvedBase))
    return false;
  const std::string full = files_detail::ToNativePath(path);
  if (HasControlByte(full))
    return false;
  // The first folder that may hold the base lies past the root: "/x" or "C:/x".
  const size_t first = IsDriveForm(full) ? 3 : 1;
  for (size_t slash = full.find('/', first); slash != std::string::npos;
       slash = full.find('/', slash + 1)) {
    std::string resolved;
    if (full[slash - 1] == '/' || !ResolveSpelling(full.substr(0, slash), resolved) ||
        resolved != resolvedBase) {
      continue;
    }
    const std::string rest = full.substr(slash + 1);
    return JoinContainedPath(Utf8String(base.data(), base.size()),
                             Utf8String(rest.data(), rest.size()), out);
  }
  return false;
}

}  // namespace orvyn::foundation
