#pragma once
// Proxy addresses as the report shows them: parsed once, and never with their user information.
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::sysinfo {

// "[scheme://][user-information@]host[:port][/]": the user information is everything up to the
// last '@' (a password may hold '@', ':', ';', '=', '/', ...), the host a name or an address in
// brackets, the port a number up to 65535.
struct ProxyAddress {
  std::string scheme;  // empty, or "http" and the like, without "://"
  std::string host;
  std::string port;  // empty when not given
  bool trailingSlash = false;
};
std::optional<ProxyAddress> ParseProxyAddress(std::string_view address);

// The address without its user information; SYSTEM_UNKNOWN when it cannot be parsed, so that no
// part of it (a secret included) is shown.
std::string ProxyAddressForReport(std::string_view address);

// A whole proxy setting, one address or "scheme=address;scheme=address" (scheme one of http,
// https, ftp, socks), with each address as ProxyAddressForReport shows it. A ';' belongs to a
// password unless a "scheme=" follows it.
std::string StripProxyCredentials(std::string_view setting);

}  // namespace orvyn::sysinfo
