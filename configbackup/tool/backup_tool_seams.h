#pragma once
// What the tool's two actions talk to: the file picker, the boxes (confirmation, notice, error),
// the wait cursor and the archive itself. The tool puts the screen and the real archive behind
// them; tests put scripts.
#include <cstdint>
#include <optional>
#include <string>

namespace orvyn::configbackup {

// A window handle of the platform's windows; 0 for none.
using OwnerWindow = uint32_t;

inline constexpr char ARCHIVE_FILTER_DESCRIPTION[] = "ORVYN config backup file(*.fea)";
inline constexpr char ARCHIVE_FILTER_PATTERN[] = "*.fea";
inline constexpr char ARCHIVE_PRESET_NAME[] = "ORVYNconf.fea";
inline constexpr char ARCHIVE_DEFAULT_EXTENSION[] = "fea";

enum class PickerMode { Open, Save };

// The string numbers a box's texts came from, for the box log.
struct BoxTextIds {
  int32_t textId = 0;
  int32_t captionId = 0;
};

class ArchivePicker {
 public:
  virtual ~ArchivePicker() = default;
  // The chosen archive path (UTF-8, never cut short); nothing when the player cancelled.
  virtual std::optional<std::string> PickArchive(OwnerWindow owner, PickerMode mode,
                                                 const std::u16string& title) = 0;
};

class ToolBoxes {
 public:
  virtual ~ToolBoxes() = default;
  // OK and Cancel; true only for OK.
  virtual bool Confirm(OwnerWindow owner, const std::u16string& text, const std::u16string& caption,
                       BoxTextIds ids) = 0;
  // OK alone: the done boxes and the error box.
  virtual void Notify(OwnerWindow owner, const std::u16string& text, const std::u16string& caption,
                      BoxTextIds ids) = 0;
};

class WaitCursor {
 public:
  virtual ~WaitCursor() = default;
  // The wait cursor over the owner from Begin to End, while the archive works on the UI thread.
  virtual void Begin(OwnerWindow owner) = 0;
  virtual void End() = 0;
};

class ArchiveOperations {
 public:
  virtual ~ArchiveOperations() = default;
  virtual int WriteBackupArchive(const std::string& path) = 0;
  virtual int RestoreBackupArchive(const std::string& path, bool overwriteAll) = 0;
};

struct BackupToolSeams {
  ArchivePicker& picker;
  ToolBoxes& boxes;
  WaitCursor& waitCursor;
  ArchiveOperations& archive;
};

}  // namespace orvyn::configbackup
