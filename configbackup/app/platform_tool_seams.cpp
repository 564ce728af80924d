/*
 * Carries the tool's requests for a file, a box or a wait cursor over to the platform's own calls.
 * The picker remembers the folder of the last chosen archive and starts there next time, falling
 * back step by step when that folder is gone. The boxes keep no state, and the wait cursor lasts
 * from Begin to End.
 */
#include "configbackup/app/platform_tool_seams.h"

#include <filesystem>

#include "platform/core/wide_text.h"
#include "platform/dialogs/file_picker.h"
#include "platform/dialogs/message_box.h"
#include "platform/fs/file_system.h"
#include "platform/system/known_folders.h"

namespace orvyn::configbackup {
namespace {

std::string TitleText(const std::u16string& text) {
  return platform::Utf16ToUtf8(text);
}

platform::BoxTextIds PlatformIds(BoxTextIds ids) {
  return platform::BoxTextIds{ids.textId, ids.captionId};
}

bool IsFolder(const std::string& path) {
  platform::fs::FileStatus status;
  return !path.empty() && platform::fs::CurrentFileSystem().Status(path, true, status) == 0 &&
         status.kind == platform::fs::EntryKind::Directory;
}

// The folder of a chosen path, with the system's own separators ('\\' too on Windows).
std::string FolderOf(const std::string& path) {
  // Going through char8_t makes the path read as UTF-8 on every system, not in the code page
  // Windows would assume for plain char.
  const std::u8string folder =
      std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path().u8string();
  return std::string(folder.begin(), folder.end());
}

std::string StartFolder(const std::string& lastFolder) {
  if (IsFolder(lastFolder))
    return lastFolder;
  const std::string documents = platform::GetDocumentsFolder().value_or(std::string());
  if (IsFolder(documents))
    return documents;
  // If "/home/player/Documents" is missing, "/home/player" is tried. With no Documents path at all
  // the parent is empty too, and the result is an empty string.
  const std::string home = FolderOf(documents);
  return IsFolder(home) ? home : std::string();
}

}  // namespace

std::optional<std::string> ScreenArchivePicker::PickArchive(OwnerWindow owner, PickerMode mode,
                                                            const std::u16string& title) {
  platform::FilePickerRequest request;
  request.kind =
      mode == PickerMode::Save ? platform::FilePickerKind::Save : platform::FilePickerKind::Open;
  request.owner = owner;
  request.title = TitleText(title);
  request.filters = {{ARCHIVE_FILTER_DESCRIPTION, ARCHIVE_FILTER_PATTERN}};
  request.presetName = ARCHIVE_PRESET_NAME;
  request.defaultExtension = ARCHIVE_DEFAULT_EXTENSION;
  request.confirmOverwrite = mode == PickerMode::Save;
  request.fileMustExist = mode == PickerMode::Open;
  request.initialFolder = StartFolder(m_lastFolder);
  std::optional<std::string> path = platform::ShowFilePicker(request);
  // An empty path counts as no choice. Like a cancelled picker, it leaves the remembered folder as
  // it was.
  if (path && path->empty())
    return std::nullopt;
  if (path)
    m_lastFolder = FolderOf(*path);
  return path;
}

// Only OK confirms; any other result of the box counts as a refusal.
bool PlatformToolBoxes::Confirm(OwnerWindow owner, const std::u16string& text,
                                const std::u16string& caption, BoxTextIds ids) {
  return platform::MessageBox(owner, text, caption, platform::MB_OKCANCEL, PlatformIds(ids)) ==
         platform::IDOK;
}

void PlatformToolBoxes::Notify(OwnerWindow owner, const std::u16string& text,
                               const std::u16string& caption, BoxTextIds ids) {
  platform::MessageBox(owner, text, caption, platform::MB_OK, PlatformIds(ids));
}

void PlatformWaitCursor::Begin(OwnerWindow owner) {
  m_cursor = std::make_unique<platform::ScopedWaitCursor>(owner);
}

// Does nothing when no cursor is active.
void PlatformWaitCursor::End() {
  m_cursor.reset();
}

}  // namespace orvyn::configbackup
