#pragma once
// The control-type sub-configurations' keys in the game key space: keys common to both variants
// and keys whose defaults differ between variant 0 and variant 1.
#include <cstdint>
#include <span>

#include "foundation/config/config_key_definition.h"

namespace orvyn::foundation {

struct ControlTypeVariantKey {
  uint32_t key;
  const char* name;
  uint32_t defaultVariant0;
  uint32_t defaultVariant1;
  uint32_t minimum;
  uint32_t maximum;
};

inline constexpr uint32_t kControlTypeSectionKey = 154;

std::span<const ConfigKeyDefinition> ControlTypeCommonTable();
std::span<const ControlTypeVariantKey> ControlTypeVariantTable();

}  // namespace orvyn::foundation
