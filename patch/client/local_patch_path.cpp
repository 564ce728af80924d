/*
 * Turns a patch URL into a local file path, and a local path into its folder. The last two URL
 * segments pass a strict character check before they are joined under the download folder, and the
 * caller's output is written only after the join succeeds.
 */
#include "patch/client/local_patch_path.h"

#include <string>
#include <string_view>

#include "foundation/files/contained_path.h"
#include "foundation/files/path_util.h"

namespace orvyn::patch {

namespace {

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok)
      return false;
  }
  return true;
}

}  // namespace

bool BuildLocalPatchPath(const Utf8String& url, const Utf8String& downloadFolder, Utf8String& out) {
  std::string_view text(url.CStr(), url.ByteLength());
  // The cut is at the last '?'; an earlier one left inside either segment fails the name check.
  if (const auto question = text.rfind('?'); question != std::string_view::npos)
    text = text.substr(0, question);
  const auto last = text.rfind('/');
  // With last at 0, last - 1 would wrap round and the next search would cover the whole text.
  if (last == std::string_view::npos || last == 0)
    return false;
  const auto secondLast = text.rfind('/', last - 1);
  if (secondLast == std::string_view::npos)
    return false;
  const std::string_view fileName = text.substr(last + 1);
  const std::string_view urlFolder = text.substr(secondLast + 1, last - secondLast - 1);
  if (!IsPlainName(fileName) || !IsPlainName(urlFolder))
    return false;

  Utf8String base(downloadFolder);
  foundation::PathUtil::RemoveTrailingSeparator(base);
  // An empty base would become the absolute path "/orvynpatch".
  if (base.IsEmpty())
    return false;
  base += "/orvynpatch";
  const std::string relative = std::string(urlFolder) + "/patch/" + std::string(fileName);
  Utf8String joined;
  if (!foundation::JoinContainedPath(base, Utf8String(relative.c_str()), joined))
    return false;
  out = joined;
  return true;
}

Utf8String PatchFolderOf(const Utf8String& localPath) {
  std::string text(localPath.CStr(), localPath.ByteLength());
  const auto slash = text.rfind('/');
  // Only '/' separates; a bare file name has no folder and gives empty text.
  if (slash == std::string::npos)
    return Utf8String();
  text.resize(slash);
  return Utf8String(text.c_str());
}

}  // namespace orvyn::patch
