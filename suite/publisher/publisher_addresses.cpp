/*
 * Builds the publisher's endpoints and page addresses either from a fixed table or from one host
 * and port that replaces every host in it. FromText makes the choice once: it fills in the host
 * only after the whole text has passed its checks. From then on a non-empty host is the sign of an
 * override, which the endpoint getters test directly and the page addresses test through HostPart.
 */
#include "suite/publisher/publisher_addresses.h"

#include <cstdlib>
#include <string_view>

namespace orvyn::suite {
namespace {

// The .invalid top-level domain is reserved and is never given to a real host, so these names
// cannot reach anybody's server by accident.
constexpr const char* BOOT_CHECK_HOST = "bootver.halcyon.invalid";
constexpr const char* GAME_CHECK_HOST = "gamever.halcyon.invalid";
constexpr const char* LAUNCHER_PAGE_HOST = "launcher.halcyon.invalid";
constexpr const char* ACCOUNT_HOST = "account.halcyon.invalid";
constexpr const char* SHORT_LINK_HOST = "go.halcyon.invalid";
constexpr uint16_t HTTPS_PORT = 443;

// The colon is not in the set, so an IPv6 address is refused: "::1:443" splits into the host "::1"
// and the port 443, and the host fails here. Slashes and spaces fail too, which keeps a path out
// of the addresses built from the host.
bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

}  // namespace

PublisherAddresses PublisherAddresses::FromEnvironment() {
  return FromText(std::getenv(PUBLISHER_VARIABLE));
}

PublisherAddresses PublisherAddresses::FromText(const char* hostAndPort) {
  // Starts as the table; each early return below hands it back unchanged, so a half-read text
  // never has an effect.
  PublisherAddresses addresses;
  if (hostAndPort == nullptr)
    return addresses;
  const std::string_view text(hostAndPort);
  const size_t colon = text.rfind(':');
  // Refuses a missing colon, an empty host, an empty port and a port of more than five characters.
  // The length limit keeps the sum below at 99999 or less, so it cannot overflow.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size() ||
      text.size() - colon - 1 > 5) {
    return addresses;
  }
  const std::string_view host = text.substr(0, colon);
  for (char c : host) {
    if (!IsHostCharacter(c))
      return addresses;
  }
  uint32_t port = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9')
      return addresses;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  // Five digits can still exceed a port's range, as 70000 does, so this must come before the cast
  // to 16 bits, which would turn it into 4464.
  if (port == 0 || port > 65535)
    return addresses;
  addresses.m_host = std::string(host);
  addresses.m_port = static_cast<uint16_t>(port);
  return addresses;
}

// The table's hosts go without a port, as https implies 443. An override always names its port,
// even when that is 443.
std::string PublisherAddresses::HostPart(const char* tableHost) const {
  if (!IsOverridden())
    return tableHost;
  return m_host + ":" + std::to_string(m_port);
}

PublisherEndpoint PublisherAddresses::BootVersionCheck() const {
  return IsOverridden() ? PublisherEndpoint{m_host, m_port}
                        : PublisherEndpoint{BOOT_CHECK_HOST, HTTPS_PORT};
}

PublisherEndpoint PublisherAddresses::GameVersionCheck() const {
  return IsOverridden() ? PublisherEndpoint{m_host, m_port}
                        : PublisherEndpoint{GAME_CHECK_HOST, HTTPS_PORT};
}

std::string PublisherAddresses::LauncherPageBase() const {
  return "https://" + HostPart(LAUNCHER_PAGE_HOST) + "/version_4_0_win/";
}

std::string PublisherAddresses::LoginPage() const {
  return "https://" + HostPart(ACCOUNT_HOST) + "/account/content/orvynlogin";
}

std::string PublisherAddresses::AccountManagementPage() const {
  return "https://" + HostPart(ACCOUNT_HOST) + "/account/manage";
}

std::string PublisherAddresses::AccountShortLink() const {
  return "https://" + HostPart(SHORT_LINK_HOST) + "/account";
}

std::string PublisherAddresses::AccountManagementPageForSteam() const {
  return "https://" + HostPart(ACCOUNT_HOST) + "/account/manage?issteam=1";
}

}  // namespace orvyn::suite
