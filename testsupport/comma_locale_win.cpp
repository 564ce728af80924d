/*
 * Names a locale the system already has, so construction leaves m_path empty and sets no LOCPATH.
 */
#include "testsupport/comma_locale.h"

namespace orvyn::testsupport {

const char* const CommaLocale::kName = "German_Germany.1252";

CommaLocale::CommaLocale() = default;

bool CommaLocale::Compiled() const {
  return true;
}

}  // namespace orvyn::testsupport
