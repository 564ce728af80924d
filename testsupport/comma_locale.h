#pragma once
// A locale that writes numbers with a decimal comma (de_DE.UTF-8), compiled with localedef into a
// temporary folder that LOCPATH names while the object lives, so locale cases run on every
// machine, not only on those that happen to have such a locale installed.

#include <optional>

#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::testsupport {

class CommaLocale {
 public:
  CommaLocale();
  bool Compiled() const;

  static constexpr const char* kName = "de_DE.UTF-8";

 private:
  TempFolder m_folder{"orvyn-locale"};
  std::optional<ScopedEnv> m_path;
};

}  // namespace orvyn::testsupport
