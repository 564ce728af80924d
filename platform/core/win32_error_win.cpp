#include "platform/core/win32_error.h"
#include "platform/core/win32_error_table.h"

namespace orvyn::platform {
namespace {

struct NotedError {
  int errnoValue = 0;
  int systemNumber = 0;
};

thread_local NotedError t_noted;

}  // namespace

// Every errno value of the C runtime has its row in the shared table.
std::span<const ErrnoMapping> SystemErrnoMappings() noexcept {
  return {};
}

void NoteSystemError(int errnoValue, int systemNumber) noexcept {
  // A failure the system gave no number for keeps the table's.
  t_noted = systemNumber != 0 ? NotedError{errnoValue, systemNumber} : NotedError{};
}

int SystemErrorFromErrno(int errnoValue) noexcept {
  const NotedError noted = t_noted;
  t_noted = NotedError{};
  if (errnoValue != 0 && noted.errnoValue == errnoValue)
    return noted.systemNumber;
  return Win32ErrorFromErrno(errnoValue);
}

}  // namespace orvyn::platform
