#pragma once
// The keys of the boot configuration ORVYN_BOOT.cfg (17 slots, all named).
#include <cstdint>
#include <span>

#include "foundation/config/config_key_definition.h"

namespace orvyn::foundation {

inline constexpr uint32_t kBootConfigSlots = 17;

std::span<const ConfigKeyDefinition> BootConfigTable();

}  // namespace orvyn::foundation
