#pragma once
// The numbered texts of a tool as a resource script: the string table a Windows build of the tool
// carries, made at build time from the table the Linux build compiles in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::sysinfo {

struct NumberedText {
  uint32_t id;
  std::u16string_view text;
};

// One language-neutral STRINGTABLE in UTF-8, each text on its line: quotes doubled, line feeds and
// backslashes escaped. An empty text is left out, as the table cannot hold one (it loads empty).
std::string StringTableScript(const std::vector<NumberedText>& texts);

// The work of a Linux build's program that writes a tool's string table: the script of the texts
// into the one file its arguments name. Its exit status.
int RunStringTableWriter(int argc, char** argv, const std::vector<NumberedText>& texts);

}  // namespace orvyn::sysinfo
