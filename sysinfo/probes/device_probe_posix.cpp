/*
 * Builds the display, sound and input records from the text files and links the Linux kernel
 * exposes, all read through ProbeFiles. Each query walks its listing, drops the entries that are
 * not devices of its kind, and fills one record for each that remains. What cannot be read leaves
 * its field empty or zero, or falls back to a raw id, and does not end the query. The parsers work
 * on plain strings and keep no state between calls.
 */
#include "sysinfo/probes/device_probe.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "sysinfo/report/report_format.h"

namespace orvyn::sysinfo {
namespace {

// ---- graphics ---------------------------------------------------------------------------------

struct PciNames {
  std::string vendor;
  std::string device;
};

// "0x10de" → "10de".
std::string PciId(const std::string& text) {
  // Lower case matters because LookUpPciNames compares the ids character by character with the
  // list, which writes them that way.
  std::string id = text.rfind("0x", 0) == 0 ? text.substr(2) : text;
  for (char& c : id)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return id;
}

// The names of a vendor and device in the system's PCI id list: "vvvv  Name" lines, each followed
// by its "\tdddd  Name" devices.
PciNames LookUpPciNames(const ProbeFiles& files, const std::string& vendor,
                        const std::string& device) {
  PciNames names;
  // The second path is tried only when the first cannot be read; a list that lacks the vendor
  // still ends the search.
  for (const char* path : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}) {
    auto text = files.Read(path);
    if (!text)
      continue;
    std::istringstream in(*text);
    std::string line;
    bool inVendor = false;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#')
        continue;
      // A line without a tab starts a vendor. Meeting one while inside the wanted vendor means the
      // device is not listed, and the vendor's name alone is returned.
      if (line[0] != '\t') {
        if (inVendor)
          break;
        // Four digits and two blanks come before the name, so a line of six characters or fewer
        // has none.
        inVendor = line.compare(0, 4, vendor) == 0 && line.size() > 6;
        if (inVendor)
          names.vendor = Trim(line.substr(4));
      } else if (inVendor && line.size() > 7 && line[1] != '\t' &&
                 line.compare(1, 4, device) == 0) {
        // The id takes positions 1 to 4 after the tab, so the name starts at 5. Lines with two
        // tabs are subsystems and were passed over by the condition.
        names.device = Trim(line.substr(5));
        break;
      }
    }
    return names;
  }
  return names;
}

std::string Basename(const std::string& path) {
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, which returns the whole
  // string.
  return path.substr(path.find_last_of('/') + 1);
}

bool IsCardName(const std::string& name) {
  // Accepts "card0" but not its connector "card0-HDMI-A-1", nor "renderD128" or a bare "card".
  return name.size() > 4 && name.compare(0, 4, "card") == 0 &&
         name.find_first_not_of("0123456789", 4) == std::string::npos;
}

std::string FirstConnectedMode(const ProbeFiles& files, const std::string& card) {
  for (const auto& name : files.List("/sys/class/drm")) {
    // The dash keeps card1 from taking the connectors of card10.
    if (name.rfind(card + "-", 0) != 0)
      continue;
    std::string connector = "/sys/class/drm/" + name;
    if (files.ReadLine(connector + "/status") != "connected")
      continue;
    std::string mode = files.ReadLine(connector + "/modes");
    // A connected output that lists no mode is passed over for the next one.
    if (!mode.empty())
      return mode;
  }
  return std::string();
}

// ---- sound ---------------------------------------------------------------------------------

// " 0 [PCH            ]: HDA-Intel - HDA Intel PCH"; the card's second line has no number.
std::optional<SoundDeviceRecord> ParseSoundCardLine(const std::string& line) {
  // The example line gives the description "HDA Intel PCH", the id "hw:0" and the driver
  // "HDA-Intel".
  size_t digits = line.find_first_not_of(' ');
  if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[digits])))
    return std::nullopt;
  size_t digitsEnd = line.find_first_not_of("0123456789", digits);
  if (digitsEnd == std::string::npos)
    return std::nullopt;
  size_t open = line.find_first_not_of(' ', digitsEnd);
  size_t close = line.find("]:", digitsEnd);
  if (open == std::string::npos || line[open] != '[' || close == std::string::npos)
    return std::nullopt;
  std::string rest = Trim(line.substr(close + 2));
  // The blanks around the dash are part of the search, so the hyphen inside "HDA-Intel" does not
  // split the text.
  size_t dash = rest.find(" - ");
  if (dash == std::string::npos)
    return std::nullopt;
  SoundDeviceRecord record;
  record.description = Trim(rest.substr(dash + 3)).c_str();
  record.deviceGuid = ("hw:" + line.substr(digits, digitsEnd - digits)).c_str();
  record.driverName = Trim(rest.substr(0, dash)).c_str();
  return record;
}

// ---- input ------------------------------------------------------------------------------------

// A bitmap line of /proc/bus/input/devices: words of 64 bits in hexadecimal, the highest first.
std::vector<uint64_t> ParseBitmap(const std::string& text) {
  std::vector<uint64_t> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    try {
      // Inserting at the front reverses the order: "3 0" becomes {0, 3}, which sets bits 64 and
      // 65. One word that is not hexadecimal discards the whole bitmap.
      words.insert(words.begin(), std::stoull(word, nullptr, 16));
    } catch (const std::exception&) {
      return {};
    }
  }
  return words;  // lowest word first
}

bool BitSet(const std::vector<uint64_t>& words, unsigned bit) {
  // The kernel omits leading zero words, so a bit beyond the last word counts as clear; the size
  // test must come before the access.
  return bit / 64 < words.size() && (words[bit / 64] >> (bit % 64)) & 1;
}

uint32_t CountBits(const std::vector<uint64_t>& words) {
  uint32_t count = 0;
  for (uint64_t word : words)
    count += static_cast<uint32_t>(std::popcount(word));
  return count;
}

// Each hat takes two neighbouring axis bits, x then y: 0x10 and 0x11 for the first, up to 0x16 and
// 0x17 for the fourth.
constexpr unsigned kFirstHatAxis = 0x10;
constexpr unsigned kHatCount = 4;

struct InputBlock {
  std::map<std::string, std::string> ids;  // Bus, Vendor, Product, Version
  std::string name;
  std::string handlers;
  std::map<std::string, std::string> bitmaps;  // EV, KEY, ABS, REL, ...
};

std::vector<InputBlock> ParseInputDevices(const std::string& text) {
  std::vector<InputBlock> blocks;
  std::istringstream in(text);
  std::string line;
  InputBlock current;
  bool open = false;
  // Stores the block only if it had a line, so several blank lines in a row add nothing. The reset
  // keeps one device's fields out of the next.
  auto finish = [&] {
    if (open)
      blocks.push_back(current);
    current = InputBlock();
    open = false;
  };
  while (std::getline(in, line)) {
    if (Trim(line).empty()) {
      finish();
      continue;
    }
    if (line.size() < 3 || line[1] != ':')
      continue;
    // Line letters that the switch ignores open a block too, so the device still counts in the
    // list.
    open = true;
    std::string body = Trim(line.substr(2));
    switch (line[0]) {
      case 'I': {
        std::istringstream pairs(body);
        std::string pair;
        while (pairs >> pair) {
          size_t equals = pair.find('=');
          if (equals != std::string::npos)
            current.ids[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        break;
      }
      case 'N':
        if (body.rfind("Name=", 0) == 0) {
          std::string name = body.substr(5);
          if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
          current.name = name;
        }
        break;
      case 'H':
        if (body.rfind("Handlers=", 0) == 0)
          current.handlers = body.substr(9);
        break;
      case 'B': {
        size_t equals = body.find('=');
        if (equals != std::string::npos)
          current.bitmaps[body.substr(0, equals)] = body.substr(equals + 1);
        break;
      }
      default:
        break;
    }
  }
  // The text may end without a blank line, and the last device would be lost without this call.
  finish();
  return blocks;
}

// Keyboards, mice and joysticks: what the game's input enumeration lists.
bool IsGameInput(const std::string& handlers) {
  std::istringstream in(handlers);
  std::string handler;
  // Handlers are compared word by word: "sysrq kbd event3" matches by its second word, while a
  // device with only "event3" is left out.
  while (in >> handler) {
    if (handler == "kbd" || handler.rfind("mouse", 0) == 0 || handler.rfind("js", 0) == 0)
      return true;
  }
  return false;
}

// A missing or unreadable field counts as 0, so the instance id can still be built.
uint32_t HexField(const std::map<std::string, std::string>& ids, const char* key) {
  auto it = ids.find(key);
  if (it == ids.end())
    return 0;
  try {
    return static_cast<uint32_t>(std::stoul(it->second, nullptr, 16));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

std::vector<DisplayDeviceRecord> QueryDisplayDevices(const ProbeFiles& files) {
  std::vector<DisplayDeviceRecord> displays;
  for (const auto& card : files.List("/sys/class/drm")) {
    if (!IsCardName(card))
      continue;
    std::string device = "/sys/class/drm/" + card + "/device";
    DisplayDeviceRecord record;
    record.deviceName = ("/dev/dri/" + card).c_str();
    record.keyDeviceId = files.ReadLink(device).value_or("").c_str();
    std::string vendor = PciId(files.ReadLine(device + "/vendor"));
    std::string product = PciId(files.ReadLine(device + "/device"));
    // The link's last part is the driver's name: a target ending in "/drivers/amdgpu" gives
    // "amdgpu".
    std::string driver = Basename(files.ReadLink(device + "/driver").value_or(""));
    // Both ids are needed for the lookup. A name that is not found is replaced by the id itself; a
    // card without PCI ids is described by its driver.
    if (!vendor.empty() && !product.empty()) {
      PciNames names = LookUpPciNames(files, vendor, product);
      record.chipType = (vendor + ":" + product).c_str();
      record.manufacturer = (names.vendor.empty() ? vendor : names.vendor).c_str();
      record.description =
          (names.device.empty() ? "PCI " + vendor + ":" + product : names.device).c_str();
    } else {
      record.description = driver.c_str();
    }
    std::string vram = files.ReadLine(device + "/mem_info_vram_total");
    // std::stoull throws on text that is not a number, so only a string of digits reaches it.
    if (!vram.empty() && vram.find_first_not_of("0123456789") == std::string::npos)
      record.videoMemory = FormatVideoMemory(std::stoull(vram));
    record.displayMode = FirstConnectedMode(files, card).c_str();
    record.driverName = driver.c_str();
    if (!driver.empty())
      record.driverVersion = files.ReadLine("/sys/module/" + driver + "/version").c_str();
    displays.push_back(record);
  }
  return displays;
}

std::vector<SoundDeviceRecord> QuerySoundDevices(const ProbeFiles& files) {
  std::vector<SoundDeviceRecord> sounds;
  auto cards = files.Read("/proc/asound/cards");
  if (!cards)
    return sounds;
  // "Advanced Linux Sound Architecture Driver Version k6.1.0."
  std::string version = files.ReadLine("/proc/asound/version");
  // The last "Version " is followed by the number: the line above gives "k6.1.0." here and
  // "k6.1.0" once the full stop is removed.
  if (size_t at = version.rfind("Version "); at != std::string::npos)
    version = version.substr(at + 8);
  if (!version.empty() && version.back() == '.')
    version.pop_back();
  std::istringstream in(*cards);
  std::string line;
  while (std::getline(in, line)) {
    // Each card's second line has no number and yields nothing here. The one version is shared by
    // all cards.
    if (auto card = ParseSoundCardLine(line)) {
      card->driverVersion = version.c_str();
      sounds.push_back(*card);
    }
  }
  return sounds;
}

std::vector<InputDeviceRecord> QueryInputDevices(const ProbeFiles& files) {
  std::vector<InputDeviceRecord> inputs;
  auto text = files.Read("/proc/bus/input/devices");
  if (!text)
    return inputs;
  uint64_t index = 0;
  for (const auto& block : ParseInputDevices(*text)) {
    // Counted before the filter, so the first device is 1 and the ones left out still use up a
    // number.
    ++index;
    if (!IsGameInput(block.handlers))
      continue;
    auto bitmap = [&](const char* key) {
      auto it = block.bitmaps.find(key);
      return it == block.bitmaps.end() ? std::vector<uint64_t>() : ParseBitmap(it->second);
    };
    std::vector<uint64_t> absolute = bitmap("ABS");
    uint32_t hats = 0;
    uint32_t hatBits = 0;
    for (unsigned hat = 0; hat < kHatCount; ++hat) {
      bool x = BitSet(absolute, kFirstHatAxis + 2 * hat);
      bool y = BitSet(absolute, kFirstHatAxis + 2 * hat + 1);
      // One of the two bits is enough for a hat, while hatBits counts both so that they can be
      // taken off the axes.
      hats += (x || y) ? 1 : 0;
      hatBits += (x ? 1 : 0) + (y ? 1 : 0);
    }
    // An ABS bitmap of 3003f has eight bits set; bits 16 and 17 form one hat, which leaves six
    // axes. The difference cannot fall below zero, since the hat bits are among those counted.
    uint32_t axes = CountBits(absolute) - hatBits + CountBits(bitmap("REL"));
    uint32_t buttons = CountBits(bitmap("KEY"));

    // The device's identity: vendor and product, bus, version, and its place in the list.
    uint8_t tail[8];
    // Highest byte first: index 5 gives seven zeros and then 5.
    for (int byte = 0; byte < 8; ++byte)
      tail[byte] = static_cast<uint8_t>(index >> (8 * (7 - byte)));
    uint32_t vendor = HexField(block.ids, "Vendor") & 0xFFFF;
    uint32_t product = HexField(block.ids, "Product") & 0xFFFF;
    InputDeviceRecord record;
    // The masks keep each id within its half: vendor 0x1234 and product 0xABCD make 0x1234ABCD.
    record.instanceGuid = FormatInstanceGuid(
        (vendor << 16) | product, static_cast<uint16_t>(HexField(block.ids, "Bus")),
        static_cast<uint16_t>(HexField(block.ids, "Version")), tail);
    record.instanceName = block.name.c_str();
    record.capabilities = FormatInputCapabilities(axes, buttons, hats);
    inputs.push_back(record);
  }
  return inputs;
}

}  // namespace orvyn::sysinfo
