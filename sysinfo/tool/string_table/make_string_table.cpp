// make_sysinfo_string_table <script.rc>: the system information tool's numbered texts as the
// string table of its Windows build, from the table this (Linux) build compiles in.
#include <cstdio>
#include <fstream>

#include "sysinfo/commons/string_table_script.h"
#include "sysinfo/tool/tool_string_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <script.rc>\n", argv[0]);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << orvyn::sysinfo::StringTableScript(orvyn::sysinfo::ToolStringTable());
  out.close();
  return out ? 0 : 1;
}
