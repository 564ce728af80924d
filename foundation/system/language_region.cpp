/*
 * Maps Windows language ids to the program's own language and region numbers by table lookup, and
 * lets stored registry values take precedence over the user's locale. The overloads that take a
 * registry and a language id hold the logic; those without parameters feed them the system's
 * values. Language and region are looked up separately, so two ids of one language can fall into
 * different regions.
 */
#include "foundation/system/language_region.h"

#include <algorithm>
#include <array>

#include "platform/system/locale.h"

namespace orvyn::foundation {
namespace {

constexpr uint16_t kEnglishIds[] = {0x0409, 0x0809, 0x0C09, 0x1009, 0x1409, 0x1809, 0x1C09,
                                    0x2009, 0x2409, 0x2809, 0x2C09, 0x3009, 0x3409};
constexpr uint16_t kGermanIds[] = {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407};
constexpr uint16_t kFrenchIds[] = {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C};
constexpr uint16_t kSimplifiedChineseIds[] = {0x0804, 0x1004};
constexpr uint16_t kTraditionalChineseIds[] = {0x0404, 0x0C04};

// Every Arabic id from 0x0401 to 0x4001 but 0x3801 (United Arab Emirates) stays with region 2, as
// the installer's own table has it.
constexpr std::array<uint16_t, 80> kEuropeIds = {
    0x0401, 0x0402, 0x0405, 0x0406, 0x0407, 0x0408, 0x040A, 0x040B, 0x040C, 0x040D, 0x040E, 0x040F,
    0x0410, 0x0413, 0x0414, 0x0415, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0429, 0x042A, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0434, 0x0435, 0x0436, 0x0438, 0x043A, 0x043C, 0x043D, 0x043E, 0x0801, 0x0807,
    0x0809, 0x080C, 0x0810, 0x0813, 0x0816, 0x0818, 0x0819, 0x081D, 0x0C01, 0x0C07, 0x0C09, 0x0C1A,
    0x1001, 0x1007, 0x100C, 0x1401, 0x1407, 0x1409, 0x140C, 0x1801, 0x1809, 0x180C, 0x1C01, 0x1C09,
    0x2001, 0x2401, 0x2801, 0x2C01, 0x3001, 0x3401, 0x3C01, 0x4001,
};

template <size_t N>
bool Contains(const uint16_t (&ids)[N], uint16_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

std::optional<uint32_t> ReadProductDword(const platform::Registry& registry, const char* name) {
  return registry.ReadDword(platform::RegistryRoot::LocalMachine, PRODUCT_REGISTRY_KEY, name);
}

}  // namespace

int32_t LocaleLanguageForLangId(uint16_t langId) {
  if (langId == 0x0411)
    return 0;
  if (Contains(kEnglishIds, langId))
    return 1;
  if (Contains(kGermanIds, langId))
    return 2;
  if (Contains(kFrenchIds, langId))
    return 3;
  if (Contains(kSimplifiedChineseIds, langId))
    return 4;
  if (Contains(kTraditionalChineseIds, langId))
    return 5;
  return -1;
}

int32_t LocaleRegionForLangId(uint16_t langId) {
  if (langId == 0x0411)
    return 1;
  // 0x0809 is in the table and gives 3, while 0x0409, also English, is not and gives 2. An unknown
  // id gives 2 as well, so a region always results.
  return std::find(kEuropeIds.begin(), kEuropeIds.end(), langId) != kEuropeIds.end() ? 3 : 2;
}

int32_t ReadRegistryLanguage(const platform::Registry& registry) {
  auto value = ReadProductDword(registry, "Language");
  // The cast turns a stored 0xFFFFFFFF into -1, which callers cannot tell from a missing value.
  return value ? static_cast<int32_t>(*value) : -1;
}

int32_t ReadRegistryLanguage() {
  return ReadRegistryLanguage(platform::Registry::Default());
}

int32_t GetLocaleLanguage() {
  return LocaleLanguageForLangId(platform::GetUserDefaultLangId());
}

int32_t GetLocaleRegion() {
  return LocaleRegionForLangId(platform::GetUserDefaultLangId());
}

int32_t DetectLanguage(const platform::Registry& registry, uint16_t userLangId) {
  int32_t language = ReadRegistryLanguage(registry);
  // Values 4 to 6 count as a valid choice here, so they do not fall back to the locale: a stored 5
  // ends as 1 below even for a German user.
  if (language < 0 || language > 6)
    language = LocaleLanguageForLangId(userLangId);
  // The locale lookup gives -1 for a language outside its tables, which becomes English.
  if (language < 0 || language > 6)
    language = 1;
  return language >= 4 ? 1 : language;
}

int32_t DetectLanguage() {
  return DetectLanguage(platform::Registry::Default(), platform::GetUserDefaultLangId());
}

int32_t DetectRegion(const platform::Registry& registry, uint16_t userLangId) {
  auto value = ReadProductDword(registry, "Region");
  // Presence decides, not the value: a stored 0 is returned as it is and the locale is not
  // consulted.
  return value ? static_cast<int32_t>(*value) : LocaleRegionForLangId(userLangId);
}

int32_t DetectRegion() {
  return DetectRegion(platform::Registry::Default(), platform::GetUserDefaultLangId());
}

}  // namespace orvyn::foundation
