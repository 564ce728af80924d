#pragma once
// Windows command lines into argument vectors, by the rules that the programs started from them
// apply on Windows: arguments are separated by blanks and tabs; double quotes group blanks into an
// argument and may start and stop anywhere in it; inside quotes "" is one literal quote;
// backslashes are plain unless they come before a double quote, where 2n of them give n and
// the quote groups, and 2n+1 give n and a literal quote. The program name (the first argument of
// a whole command line) is read more simply: quotes only group, and a backslash is always plain.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/utf16.h"

namespace orvyn::platform {

// A whole command line: the program name, then its arguments. A wide line keeps every unit: an
// unpaired surrogate arrives as bytes that are not UTF-8 (wide_text.h, Utf16ToUtf8Lossless).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
std::vector<std::string> SplitCommandLine(Utf16View commandLine);

// Arguments only (the parameters given to a shell start), every one read by the argument rules.
std::vector<std::string> SplitArguments(std::string_view arguments);

// The command line that SplitCommandLine reads back as argv: the program name in quotes when it
// holds a blank, each argument quoted and escaped only as far as it needs. A program name cannot
// carry a double quote (the system refuses one in a file name); one that does is not joined and
// the answer is empty.
std::string JoinCommandLine(const std::vector<std::string>& argv);

}  // namespace orvyn::platform
