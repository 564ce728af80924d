/*
 * Cuts and edits path texts by byte offsets. The getters find where the file name starts and copy
 * out the part before or after it; the in-place methods build a shorter text and assign it back,
 * or change separator bytes. Both separators count everywhere, whatever the system. Working on
 * bytes is sound for UTF-8, since '/', '\' and '.' never occur inside a multi-byte character.
 */
#include "foundation/files/path_util.h"

#include <string_view>

#include "foundation/files/native_path.h"

namespace orvyn::foundation {
namespace {

using files_detail::View;

// Byte offset where the file name starts (after the last separator).
size_t FileNameStart(std::string_view path) {
  size_t last = path.find_last_of("/\\");
  return last == std::string_view::npos ? 0 : last + 1;
}

// Byte offset of the '.' that starts the last extension of the file name, or npos.
size_t LastExtensionDot(std::string_view path) {
  size_t start = FileNameStart(path);
  size_t dot = path.rfind('.');
  // In "a.b/c" the dot is at 1 but the name starts at 4, so the dot belongs to the folder and
  // there is no extension.
  return dot == std::string_view::npos || dot < start ? std::string_view::npos : dot;
}

Utf8String Bytes(std::string_view text) {
  return Utf8String(text.data(), text.size());
}

}  // namespace

Utf8String PathUtil::GetFileName(const Utf8String& path) {
  std::string_view view = View(path);
  return Bytes(view.substr(FileNameStart(view)));
}

Utf8String PathUtil::GetStem(const Utf8String& path) {
  std::string_view view = View(path);
  std::string_view name = view.substr(FileNameStart(view));
  size_t dot = name.rfind('.');
  // "a.tar.gz" gives "a.tar", while a name whose only dot comes first, such as ".cfg", gives an
  // empty stem.
  return Bytes(dot == std::string_view::npos ? name : name.substr(0, dot));
}

Utf8String PathUtil::GetBaseName(const Utf8String& path) {
  std::string_view view = View(path);
  std::string_view name = view.substr(FileNameStart(view));
  size_t dot = name.find('.');
  return Bytes(dot == std::string_view::npos ? name : name.substr(0, dot));
}

Utf8String PathUtil::GetExtension(const Utf8String& path) {
  std::string_view view = View(path);
  size_t dot = LastExtensionDot(view);
  return dot == std::string_view::npos ? Utf8String() : Bytes(view.substr(dot + 1));
}

Utf8String PathUtil::GetDirectory(const Utf8String& path) {
  std::string_view view = View(path);
  return Bytes(view.substr(0, FileNameStart(view)));
}

Utf8String PathUtil::GetDirectoryNoSlash(const Utf8String& path) {
  std::string_view view = View(path);
  size_t start = FileNameStart(view);
  // For "a/b" the name starts at 2 and the result is "a". For "/b" it starts at 1 and the result
  // is empty, as for a bare name; the test for 0 keeps the subtraction from wrapping around.
  return Bytes(view.substr(0, start == 0 ? 0 : start - 1));
}

void PathUtil::ConvertSeparators(Utf8String& path, char separator) {
  if (separator == '/') {
    path.ReplaceByte('\\', '/');
  } else if (separator == '\\') {
    path.ReplaceByte('/', '\\');
  }
}

void PathUtil::ToBackslashes(Utf8String& path) {
  ConvertSeparators(path, '\\');
}

void PathUtil::RemoveTrailingSeparator(Utf8String& path) {
  size_t length = path.ByteLength();
  if (length > 0 && files_detail::IsSeparator(path[length - 1])) {
    // One separator goes per call, so "a//" becomes "a/" and a lone "/" becomes empty.
    path = Bytes(View(path).substr(0, length - 1));
  }
}

void PathUtil::RemoveTrailingSeparators(Utf8String& path) {
  const size_t length = files_detail::LengthWithoutTrailingSeparators(View(path));
  if (length != path.ByteLength())
    path = Bytes(View(path).substr(0, length));
}

void PathUtil::AppendSeparator(Utf8String& path) {
  const size_t length = path.ByteLength();
  if (length > 0 && !files_detail::IsSeparator(path[length - 1]))
    path += '/';
}

Utf8String PathUtil::WithSlashes(const Utf8String& path) {
  Utf8String out(path);
  ConvertSeparators(out, '/');
  return out;
}

void PathUtil::RemoveExtension(Utf8String& path) {
  size_t dot = LastExtensionDot(View(path));
  if (dot != std::string_view::npos)
    path = Bytes(View(path).substr(0, dot));
}

}  // namespace orvyn::foundation
