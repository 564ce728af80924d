/*
 * Judges a set of launch arguments against one table of rules, in two passes. The first holds each
 * received entry to its rule: the key must be known, belong to the requested start and carry a
 * well-formed value. The second walks the table to find required keys that were not sent. The
 * first problem found ends the check, and its text names the key without the value. The entries
 * are copied into the result before these passes, so a refused start can still be shown and
 * recorded.
 */
#include "tools/gameclient/client_arguments.h"

#include <algorithm>
#include <functional>
#include <map>

#include "foundation/files/file_util.h"
#include "platform/core/ansi_code_page.h"
#include "platform/core/wide_text.h"
#include "tools/gameclient/client_paths.h"

namespace orvyn::tools {
namespace {

// Ten digits at most keep the number far below the 64-bit limit, so stoull cannot throw here.
// Leading zeros count towards the length: "007" reads as 7.
bool IsDecimal(const std::string& text, std::uint64_t maximum, std::uint64_t minimum = 0) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const std::uint64_t value = std::stoull(text);
  return value >= minimum && value <= maximum;
}

bool IsVersion(const std::string& text) {
  return !text.empty() && text.size() <= 32 &&
         text.find_first_not_of("0123456789.") == std::string::npos;
}

bool IsSessionId(const std::string& text) {
  if (text.empty() || text.size() > 255)
    return false;
  for (char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed)
      return false;
  }
  return true;
}

bool IsFolder(const std::string& path) {
  // The test for a NUL comes before c_str(), which would end the text there: "/home", a NUL and
  // "x" would be looked up as "/home".
  return IsAbsolutePath(path) && path.find('\0') == std::string::npos &&
         foundation::FileUtil::IsDirectory(foundation::Utf8String(path.c_str()));
}

// The launcher writes the user folder in the ANSI code page, as the game reads it.
bool IsUserFolder(const std::string& ansi) {
  platform::Utf16String wide;
  return platform::AnsiToUtf16(ansi.data(), ansi.size(), true, wide) &&
         IsFolder(platform::Utf16ToUtf8(wide));
}

struct KeyRule {
  bool game;   // sent on a game start
  bool trial;  // sent on a character-creation start
  bool required;
  std::function<bool(const std::string&)> valid;
};

// Built once, on the first call. The flags combine: a key that is required but belongs to one
// start, such as CallerWindow, is demanded in that start and refused in the other.
const std::map<std::string, KeyRule>& Rules() {
  static const std::map<std::string, KeyRule> rules = {
      {"DEV.UseArcPack", {true, true, true, [](const auto& v) { return v == "1"; }}},
      {"DEV.DataPathType", {true, true, true, [](const auto& v) { return v == "1"; }}},
      {"DEV.MaxEntitledExpansionID",
       {true, true, true, [](const auto& v) { return IsDecimal(v, 255); }}},
      {"SYS.Region", {true, true, true, [](const auto& v) { return IsDecimal(v, 255); }}},
      {"language", {true, true, true, [](const auto& v) { return IsDecimal(v, 3); }}},
      {"ver", {true, true, true, IsVersion}},
      {"IsSteam", {true, false, false, [](const auto& v) { return v == "1"; }}},
      {SESSION_ID_KEY, {true, true, false, IsSessionId}},
      {"resetConfig", {true, true, true, [](const auto& v) { return v == "0" || v == "1"; }}},
      {"UserPath", {true, true, true, IsUserFolder}},
      {"CallerWindow",
       {false, true, true, [](const auto& v) { return IsDecimal(v, 0xFFFFFFFFu, 1); }}},
  };
  return rules;
}

}  // namespace

ArgumentCheck CheckClientArguments(const foundation::EncodedArguments& arguments, bool decoded,
                                   ClientMode mode) {
  ArgumentCheck check;
  if (!decoded) {
    check.problem = "the arguments cannot be decoded";
    return check;
  }
  for (std::size_t i = 0;; ++i) {
    std::string key;
    std::string value;
    if (!arguments.GetEntry(i, key, value))
      break;
    check.values.emplace_back(key, value);
  }
  // Tested after the copy, so the values of a stale string are still in the result.
  if (!arguments.IsFresh()) {
    check.problem = "the arguments are stale";
    return check;
  }
  const bool trial = mode == ClientMode::Trial;
  for (const auto& [key, value] : check.values) {
    const auto rule = Rules().find(key);
    if (rule == Rules().end()) {
      check.problem = "unexpected key " + key;
      return check;
    }
    if (!(trial ? rule->second.trial : rule->second.game)) {
      check.problem = key + " does not belong to this start";
      return check;
    }
    if (!rule->second.valid(value)) {
      check.problem = "malformed " + key;
      return check;
    }
  }
  for (const auto& [key, rule] : Rules()) {
    // An empty answer counts as missing.
    if (rule.required && (trial ? rule.trial : rule.game) && arguments.Get(key).empty()) {
      check.problem = "missing " + key;
      return check;
    }
  }
  // The trial pass above has proved CallerWindow present and within 1 to 0xFFFFFFFF, so neither
  // the conversion nor the cast can fail or lose bits.
  if (trial)
    check.callerWindow = static_cast<std::uint32_t>(std::stoull(arguments.Get("CallerWindow")));
  check.valid = true;
  return check;
}

// An id of 3 characters shows none of them, one of 10 shows two, and from 16 on four are shown;
// the number in brackets is the full length.
std::string ShortenedSessionId(const std::string& sessionId) {
  if (sessionId.empty())
    return std::string();
  // A quarter at most, so that even a short id stays mostly hidden.
  const std::size_t shown = std::min<std::size_t>(4, sessionId.size() / 4);
  return sessionId.substr(0, shown) + "… (" + std::to_string(sessionId.size()) + ")";
}

}  // namespace orvyn::tools
