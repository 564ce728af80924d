#pragma once
// Which language and region to use before any configuration exists: the installer's registry
// values first, then the user's locale.
#include <cstdint>

#include "platform/system/registry.h"

namespace orvyn::foundation {

inline constexpr char PRODUCT_REGISTRY_KEY[] = "SOFTWARE\\Kestrel\\HALCYON - Tidewake";

// Locale languages: 0 Japanese, 1 English, 2 German, 3 French, 4 Chinese (simplified),
// 5 Chinese (traditional), -1 any other. Regions: 1 Japan, 2 Americas and the rest, 3 Europe.
int32_t LocaleLanguageForLangId(uint16_t langId);
int32_t LocaleRegionForLangId(uint16_t langId);

// The registry value "Language" of the product key, or -1 when it is missing or not a DWORD.
int32_t ReadRegistryLanguage(const platform::Registry& registry);
int32_t ReadRegistryLanguage();

int32_t GetLocaleLanguage();
int32_t GetLocaleRegion();

// 0 Japanese, 1 English, 2 German, 3 French.
int32_t DetectLanguage(const platform::Registry& registry, uint16_t userLangId);
int32_t DetectLanguage();

// The registry value "Region" as stored (no range check), else the locale's region.
int32_t DetectRegion(const platform::Registry& registry, uint16_t userLangId);
int32_t DetectRegion();

}  // namespace orvyn::foundation
