#pragma once
// How the process tests reach orvynconfig on this system's desktop: where it finds the user's
// Documents folder, how its window is found and how its buttons are pressed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/process/process.h"

namespace orvyn::configbackup::testing {

// How long a test waits for the tool at the most.
extern const uint32_t kToolBoundMs;

// An exit code as a parent on this system reads it.
int ReportedExitStatus(int exitCode);

enum class ToolButton { Backup, Restore, Close };

// The desktop the tools of a test run on, with the user's Documents folder at a folder of the
// test's while the object lives.
class ToolDesktop {
 public:
  explicit ToolDesktop(const std::string& documents);
  ~ToolDesktop();
  ToolDesktop(const ToolDesktop&) = delete;
  ToolDesktop& operator=(const ToolDesktop&) = delete;

  // Why no tool can be shown here, or nothing when it can.
  static std::optional<std::string> Unavailable();
  // False when the Documents folder could not be pointed at the test's.
  bool IsSet() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// Waits until the process's window is shown and ready for input and answers its title; nothing
// when it does not come within the bound.
std::optional<std::string> ShownToolTitle(const platform::Process& process);

// Presses the button in the process's window as a player would.
void PressToolButton(const platform::Process& process, ToolButton button);

}  // namespace orvyn::configbackup::testing
