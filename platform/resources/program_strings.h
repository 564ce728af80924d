#pragma once
// The program's numbered texts (orvyn_program_strings): a Windows program's string table, a Linux
// program's embedded STRING resources.
#include <cstddef>
#include <string>

namespace orvyn::platform {

// The text of the number as UTF-8, cut to what a buffer of that many UTF-16 characters holds
// with its terminator; empty when the program has no such text.
std::string LoadProgramString(int id, size_t bufferCharacters);

}  // namespace orvyn::platform
