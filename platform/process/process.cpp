/*
 * Moving hands a process from one object to another and empties the source, so that the Detach in
 * its destructor finds nothing left to give up.
 */
#include "platform/process/process.h"

namespace orvyn::platform {

Process::Process(Process&& other) noexcept
    : m_id(other.m_id), m_handle(other.m_handle), m_exitCode(other.m_exitCode) {
  other.m_id = 0;
  other.m_handle = nullptr;
  other.m_exitCode.reset();
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Detach();
    m_id = other.m_id;
    m_handle = other.m_handle;
    m_exitCode = other.m_exitCode;
    other.m_id = 0;
    other.m_handle = nullptr;
    other.m_exitCode.reset();
  }
  return *this;
}

}  // namespace orvyn::platform
