#pragma once
// The developer overrides of the launcher and the boot program (74 slots; 72 and 73 stay empty).
// Slot 25 is read by nothing; it carries a placeholder switch.
#include <cstdint>
#include <span>

#include "foundation/config/config_key_definition.h"

namespace orvyn::foundation {

inline constexpr uint32_t kBootDebugConfigSlots = 74;

std::span<const ConfigKeyDefinition> BootDebugConfigTable();

}  // namespace orvyn::foundation
