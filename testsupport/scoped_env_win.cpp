#include <stdlib.h>

#include "platform/core/utf8_wide_win.h"
#include "testsupport/scoped_env.h"

namespace orvyn::testsupport {

using platform::Utf8FromWide;
using platform::WideFromUtf8;
namespace {

// Through the C runtime, which keeps its own copy and the process's environment block (what
// CreateProcessW hands on) in step; an empty value removes the name.
void Put(const std::string& name, const std::string& value) {
  _wputenv_s(WideFromUtf8(name).c_str(), WideFromUtf8(value).c_str());
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
  if (const wchar_t* old = _wgetenv(WideFromUtf8(name).c_str()))
    m_old = Utf8FromWide(old);
  Put(m_name, value != nullptr ? value : "");
}

ScopedEnv::~ScopedEnv() {
  Put(m_name, m_old.value_or(""));
}

}  // namespace orvyn::testsupport
