/*
 * Checks the two halves of matching a certificate to a host: comparing a DNS name entry with a
 * host name, and turning an address host into its bytes. Both tests run a table of inputs against
 * expected results and print the failing row's texts, so a new case needs only a new row.
 */
#include "platform/http/certificate_host_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/http/http_utf16.h"

namespace orvyn::platform {
namespace {

// Turns a table text into UTF-8 so that a failed expectation can be streamed as readable text.
std::string Utf8(std::u16string_view text) {
  return HttpUtf16ToUtf8(std::u16string(text));
}

// The rows cover letter case, one trailing dot on either side, and the star. A single final dot is
// ignored, so "localhost." equals "localhost", but "localhost.." does not. A star stands for
// exactly one non-empty first label and needs at least two labels after it: "*.halcyon.invalid"
// takes "cdn.halcyon.invalid", while "*.com" does not take "halcyon.com".
TEST(CertificateHostName, DnsNamesMatchAsTheTlsLibraryMatchesThem) {
  const struct {
    std::u16string_view pattern;
    std::u16string_view host;
    // The expected answer: whether the pattern names the host.
    bool named;
  } cases[] = {
      {u"localhost", u"localhost", true},
      {u"LocalHost", u"localhost", true},
      {u"localhost", u"localhost.", true},  // a fully qualified host
      {u"localhost.", u"localhost", true},
      {u"localhost", u"localhost..", false},
      {u"localhost", u"otherhost", false},
      {u"localhost", u"localhost2", false},
      {u"*.halcyon.invalid", u"cdn.halcyon.invalid", true},
      {u"*.HALCYON.invalid", u"Cdn.halcyon.INVALID", true},
      {u"*.halcyon.invalid", u"cdn.halcyon.invalid.", true},
      {u"*.halcyon.invalid.", u"cdn.halcyon.invalid", true},
      {u"*.halcyon.invalid", u"halcyon.invalid", false},        // the star is one whole label
      {u"*.halcyon.invalid", u"a.cdn.halcyon.invalid", false},  // and only one
      {u"*.halcyon.invalid", u".halcyon.invalid", false},
      {u"*.com", u"halcyon.com", false},  // never every name under a top-level domain
      {u"*.com.", u"halcyon.com", false},
      {u"*.com", u"*.com", true},  // read as a plain name, it names only itself
      {u"*.", u"a.", false},
      {u"*", u"localhost", false},
      {u"cdn.*.invalid", u"cdn.halcyon.invalid", false},  // a star only as the first label
      {u"c*.halcyon.invalid", u"cdn.halcyon.invalid", false},
      {u"", u"", false},
      {u".", u".", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CertificateDnsNameMatches(c.pattern, c.host), c.named)
        << Utf8(c.pattern) << " for " << Utf8(c.host);
  }
}

TEST(CertificateHostName, AddressHostsAreReadAsTheirBytes) {
  using Bytes = std::vector<std::uint8_t>;
  auto six = [](std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); };
  const struct {
    std::u16string_view host;
    std::optional<Bytes> address;
  } cases[] = {
      {u"127.0.0.1", Bytes{127, 0, 0, 1}},
      {u"0.0.0.0", Bytes{0, 0, 0, 0}},
      {u"255.255.255.255", Bytes{255, 255, 255, 255}},
      {u"::1", six({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {u"[::1]", six({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {u"::", Bytes(16, 0)},
      {u"[FE80::A:b]", six({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0, 0x0b})},
      {u"1:2:3:4:5:6:7:8", six({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8})},
      {u"1:2:3:4:5:6:7::", six({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0})},
      {u"::ffff:127.0.0.1", six({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1})},
      {u"1:2:3:4:5:6:1.2.3.4", six({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2, 3, 4})},
      // Names, not addresses: only a DNS entry can name them.
      {u"localhost", std::nullopt},
      {u"127.0.0.1.", std::nullopt},
      {u"01.2.3.4", std::nullopt},
      {u"1.2.3", std::nullopt},
      {u"1.2.3.4.5", std::nullopt},
      {u"256.1.1.1", std::nullopt},
      {u"1.2.3.", std::nullopt},
      {u"", std::nullopt},
      {u"[]", std::nullopt},
      {u"[127.0.0.1]", std::nullopt},
      {u"1:2:3:4:5:6:7:8:9", std::nullopt},
      {u"1:2::3:4:5:6:7:8", std::nullopt},
      {u"1::2::3", std::nullopt},
      {u":::", std::nullopt},
      {u":1:2:3:4:5:6:7", std::nullopt},
      {u"12345::", std::nullopt},
      {u"::1.2.3", std::nullopt},
      {u"1.2.3.4::", std::nullopt},
      {u"1:2:3:4:5:6:7:1.2.3.4", std::nullopt},
      {u"fe80::1%eth0", std::nullopt},
      {u"::g", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CertificateHostAddress(c.host), c.address) << Utf8(c.host);
}

}  // namespace
}  // namespace orvyn::platform
