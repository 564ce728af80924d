/*
 * Saves a variable's value, changes it and restores it on destruction.
 */
#include "testsupport/scoped_env.h"

#include <stdlib.h>

namespace orvyn::testsupport {

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
  // Copied at once, since setenv may invalidate the pointer.
  if (const char* old = ::getenv(name))
    m_old = old;
  if (value != nullptr)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (m_old)
    ::setenv(m_name.c_str(), m_old->c_str(), 1);
  else
    ::unsetenv(m_name.c_str());
}

}  // namespace orvyn::testsupport
