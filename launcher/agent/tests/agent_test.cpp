/*
 * Checks the agent text and the machine identifier against fixed expectations. Scramble() produces
 * table entries for the descrambler to undo, and Sequence() supplies a fixed identifier, so the
 * finished agent strings can be compared literally. For the identifier, FakeIdentity replaces the
 * system's source, and Digest() hashes a byte list written out by hand, which pins down exactly
 * what ComputeMachineId feeds to SHA-1.
 */
#include <gtest/gtest.h>

#include "foundation/codec/sha1_context.h"
#include "launcher/agent/agent_table.h"
#include "launcher/agent/agent_text.h"
#include "launcher/agent/machine_id.h"

namespace orvyn::launcher {
namespace {

// The routine's inverse, as the table was made.
std::vector<uint8_t> Scramble(const std::string& text, uint16_t seed, size_t declaredLength) {
  // Rotates the 16-bit state right by one, then subtracts the step, wrapping at 16 bits: 0x1234
  // rotates to 0x091A first. This must stay in step with the descrambler.
  const auto advance = [](uint16_t s) {
    return static_cast<uint16_t>(static_cast<uint16_t>((s >> 1) | ((s & 1u) << 15)) -
                                 AGENT_STATE_STEP);
  };
  // An entry opens with four bytes: the seed in clear, high byte first, then the length, high byte
  // first, each half masked with the low byte of the state.
  std::vector<uint8_t> out = {static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed)};
  uint16_t state = advance(seed);
  out.push_back(static_cast<uint8_t>((declaredLength >> 8) ^ (state & 0xFF)));
  state = advance(state);
  out.push_back(static_cast<uint8_t>((declaredLength & 0xFF) ^ (state & 0xFF)));
  // The state is not advanced between the low length byte and the first character; both use the
  // same state, but the character's mask takes it shifted by one and offset.
  for (char c : text) {
    out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) ^
                                       static_cast<uint8_t>((state >> 1) + AGENT_BYTE_OFFSET)));
    state = advance(state);
  }
  return out;
}

// Bytes 1 to 20, all different, so a mix-up in the order of the bytes can show in the rolling
// value.
MachineId Sequence() {
  MachineId id{};
  for (size_t i = 0; i < id.size(); ++i)
    id[i] = static_cast<uint8_t>(i + 1);
  return id;
}

TEST(AgentText, RollingValueAndCheckByte) {
  const uint32_t rolling = AgentRollingValue(Sequence());
  EXPECT_EQ(rolling, 0x11121304u);
  EXPECT_EQ(AgentCheckByte(rolling), 0xC6);
}

TEST(AgentText, DescramblesItsOwnEntriesAndRefusesBrokenOnes) {
  // The length counts UTF-8 bytes, not characters: five letters, two of them two bytes long, make
  // 7.
  EXPECT_EQ(DescrambleString(Scramble("Grüße", 0x1234, 7)), std::u16string(u"Grüße"));
  EXPECT_FALSE(DescrambleString(Scramble("abc", 0x1234, 4))) << "cut short";
  // These two lines fix the limit from both sides: 1,024 is refused although all its bytes are
  // present, 1,023 is accepted.
  EXPECT_FALSE(DescrambleString(Scramble(std::string(1024, 'a'), 0x1234, 1024)));
  EXPECT_TRUE(DescrambleString(Scramble(std::string(1023, 'a'), 0x1234, 1023)));
  EXPECT_FALSE(DescrambleString(Scramble("\xff", 0x1234, 1))) << "not UTF-8";
  // A seed with no length bytes after it.
  EXPECT_FALSE(DescrambleString(std::vector<uint8_t>{0x12, 0x34}));
}

TEST(AgentText, TheTableHoldsTheTextsTheLauncherUses) {
  for (int number = 4; number <= 14; ++number)
    EXPECT_TRUE(DescrambleStringByIndex(number)) << number;
  EXPECT_FALSE(DescrambleStringByIndex(0));
  EXPECT_FALSE(DescrambleStringByIndex(38));
  EXPECT_FALSE(DescrambleStringByIndex(-1));
  EXPECT_EQ(DescrambleStringByIndex(10), std::u16string(u"Windows NT 6.1"));
}

TEST(AgentText, SystemTextByVersion) {
  const struct {
    SystemVersion system;
    const char* text;
  } cases[] = {
      {{2, 6, 1}, "Windows NT 6.1"}, {{2, 5, 1}, "Windows NT 5.1"}, {{2, 4, 0}, "Windows NT 4.0"},
      {{1, 4, 10}, "Windows 98"},    {{2, 6, 2}, "OS 6.2"},         {{0, 6, 1}, "OS 6.1"},
  };
  for (const auto& c : cases) {
    const std::string agent = BuildUserAgent("2.0.0", GetLocaleName(0), Sequence(), 64, c.system);
    // The last field is the check byte C6 followed by the rolling value 11121304, both in
    // lower-case hex.
    EXPECT_EQ(agent, std::string("ORVYNLauncher/2.0.0 (") + c.text + "; ja-jp; c611121304)");
    EXPECT_LE(agent.size(), 63u);
  }
  // The full text has 55 characters; a buffer of 20 cuts it to 19, leaving room for the
  // terminator.
  EXPECT_EQ(BuildUserAgent("2.0.0", "ja-jp", Sequence(), 20, {2, 6, 1}).size(), 19u);
}

TEST(AgentText, LocaleNames) {
  EXPECT_STREQ(GetLocaleName(2), "en-gb");
  EXPECT_STREQ(GetLocaleName(4), "de-de");
  EXPECT_STREQ(GetLocaleName(9), "ja-jp");
}

// Its answers are public fields that a test can replace or reset. The default table is present but
// empty, which is distinct from a table that could not be read.
class FakeIdentity final : public MachineIdentitySource {
 public:
  std::optional<std::u16string> HostName() override { return host; }
  std::optional<std::vector<NetworkInterfaceEntry>> Interfaces() override { return interfaces; }
  std::optional<std::u16string> host = u"host";
  std::optional<std::vector<NetworkInterfaceEntry>> interfaces =
      std::vector<NetworkInterfaceEntry>{};
};

MachineId Digest(const std::vector<uint8_t>& bytes) {
  foundation::Sha1Context sha1;
  sha1.Reset();
  sha1.Input(bytes.data(), static_cast<uint32_t>(bytes.size()));
  MachineId id{};
  sha1.Result(id.data());
  return id;
}

// Both adapters pass the whole filter: wired type, six bytes starting with 00, and a description
// of at least 16 bytes.
const NetworkInterfaceEntry kWired{
    IF_TYPE_ETHERNET_CSMACD, {0x00, 0x1B, 0x21, 1, 2, 3}, "Intel Corporation 82574L Gigabit"};
const NetworkInterfaceEntry kSecond{
    IF_TYPE_ETHERNET_CSMACD, {0x00, 0x1B, 0x21, 4, 5, 6}, "Realtek RTL8111/8168 PCI Express"};

TEST(MachineId, HostNameAndVersionWithoutQualifyingAdapters) {
  FakeIdentity identity;
  // Each row breaks just one condition, in turn first byte, type, address length and description
  // length, so dropping any one check changes the digest.
  identity.interfaces = std::vector<NetworkInterfaceEntry>{
      {IF_TYPE_ETHERNET_CSMACD, {0x02, 1, 2, 3, 4, 5}, "Locally administered address"},
      {IF_TYPE_IEEE80211, {0x00, 1, 2, 3, 4, 5}, "Wireless network adapter card"},
      {IF_TYPE_ETHERNET_CSMACD, {0x00, 1, 2, 3, 4}, "Five byte address is not one"},
      {IF_TYPE_ETHERNET_CSMACD, {0x00, 1, 2, 3, 4, 5}, "too short"},
  };
  EXPECT_EQ(ComputeMachineId(identity), Digest({'h', 0, 'o', 0, 's', 0, 't', 0, 'v', '2'}));
  // With neither host name nor table, only the version suffix is hashed.
  identity.interfaces.reset();
  identity.host.reset();
  EXPECT_EQ(ComputeMachineId(identity), Digest({'v', '2'}));
}

TEST(MachineId, AdaptersAreHashedInTableOrder) {
  FakeIdentity identity;
  identity.interfaces = std::vector<NetworkInterfaceEntry>{kWired, kSecond};
  const MachineId first = ComputeMachineId(identity);
  std::vector<uint8_t> bytes = {'h', 0, 'o', 0, 's', 0, 't', 0};
  for (const auto* item : {&kWired, &kSecond}) {
    bytes.insert(bytes.end(), item->address.begin(), item->address.end());
    bytes.insert(bytes.end(), item->description.begin(), item->description.end());
  }
  bytes.push_back('v');
  bytes.push_back('2');
  EXPECT_EQ(first, Digest(bytes));
  // The same adapters in the other order must give a different identifier.
  identity.interfaces = std::vector<NetworkInterfaceEntry>{kSecond, kWired};
  EXPECT_NE(ComputeMachineId(identity), first);
}

}  // namespace
}  // namespace orvyn::launcher
