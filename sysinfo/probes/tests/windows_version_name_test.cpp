#include "sysinfo/probes/windows_version_name.h"

#include <gtest/gtest.h>

#include <string>

namespace orvyn::sysinfo {
namespace {

WindowsVersionFacts Nt(uint32_t major, uint32_t minor, uint8_t productType, uint16_t arch,
                       uint16_t suite = 0) {
  WindowsVersionFacts v;
  v.platformId = VER_PLATFORM_NT;
  v.major = major;
  v.minor = minor;
  v.build = 1234;
  v.productType = productType;
  v.processorArchitecture = arch;
  v.suiteMask = suite;
  return v;
}

TEST(OsNameFromVersion, NamesEditionsServicePacksAndWidths) {
  constexpr uint8_t kWorkstation = PRODUCT_TYPE_WORKSTATION;
  constexpr uint8_t kServer = 3;
  WindowsVersionFacts win7 = Nt(6, 1, kWorkstation, ARCHITECTURE_X64);
  win7.productInfo = 3;
  win7.servicePack = "Service Pack 1";
  WindowsVersionFacts vistaServer = Nt(6, 0, kServer, ARCHITECTURE_X86);
  vistaServer.productInfo = 12;
  WindowsVersionFacts laterSix = Nt(6, 2, kWorkstation, ARCHITECTURE_X64);
  laterSix.productInfo = 48;  // not in the table: no edition
  WindowsVersionFacts r2 = Nt(5, 2, kServer, ARCHITECTURE_X86, SUITE_ENTERPRISE);
  r2.serverR2 = true;
  WindowsVersionFacts noProductInfo = Nt(6, 1, kServer, ARCHITECTURE_IA64);

  const struct {
    WindowsVersionFacts facts;
    const char* name;
  } cases[] = {
      {win7, "Microsoft Windows 7 Home Premium Edition Service Pack 1 64bit (build 1234)"},
      {vistaServer,
       "Microsoft Windows Server 2008 Datacenter Edition (core installation) 32bit (build 1234)"},
      {laterSix, "Microsoft  64bit (build 1234)"},
      {noProductInfo, "Microsoft Windows Server 2008 R2  (build 1234)"},
      {Nt(10, 0, kWorkstation, ARCHITECTURE_X64), "Microsoft  64bit (build 1234)"},
      {r2, "Microsoft Windows Server 2003 R2 Enterprise Edition (build 1234)"},
      {Nt(5, 2, kWorkstation, ARCHITECTURE_X64),
       "Microsoft Windows XP Professional x64 Edition  (build 1234)"},
      {Nt(5, 2, kServer, ARCHITECTURE_X64, SUITE_DATACENTER),
       "Microsoft Windows Server 2003 Datacenter x64 Edition (build 1234)"},
      {Nt(5, 2, kServer, ARCHITECTURE_IA64), "Microsoft Windows Server 2003  (build 1234)"},
      {Nt(5, 2, kServer, ARCHITECTURE_X86, SUITE_STORAGE_SERVER),
       "Microsoft Windows Storage Server 2003 Standard Edition (build 1234)"},
      {Nt(5, 2, kServer, ARCHITECTURE_X86, SUITE_BLADE),
       "Microsoft Windows Server 2003 Web Edition (build 1234)"},
      {Nt(5, 2, kServer, ARCHITECTURE_X86, SUITE_COMPUTE_SERVER | SUITE_DATACENTER),
       "Microsoft Windows Server 2003 Compute Cluster Edition (build 1234)"},
      {Nt(5, 1, kWorkstation, ARCHITECTURE_X86, SUITE_PERSONAL),
       "Microsoft Windows XP Home Edition (build 1234)"},
      {Nt(5, 1, kWorkstation, ARCHITECTURE_X86), "Microsoft Windows XP Professional (build 1234)"},
      {Nt(5, 0, kServer, ARCHITECTURE_X86, SUITE_ENTERPRISE),
       "Microsoft Windows 2000 Advanced Server (build 1234)"},
      {Nt(5, 0, kWorkstation, ARCHITECTURE_X86),
       "Microsoft Windows 2000 Professional (build 1234)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(OsNameFromVersion(c.facts).CStr()), c.name)
        << c.facts.major << "." << c.facts.minor;
  }
}

TEST(OsNameFromVersion, UnknownWithoutAnAnswerOrBeforeNtFive) {
  WindowsVersionFacts nt4 = Nt(4, 0, PRODUCT_TYPE_WORKSTATION, ARCHITECTURE_X86);
  WindowsVersionFacts nine = Nt(5, 1, PRODUCT_TYPE_WORKSTATION, ARCHITECTURE_X86);
  nine.platformId = 1;
  for (const auto& facts :
       {std::optional<WindowsVersionFacts>(), std::optional(nt4), std::optional(nine)})
    EXPECT_EQ(std::string(OsNameFromVersion(facts).CStr()), SYSTEM_UNKNOWN);
}

}  // namespace
}  // namespace orvyn::sysinfo
