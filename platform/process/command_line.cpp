#include "platform/process/command_line.h"

#include "platform/core/wide_text.h"

namespace orvyn::platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads one argument by the argument rules from position i (at a non-blank); i ends after it.
std::string ReadArgument(std::string_view line, size_t& i) {
  std::string argument;
  bool quoted = false;
  while (i < line.size()) {
    size_t backslashes = 0;
    while (i < line.size() && line[i] == '\\') {
      ++backslashes;
      ++i;
    }
    if (i < line.size() && line[i] == '"') {
      argument.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        argument += '"';
      } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        argument += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      ++i;
      continue;
    }
    argument.append(backslashes, '\\');
    if (i >= line.size() || (!quoted && IsBlank(line[i])))
      break;
    argument += line[i];
    ++i;
  }
  return argument;
}

void SplitInto(std::string_view line, size_t i, std::vector<std::string>& arguments) {
  for (;;) {
    while (i < line.size() && IsBlank(line[i]))
      ++i;
    if (i >= line.size())
      return;
    arguments.push_back(ReadArgument(line, i));
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < commandLine.size() && IsBlank(commandLine[i]))
    ++i;
  if (i >= commandLine.size())
    return arguments;
  std::string program;
  bool quoted = false;
  for (; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      program += c;
    }
  }
  arguments.push_back(std::move(program));
  SplitInto(commandLine, i, arguments);
  return arguments;
}

// The suite's text is UTF-8 whatever the system's code page. Every unit of the line is kept: an
// unpaired surrogate reaches the program as bytes that are not UTF-8, which its readers of paths
// refuse, never as a replacement character that would name another folder.
std::vector<std::string> SplitCommandLine(Utf16View commandLine) {
  return SplitCommandLine(std::string_view(Utf16ToUtf8Lossless(commandLine)));
}

std::vector<std::string> SplitArguments(std::string_view arguments) {
  std::vector<std::string> result;
  SplitInto(arguments, 0, result);
  return result;
}

namespace {

bool NeedsQuotes(std::string_view text) {
  return text.empty() || text.find_first_of(" \t\"") != std::string_view::npos;
}

void AppendArgument(std::string_view argument, std::string& line) {
  if (!NeedsQuotes(argument)) {
    line += argument;
    return;
  }
  line += '"';
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote gets one of its own.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  // ... and so are those before the closing quote.
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().find('"') != std::string::npos)
    return {};
  std::string line;
  const std::string& program = argv.front();
  if (NeedsQuotes(program))
    line = '"' + program + '"';
  else
    line = program;
  for (size_t i = 1; i < argv.size(); ++i) {
    line += ' ';
    AppendArgument(argv[i], line);
  }
  return line;
}

}  // namespace orvyn::platform
