#include "testsupport/comma_locale.h"

#include <chrono>
#include <string>

#include "testsupport/run_program.h"
#include "testsupport/test_files.h"

namespace orvyn::testsupport {

const char* const CommaLocale::kName = "de_DE.UTF-8";

CommaLocale::CommaLocale() {
  // localedef reports warnings about the source through its exit status; what counts is whether
  // the locale was written.
  RunProgram({"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", m_folder.Path(kName)},
             std::chrono::seconds(120));
  m_path.emplace("LOCPATH", m_folder.Root());
}

bool CommaLocale::Compiled() const {
  return Exists(m_folder.Path(std::string(kName) + "/LC_NUMERIC"));
}

}  // namespace orvyn::testsupport
