/*
 * Builds a browser agent string from texts that are stored scrambled. BuildUserAgent picks a text
 * number from the system version, has DescrambleStringByIndex find and decode that text and the
 * overall format, and fills in version, system, locale and two values computed from the machine
 * id. Where a stored text serves as a printf format, its conversions are checked first. A text
 * that cannot be decoded or asks for other conversions makes the result empty.
 */
#include "launcher/agent/agent_text.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "foundation/text/utf8_string.h"
#include "launcher/agent/agent_table.h"

namespace orvyn::launcher {
namespace {

// Exclusive: a text has at most 1023 bytes.
constexpr size_t MAXIMUM_LENGTH = 1024;
constexpr size_t ENTRY_HEADER = 4;

uint16_t Advance(uint16_t state) {
  // Rotates right by one bit, then subtracts modulo 65536: 0x0001 becomes 0x8000 and ends as
  // 0x43A6.
  const uint16_t rotated = static_cast<uint16_t>((state >> 1) | ((state & 1u) << 15));
  return static_cast<uint16_t>(rotated - AGENT_STATE_STEP);
}

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 matches no case and gets 0.
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    if (length == 0 || i + length > bytes.size())
      return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80)
        return false;
    }
    i += length;
  }
  return true;
}

// The format's conversions, in order; a stored text that asks for anything else is not used.
bool HasConversions(std::string_view format, std::string_view expected) {
  std::string found;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%')
      continue;
    size_t j = i + 1;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9')
      ++j;
    if (j >= format.size())
      return false;
    // Digits after the percent sign were skipped, so "%02x" counts as x, and "%%" adds nothing. A
    // length modifier is recorded in place of its conversion: "%lu" yields l and fails the
    // comparison.
    if (format[j] != '%')
      found += format[j];
    i = j;
  }
  return found == expected;
}

std::string Narrow(const std::u16string& text) {
  return foundation::Utf8String(text).CStr();
}

}  // namespace

std::optional<std::u16string> DescrambleString(std::span<const uint8_t> entry) {
  if (entry.size() < ENTRY_HEADER)
    return std::nullopt;
  uint16_t state = static_cast<uint16_t>((entry[0] << 8) | entry[1]);
  state = Advance(state);
  const uint8_t high = entry[2] ^ static_cast<uint8_t>(state & 0xFF);
  state = Advance(state);
  const uint8_t low = entry[3] ^ static_cast<uint8_t>(state & 0xFF);
  const size_t length = (static_cast<size_t>(high) << 8) | low;
  // The entry may run on past its text, since DescrambleStringByIndex passes the rest of the
  // block. The subtraction cannot wrap because the header's size was checked first.
  if (length >= MAXIMUM_LENGTH || entry.size() - ENTRY_HEADER < length)
    return std::nullopt;
  std::vector<char> plain(length);
  // The first byte uses the state left by the low length byte; the state advances only after each
  // byte, so the bytes must be decoded in order.
  for (size_t i = 0; i < length; ++i) {
    plain[i] = static_cast<char>(entry[ENTRY_HEADER + i] ^
                                 static_cast<uint8_t>((state >> 1) + AGENT_BYTE_OFFSET));
    state = Advance(state);
  }
  std::optional<std::u16string> result;
  if (IsUtf8(std::string_view(plain.data(), plain.size()))) {
    std::u16string wide;
    foundation::Utf8String(std::string(plain.data(), plain.size()).c_str()).ToWideString(wide);
    result = std::move(wide);
  }
  // The plain bytes do not outlive their use.
  std::fill(plain.begin(), plain.end(), '\0');
  return result;
}

std::optional<std::u16string> DescrambleStringByIndex(int textNumber) {
  const uint16_t position = AgentTablePosition(textNumber, 0);
  const std::span<const uint8_t> block = AgentTableBlock();
  if (position == AGENT_TABLE_NO_ENTRY || position >= block.size())
    return std::nullopt;
  return DescrambleString(block.subspan(position));
}

const char* GetLocaleName(int index) {
  static const char* const names[] = {"ja-jp", "en-us", "en-gb", "fr-fr", "de-de"};
  // An index outside 0-4 falls back to "ja-jp".
  return index >= 0 && index < 5 ? names[index] : names[0];
}

uint32_t AgentRollingValue(const MachineId& id) {
  uint32_t rolling = 0;
  for (uint8_t byte : id) {
    // Rotating left by a byte before each XOR keeps earlier bytes in play: 1, 2, 3, 4 give
    // 0x01020304, and a fifth byte 5 turns that into 0x02030404.
    rolling = (rolling << 8) | (rolling >> 24);
    rolling ^= byte;
  }
  return rolling;
}

uint8_t AgentCheckByte(uint32_t rolling) {
  const uint32_t sum =
      (rolling & 0xFF) + ((rolling >> 8) & 0xFF) + ((rolling >> 16) & 0xFF) + (rolling >> 24);
  // Negating the sum makes the four bytes and the check byte add up to 0 modulo 256: 0x01020304
  // sums to 10 and gives 0xF6.
  return static_cast<uint8_t>(0u - sum);
}

std::string BuildUserAgent(const std::string& version, const std::string& locale,
                           const MachineId& id, size_t bufferSize, const SystemVersion& system) {
  // Versions not listed below keep 14: platform 2 with 6.1 gives 10, but with 5.3 or 10.0 it gives
  // 14.
  int textNumber = AGENT_TEXT_OTHER_SYSTEM;
  if (system.platform == 1 && system.major == 4) {
    textNumber = system.minor == 0 ? 11 : system.minor == 10 ? 12 : system.minor == 90 ? 13 : 14;
  } else if (system.platform == 2) {
    if (system.major == 4)
      textNumber = 5;
    else if (system.major == 5)
      textNumber = system.minor == 0 ? 7 : system.minor == 1 ? 6 : system.minor == 2 ? 8 : 14;
    else if (system.major == 6)
      textNumber = system.minor == 0 ? 9 : system.minor == 1 ? 10 : 14;
  }
  const auto systemText = DescrambleStringByIndex(textNumber);
  const auto format = DescrambleStringByIndex(AGENT_TEXT_FORMAT);
  if (!systemText || !format || bufferSize == 0)
    return {};
  std::string systemName = Narrow(*systemText);
  // Only this text is a format itself, taking major and minor; the others are passed on as an
  // argument, where a percent sign has no effect.
  if (textNumber == AGENT_TEXT_OTHER_SYSTEM) {
    if (!HasConversions(systemName, "uu"))
      return {};
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), systemName.c_str(), system.major, system.minor);
    systemName = buffer;
  }
  const std::string pattern = Narrow(*format);
  if (!HasConversions(pattern, "sssxx"))
    return {};
  const uint32_t rolling = AgentRollingValue(id);
  std::vector<char> buffer(bufferSize);
  // The result is cut to bufferSize - 1 characters and a closing zero, which is why a size of 0
  // was turned away above.
  std::snprintf(buffer.data(), bufferSize, pattern.c_str(), version.c_str(), systemName.c_str(),
                locale.c_str(), static_cast<unsigned>(AgentCheckByte(rolling)), rolling);
  return buffer.data();
}

}  // namespace orvyn::launcher
