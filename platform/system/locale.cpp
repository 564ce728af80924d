/*
 * Maps a POSIX locale name to a Windows language id. The name is stripped of codeset and modifier,
 * then looked up whole in the territory table, and failing that by its language alone, which gives
 * the language's default sub-language. The order matters: a territory with its own id would
 * otherwise be reported as the default one. A match is exact and case-sensitive.
 */
#include "platform/system/locale.h"

namespace orvyn::platform {
namespace {

struct PrimaryLanguage {
  std::string_view code;
  // The low 10 bits of a language id; the sub-language sits in the bits above. Some codes share a
  // number, such as nb and no at 0x14, so it does not identify the code by itself.
  uint16_t primary;
};

constexpr PrimaryLanguage kPrimaryLanguages[] = {
    {"ar", 0x01},  {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04},  {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07},  {"el", 0x08}, {"en", 0x09}, {"es", 0x0A},  {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D},  {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10},  {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13},  {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15},  {"pt", 0x16}, {"rm", 0x17},
    {"ro", 0x18},  {"ru", 0x19}, {"hr", 0x1A}, {"sr", 0x1A},  {"bs", 0x1A}, {"sk", 0x1B},
    {"sq", 0x1C},  {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},  {"ur", 0x20}, {"id", 0x21},
    {"uk", 0x22},  {"be", 0x23}, {"sl", 0x24}, {"et", 0x25},  {"lv", 0x26}, {"lt", 0x27},
    {"tg", 0x28},  {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B},  {"az", 0x2C}, {"eu", 0x2D},
    {"hsb", 0x2E}, {"mk", 0x2F}, {"st", 0x30}, {"ts", 0x31},  {"tn", 0x32}, {"ve", 0x33},
    {"xh", 0x34},  {"zu", 0x35}, {"af", 0x36}, {"ka", 0x37},  {"fo", 0x38}, {"hi", 0x39},
    {"mt", 0x3A},  {"se", 0x3B}, {"gd", 0x3C}, {"ga", 0x3C},  {"yi", 0x3D}, {"ms", 0x3E},
    {"kk", 0x3F},  {"ky", 0x40}, {"sw", 0x41}, {"uz", 0x43},  {"bn", 0x45}, {"pa", 0x46},
    {"gu", 0x47},  {"ta", 0x49}, {"te", 0x4A}, {"kn", 0x4B},  {"ml", 0x4C}, {"mr", 0x4E},
    {"mn", 0x50},  {"cy", 0x52}, {"km", 0x53}, {"lo", 0x54},  {"gl", 0x56}, {"am", 0x5E},
    {"ne", 0x61},  {"fy", 0x62}, {"ps", 0x63}, {"fil", 0x64}, {"ha", 0x68}, {"yo", 0x6A},
    {"ig", 0x70},
};

// Sub-languages that are not the default one (sub-language 1) of their language.
struct Territory {
  std::string_view code;  // "ll_CC"
  // The complete id, sub-language included: de_AT is 0x0C07, that is sub-language 3 shifted left
  // by 10, plus primary 0x07.
  uint16_t langId;
};

constexpr Territory kTerritories[] = {
    {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_LY", 0x1001}, {"ar_DZ", 0x1401}, {"ar_MA", 0x1801},
    {"ar_TN", 0x1C01}, {"ar_OM", 0x2001}, {"ar_YE", 0x2401}, {"ar_SY", 0x2801}, {"ar_JO", 0x2C01},
    {"ar_LB", 0x3001}, {"ar_KW", 0x3401}, {"ar_AE", 0x3801}, {"ar_BH", 0x3C01}, {"ar_QA", 0x4001},
    {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"en_GB", 0x0809},
    {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09},
    {"en_JM", 0x2009}, {"en_BZ", 0x2809}, {"en_TT", 0x2C09}, {"en_ZW", 0x3009}, {"en_PH", 0x3409},
    {"en_IN", 0x4009}, {"en_MY", 0x4409}, {"en_SG", 0x4809}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"zh_TW", 0x0404}, {"zh_CN", 0x0804},
    {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"es_MX", 0x080A}, {"es_GT", 0x100A},
    {"es_CR", 0x140A}, {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A},
    {"es_PE", 0x280A}, {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A},
    {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A},
    {"es_PR", 0x500A}, {"es_US", 0x540A}, {"it_CH", 0x0810}, {"nl_BE", 0x0813}, {"pt_PT", 0x0816},
    {"ro_MD", 0x0818}, {"ru_MD", 0x0819}, {"sv_FI", 0x081D}, {"ms_BN", 0x083E}, {"ur_IN", 0x0820},
    {"ga_IE", 0x083C}, {"nn_NO", 0x0814}, {"sr_RS", 0x0C1A}, {"sr_ME", 0x301A}, {"bs_BA", 0x141A},
};

}  // namespace

uint16_t LangIdFromLocaleName(std::string_view name) {
  // "de_AT.UTF-8" becomes "de_AT"; without either mark find_first_of gives npos and the whole name
  // stays. ".UTF-8" becomes empty and counts as English.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX")
    return kLangIdEnglishUnitedStates;
  for (const Territory& t : kTerritories) {
    if (t.code == name)
      return t.langId;
  }
  std::string_view language = name.substr(0, name.find('_'));
  // nn shares primary 0x14 with nb but is sub-language 2, so it can't take the default in the last
  // step; nn_NO was already matched above.
  if (language == "nn")
    return 0x0814;
  for (const PrimaryLanguage& l : kPrimaryLanguages) {
    // Sub-language 1 is put above the primary number: de_DE gives 0x0400 | 0x07 = 0x0407, and so
    // does de with an unlisted territory.
    if (l.code == language)
      return static_cast<uint16_t>((1u << 10) | l.primary);
  }
  return kLangIdCustomUnspecified;
}

}  // namespace orvyn::platform
