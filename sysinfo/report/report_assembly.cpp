/*
 * Builds the six report sections from one facts record and joins them into a single text. Each
 * builder starts a std::string with its header, appends its lines and converts the whole once at
 * the end. Tabs and line feeds written by the builders give the report its shape, so outside text
 * is cleaned before it is placed between them. The builders only read the facts and do not depend
 * on each other; AssembleReport alone decides the order in the joined text.
 */
#include "sysinfo/report/report_assembly.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "sysinfo/report/proxy_address.h"
#include "sysinfo/report/report_field.h"
#include "sysinfo/report/report_format.h"

namespace orvyn::sysinfo {
namespace {

// Marks a language or region that is stored but has no value; BuildProductSection leaves out such
// a key.
constexpr uint32_t kNoValue = 0xFFFFFFFF;
constexpr char kFieldGap[] = "    ";

// The view only borrows the text's bytes, so it must not outlive the text. Using it on a
// temporary, as with SectionHeader below, works because the std::string is filled within the same
// expression.
std::string_view Bytes(const Utf8String& text) {
  return std::string_view(text.CStr(), text.ByteLength());
}

// Every text of the facts enters the report through here (or ReportBlock): it came from outside.
std::string Field(const Utf8String& text) {
  return ReportField(Bytes(text));
}

Utf8String ToUtf8String(const std::string& text) {
  return Utf8String(text.data(), text.size());
}

// Only the value is cleaned here. A key that comes from outside must be cleaned by the caller, as
// BuildProductSection does. An empty value still gives a line with key and tab.
void AppendLine(std::string& out, std::string_view key, const Utf8String& value) {
  out += key;
  out += '\t';
  out += Field(value);
  out += '\n';
}

// Values from 0x80000000 up print as negative: 0xFFFFFFFE gives -2.
std::string SignedDecimal(uint32_t value) {
  return std::to_string(static_cast<int32_t>(value));
}

// Root, type key and total space, each with its gap, then the free space; an empty field goes
// without its gap.
std::string StorageLine(const DriveRecord& drive) {
  std::string line;
  // ReportGappedField escapes runs of blanks inside a field, so four plain blanks in a row can
  // only be a gap. With no space figures, a fixed drive "C:\" gives its root, a gap,
  // SYSTEM_HARDDISK_DRIVE and a final gap.
  for (const Utf8String* field : {&drive.root, &drive.typeKey, &drive.totalSpace}) {
    if (!field->IsEmpty())
      line += ReportGappedField(Bytes(*field)) + kFieldGap;
  }
  line += ReportGappedField(Bytes(drive.freeSpace));
  return line;
}

// Empty fields keep their lines, so every display takes fifteen lines in the same order and a
// SYSTEM_GRAPHICS line starts the next device.
void AppendDisplay(std::string& out, const DisplayDeviceRecord& display) {
  AppendLine(out, "SYSTEM_GRAPHICS", display.description);
  AppendLine(out, "SYSTEM_GRAPHICS_DEVICE", display.deviceName);
  AppendLine(out, "SYSTEM_GRAPHICS_CHIP", display.chipType);
  AppendLine(out, "SYSTEM_GRAPHICS_MAKER", display.manufacturer);
  AppendLine(out, "SYSTEM_GRAPHICS_VRAM", display.videoMemory);
  AppendLine(out, "SYSTEM_GRAPHICS_SHARED_VRAM", display.sharedVideoMemory);
  AppendLine(out, "SYSTEM_GRAPHICS_DAC", display.dacType);
  AppendLine(out, "SYSTEM_GRAPHICS_DISPLAY_MODE", display.displayMode);
  AppendLine(out, "SYSTEM_GRAPHICS_DRIVER", display.driverName);
  AppendLine(out, "SYSTEM_GRAPHICS_DRIVER_VERSION", display.driverVersion);
  AppendLine(out, "SYSTEM_GRAPHICS_DRIVER_DATE", display.driverDate);
  AppendLine(out, "SYSTEM_GRAPHICS_DRIVER_LANGUAGE", display.driverLanguage);
  AppendLine(out, "SYSTEM_GRAPHICS_VERTEX_SHADER", display.vertexShaderVersion);
  AppendLine(out, "SYSTEM_GRAPHICS_PIXEL_SHADER", display.pixelShaderVersion);
  AppendLine(out, "SYSTEM_GRAPHICS_VERTEX_TEXTURE", display.vertexTextureSupport);
}

// As for displays, empty fields are written too: six lines for each device, starting with
// SYSTEM_SOUND.
void AppendSound(std::string& out, const SoundDeviceRecord& sound) {
  AppendLine(out, "SYSTEM_SOUND", sound.description);
  AppendLine(out, "SYSTEM_SOUND_DEVICE_ID", sound.deviceGuid);
  AppendLine(out, "SYSTEM_SOUND_DEVICE_NAME", sound.driverName);
  AppendLine(out, "SYSTEM_SOUND_DRIVER_VERSION", sound.driverVersion);
  AppendLine(out, "SYSTEM_SOUND_DRIVER_LANGUAGE", sound.driverLanguage);
  AppendLine(out, "SYSTEM_SOUND_DRIVER_DATE", sound.driverDate);
}

}  // namespace

Utf8String SectionHeader(const char* title) {
  // The title goes in uncleaned; the callers here pass literals.
  return ToUtf8String(std::string("\n\n-=-=-=-=-=-=- ") + title + " -=-=-=-=-=-=-\n\n");
}

Utf8String BuildProductSection(const SystemFacts& facts) {
  std::string out(Bytes(SectionHeader("ORVYN Information")));
  AppendLine(out, "MyDocument", facts.documentsFolder);
  // The display name serves as the key, so it is cleaned first; a tab in it would otherwise shift
  // the install location into another field.
  for (const auto& product : facts.installedProducts)
    AppendLine(out, Field(product.displayName), product.installLocation);
  for (const auto& key : facts.productKeys) {
    // Both optionals are tested before they are read, and one missing half drops the whole line.
    if (!key.language || !key.region || *key.language == kNoValue || *key.region == kNoValue)
      continue;
    out += Field(key.title) + "\tLanguage " + SignedDecimal(*key.language) + "\t\tRegion " +
           SignedDecimal(*key.region) + "\n";
  }
  // An unset value shows as -1, which keeps it apart from a stored 0. For the two texts below,
  // unset shows as "unspecified", while a set but empty one leaves nothing after the key.
  out += "ProxyEnable " + std::to_string(facts.proxyEnable.value_or(-1)) + "\n";
  // The report goes to support: no proxy password travels with it.
  out += "ProxyServer " +
         (facts.proxyServer ? ReportField(StripProxyCredentials(Bytes(*facts.proxyServer)))
                            : "unspecified") +
         "\n";
  out +=
      "ProxyOverride " + (facts.proxyOverride ? Field(*facts.proxyOverride) : "unspecified") + "\n";
  return ToUtf8String(out);
}

Utf8String BuildSystemSection(const SystemFacts& facts) {
  const DiagnosticsFacts& diagnostics = facts.diagnostics;
  std::string out(Bytes(SectionHeader("System Information")));
  // The diagnostics' own text wins; the fallback is used only when that text is empty. The
  // processor line follows the same rule.
  AppendLine(
      out, "SYSTEM_OS",
      diagnostics.operatingSystem.IsEmpty() ? facts.osNameFallback : diagnostics.operatingSystem);
  AppendLine(out, "SYSTEM_CPU",
             diagnostics.processor.IsEmpty() ? facts.cpuBrandFallback : diagnostics.processor);
  AppendLine(out, "SYSTEM_CORE_NUM", FormatCoreCounts(facts.logicalCores, facts.physicalCores));
  AppendLine(out, "SYSTEM_BIOS", diagnostics.bios);
  AppendLine(out, "SYSTEM_LANGUAGE", diagnostics.language);
  AppendLine(out, "SYSTEM_MEMORY", FormatMemorySize(facts.totalPhysicalMemory));
  AppendLine(out, "SYSTEM_VIRTUAL_MEMORY", FormatMemorySize(facts.totalVirtualMemory));
  AppendLine(out, "SYSTEM_PAGE_FILE", FormatMemorySize(facts.totalPageFile));
  // AppendLine cleans the finished line a second time. That changes nothing, since the replacement
  // character and "\040" both pass through unchanged.
  for (const auto& drive : facts.drives)
    AppendLine(out, "SYSTEM_STORAGE", ToUtf8String(StorageLine(drive)));
  AppendLine(out, "SYSTEM_DIRECTX_VERSION", diagnostics.directXVersion);
  for (const auto& display : diagnostics.displays)
    AppendDisplay(out, display);
  for (const auto& sound : diagnostics.sounds)
    AppendSound(out, sound);
  for (const auto& input : facts.inputs) {
    AppendLine(out, "SYSTEM_INPUT", input.instanceGuid);
    AppendLine(out, "SYSTEM_INPUT_NAME", input.instanceName);
    AppendLine(out, "SYSTEM_INPUT_REMARKS", input.capabilities);
  }
  return ToUtf8String(out);
}

Utf8String BuildApplicationSection(const SystemFacts& facts) {
  std::string out(Bytes(SectionHeader("Application Information")));
  // An empty title still takes a line here, whereas the install section skips empty names.
  for (const auto& title : facts.windowTitles)
    out += Field(title) + "\n";
  return ToUtf8String(out);
}

Utf8String BuildInstallSection(const SystemFacts& facts) {
  std::string out(Bytes(SectionHeader("Install Information")));
  for (const auto& name : facts.installedNames) {
    if (!name.IsEmpty())
      out += Field(name) + "\n";
  }
  return ToUtf8String(out);
}

Utf8String BuildProcessSection(const SystemFacts& facts) {
  // Ordered by the text type's own order (bytes as signed values); the last process of a path
  // keeps its id.
  std::map<Utf8String, uint32_t> processPathMap;
  // Processes sharing a module path collapse into one entry, so the section can have fewer lines
  // than there are processes.
  for (const auto& process : facts.processes)
    processPathMap[process.modulePath] = process.processId;
  std::string out(Bytes(SectionHeader("Proccess Information")));
  for (const auto& [path, processId] : processPathMap) {
    char id[16];
    // The id is padded to eight hexadecimal digits: 4660 becomes "00001234". With the terminator
    // that needs 9 of the 16 bytes.
    std::snprintf(id, sizeof(id), "%08" PRIX32, processId);
    out += Field(path) + "\t" + id + "\n";
  }
  return ToUtf8String(out);
}

Utf8String BuildMacSection(const SystemFacts& facts) {
  // Returning before the header is made keeps the joined report free of an empty Mac section.
  if (!facts.mac)
    return Utf8String();
  const MacFacts& mac = *facts.mac;
  std::string out(Bytes(SectionHeader("Mac Information")));
  if (mac.systemInfo) {
    const MacSystemInfo& info = *mac.systemInfo;
    // Major 10, minor 6, release "8", build "10K549" and 64 bits give "Mac OS X version: 10.6.8
    // 10K549 64-bit " and then the model.
    out += "Mac OS X version: " + std::to_string(info.major) + "." + std::to_string(info.minor) +
           "." + Field(info.release) + " " + Field(info.build) + " " + std::to_string(info.bits) +
           "-bit " + Field(info.model) + "\n";
    out += "Mac Model: " + Field(info.model) + "\n";
  }
  if (mac.version)
    out += "Cider Version: " + Field(*mac.version) + "\n";
  out += std::string("MTGL is ") + (mac.mtgl ? "ON" : "OFF") + "\n\n";
  // The status report has lines of its own, so it goes through ReportBlock; Field would replace
  // its line feeds and run it into one line.
  if (mac.statusReport)
    out += ReportBlock(Bytes(*mac.statusReport)) + "\n";
  return ToUtf8String(out);
}

Utf8String ConcatText(const Utf8String& first, const Utf8String& second) {
  Utf8String joined(first);
  joined.Append(second);
  return joined;
}

AssembledReport AssembleReport(const SystemFacts& facts) {
  AssembledReport assembled;
  // Refers into the result, so the separate sections are returned along with the joined text.
  ReportSections& s = assembled.sections;
  s.system = BuildSystemSection(facts);
  s.application = BuildApplicationSection(facts);
  s.install = BuildInstallSection(facts);
  s.process = BuildProcessSection(facts);
  s.product = BuildProductSection(facts);
  s.mac = BuildMacSection(facts);
  std::string report;
  // This list sets the order in the report, not the order of the calls above. No separator is
  // needed, because each header brings its own blank lines.
  for (const Utf8String* section :
       {&s.product, &s.system, &s.application, &s.install, &s.process, &s.mac})
    report += Bytes(*section);
  assembled.report = ToUtf8String(report);
  return assembled;
}

}  // namespace orvyn::sysinfo
