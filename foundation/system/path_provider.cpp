/*
 * Builds wide paths to the player's folders and derives the game folder from the program's own
 * path. The user folder calls start from MyGamesFolder, add a title folder when the kind asks for
 * one and turn the separators to '/' last. They work on a local string and assign the output only
 * on success, so a failed call leaves the caller's text alone.
 */
#include "foundation/system/path_provider.h"

#include <mutex>

#include "foundation/system/path_helper.h"
#include "platform/fs/short_path.h"
#include "platform/system/known_folders.h"

namespace orvyn::foundation {
namespace {

// The Documents folder, a trailing separator removed, then "My Games".
bool MyGamesFolder(std::u16string& output) {
  auto documents = platform::GetDocumentsFolder();
  if (!documents)
    return false;
  std::u16string folder;
  Utf8String(documents->c_str()).ToWideString(folder);
  // Only one separator is taken off. A folder that was just "/" becomes empty here and is refused
  // below.
  if (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\'))
    folder.pop_back();
  if (folder.empty() || folder.size() >= MAX_PATH_CHARS || !PathAppend(folder, u"My Games"))
    return false;
  output = folder;
  return true;
}

class GameFolderCache {
 public:
  std::optional<Utf8String> Get() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A failed look-up leaves m_folder empty, so the next call asks the platform again. The lock
    // covers the look-up too, so threads arriving together do not repeat it.
    if (!m_folder) {
      if (auto path = platform::GetModuleFileName())
        m_folder = GameFolderForModulePath(Utf8String(path->c_str()));
    }
    return m_folder;
  }

 private:
  std::mutex m_mutex;
  std::optional<Utf8String> m_folder;  // filled on the first success only
};

}  // namespace

std::optional<Utf8String> GameFolderForModulePath(const Utf8String& modulePath) {
  std::u16string wide;
  modulePath.ToWideString(wide);
  // The limit counts UTF-16 units, not UTF-8 bytes. The wide text is made for this check alone.
  if (wide.size() >= MAX_PATH_CHARS)
    return std::nullopt;
  std::string path = modulePath.CStr();
  // The first pass drops the file name, the second the program's folder: "/opt/halcyon/boot/a.exe"
  // becomes "/opt/halcyon/boot", then "/opt/halcyon". With fewer than two separators there is no
  // result.
  for (int cut = 0; cut < 2; ++cut) {
    size_t last = path.find_last_of("/\\");
    if (last == std::string::npos)
      return std::nullopt;
    path.resize(last);
  }
  path += "/game";
  return Utf8String(path.c_str());
}

std::optional<Utf8String> GetGameFolderUtf8() {
  static GameFolderCache cache;
  return cache.Get();
}

int32_t PathProvider::GetUserFolder(std::u16string& output) {
  return GetUserFolderByKind(output, 4);
}

int32_t PathProvider::GetUserFolderByKind(std::u16string& output, int32_t kind) {
  if (kind < 1 || kind > 4)
    return -1;
  std::u16string folder;
  if (!MyGamesFolder(folder))
    return -1;
  // Kind 2 gives index 0 and kind 4 gives index 2, so index 3 is reached only through
  // GetTitleFolderName. Kind 1 skips the append.
  if (kind > 1 && !PathAppend(folder, TitleFolderNames[static_cast<size_t>(kind - 2)]))
    return -1;
  PathHelper::ToForwardSlashes(folder);
  output = folder;
  return 0;
}

int32_t PathProvider::GetModulePath(std::u16string& output) {
  return PathHelper::GetModulePath(output) == 0 ? 0 : -1;
}

int32_t PathProvider::GetTitleFolderName(std::u16string& output, int32_t index) {
  if (index < 0 || index > 3)
    return -1;
  output = TitleFolderNames[static_cast<size_t>(index)];
  return 0;
}

int32_t PathProvider::GetPathKind(const std::u16string& path) {
  // The namespace must be spelled out: the bare name would find this member first and call itself.
  return foundation::GetPathKind(path);
}

std::optional<std::u16string> PathProvider::GetShortPath(std::u16string_view path) {
  return platform::fs::ShortPathName(path);
}

std::optional<Utf8String> PathProvider::GetGameFolder() {
  // This cache is separate from the one in GetGameFolderUtf8, and each fills itself on its own
  // first success.
  static GameFolderCache cache;
  return cache.Get();
}

}  // namespace orvyn::foundation
