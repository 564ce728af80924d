/*
 * Declares the starting tables that BlowfishContext::Init copies before mixing in the key.
 */
#pragma once

#include <cstdint>

namespace orvyn::foundation {

extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];

}  // namespace orvyn::foundation
