/*
 * Both special members are defaulted, so m_module stays null and IsApplied() answers false.
 */
#include "platform/ipc/copy_data_filter.h"

namespace orvyn::platform {

CopyDataFilterOpening::CopyDataFilterOpening() = default;
CopyDataFilterOpening::~CopyDataFilterOpening() = default;

}  // namespace orvyn::platform
