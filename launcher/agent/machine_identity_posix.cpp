/*
 * Builds the identity input from small text files under sysfs and udev. Interfaces() walks the
 * network folder, reads each adapter's index, type and address, and asks Describe() for its name,
 * which tries the udev record first and the pci.ids files second. A file that cannot be read
 * counts as an empty line, so one odd adapter yields a weaker entry instead of failing the table.
 * The rows are sorted at the end because the digest depends on their order.
 */
#include "launcher/agent/machine_identity_posix.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/text/utf8_string.h"

namespace orvyn::launcher {
namespace {

constexpr int ARPHRD_ETHER_TYPE = 1;
constexpr int ARPHRD_LOOPBACK_TYPE = 772;

// A missing or unreadable file gives an empty string, which callers treat as "not known".
std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// All or nothing: one part that is not exactly two hex digits empties the whole result, so the
// adapter then fails the six-byte test in ComputeMachineId. "00:1b:21:01:02:03" gives six bytes,
// empty text none.
std::vector<uint8_t> ParseAddress(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, ':')) {
    // The casts matter, since isxdigit is undefined for negative char values.
    if (part.size() != 2 || !std::isxdigit(static_cast<unsigned char>(part[0])) ||
        !std::isxdigit(static_cast<unsigned char>(part[1])))
      return {};
    bytes.push_back(static_cast<uint8_t>(std::strtoul(part.c_str(), nullptr, 16)));
  }
  return bytes;
}

// "E:KEY=value" lines of a udev database record.
std::string UdevValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  const std::string prefix = "E:" + key + "=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0)
      return line.substr(prefix.size());
  }
  return {};
}

// The vendor's and the device's names in a pci.ids file.
std::string PciNames(const std::string& file, const std::string& vendor,
                     const std::string& device) {
  std::ifstream in(file);
  std::string vendorName;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    // A line without a leading tab starts a new vendor. Once the wanted vendor has been found,
    // reaching the next one means the device is not listed, and the vendor's name alone is
    // returned.
    if (line[0] != '\t') {
      if (!vendorName.empty())
        return vendorName;
      if (line.rfind(vendor + "  ", 0) == 0)
        vendorName = line.substr(vendor.size() + 2);
    } else if (!vendorName.empty() && line.size() > 1 && line[1] != '\t' &&
               line.rfind("\t" + device + "  ", 0) == 0) {
      // Skips the tab, the id and two spaces: for "\t8168  RTL8111" that is 4 + 3 = 7 characters,
      // leaving "RTL8111".
      return vendorName + " " + line.substr(device.size() + 3);
    }
  }
  // Reached at the end of the file: the vendor's name if its block was the last, otherwise empty.
  return vendorName;
}

std::string HexId(const std::string& text) {
  // "0x8086" -> "8086"
  std::string id = text.rfind("0x", 0) == 0 ? text.substr(2) : text;
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
  return id;
}

}  // namespace

LinuxMachineIdentitySource::LinuxMachineIdentitySource(std::string netFolder,
                                                       std::string udevFolder,
                                                       std::vector<std::string> pciIdFiles)
    : m_netFolder(std::move(netFolder)),
      m_udevFolder(std::move(udevFolder)),
      m_pciIdFiles(std::move(pciIdFiles)) {}

std::optional<std::u16string> LinuxMachineIdentitySource::HostName() {
  char name[256] = {};
  // Offering one byte less than the array keeps the final zero in place, so a truncated name is
  // still terminated.
  if (::gethostname(name, sizeof(name) - 1) != 0)
    return std::nullopt;
  std::string host(name);
  // Without a dot, find gives npos and substr keeps the whole name; "pc.lan" becomes "pc".
  host = host.substr(0, host.find('.'));
  std::u16string wide;
  foundation::Utf8String(host.c_str()).ToWideString(wide);
  return wide;
}

std::string LinuxMachineIdentitySource::Describe(const std::string& name,
                                                 const std::string& ifindex) {
  const std::string udev = m_udevFolder + "/n" + ifindex;
  const std::string vendor = UdevValue(udev, "ID_VENDOR_FROM_DATABASE");
  const std::string model = UdevValue(udev, "ID_MODEL_FROM_DATABASE");
  // One name is enough to settle it here; the space is added only between two names.
  if (!vendor.empty() || !model.empty())
    return vendor.empty() || model.empty() ? vendor + model : vendor + " " + model;
  const std::string device = m_netFolder + "/" + name + "/device";
  const std::string vendorId = HexId(ReadLine(device + "/vendor"));
  const std::string deviceId = HexId(ReadLine(device + "/device"));
  if (vendorId.empty() || deviceId.empty())
    return {};
  // The first file that knows the vendor wins, even if it lacks the device and a later file has
  // it.
  for (const std::string& file : m_pciIdFiles) {
    const std::string names = PciNames(file, vendorId, deviceId);
    if (!names.empty())
      return names;
  }
  return {};
}

std::optional<std::vector<NetworkInterfaceEntry>> LinuxMachineIdentitySource::Interfaces() {
  std::error_code error;
  std::filesystem::directory_iterator it(m_netFolder, error);
  if (error)
    return std::nullopt;
  std::vector<std::pair<long, NetworkInterfaceEntry>> found;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    const std::string folder = m_netFolder + "/" + name;
    const std::string ifindex = ReadLine(folder + "/ifindex");
    NetworkInterfaceEntry item;
    // An unreadable type becomes 0, matches neither constant below and leaves the entry as
    // IF_TYPE_OTHER.
    const int arpType = std::atoi(ReadLine(folder + "/type").c_str());
    // Wireless adapters report the Ethernet type too, so these subfolders are what tells them
    // apart and keeps them out of the digest.
    const bool wireless = std::filesystem::exists(folder + "/wireless", error) ||
                          std::filesystem::exists(folder + "/phy80211", error);
    if (arpType == ARPHRD_LOOPBACK_TYPE)
      item.type = IF_TYPE_SOFTWARE_LOOPBACK;
    else if (arpType == ARPHRD_ETHER_TYPE)
      item.type = wireless ? IF_TYPE_IEEE80211 : IF_TYPE_ETHERNET_CSMACD;
    item.address = ParseAddress(ReadLine(folder + "/address"));
    item.description = Describe(name, ifindex);
    found.emplace_back(std::strtol(ifindex.c_str(), nullptr, 10), std::move(item));
  }
  // Directory order is unspecified, and the identifier must not vary with it. An unreadable index
  // counts as 0 and sorts first.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<NetworkInterfaceEntry> table;
  for (auto& [index, item] : found)
    table.push_back(std::move(item));
  return table;
}

MachineId ComputeMachineId() {
  LinuxMachineIdentitySource source;
  return ComputeMachineId(source);
}

}  // namespace orvyn::launcher
