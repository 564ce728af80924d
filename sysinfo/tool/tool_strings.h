#pragma once
// The tool's string table: a text is looked up as its base number plus the UI language.
#include <cstdint>
#include <string>

#include "sysinfo/commons/ui_language.h"

namespace orvyn::sysinfo {

inline constexpr uint32_t IDS_SYSINFO_TITLE = 104;
inline constexpr uint32_t IDS_COPY_BUTTON = 109;
inline constexpr uint32_t IDS_OK_BUTTON = 114;

// The text of a string number; empty for a number the table does not hold.
std::u16string LoadToolString(uint32_t id);
// The text of a base number in the process's UI language.
std::u16string LoadLocalizedString(uint32_t baseId);

}  // namespace orvyn::sysinfo
