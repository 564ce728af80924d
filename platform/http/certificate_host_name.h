#pragma once
// Whether a server certificate's alternative names name the host a request went to, by the rules
// the TLS library behind the libcurl backend follows, so a certificate passes or fails the same
// check on both systems.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvyn::platform {

// The address a host text is: 4 bytes for a dotted IPv4 address (decimal, no leading zeros), 16
// for an IPv6 one, bare or in brackets; nothing for a name. Such a host is named only by an
// address entry of the certificate, never by a DNS name.
std::optional<std::vector<std::uint8_t>> CertificateHostAddress(std::u16string_view host);

// Whether a DNS name entry names the host: the same name, ASCII case and one trailing dot on
// either aside, or "*." and at least two labels that stand for any one first label of the host
// ("*.example.com" names "a.example.com", never "example.com", "a.b.example.com", and "*.com"
// names nothing).
bool CertificateDnsNameMatches(std::u16string_view pattern, std::u16string_view host);

}  // namespace orvyn::platform
