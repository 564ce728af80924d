#include "patch/engine/game_file_opener.h"

#include <cstring>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/beneath_files.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;

constexpr int OPEN_ATTEMPTS = 16;
constexpr std::uint32_t OPEN_RETRY_MS = 2000;

// The folder part of relative, its path below folder, and the name in it.
struct Place {
  Place(const Utf8String& folder, const Utf8String& relative) {
    foundation::SplitBeneath(relative, &folderPart, &name);
    folderPath = folder + "/" + folderPart.CStr();
  }
  Utf8String folderPart;
  Utf8String name;
  Utf8String folderPath;
};

}  // namespace

int WithOpenAttempts(const std::function<int(int attempt)>& once) {
  for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
    const int code = once(attempt);
    if (code == 0)
      return 0;
    ecs::Clear();
    if (code == ERR_FILEOP_BAD_PATH)
      return code;
    if (attempt + 1 < OPEN_ATTEMPTS)
      platform::fs::CurrentFileSystem().SleepMs(OPEN_RETRY_MS);
  }
  return ERR_FILEOP_OPEN;
}

int GameFileOpener::OpenOnce(const Utf8String& folder, const Utf8String& relative, const char* mode,
                             foundation::Win32File& file, bool createRefused) {
  const Place place(folder, relative);
  if (!m_folder || m_folderPath != place.folderPath) {
    ForgetFolder();
    // Writing modes make the missing folders, as opening the path did.
    m_folder =
        foundation::OpenFolderBeneath(folder, place.folderPart, std::strchr(mode, 'r') == nullptr);
    if (!m_folder)
      return ERR_FILEOP_OPEN;
    m_folderPath = place.folderPath;
  }
  const Utf8String& name = place.name;
  if (OpenIn(name, mode, file, createRefused))
    return 0;
  // A link is refused, not waited out.
  platform::fs::FileStatus status;
  const bool link =
      m_folder->Status(name.CStr(), status) == 0 && status.kind == platform::fs::EntryKind::Symlink;
  // The next attempt reaches the folder from the top again.
  ForgetFolder();
  return link ? ERR_FILEOP_BAD_PATH : ERR_FILEOP_OPEN;
}

// Most files an install writes from their start are not there yet: created so, the system needs
// to be asked nothing more about what was opened. One that is there is opened as the mode says.
bool GameFileOpener::OpenIn(const Utf8String& name, const char* mode, foundation::Win32File& file,
                            bool createRefused) {
  if (!createRefused && std::strcmp(mode, "w+b") == 0 && CreateNew(name, file))
    return true;
  return file.OpenIn(*m_folder, name, mode);
}

bool GameFileOpener::CreateNew(const Utf8String& name, foundation::Win32File& file) {
  // The refused attempt leaves the error state as it was.
  foundation::ErrorCodeList before;
  const bool held = !ecs::IsEmpty();
  if (held)
    ecs::CopyToList(before);
  if (file.OpenIn(*m_folder, name, "w+bx"))
    return true;
  if (held)
    ecs::ReplaceWithList(before);
  else
    ecs::Clear();
  return false;
}

bool GameFileOpener::PlaceIn(const Utf8String& folder, const Utf8String& relative,
                             FilePlace* place) {
  Place split(folder, relative);
  if (!m_folder || m_folderPath != split.folderPath) {
    ForgetFolder();
    {
      foundation::ScopedErrorSuppression quiet;
      m_folder = foundation::OpenFolderBeneath(folder, split.folderPart, false);
    }
    if (!m_folder)
      return false;
    m_folderPath = split.folderPath;
  }
  place->folder = m_folder;
  place->folderPath = m_folderPath;
  place->gameFolder = folder;
  place->relative = relative;
  place->name = std::move(split.name);
  return true;
}

bool GameFileOpener::HoldsFolderOf(const Utf8String& folder, const Utf8String& relative) const {
  if (!m_folder)
    return false;
  const Place place(folder, relative);
  return !place.name.IsEmpty() && m_folderPath == place.folderPath;
}

}  // namespace orvyn::patch
