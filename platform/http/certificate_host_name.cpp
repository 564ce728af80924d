/*
 * Decides which kind of certificate entry may name a host, and whether a DNS entry does. Host text
 * is tried as an address: the IPv4 reader works through dotted parts, while the IPv6 reader splits
 * at "::" and hands each side to the group reader, which goes back to the IPv4 reader for a dotted
 * ending. Text that neither accepts yields nothing and so counts as a name. The DNS comparison
 * does not itself look for addresses, so a caller has to ask for the address first. No state is
 * kept between calls.
 */
#include "platform/http/certificate_host_name.h"

#include <array>

namespace orvyn::platform {

namespace {

std::optional<std::array<std::uint8_t, 4>> Ipv4Address(std::u16string_view text) {
  std::array<std::uint8_t, 4> address{};
  std::size_t part = 0;
  std::size_t digits = 0;
  unsigned value = 0;
  // Runs one step past the end and treats the end as a dot, so the last part is stored by the same
  // branch as the others. An empty part, as in "1..2" or after a final dot, has no digits and is
  // refused.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char16_t c = end ? u'.' : text[i];
    if (c >= u'0' && c <= u'9') {
      // "01" could be read as octal by some: the library reads it as no address at all.
      if (digits == 1 && value == 0)
        return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - u'0');
      if (++digits > 3 || value > 255)
        return std::nullopt;
    } else if (c == u'.' && digits > 0 && part < 4) {
      address[part++] = static_cast<std::uint8_t>(value);
      value = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (part != 4)
    return std::nullopt;
  return address;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  return -1;
}

// The 16-bit groups of colon-separated hexadecimal groups; the last may be a dotted IPv4
// address, for two groups, when `mayEndInIpv4`.
bool ReadGroups(std::u16string_view text, bool mayEndInIpv4, std::vector<std::uint16_t>& groups) {
  // No groups is a valid result here, as for the left side of "::1"; the caller's count refuses it
  // where eight are needed.
  if (text.empty())
    return true;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = text.find(u':', from);
    const std::u16string_view piece = text.substr(
        from, colon == std::u16string_view::npos ? std::u16string_view::npos : colon - from);
    if (colon == std::u16string_view::npos && mayEndInIpv4 &&
        piece.find(u'.') != std::u16string_view::npos) {
      const auto ipv4 = Ipv4Address(piece);
      if (!ipv4)
        return false;
      groups.push_back(static_cast<std::uint16_t>((*ipv4)[0] << 8 | (*ipv4)[1]));
      groups.push_back(static_cast<std::uint16_t>((*ipv4)[2] << 8 | (*ipv4)[3]));
      return true;
    }
    // A stray colon leaves an empty piece, so a second "::" fails here: "1::2::3" hands "2::3"
    // over as its right side. At most four digits keep the value within 16 bits.
    if (piece.empty() || piece.size() > 4)
      return false;
    unsigned value = 0;
    for (const char16_t c : piece) {
      const int digit = HexValue(c);
      if (digit < 0)
        return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    groups.push_back(static_cast<std::uint16_t>(value));
    if (colon == std::u16string_view::npos)
      return true;
    from = colon + 1;
  }
}

std::optional<std::array<std::uint8_t, 16>> Ipv6Address(std::u16string_view text) {
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  const std::size_t gap = text.find(u"::");
  if (gap == std::u16string_view::npos) {
    if (!ReadGroups(text, true, head) || head.size() != 8)
      return std::nullopt;
  } else {
    // "::" stands for one or more zero groups, and only once.
    if (!ReadGroups(text.substr(0, gap), false, head) ||
        !ReadGroups(text.substr(gap + 2), true, tail) || head.size() + tail.size() > 7) {
      return std::nullopt;
    }
  }
  std::array<std::uint8_t, 16> address{};
  auto put = [&address](std::size_t group, std::uint16_t value) {
    address[group * 2] = static_cast<std::uint8_t>(value >> 8);
    address[group * 2 + 1] = static_cast<std::uint8_t>(value & 0xFF);
  };
  for (std::size_t i = 0; i < head.size(); ++i)
    put(i, head[i]);
  for (std::size_t i = 0; i < tail.size(); ++i)
    put(8 - tail.size() + i, tail[i]);
  return address;
}

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  }
  return true;
}

// "name." and "name" are the same fully qualified name.
std::u16string_view WithoutTrailingDot(std::u16string_view name) {
  if (!name.empty() && name.back() == u'.')
    name.remove_suffix(1);
  return name;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CertificateHostAddress(std::u16string_view host) {
  if (host.size() >= 2 && host.front() == u'[' && host.back() == u']') {
    const auto ipv6 = Ipv6Address(host.substr(1, host.size() - 2));
    if (!ipv6)
      return std::nullopt;
    return std::vector<std::uint8_t>(ipv6->begin(), ipv6->end());
  }
  if (const auto ipv4 = Ipv4Address(host))
    return std::vector<std::uint8_t>(ipv4->begin(), ipv4->end());
  if (const auto ipv6 = Ipv6Address(host))
    return std::vector<std::uint8_t>(ipv6->begin(), ipv6->end());
  return std::nullopt;
}

bool CertificateDnsNameMatches(std::u16string_view pattern, std::u16string_view host) {
  pattern = WithoutTrailingDot(pattern);
  host = WithoutTrailingDot(host);
  if (pattern.empty() || host.empty())
    return false;
  if (pattern.size() > 2 && pattern[0] == u'*' && pattern[1] == u'.') {
    const std::u16string_view rest = pattern.substr(2);
    // "*.com" would stand for every name under a top-level domain: it is read as a plain name.
    const std::size_t inner = rest.find(u'.');
    if (inner != std::u16string_view::npos && inner > 0 && inner + 1 < rest.size()) {
      const std::size_t dot = host.find(u'.');
      // Just the first label is dropped before comparing, and it must not be empty: ".example.com"
      // does not match "*.example.com".
      return dot != std::u16string_view::npos && dot > 0 && SameName(host.substr(dot + 1), rest);
    }
  }
  return SameName(host, pattern);
}

}  // namespace orvyn::platform
