// make_sysinfo_string_table <script.rc>: the system information tool's numbered texts as the
// string table of its Windows build, from the table this (Linux) build compiles in.
#include "sysinfo/commons/string_table_script.h"
#include "sysinfo/tool/tool_string_table.h"

int main(int argc, char** argv) {
  return orvyn::sysinfo::RunStringTableWriter(argc, argv, orvyn::sysinfo::ToolStringTable());
}
