#pragma once
// Where the publisher's services are: the boot and game version checks, the token service, the
// launcher's start page, the login page and the account pages that the page may open. The real
// host names are the publisher's to give; the table holds placeholders. ORVYN_PUBLISHER=host:port
// sends every service to one server at that address over https (tests and the demo use the local
// publisher so).
#include <cstdint>
#include <string>

namespace orvyn::suite {

inline constexpr const char* PUBLISHER_VARIABLE = "ORVYN_PUBLISHER";

struct PublisherEndpoint {
  std::string host;
  uint16_t port = 0;
};

class PublisherAddresses {
 public:
  // The environment's publisher when ORVYN_PUBLISHER holds a usable host:port, else the table.
  static PublisherAddresses FromEnvironment();
  // The same from a text (null or unusable: the table).
  static PublisherAddresses FromText(const char* hostAndPort);

  // True when one server stands in for every service.
  bool IsOverridden() const { return !m_host.empty(); }

  PublisherEndpoint BootVersionCheck() const;
  PublisherEndpoint GameVersionCheck() const;
  // The token service's port when it is not the patch client's default (0: the default).
  uint16_t TokenPortOverride() const { return IsOverridden() ? m_port : 0; }
  // "https://<host>/version_4_0_win/": the start page's address is this and "index.html?...".
  std::string LauncherPageBase() const;
  std::string LoginPage() const;
  // The account service's management page, its short link, and the page for Steam users.
  std::string AccountManagementPage() const;
  std::string AccountShortLink() const;
  std::string AccountManagementPageForSteam() const;

 private:
  std::string HostPart(const char* tableHost) const;

  std::string m_host;
  uint16_t m_port = 0;
};

}  // namespace orvyn::suite
