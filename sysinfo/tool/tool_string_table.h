#pragma once
// The tool's numbered texts as the Linux build compiles them in; the Windows build carries the
// same texts as its string table, written from this one at build time (make_string_table).
#include <vector>

#include "sysinfo/commons/string_table_script.h"

namespace orvyn::sysinfo {

std::vector<NumberedText> ToolStringTable();

}  // namespace orvyn::sysinfo
