#pragma once
// Boxes and pickers answered from a script and written to a log instead of the screen: in-process
// for unit tests, and for tests of whole processes through the environment, where ORVYN_BOX_SCRIPT
// names the script file and ORVYN_BOX_LOG the log file (either may be set alone).
//
// The script holds one answer per line, used in order by the dialogs as they come; blank lines
// and lines that begin with '#' are skipped:
//   ok | cancel | yes | no | abort | retry | ignore | a number   the next box's answer
//   file <path>                                                 the next picker chooses the path
//   cancel                                                      (also) the next picker is cancelled
// A box that meets a picker's line, or the end of the script, takes its default button; a picker
// that meets a box's answer or the end is cancelled.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialog_log.h"
#include "platform/dialogs/dialog_presenter.h"

namespace orvyn::platform {

inline constexpr const char* BOX_SCRIPT_VARIABLE = "ORVYN_BOX_SCRIPT";
inline constexpr const char* BOX_LOG_VARIABLE = "ORVYN_BOX_LOG";

// The script's lines that hold answers, in order.
std::vector<std::string> ParseDialogScript(std::string_view scriptText);

class ScriptedDialogs final : public DialogPresenter {
 public:
  // logPath empty: the log is kept in memory only.
  explicit ScriptedDialogs(std::vector<std::string> answers, std::string logPath = "");
  // The one the environment names, made on first use; null when neither value is set.
  static ScriptedDialogs* FromEnvironment();

  int ShowBox(const BoxContent& box) override;
  std::optional<std::string> ShowFilePicker(const FilePickerRequest& request) override;

  // What was shown so far, in order.
  std::vector<DialogLogEntry> Shown() const;

 private:
  std::optional<std::string> NextAnswer();
  void Record(const std::string& line);

  mutable std::mutex m_lock;
  std::vector<std::string> m_answers;
  size_t m_next = 0;
  std::string m_logPath;
  std::string m_shown;
};

}  // namespace orvyn::platform
