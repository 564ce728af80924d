/*
 * Converts faults to their text forms and back. Each kind of fault has one word table that serves
 * both directions, so the writing and the reading side cannot drift apart. The check parser takes
 * the whole text with its prefix, while the download parser takes the bare word and leaves path
 * and offset to its caller. Unknown text gives an empty optional.
 */
#include "tools/publisher/publisher_faults.h"

#include <cstdlib>
#include <utility>

namespace orvyn::tools {

namespace {

constexpr std::pair<CheckFault, const char*> kCheckWords[] = {
    {CheckFault::None, "none"},
    {CheckFault::BadRequest, "400"},
    {CheckFault::NotFound, "404"},
    {CheckFault::Gone, "410"},
    {CheckFault::ServerError, "500"},
    {CheckFault::ServerException, "503"},
    {CheckFault::Redirect, "302"},
    {CheckFault::QuotedBoundary, "quoted"},
    {CheckFault::OtherContentType, "type"},
    {CheckFault::Stall, "stall"},
};

// A new fault needs an entry here, or DownloadFaultText returns an empty string for it.
constexpr std::pair<DownloadFault, const char*> kDownloadWords[] = {
    {DownloadFault::None, "none"},
    {DownloadFault::WrongLength, "length"},
    {DownloadFault::CorruptBlock, "corrupt"},
    {DownloadFault::Stall, "stall"},
    {DownloadFault::Reset, "reset"},
    {DownloadFault::RangeNotSatisfiable, "416"},
};

constexpr const char* kCheckPrefix = "check:";

}  // namespace

std::string CheckFaultText(CheckFault fault) {
  for (const auto& [value, word] : kCheckWords) {
    if (value == fault)
      return kCheckPrefix + std::string(word);
  }
  return std::string();
}

std::optional<CheckFault> ParseCheckFault(const std::string& text) {
  // Searching backwards from position 0 matches at the start only. "check:404" leaves "404" for
  // the table.
  if (text.rfind(kCheckPrefix, 0) != 0)
    return std::nullopt;
  const std::string word = text.substr(std::string(kCheckPrefix).size());
  for (const auto& [value, known] : kCheckWords) {
    if (word == known)
      return value;
  }
  return std::nullopt;
}

std::string DownloadFaultText(const std::string& relativePath, DownloadFault fault,
                              std::uint64_t offset) {
  for (const auto& [value, word] : kDownloadWords) {
    // An offset of 0 is left out, which a reader must take as 0.
    if (value == fault)
      return relativePath + ":" + word + (offset != 0 ? "@" + std::to_string(offset) : "");
  }
  return std::string();
}

std::optional<DownloadFault> ParseDownloadFaultWord(const std::string& word) {
  for (const auto& [value, known] : kDownloadWords) {
    if (word == known)
      return value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ParseFaultNumber(const std::string& text) {
  // At 18 digits the value stays far below the 64-bit limit, so the conversion cannot overflow.
  // The digit test also refuses signs and spaces, which strtoull would accept.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace orvyn::tools
