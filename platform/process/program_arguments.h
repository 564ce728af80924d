#pragma once
// The program's own arguments as the suite's text (UTF-8), the one place a program's entry turns
// them into text. On Windows the C runtime hands main its arguments in the ANSI code page, where a
// folder named in another script has already lost its characters; they are read from the
// system's wide command line instead, every unit kept (a unit that is no text as bytes that are no
// UTF-8 either, which a reader of paths refuses). Elsewhere the arguments are the bytes given.
#include <string>
#include <vector>

namespace orvyn::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace orvyn::platform
