#pragma once
// Windows programs among the programs the suite starts on Linux: a file that begins with "MZ"
// runs through Wine, the program that ORVYN_WINE names, else `wine` looked up on PATH, given the
// program and its arguments as they were.
#include <string>
#include <vector>

namespace orvyn::platform {

inline constexpr const char* WINE_VARIABLE = "ORVYN_WINE";

// Whether the file begins with the two bytes "MZ"; false when it cannot be read.
bool IsWindowsProgram(const std::string& path);

// The argv that starts argv[0] (a path, relative to the working folder when one is given, or a
// bare name looked up on PATH): argv itself for any other program, {wine, program, arguments...}
// for a Windows one, the program then named by the path that was found for it.
std::vector<std::string> StartArguments(const std::vector<std::string>& argv,
                                        const std::string& workingFolder);

}  // namespace orvyn::platform
