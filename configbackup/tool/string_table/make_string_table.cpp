// make_configbackup_string_table <script.rc>: the backup tool's numbered texts as the string table
// of its Windows build, from the table this (Linux) build compiles in.
#include "configbackup/tool/tool_string_table.h"
#include "sysinfo/commons/string_table_script.h"

int main(int argc, char** argv) {
  return orvyn::sysinfo::RunStringTableWriter(argc, argv, orvyn::configbackup::ToolStringTable());
}
