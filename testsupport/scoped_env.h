#pragma once
// An environment value set (or removed) for one test and put back as it was afterwards.

#include <optional>
#include <string>

namespace orvyn::testsupport {

class ScopedEnv {
 public:
  // A null value removes the name for the test's time.
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

}  // namespace orvyn::testsupport
