/*
 * Writes the script and tells the outcome by exit status: 0 written, 1 file trouble, 2 wrong
 * arguments.
 */
#include "sysinfo/commons/string_table_script.h"

#include <cstdio>
#include <fstream>

namespace orvyn::sysinfo {

int RunStringTableWriter(int argc, char** argv, const std::vector<NumberedText>& texts) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <script.rc>\n", argv[0]);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << StringTableScript(texts);
  // Closing flushes, so a late write error shows in the test below.
  out.close();
  return out ? 0 : 1;
}

}  // namespace orvyn::sysinfo
