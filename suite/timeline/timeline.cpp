/*
 * Records events as text lines of the form "stamp program event details" and parses them back. A
 * recorded event takes its file from the environment and its stamp from the wall clock, is cleaned
 * of characters that would break the format, and goes to the file in a single append. Reading
 * splits at the same single spaces, so the cleaning on the writing side is what keeps the fields
 * apart. Details are key=value words, built by the TimelineDetail functions and looked up by
 * Detail.
 */
#include "suite/timeline/timeline.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/environment.h"
#include "platform/fs/whole_append.h"

namespace orvyn::suite {
namespace {

// A line stays far below the size the kernel appends in one piece.
constexpr size_t MAX_LINE_BYTES = 2048;

// One word: no blanks, no control characters.
std::string Word(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The cast keeps bytes of UTF-8 characters from 0x80 up out of the test; as a signed char they
    // would be negative and count as control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
      c = '_';
  }
  return out;
}

// The rest of the line: blanks stay, line breaks and other control characters do not.
std::string Rest(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f)
      c = ' ';
  }
  return out;
}

}  // namespace

int64_t TimelineNowMs() {
  // The system clock counts from the Unix epoch, which gives the stamps of separate processes a
  // common origin.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool AppendTimelineLine(const std::string& path, int64_t wallMs, std::string_view program,
                        std::string_view event, std::string_view details) {
  // An empty word would leave two spaces in a row, which the parser refuses.
  if (program.empty() || event.empty())
    return false;
  std::string line = std::to_string(wallMs) + " " + Word(program) + " " + Word(event);
  if (!details.empty())
    line += " " + Rest(details);
  // The cut comes before the line end is added, so a long line loses the tail of its details and
  // still ends properly: 3000 bytes become 2047 and the line end makes 2048.
  if (line.size() >= MAX_LINE_BYTES)
    line.resize(MAX_LINE_BYTES - 1);
  line += '\n';
  return platform::AppendWhole(path, line);
}

void RecordTimelineEvent(std::string_view program, std::string_view event,
                         std::string_view details) {
  const auto path = platform::GetEnvironmentValue(TIMELINE_VARIABLE);
  if (!path || path->empty())
    return;
  // Errors stay here: the timeline watches the chain and must not change what it does.
  const int saved = errno;
  AppendTimelineLine(*path, TimelineNowMs(), program, event, details);
  errno = saved;
}

std::optional<TimelineEvent> ParseTimelineLine(std::string_view line) {
  TimelineEvent parsed;
  size_t at = 0;
  // Takes the text up to the next space and moves past that space. At the end of the line it
  // leaves the position at the line's size, which substr still accepts, and a further call yields
  // an empty word and false.
  auto nextWord = [&](std::string& out) {
    const size_t end = line.find(' ', at);
    out = std::string(line.substr(at, end == std::string_view::npos ? line.size() - at : end - at));
    at = end == std::string_view::npos ? line.size() : end + 1;
    return !out.empty();
  };
  std::string stamp;
  // 18 digits fit a 64-bit integer whatever they are, so the conversion below cannot overflow. The
  // digit check also refuses a sign, which strtoll would take.
  if (!nextWord(stamp) || stamp.size() > 18 ||
      stamp.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  parsed.wallMs = std::strtoll(stamp.c_str(), nullptr, 10);
  if (!nextWord(parsed.program) || !nextWord(parsed.event))
    return std::nullopt;
  parsed.details = std::string(line.substr(at));
  return parsed;
}

std::vector<TimelineEvent> ReadTimeline(const std::string& path) {
  std::vector<TimelineEvent> events;
  // A narrow path would be read in the ANSI code page on Windows.
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())));
  std::string line;
  // A last line without its line end is still being written.
  while (std::getline(in, line) && !in.eof()) {
    // A line that does not parse is passed over, and the lines after it are still read.
    if (auto event = ParseTimelineLine(line))
      events.push_back(std::move(*event));
  }
  return events;
}

std::optional<std::string> TimelineEvent::Detail(std::string_view key) const {
  // With the equals sign in the comparison, "patch" does not match "patches=1". The first word
  // that matches wins.
  const std::string wanted = std::string(key) + "=";
  size_t at = 0;
  while (at < details.size()) {
    size_t end = details.find(' ', at);
    if (end == std::string::npos)
      end = details.size();
    const std::string_view word(details.data() + at, end - at);
    if (word.substr(0, wanted.size()) == wanted)
      return std::string(word.substr(wanted.size()));
    at = end + 1;
  }
  return std::nullopt;
}

std::string TimelineDetail(std::string_view key, std::string_view value) {
  // Both halves become single words, so a blank in a value cannot split it: "D2025 one" is stored
  // as "D2025_one", and Detail returns it in that form.
  return Word(key) + "=" + Word(value);
}

std::string TimelineDetail(std::string_view key, uint64_t value) {
  return Word(key) + "=" + std::to_string(value);
}

}  // namespace orvyn::suite

namespace orvyn::suite {

std::string TimelineFileDetails(const std::string& path) {
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::error_code error;
  // The overload with an error code does not throw for a missing file; the size is then given as
  // 0.
  const uintmax_t size = std::filesystem::file_size(file, error);
  const std::u8string name = file.filename().u8string();
  return TimelineDetail("file", std::string(name.begin(), name.end())) + " " +
         TimelineDetail("bytes", error ? 0 : static_cast<uint64_t>(size));
}

}  // namespace orvyn::suite
