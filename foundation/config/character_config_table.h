#pragma once
// The character sub-configuration's keys in the game key space. Keys 166 and 167 share the
// name LockonDefaultZoom, and 166's default lies below its own range: stored files rely on both.
#include <cstdint>
#include <span>

#include "foundation/config/config_key_definition.h"

namespace orvyn::foundation {

std::span<const ConfigKeyDefinition> CharacterConfigTable();

}  // namespace orvyn::foundation
