/*
 * Runs the host name, the adapters that pass the filter and a fixed suffix through one SHA-1, with
 * no separators or lengths between them. Changing the order, the filter or the byte layout can
 * therefore change a machine's identifier.
 */
#include "launcher/agent/machine_id.h"

#include "foundation/codec/sha1_context.h"

namespace orvyn::launcher {
namespace {

constexpr size_t MINIMUM_DESCRIPTION = 16;
constexpr size_t ADDRESS_LENGTH = 6;

}  // namespace

MachineId ComputeMachineId(MachineIdentitySource& source) {
  foundation::Sha1Context sha1;
  sha1.Reset();
  if (const auto host = source.HostName()) {
    std::vector<uint8_t> bytes;
    // Splitting by hand puts the low byte first on any processor: 'h' goes in as 68 00.
    for (char16_t unit : *host) {
      bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
      bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    sha1.Input(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  if (const auto interfaces = source.Interfaces()) {
    for (const NetworkInterfaceEntry& item : *interfaces) {
      if (item.type != IF_TYPE_ETHERNET_CSMACD || item.address.size() != ADDRESS_LENGTH ||
          item.address[0] != 0x00 || item.description.size() < MINIMUM_DESCRIPTION) {
        continue;
      }
      sha1.Input(item.address.data(), static_cast<uint32_t>(item.address.size()));
      sha1.Input(item.description.data(), static_cast<uint32_t>(item.description.size()));
    }
  }
  // Added even when host name and table are both missing, so there is still a digest.
  sha1.Input("v2", 2);
  MachineId id{};
  sha1.Result(id.data());
  return id;
}

}  // namespace orvyn::launcher
