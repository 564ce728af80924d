#include "sysinfo/testing/report_shape.h"

#include <regex>

namespace orvyn::sysinfo::testing {
namespace {

constexpr const char* kTitles[] = {"ORVYN Information",       "System Information",
                                   "Application Information", "Install Information",
                                   "Proccess Information",    "Mac Information"};

const char* const kGraphicsKeys[] = {"SYSTEM_GRAPHICS",
                                     "SYSTEM_GRAPHICS_DEVICE",
                                     "SYSTEM_GRAPHICS_CHIP",
                                     "SYSTEM_GRAPHICS_MAKER",
                                     "SYSTEM_GRAPHICS_VRAM",
                                     "SYSTEM_GRAPHICS_SHARED_VRAM",
                                     "SYSTEM_GRAPHICS_DAC",
                                     "SYSTEM_GRAPHICS_DISPLAY_MODE",
                                     "SYSTEM_GRAPHICS_DRIVER",
                                     "SYSTEM_GRAPHICS_DRIVER_VERSION",
                                     "SYSTEM_GRAPHICS_DRIVER_DATE",
                                     "SYSTEM_GRAPHICS_DRIVER_LANGUAGE",
                                     "SYSTEM_GRAPHICS_VERTEX_SHADER",
                                     "SYSTEM_GRAPHICS_PIXEL_SHADER",
                                     "SYSTEM_GRAPHICS_VERTEX_TEXTURE"};
const char* const kSoundKeys[] = {"SYSTEM_SOUND",
                                  "SYSTEM_SOUND_DEVICE_ID",
                                  "SYSTEM_SOUND_DEVICE_NAME",
                                  "SYSTEM_SOUND_DRIVER_VERSION",
                                  "SYSTEM_SOUND_DRIVER_LANGUAGE",
                                  "SYSTEM_SOUND_DRIVER_DATE"};
const char* const kInputKeys[] = {"SYSTEM_INPUT", "SYSTEM_INPUT_NAME", "SYSTEM_INPUT_REMARKS"};

std::string Header(const std::string& title) {
  return "\n\n-=-=-=-=-=-=- " + title + " -=-=-=-=-=-=-\n\n";
}

std::vector<std::string> Lines(const std::string& body, std::vector<std::string>& faults,
                               const std::string& title) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < body.size()) {
    const size_t end = body.find('\n', start);
    if (end == std::string::npos) {
      faults.push_back(title + ": a last line without its line feed");
      lines.push_back(body.substr(start));
      break;
    }
    lines.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

struct KeyLine {
  std::string key;
  std::string value;
};

KeyLine SplitKey(const std::string& line) {
  const size_t tab = line.find('\t');
  if (tab == std::string::npos)
    return {line, ""};
  return {line.substr(0, tab), line.substr(tab + 1)};
}

void CheckProduct(const std::vector<std::string>& lines, std::vector<std::string>& faults) {
  if (lines.size() < 4 || lines.front().rfind("MyDocument\t", 0) != 0) {
    faults.push_back("ORVYN Information: no MyDocument line first");
    return;
  }
  const size_t n = lines.size();
  if (!std::regex_match(lines[n - 3], std::regex("ProxyEnable -?[0-9]+")))
    faults.push_back("ORVYN Information: bad ProxyEnable line: " + lines[n - 3]);
  if (lines[n - 2].rfind("ProxyServer ", 0) != 0)
    faults.push_back("ORVYN Information: bad ProxyServer line: " + lines[n - 2]);
  if (lines[n - 1].rfind("ProxyOverride ", 0) != 0)
    faults.push_back("ORVYN Information: bad ProxyOverride line: " + lines[n - 1]);
  for (size_t i = 1; i + 3 < n; ++i) {
    if (lines[i].find('\t') == std::string::npos)
      faults.push_back("ORVYN Information: a product line without its tab: " + lines[i]);
  }
}

void CheckSystem(const std::vector<std::string>& lines, std::vector<std::string>& faults) {
  const char* const fixedKeys[] = {
      "SYSTEM_OS",       "SYSTEM_CPU",    "SYSTEM_CORE_NUM",       "SYSTEM_BIOS",
      "SYSTEM_LANGUAGE", "SYSTEM_MEMORY", "SYSTEM_VIRTUAL_MEMORY", "SYSTEM_PAGE_FILE"};
  const std::regex memory("[0-9]+\\.[0-9]{3}MB");
  const std::regex cores(
      "SYSTEM_CORE_LOGIC [1-9][0-9]*  SYSTEM_CORE_PHYSICS ([0-9]+|\x95\x73\x96\xBE)");
  const std::regex storage(
      "(.+)    SYSTEM_(HARDDISK|NETWORK|RAMDISK)_DRIVE    "
      "(SYSTEM_TOTALDISC_SPACE [0-9]+\\.[0-9]{3}GB    SYSTEM_FREEDISC_SPACE [0-9]+\\.[0-9]{3}GB)?");
  size_t at = 0;
  for (const char* key : fixedKeys) {
    if (at >= lines.size() || SplitKey(lines[at]).key != key) {
      faults.push_back(std::string("System Information: no ") + key + " line in its place");
      return;
    }
    const std::string value = SplitKey(lines[at]).value;
    if ((std::string(key) == "SYSTEM_OS" || std::string(key) == "SYSTEM_CPU") && value.empty())
      faults.push_back(std::string("System Information: empty ") + key);
    if (std::string(key) == "SYSTEM_CORE_NUM" && !std::regex_match(value, cores))
      faults.push_back("System Information: bad core counts: " + value);
    if (std::string(key).find("MEMORY") != std::string::npos && !std::regex_match(value, memory))
      faults.push_back("System Information: bad memory size: " + value);
    ++at;
  }
  for (; at < lines.size() && SplitKey(lines[at]).key == "SYSTEM_STORAGE"; ++at) {
    if (!std::regex_match(SplitKey(lines[at]).value, storage))
      faults.push_back("System Information: bad storage line: " + lines[at]);
  }
  if (at >= lines.size() || SplitKey(lines[at]).key != "SYSTEM_DIRECTX_VERSION") {
    faults.push_back("System Information: no SYSTEM_DIRECTX_VERSION line in its place");
    return;
  }
  ++at;
  // Then whole blocks: the displays, the sound devices, the input devices.
  auto takeBlocks = [&](const char* const* keys, size_t count) {
    while (at < lines.size() && SplitKey(lines[at]).key == keys[0]) {
      for (size_t k = 0; k < count; ++k, ++at) {
        if (at >= lines.size() || SplitKey(lines[at]).key != keys[k]) {
          faults.push_back(std::string("System Information: a block without its ") + keys[k]);
          return;
        }
      }
    }
  };
  takeBlocks(kGraphicsKeys, std::size(kGraphicsKeys));
  takeBlocks(kSoundKeys, std::size(kSoundKeys));
  takeBlocks(kInputKeys, std::size(kInputKeys));
  if (at != lines.size())
    faults.push_back("System Information: a line out of place: " + lines[at]);
}

void CheckProcesses(const std::vector<std::string>& lines, std::vector<std::string>& faults) {
  const std::regex line(".+\t[0-9A-F]{8}");
  for (const auto& l : lines) {
    if (!std::regex_match(l, line))
      faults.push_back("Proccess Information: bad line: " + l);
  }
}

}  // namespace

ReportShape CheckReportShape(const std::string& report, bool withMac) {
  ReportShape shape;
  if (report.find('\r') != std::string::npos)
    shape.faults.push_back("a carriage return in the report");
  const size_t count = withMac ? std::size(kTitles) : std::size(kTitles) - 1;
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string header = Header(kTitles[i]);
    if (report.compare(at, header.size(), header) != 0) {
      shape.faults.push_back(std::string("no ") + kTitles[i] + " header in its place");
      return shape;
    }
    at += header.size();
    size_t next = report.size();
    if (i + 1 < std::size(kTitles)) {
      const size_t found = report.find(Header(kTitles[i + 1]), at);
      if (found != std::string::npos)
        next = found;
    }
    shape.sections[kTitles[i]] = Lines(report.substr(at, next - at), shape.faults, kTitles[i]);
    at = next;
  }
  if (at != report.size())
    shape.faults.push_back("text after the last section");
  CheckProduct(shape.sections["ORVYN Information"], shape.faults);
  CheckSystem(shape.sections["System Information"], shape.faults);
  CheckProcesses(shape.sections["Proccess Information"], shape.faults);
  for (const char* title : {"Application Information", "Install Information"}) {
    for (const auto& line : shape.sections[title]) {
      if (line.empty())
        shape.faults.push_back(std::string(title) + ": an empty line");
    }
  }
  return shape;
}

}  // namespace orvyn::sysinfo::testing
