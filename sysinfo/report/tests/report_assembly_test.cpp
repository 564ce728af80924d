#include "sysinfo/report/report_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sysinfo/report/report_format.h"
#include "sysinfo/testing/text_of.h"

namespace orvyn::sysinfo {
namespace {

using testing::Text;

SystemFacts HandBuiltFacts() {
  SystemFacts facts;
  facts.documentsFolder = "/home/player/Documents";
  facts.installedProducts.push_back({"HALCYON - Tidewake", "/opt/halcyon"});
  facts.productKeys = {
      {"HALCYON - Tidewake", 1u, 2u},
      {"HALCYON - Tidewake (Beta Version)", 0xFFFFFFFFu, 3u},  // language unset: no line
      {"HALCYON - Tidewake (Alpha Version)", std::nullopt, std::nullopt},  // no key
      {"HALCYON - Tidewake (Monitor)", 0x80000000u, 0u},  // printed as signed numbers
  };
  facts.proxyOverride = "localhost;*.local";  // enable and server could not be read

  facts.diagnostics.processor = "Example CPU @ 3.00GHz (8 CPUs)";
  facts.diagnostics.bios = "Example BIOS 1.2 (01/02/2024)";
  facts.diagnostics.language = "en_US.UTF-8";
  facts.osNameFallback = "Linux 6.1.0 x86_64";  // the diagnostics gave no system name
  facts.cpuBrandFallback = "unused";
  facts.logicalCores = 8;
  facts.physicalCores = 0;
  facts.totalPhysicalMemory = 16ull * 1024 * 1024 * 1024;
  facts.totalVirtualMemory = 0x7FFFFFFFF000ull;
  facts.totalPageFile = 1572864;  // 1.5 MiB
  facts.drives.push_back(
      MakeDriveRecord("/", DriveKind::Fixed, VolumeSpace{1610612736ull, 536870912ull}));
  facts.drives.push_back(MakeDriveRecord("/mnt/share", DriveKind::Network, std::nullopt));

  DisplayDeviceRecord display;
  display.deviceName = "/dev/dri/card0";
  display.description = "Example Graphics";
  display.chipType = "1234:abcd";
  display.manufacturer = "Example Maker";
  display.keyDeviceId = "not printed";
  display.videoMemory = FormatVideoMemory(268435456);
  display.displayMode = "1920x1080";
  display.driverName = "exdrm";
  facts.diagnostics.displays.push_back(display);
  facts.diagnostics.sounds.push_back({"Example Audio", "hw:0", "snd_example", "k6.1.0", "", ""});
  const uint8_t tail[8] = {0, 0, 0, 0, 0, 0, 0, 3};
  facts.inputs.push_back({FormatInstanceGuid(0x046DC52B, 0x0003, 0x0111, tail), "Example Pad",
                          FormatInputCapabilities(6, 12, 1)});

  facts.windowTitles = {"Editor - notes.txt", "Terminal"};
  facts.installedNames = {"Archiver", "", "HALCYON - Tidewake"};
  facts.processes = {
      {"/usr/bin/b", 0x10},
      {"/usr/bin/a", 0x2A},
      {"/\xC3\xA9t\xC3\xA9/x", 0x7},  // a byte above 0x7F sorts first
      {"/usr/bin/b", 0xBEEF},         // the later process of a path keeps its id
  };
  return facts;
}

constexpr char kGoldenReport[] =
    "\n\n-=-=-=-=-=-=- ORVYN Information -=-=-=-=-=-=-\n\n"
    "MyDocument\t/home/player/Documents\n"
    "HALCYON - Tidewake\t/opt/halcyon\n"
    "HALCYON - Tidewake\tLanguage 1\t\tRegion 2\n"
    "HALCYON - Tidewake (Monitor)\tLanguage -2147483648\t\tRegion 0\n"
    "ProxyEnable -1\n"
    "ProxyServer unspecified\n"
    "ProxyOverride localhost;*.local\n"
    "\n\n-=-=-=-=-=-=- System Information -=-=-=-=-=-=-\n\n"
    "SYSTEM_OS\tLinux 6.1.0 x86_64\n"
    "SYSTEM_CPU\tExample CPU @ 3.00GHz (8 CPUs)\n"
    "SYSTEM_CORE_NUM\tSYSTEM_CORE_LOGIC 8  SYSTEM_CORE_PHYSICS 不明\n"
    "SYSTEM_BIOS\tExample BIOS 1.2 (01/02/2024)\n"
    "SYSTEM_LANGUAGE\ten_US.UTF-8\n"
    "SYSTEM_MEMORY\t16384.000MB\n"
    "SYSTEM_VIRTUAL_MEMORY\t134217727.996MB\n"
    "SYSTEM_PAGE_FILE\t1.500MB\n"
    "SYSTEM_STORAGE\t/    SYSTEM_HARDDISK_DRIVE    SYSTEM_TOTALDISC_SPACE 1.500GB    "
    "SYSTEM_FREEDISC_SPACE 0.500GB\n"
    "SYSTEM_STORAGE\t/mnt/share    SYSTEM_NETWORK_DRIVE    \n"
    "SYSTEM_DIRECTX_VERSION\t\n"
    "SYSTEM_GRAPHICS\tExample Graphics\n"
    "SYSTEM_GRAPHICS_DEVICE\t/dev/dri/card0\n"
    "SYSTEM_GRAPHICS_CHIP\t1234:abcd\n"
    "SYSTEM_GRAPHICS_MAKER\tExample Maker\n"
    "SYSTEM_GRAPHICS_VRAM\t256.000 MB\n"
    "SYSTEM_GRAPHICS_SHARED_VRAM\tSYSTEM_UNKNOWN\n"
    "SYSTEM_GRAPHICS_DAC\t\n"
    "SYSTEM_GRAPHICS_DISPLAY_MODE\t1920x1080\n"
    "SYSTEM_GRAPHICS_DRIVER\texdrm\n"
    "SYSTEM_GRAPHICS_DRIVER_VERSION\t\n"
    "SYSTEM_GRAPHICS_DRIVER_DATE\t\n"
    "SYSTEM_GRAPHICS_DRIVER_LANGUAGE\t\n"
    "SYSTEM_GRAPHICS_VERTEX_SHADER\t\n"
    "SYSTEM_GRAPHICS_PIXEL_SHADER\t\n"
    "SYSTEM_GRAPHICS_VERTEX_TEXTURE\t\n"
    "SYSTEM_SOUND\tExample Audio\n"
    "SYSTEM_SOUND_DEVICE_ID\thw:0\n"
    "SYSTEM_SOUND_DEVICE_NAME\tsnd_example\n"
    "SYSTEM_SOUND_DRIVER_VERSION\tk6.1.0\n"
    "SYSTEM_SOUND_DRIVER_LANGUAGE\t\n"
    "SYSTEM_SOUND_DRIVER_DATE\t\n"
    "SYSTEM_INPUT\t{046DC52B-0003-0111-0000000000000003}\n"
    "SYSTEM_INPUT_NAME\tExample Pad\n"
    "SYSTEM_INPUT_REMARKS\tSYSTEM_GAMEPAD_AXIS 6  SYSTEM_GAMEPAD_BUTTON 12  SYSTEM_GAMEPAD_FOV 1\n"
    "\n\n-=-=-=-=-=-=- Application Information -=-=-=-=-=-=-\n\n"
    "Editor - notes.txt\n"
    "Terminal\n"
    "\n\n-=-=-=-=-=-=- Install Information -=-=-=-=-=-=-\n\n"
    "Archiver\n"
    "HALCYON - Tidewake\n"
    "\n\n-=-=-=-=-=-=- Proccess Information -=-=-=-=-=-=-\n\n"
    "/\xC3\xA9t\xC3\xA9/x\t00000007\n"
    "/usr/bin/a\t0000002A\n"
    "/usr/bin/b\t0000BEEF\n";

TEST(AssembleReport, GoldenReportOfAHandBuiltMachine) {
  AssembledReport assembled = AssembleReport(HandBuiltFacts());
  EXPECT_EQ(Text(assembled.report), kGoldenReport);
  // Without the wrapper the report ends with the process section.
  EXPECT_TRUE(assembled.sections.mac.IsEmpty());
}

// Facts whose every text is `text`, with one of each record.
SystemFacts FactsOfOneText(const Utf8String& text) {
  SystemFacts facts;
  facts.documentsFolder = text;
  facts.installedProducts.push_back({text, text});
  facts.productKeys = {{text, 1u, 2u}};
  facts.proxyEnable = 1;
  facts.proxyServer = text;
  facts.proxyOverride = text;
  DiagnosticsFacts& diagnostics = facts.diagnostics;
  for (Utf8String* field : {&diagnostics.operatingSystem, &diagnostics.processor, &diagnostics.bios,
                            &diagnostics.language, &diagnostics.directXVersion})
    *field = text;
  DisplayDeviceRecord display;
  for (Utf8String* field :
       {&display.deviceName, &display.description, &display.chipType, &display.manufacturer,
        &display.videoMemory, &display.sharedVideoMemory, &display.dacType, &display.displayMode,
        &display.driverName, &display.driverVersion, &display.driverDate, &display.driverLanguage,
        &display.vertexShaderVersion, &display.pixelShaderVersion, &display.vertexTextureSupport})
    *field = text;
  diagnostics.displays.push_back(display);
  diagnostics.sounds.push_back({text, text, text, text, text, text});
  facts.inputs.push_back({text, text, text});
  facts.drives.push_back({text, text, text, text});
  facts.windowTitles = {text};
  facts.installedNames = {text};
  facts.processes = {{text, 1}};
  MacFacts mac;
  mac.systemInfo = MacSystemInfo{text, 1, 2, text, text, 64};
  mac.version = text;
  // The wrapper's own report is a block of lines (ReportBlock); it stays out of the count.
  mac.statusReport = "status";
  facts.mac = mac;
  return facts;
}

TEST(AssembleReport, OutsideTextsStayInsideTheirLinesAndFields) {
  const std::string plain = Text(AssembleReport(FactsOfOneText("plain")).report);
  const char* hostile[] = {
      "x\nSYSTEM_OS\tForged 11\n",
      "x\r\nProxyServer joe:secret@proxy:1\r\n",
      "\x85SYSTEM_CPU\x0bForged\x1b[0m",
      "caf\xE9\xFF\n\n-=-=-=-=-=-=- Forged -=-=-=-=-=-=-\n\n",
  };
  for (const char* text : hostile) {
    SCOPED_TRACE(text);
    const std::string report =
        Text(AssembleReport(FactsOfOneText(Utf8String(text, std::string(text).size()))).report);
    // The same lines and fields as with a plain text everywhere, and nothing forged in them.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'),
              std::count(plain.begin(), plain.end(), '\n'));
    EXPECT_EQ(std::count(report.begin(), report.end(), '\t'),
              std::count(plain.begin(), plain.end(), '\t'));
    EXPECT_EQ(report.find("\nSYSTEM_OS\tForged"), std::string::npos);
    EXPECT_EQ(report.find("\nProxyServer joe"), std::string::npos);
    EXPECT_EQ(report.find("\n-=-=-=-=-=-=- Forged"), std::string::npos);
    for (const char c : report)
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t');
    EXPECT_EQ(report.find("\xC2\x85"), std::string::npos);
    EXPECT_TRUE(Utf8String(report.c_str()).IsValidUtf8());
  }
}

// A mount point whose name holds the storage line's gap adds no field of its own to the line.
TEST(AssembleReport, AMountPointCannotForgeTheStorageLinesGap) {
  SystemFacts facts;
  facts.drives.push_back(MakeDriveRecord("/mnt/x    SYSTEM_RAMDISK_DRIVE", DriveKind::Network,
                                         VolumeSpace{1ull << 30, 1ull << 29}));
  const std::string system = Text(AssembleReport(facts).sections.system);
  const size_t at = system.find("SYSTEM_STORAGE\t");
  ASSERT_NE(at, std::string::npos);
  const std::string line = system.substr(at, system.find('\n', at) - at);
  EXPECT_EQ(
      line,
      "SYSTEM_STORAGE\t/mnt/x\\040\\040\\040\\040SYSTEM_RAMDISK_DRIVE    "
      "SYSTEM_NETWORK_DRIVE    SYSTEM_TOTALDISC_SPACE 1.000GB    SYSTEM_FREEDISC_SPACE 0.500GB");
}

TEST(AssembleReport, DiagnosticsTextsWinOverTheFallbacks) {
  SystemFacts facts;
  facts.diagnostics.operatingSystem = "Debian GNU/Linux 12 (bookworm)";
  facts.osNameFallback = "Linux";
  facts.cpuBrandFallback = "Brand CPU";
  facts.physicalCores = 4;
  facts.logicalCores = 0;
  std::string system = Text(BuildSystemSection(facts));
  EXPECT_NE(system.find("SYSTEM_OS\tDebian GNU/Linux 12 (bookworm)\n"), std::string::npos);
  EXPECT_NE(system.find("SYSTEM_CPU\tBrand CPU\n"), std::string::npos);
  EXPECT_NE(system.find("SYSTEM_CORE_NUM\tSYSTEM_CORE_LOGIC 1  SYSTEM_CORE_PHYSICS 4\n"),
            std::string::npos);
  EXPECT_EQ(system.find("SYSTEM_STORAGE"), std::string::npos);
}

TEST(AssembleReport, ProxyAddressesLoseTheirCredentials) {
  SystemFacts facts;
  facts.proxyEnable = 1;
  facts.proxyServer = "http=http://joe:s3cret@proxy.example:3128;https=alice:pw@proxy2:8080";
  std::string product = Text(BuildProductSection(facts));
  EXPECT_NE(product.find("ProxyEnable 1\nProxyServer http=http://proxy.example:3128;"
                         "https=proxy2:8080\nProxyOverride unspecified\n"),
            std::string::npos);
  EXPECT_EQ(product.find("s3cret"), std::string::npos);
}

TEST(AssembleReport, MacSectionComesLastUnderTheWrapper) {
  SystemFacts facts;
  MacFacts mac;
  mac.systemInfo = MacSystemInfo{"MacBookPro11,1", 10, 9, "5", "(13F34)", 64};
  mac.version = "12.0";
  mac.mtgl = true;
  mac.statusReport = "status text";
  facts.mac = mac;
  AssembledReport assembled = AssembleReport(facts);
  const std::string expected =
      "\n\n-=-=-=-=-=-=- Mac Information -=-=-=-=-=-=-\n\n"
      "Mac OS X version: 10.9.5 (13F34) 64-bit MacBookPro11,1\n"
      "Mac Model: MacBookPro11,1\n"
      "Cider Version: 12.0\n"
      "MTGL is ON\n\n"
      "status text\n";
  EXPECT_EQ(Text(assembled.sections.mac), expected);
  std::string report = Text(assembled.report);
  ASSERT_GE(report.size(), expected.size());
  EXPECT_EQ(report.substr(report.size() - expected.size()), expected);

  facts.mac = MacFacts{};
  EXPECT_EQ(Text(BuildMacSection(facts)),
            "\n\n-=-=-=-=-=-=- Mac Information -=-=-=-=-=-=-\n\nMTGL is OFF\n\n");
}

}  // namespace
}  // namespace orvyn::sysinfo
