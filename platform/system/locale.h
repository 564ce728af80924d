#pragma once
// The user's and the system's locale as Windows language ids (LANGID / LCID): the system's own on
// Windows; on Linux read from the POSIX locale names ("de_AT.UTF-8"), so the detection tables
// keep their Windows numbers.
#include <cstdint>
#include <string_view>

namespace orvyn::platform {

// Windows answers this for a locale it has no id of its own for.
inline constexpr uint16_t kLangIdCustomUnspecified = 0x1000;
inline constexpr uint16_t kLangIdEnglishUnitedStates = 0x0409;

// "ll[_CC][.codeset][@modifier]" → LANGID; "C" and "POSIX" are English (United States); a language
// we have no id for gives kLangIdCustomUnspecified.
uint16_t LangIdFromLocaleName(std::string_view name);

// Linux: the first set of LC_ALL, LC_MESSAGES, LANG.
uint16_t GetUserDefaultLangId();
// Linux: LANG of /etc/default/locale or /etc/locale.conf, else the user's.
uint16_t GetSystemDefaultLcid();

}  // namespace orvyn::platform
