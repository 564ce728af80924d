#include "installsupport/mutexes/installer_mutexes.h"

#include <mutex>
#include <vector>

namespace orvyn::installsupport {

bool NamedMutex::CreateUnique(std::string_view name) {
  if (!m_handle.Create(name))
    return false;
  if (m_handle.AlreadyExisted())
    ReleaseAndClose();
  return m_handle.IsOpen();
}

void NamedMutex::ReleaseAndClose() noexcept {
  if (!m_handle.IsOpen())
    return;
  // The handle was made without ownership; releasing is for a caller that waited on it.
  m_handle.Release();
  m_handle.Close();
}

bool IsNamedMutexPresent(std::string_view name) {
  return platform::NamedMutex::Exists(name);
}

bool IsSuiteMutexPresent(suite::SuiteMutexId id) {
  return IsNamedMutexPresent(suite::SuiteMutexTable::Name(id));
}

bool CreateSuiteMutex(suite::SuiteMutexId id) {
  static std::mutex lock;
  // Never destroyed: the handles outlive even an unloading of the library (Windows runs the
  // library's destructors when the installer frees it), so the mutexes last as long as the process.
  static auto* kept = new std::vector<platform::NamedMutex>;
  platform::NamedMutex handle;
  if (!handle.Create(suite::SuiteMutexTable::Name(id)))
    return false;
  std::lock_guard guard(lock);
  kept->push_back(std::move(handle));
  return true;
}

}  // namespace orvyn::installsupport
