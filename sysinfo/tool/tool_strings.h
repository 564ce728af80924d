#pragma once
// The tool's string table: a text is looked up as its base number plus the UI language. Windows
// reads it from the program's string table, Linux from the table compiled in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sysinfo/commons/ui_language.h"

namespace orvyn::sysinfo {

inline constexpr uint32_t IDS_SYSINFO_TITLE = 104;
inline constexpr uint32_t IDS_COPY_BUTTON = 109;
inline constexpr uint32_t IDS_OK_BUTTON = 114;

// The UTF-16 units a text is loaded into, its terminator included.
inline constexpr size_t TOOL_STRING_UNITS = 2048;

// The text of a string number; empty for a number the table does not hold.
std::u16string LoadToolString(uint32_t id);
// The text of a base number in the process's UI language.
std::u16string LoadLocalizedString(uint32_t baseId);

}  // namespace orvyn::sysinfo
