/*
 * Holds at most one MutexObject and reports its results through m_lastError. Create and Open share
 * the private Obtain, which drops the old object before asking for a new one; Wait and Release
 * pass on to the object and let it fill in the error. A null m_object means closed, and both then
 * fail with ERROR_INVALID_HANDLE.
 */
#include "platform/mutex/named_mutex.h"

#include "platform/core/win32_error.h"
#include "platform/mutex/mutex_object.h"

namespace orvyn::platform {

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : m_object(other.m_object),
      m_alreadyExisted(other.m_alreadyExisted),
      m_lastError(other.m_lastError) {
  // Ownership has moved: left in place, the pointer would be dropped a second time by other's
  // destructor.
  other.m_object = nullptr;
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
  if (this != &other) {
    Close();
    m_object = other.m_object;
    m_alreadyExisted = other.m_alreadyExisted;
    m_lastError = other.m_lastError;
    other.m_object = nullptr;
  }
  return *this;
}

bool NamedMutex::Obtain(std::string_view name, bool create) {
  Close();
  bool existed = false;
  int error = 0;
  m_object = MutexObject::Obtain(name, create, existed, error);
  m_alreadyExisted = m_object != nullptr && existed;
  // An existing mutex gives an error number only to Create: a successful Open leaves 0.
  m_lastError =
      m_object == nullptr ? error : (m_alreadyExisted && create ? ERROR_ALREADY_EXISTS : 0);
  return m_object != nullptr;
}

bool NamedMutex::Create(std::string_view name) {
  return Obtain(name, true);
}

bool NamedMutex::Open(std::string_view name) {
  return Obtain(name, false);
}

bool NamedMutex::Exists(std::string_view name) {
  // The probe closes on return, but until then it is a handle like any other and keeps the mutex
  // in existence.
  NamedMutex probe;
  if (probe.Open(name))
    return true;
  return probe.LastError() == ERROR_ACCESS_DENIED || probe.LastError() == ERROR_TIMEOUT;
}

WaitResult NamedMutex::Wait(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper) {
  if (m_object == nullptr) {
    m_lastError = ERROR_INVALID_HANDLE;
    return WaitResult::WAIT_FAILED;
  }
  return m_object->Wait(timeoutMs, &clock, &sleeper, m_lastError);
}

WaitResult NamedMutex::Wait(uint32_t timeoutMs) {
  if (m_object == nullptr) {
    m_lastError = ERROR_INVALID_HANDLE;
    return WaitResult::WAIT_FAILED;
  }
  return m_object->Wait(timeoutMs, nullptr, nullptr, m_lastError);
}

bool NamedMutex::Release() {
  if (m_object == nullptr) {
    m_lastError = ERROR_INVALID_HANDLE;
    return false;
  }
  return m_object->Release(m_lastError);
}

void NamedMutex::Close() noexcept {
  MutexObject::Drop(m_object);
  m_object = nullptr;
  m_alreadyExisted = false;
}

}  // namespace orvyn::platform
