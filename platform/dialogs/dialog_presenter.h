#pragma once
// What a box or a file picker asks, and the seam that shows it. Programs call MessageBox and
// ShowFilePicker; those hand the request to the presenter in force: one that a test installed,
// else the scripted one that the environment names (for tests of whole processes), else the
// screen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/messages.h"

namespace orvyn::platform {

// The sheet numbers a box's texts came from, for the box log (0: none).
struct BoxTextIds {
  int32_t textId = 0;
  int32_t captionId = 0;
};

struct BoxContent {
  WindowHandle owner = NULL_WINDOW;
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  uint32_t style = 0;
  BoxTextIds ids;
};

enum class FilePickerKind { Open, Save };

struct FileNameFilter {
  std::string description;  // "ORVYN config backup file(*.fea)"
  std::string patterns;     // "*.fea", several separated by ';'
};

struct FilePickerRequest {
  FilePickerKind kind = FilePickerKind::Open;
  WindowHandle owner = NULL_WINDOW;
  std::string title;
  std::vector<FileNameFilter> filters;
  std::string presetName;         // the name the picker starts with
  std::string defaultExtension;   // appended (with a '.') to a chosen name that has none
  std::string initialFolder;      // empty: the picker's own choice
  bool confirmOverwrite = false;  // save: ask before a chosen file that exists is replaced
  bool fileMustExist = false;     // open: only an existing file can be chosen
};

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // The answer (IDOK...), 0 when the box could not be shown.
  virtual int ShowBox(const BoxContent& box) = 0;
  // The chosen path, nothing when the picker was cancelled or could not be shown.
  virtual std::optional<std::string> ShowFilePicker(const FilePickerRequest& request) = 0;
};

// Installs a presenter for the life of the object (tests); the previous one comes back after.
class ScopedDialogPresenter {
 public:
  explicit ScopedDialogPresenter(DialogPresenter& presenter);
  ~ScopedDialogPresenter();
  ScopedDialogPresenter(const ScopedDialogPresenter&) = delete;
  ScopedDialogPresenter& operator=(const ScopedDialogPresenter&) = delete;

 private:
  DialogPresenter* m_previous;
};

// The presenter a request goes to now: the installed one, else the environment's scripted one,
// else null (the screen).
DialogPresenter* CurrentDialogPresenter();

}  // namespace orvyn::platform
