/*
 * Splits a proxy address into scheme, host, port and trailing slash, and writes it again without
 * its user information. StripProxyCredentials cuts a setting into entries and sends each through
 * ProxyAddressForReport, which builds its text from the parsed parts and not from the input. An
 * address that fails the parser's character and range checks is replaced as a whole by
 * SYSTEM_UNKNOWN.
 */
#include "sysinfo/report/proxy_address.h"

#include <array>
#include <cstdint>

#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {
namespace {

constexpr std::array<std::string_view, 4> kSettingSchemes = {"http", "https", "ftp", "socks"};

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSchemeText(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0]))
    return false;
  for (const char c : text) {
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}

bool IsHostName(std::string_view text) {
  if (text.empty())
    return false;
  for (const char c : text) {
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '.' && c != '_')
      return false;
  }
  return true;
}

// An address in brackets: hexadecimal digits, ':' and '.', and a zone after "%25" or '%'.
bool IsBracketedAddress(std::string_view text) {
  // The shortest form accepted is "[::]", four characters.
  if (text.size() < 4 || text.front() != '[' || text.back() != ']')
    return false;
  const std::string_view inside = text.substr(1, text.size() - 2);
  const size_t zone = inside.find('%');
  for (size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    // The first '%' opens the zone, where letters beyond 'f' are allowed but ':' and a second '%'
    // are not. In "[fe80::1%25eth0]" the "25" passes as digits and "eth0" as zone letters.
    const bool inZone = zone != std::string_view::npos && i > zone;
    const bool hex = IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (i == zone || hex || (!inZone && (c == ':' || c == '.')) ||
        (inZone && (IsAsciiLetter(c) || c == '_' || c == '-' || c == '.')))
      continue;
    return false;
  }
  // Without a colon the content is no IPv6 address, so "[1234]" is refused.
  return inside.find(':') != std::string_view::npos;
}

// The scheme prefix of one entry of a setting ("http=", any case), or 0.
size_t SettingSchemeLength(std::string_view entry) {
  const size_t equals = entry.find('=');
  if (equals == std::string_view::npos)
    return 0;
  // The name must match in full once lowercased: "HTTP=host" gives 5, the length including '='.
  std::string name(entry.substr(0, equals));
  for (char& c : name)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const std::string_view scheme : kSettingSchemes) {
    if (name == scheme)
      return equals + 1;
  }
  return 0;
}

}  // namespace

std::optional<ProxyAddress> ParseProxyAddress(std::string_view address) {
  ProxyAddress parsed;
  std::string_view rest = address;
  if (const size_t separator = rest.find("://");
      separator != std::string_view::npos && IsSchemeText(rest.substr(0, separator))) {
    parsed.scheme = rest.substr(0, separator);
    rest.remove_prefix(separator + 3);
  }
  // Searching from the end keeps an '@' inside the password out of the host: "u:p@ss@host:80"
  // leaves "host:80".
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
    rest.remove_prefix(at + 1);
  // The slash has to go before the port is read, or "host:80/" would fail on a non-digit.
  if (!rest.empty() && rest.back() == '/') {
    parsed.trailingSlash = true;
    rest.remove_suffix(1);
  }
  // The port follows the last ':' after any closing bracket.
  const size_t bracket = rest.rfind(']');
  const size_t colon = rest.rfind(':');
  std::string_view host = rest;
  // In "[::1]:8080" the last ':' follows the bracket and starts the port; in "[::1]" it lies
  // inside, so there is no port.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const std::string_view port = rest.substr(colon + 1);
    // Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
    // A bare "host:" is refused.
    if (port.empty() || port.size() > 5)
      return std::nullopt;
    uint32_t number = 0;
    for (const char c : port) {
      if (!IsDigit(c))
        return std::nullopt;
      number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    if (number > 65535)
      return std::nullopt;
    parsed.port = port;
    host = rest.substr(0, colon);
  }
  if (!IsHostName(host) && !IsBracketedAddress(host))
    return std::nullopt;
  parsed.host = host;
  return parsed;
}

std::string ProxyAddressForReport(std::string_view address) {
  const std::optional<ProxyAddress> parsed = ParseProxyAddress(address);
  if (!parsed)
    return SYSTEM_UNKNOWN;
  std::string shown = parsed->scheme.empty() ? "" : parsed->scheme + "://";
  shown += parsed->host;
  if (!parsed->port.empty())
    shown += ":" + parsed->port;
  if (parsed->trailingSlash)
    shown += "/";
  return shown;
}

std::string StripProxyCredentials(std::string_view setting) {
  // Without this return the loop would treat the empty text as one unparsable entry and show
  // SYSTEM_UNKNOWN.
  if (setting.empty())
    return std::string();
  std::string shown;
  size_t start = 0;
  // In "http=u:a;b@h1:80;https=h2:81" the first ';' is followed by no known scheme and stays in
  // the entry; the second one ends it. The result is "http=h1:80;https=h2:81".
  while (start <= setting.size()) {
    // The entry runs to the next ';' that a "scheme=" follows.
    size_t end = setting.find(';', start);
    while (end != std::string_view::npos && SettingSchemeLength(setting.substr(end + 1)) == 0)
      end = setting.find(';', end + 1);
    const std::string_view entry =
        setting.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const size_t scheme = SettingSchemeLength(entry);
    // The prefix is copied in its original case; only what follows it is parsed as an address.
    shown.append(entry.substr(0, scheme));
    shown += ProxyAddressForReport(entry.substr(scheme));
    if (end == std::string_view::npos)
      break;
    shown += ';';
    start = end + 1;
  }
  return shown;
}

}  // namespace orvyn::sysinfo
