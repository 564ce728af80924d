#pragma once
// The game client's developer configuration (152 slots; 19, 38, 39 and 90 stay empty). The
// server host names are placeholders under the reserved .invalid domain: nothing here reads them.
#include <cstdint>
#include <span>

#include "foundation/config/config_key_definition.h"

namespace orvyn::foundation {

inline constexpr uint32_t kDevConfigSlots = 152;

std::span<const ConfigKeyDefinition> DevConfigTable();

}  // namespace orvyn::foundation
