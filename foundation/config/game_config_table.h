#pragma once
// The game configuration's own keys in the 795-number game key space; the last is the
// "<CUSTOM CONFIGURATION>" section that ends the keyed part of the file.
#include <cstdint>
#include <span>

#include "foundation/config/config_key_definition.h"

namespace orvyn::foundation {

inline constexpr uint32_t kGameConfigSlots = 795;

std::span<const ConfigKeyDefinition> GameConfigTable();

}  // namespace orvyn::foundation
