/*
 * Joins the path as text first and only then asks the file system about it, so the join works for
 * a Documents folder that does not exist.
 */
#include "sysinfo/commons/game_user_folder.h"

#include "foundation/text/utf8_string.h"
#include "platform/fs/file_system.h"
#include "platform/system/known_folders.h"

namespace orvyn::sysinfo {

std::u16string GameUserFolderUnder(std::u16string_view documents) {
  const char16_t separator = PathSeparator();
  std::u16string path(documents);
  // "C:\D" gets a separator and "C:\D\" does not; an empty folder gets one too, so the path then
  // starts with it.
  if (path.empty() || (path.back() != u'/' && path.back() != u'\\'))
    path += separator;
  path += u"My Games";
  path += separator;
  path += u"HALCYON - Tidewake";
  return path;
}

bool GetGameUserFolder(std::u16string& path) {
  auto documents = platform::GetDocumentsFolder();
  if (!documents)
    return false;
  std::u16string wideDocuments;
  foundation::Utf8String(documents->c_str()).ToWideString(wideDocuments);
  path = GameUserFolderUnder(wideDocuments);
  platform::fs::FileStatus status;
  int error =
      platform::fs::CurrentFileSystem().Status(foundation::Utf8String(path).CStr(), true, status);
  // The status call can succeed for a plain file of this name, so the kind is checked as well.
  return error == 0 && status.kind == platform::fs::EntryKind::Directory;
}

}  // namespace orvyn::sysinfo
