#pragma once
// A locale that writes numbers with a decimal comma, so locale cases run on every machine, not
// only on those that happen to have such a locale installed. On POSIX it is de_DE.UTF-8, compiled
// with localedef into a temporary folder that LOCPATH names while the object lives; Windows has
// its German locale built in.

#include <optional>

#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::testsupport {

class CommaLocale {
 public:
  CommaLocale();
  bool Compiled() const;

  // The name setlocale takes.
  static const char* const kName;

 private:
  TempFolder m_folder{"orvyn-locale"};
  std::optional<ScopedEnv> m_path;
};

}  // namespace orvyn::testsupport
