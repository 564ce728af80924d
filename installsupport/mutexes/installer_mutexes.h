#pragma once
// The suite's named mutexes as the installer sees them: it asks whether the suite's programs run,
// announces itself so they stay away, and holds its own single-instance mutex.
#include <cstdint>
#include <string_view>

#include "platform/mutex/named_mutex.h"
#include "suite/startup/suite_mutex_table.h"

namespace orvyn::installsupport {

// Holds one handle of a named mutex, or none.
class NamedMutex {
 public:
  void Close() noexcept { m_handle.Close(); }
  // Closes a held handle, then makes the mutex (not owned). When it existed already, the handle
  // is given up again: true only when this call made the mutex and holds it.
  bool CreateUnique(std::string_view name);
  void ReleaseAndClose() noexcept;
  bool IsHeld() const noexcept { return m_handle.IsOpen(); }

 private:
  platform::NamedMutex m_handle;
};

bool IsNamedMutexPresent(std::string_view name);
bool IsSuiteMutexPresent(suite::SuiteMutexId id);

// Makes the mutex (not owned) and keeps its handle for the rest of the process, so it exists as
// long as the installer runs. False when it could not be made.
bool CreateSuiteMutex(suite::SuiteMutexId id);

}  // namespace orvyn::installsupport
