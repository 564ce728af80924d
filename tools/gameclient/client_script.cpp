/*
 * Parses the script text in two layers: ParseClientScript cuts it at the commas and ParseStep
 * reads each piece. One malformed piece rejects the whole script, so a caller never gets part of
 * one.
 */
#include "tools/gameclient/client_script.h"

namespace orvyn::tools {
namespace {

constexpr std::uint32_t kMaxDelayMs = 600000;
constexpr std::size_t kMaxCodes = 32;

// Ten digits cannot overflow 64 bits; each caller then applies its own, narrower limit.
std::optional<std::uint64_t> Number(std::string_view text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text)
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

std::optional<ScriptStep> ParseStep(std::string_view text) {
  ScriptStep step;
  // The delay is cut off first so that the action can be compared as a whole: "ready@500" leaves
  // "ready" and 500 ms. "ready@5@6" fails, since "5@6" is not a number.
  if (const auto at = text.find('@'); at != text.npos) {
    const auto delay = Number(text.substr(at + 1));
    if (!delay || *delay > kMaxDelayMs)
      return std::nullopt;
    step.delayMs = static_cast<std::uint32_t>(*delay);
    text = text.substr(0, at);
  }
  if (text == "ready") {
    step.action = ScriptAction::Ready;
  } else if (text == "failed") {
    step.action = ScriptAction::Failed;
  } else if (text == "silent") {
    step.action = ScriptAction::Silent;
  } else if (text == "end") {
    step.action = ScriptAction::End;
  } else if (text.substr(0, 6) == "heard:") {
    const auto type = Number(text.substr(6));
    if (!type || *type > 0xFFFFFFFFu)
      return std::nullopt;
    step.action = ScriptAction::Heard;
    step.heardType = static_cast<std::uint32_t>(*type);
  } else if (text.substr(0, 7) == "errors:") {
    step.action = ScriptAction::Errors;
    std::string_view rest = text.substr(7);
    // "errors:5:7" gives the codes 5 and 7. A trailing colon leaves an empty code, which Number
    // refuses, and a 33rd code is refused too.
    while (true) {
      const auto colon = rest.find(':');
      const auto code = Number(rest.substr(0, colon));
      if (!code || *code > 0xFFFFFFFFu || step.codes.size() == kMaxCodes)
        return std::nullopt;
      step.codes.push_back(static_cast<std::uint32_t>(*code));
      if (colon == rest.npos)
        break;
      rest = rest.substr(colon + 1);
    }
  } else {
    return std::nullopt;
  }
  return step;
}

}  // namespace

std::optional<std::vector<ScriptStep>> ParseClientScript(std::string_view text) {
  std::vector<ScriptStep> steps;
  if (text.empty())
    return steps;
  std::size_t start = 0;
  // The "<=" gives a trailing comma its own empty piece: for "ready," the second start is 6, equal
  // to the size, and ParseStep refuses the empty text.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == text.npos)
      end = text.size();
    const auto step = ParseStep(text.substr(start, end - start));
    if (!step)
      return std::nullopt;
    steps.push_back(*step);
    start = end + 1;
  }
  return steps;
}

}  // namespace orvyn::tools
