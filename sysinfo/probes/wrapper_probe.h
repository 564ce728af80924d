#pragma once
// The wrapper's own texts for the Mac section.
#include <optional>

#include "platform/wrapper/wrapper_entry_points.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// The wrapper's texts, when it is there.
std::optional<MacFacts> QueryWrapperFacts(platform::WrapperEntryPoints& wrapper);

}  // namespace orvyn::sysinfo
