#pragma once
// Windows programs among the programs the suite starts on Linux: a file that begins with "MZ"
// runs through Wine, the program that ORVYN_WINE names, else the loader of the program's word
// size, given the program and its arguments as they were. A 64-bit program goes through Wine's
// 64-bit loader (`wine64` on PATH, else where Debian installs it), which runs whether or not the
// kernel runs 32-bit programs; any other through `wine` on PATH.
#include <string>
#include <vector>

namespace orvyn::platform {

inline constexpr const char* WINE_VARIABLE = "ORVYN_WINE";

// Whether the file begins with the two bytes "MZ"; false when it cannot be read.
bool IsWindowsProgram(const std::string& path);

// Whether the file is a Windows program built for x86-64, by the machine its PE header names.
bool IsWindows64BitProgram(const std::string& path);

// The argv that starts argv[0] (a path, relative to the working folder when one is given, or a
// bare name looked up on PATH): argv itself for any other program, {wine, program, arguments...}
// for a Windows one, the program then named by the path that was found for it.
std::vector<std::string> StartArguments(const std::vector<std::string>& argv,
                                        const std::string& workingFolder);

}  // namespace orvyn::platform
