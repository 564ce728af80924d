/*
 * Composes the display name of a Windows system from its version numbers, product type, suite bits
 * and processor architecture. OsNameFromVersion turns away missing and pre-NT-5 answers, then lets
 * one helper for the version line supply the name and edition, and itself adds service pack, width
 * and build number. Version 6 takes its edition from the product type through a table, while the
 * version 5 helpers derive theirs from the suite bits.
 */
#include "sysinfo/probes/windows_version_name.h"

#include <utility>

namespace orvyn::sysinfo {
namespace {

// Types 4 and 10 share one text. A number without a row, such as 5 or 16, gives an empty edition.
constexpr std::pair<uint32_t, const char*> kProductEditions[] = {
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {6, "Business Edition"},
    {7, "Standard Edition"},
    {8, "Datacenter Edition"},
    {9, "Small Business Server"},
    {10, "Enterprise Edition"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (core installation)"},
    {13, "Standard Edition (core installation)"},
    {14, "Enterprise Edition (core installation)"},
    {15, "Enterprise Edition for Itanium-based Systems"},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {25, "Small Business Server Premium Edition"},
};

bool Has(uint16_t mask, uint16_t suite) {
  return (mask & suite) != 0;
}

std::string Version6Name(const WindowsVersionFacts& v) {
  const bool workstation = v.productType == PRODUCT_TYPE_WORKSTATION;
  std::string name;
  // A minor number above 1 gets no name here, so only the edition, if any, is returned.
  if (v.minor == 0)
    name = workstation ? "Windows Vista " : "Windows Server 2008 ";
  else if (v.minor == 1)
    name = workstation ? "Windows 7 " : "Windows Server 2008 R2 ";
  if (v.productInfo)
    name += EditionForProductInfo(*v.productInfo);
  return name;
}

std::string Server2003Edition(const WindowsVersionFacts& v) {
  const uint16_t suite = v.suiteMask;
  // Datacenter is tested before Enterprise in each branch because a mask may hold both bits:
  // 0x0082 has to read as Datacenter, and the reverse order would call it Enterprise.
  if (v.processorArchitecture == ARCHITECTURE_X64) {
    if (Has(suite, SUITE_DATACENTER))
      return "Datacenter x64 Edition";
    if (Has(suite, SUITE_ENTERPRISE))
      return "Enterprise x64 Edition";
    return "Standard x64 Edition";
  }
  if (v.processorArchitecture == ARCHITECTURE_IA64) {
    if (Has(suite, SUITE_DATACENTER))
      return "Datacenter Edition for Itanium-based Systems";
    if (Has(suite, SUITE_ENTERPRISE))
      return "Enterprise Edition for Itanium-based Systems";
    // Itanium has no plain edition in this scheme, so the name ends without one.
    return "";
  }
  if (Has(suite, SUITE_COMPUTE_SERVER))
    return "Compute Cluster Edition";
  if (Has(suite, SUITE_DATACENTER))
    return "Datacenter Edition";
  if (Has(suite, SUITE_ENTERPRISE))
    return "Enterprise Edition";
  if (Has(suite, SUITE_BLADE))
    return "Web Edition";
  return "Standard Edition";
}

std::string Version52Name(const WindowsVersionFacts& v) {
  const bool workstation = v.productType == PRODUCT_TYPE_WORKSTATION;
  std::string name;
  // The R2 flag outranks the suite and workstation tests. XP Professional x64 reports 5.2 just as
  // Server 2003 does, so only product type and architecture together tell the two apart.
  if (v.serverR2)
    name = "Windows Server 2003 R2 ";
  else if (v.suiteMask == SUITE_STORAGE_SERVER)
    name = "Windows Storage Server 2003 ";
  else if (v.suiteMask == SUITE_HOME_SERVER)
    name = "Windows Home Server ";
  else if (workstation && v.processorArchitecture == ARCHITECTURE_X64)
    name = "Windows XP Professional x64 Edition ";
  else
    name = "Windows Server 2003 ";
  // A workstation gets no server edition, since its suite bits would otherwise fall through to a
  // "Standard" text.
  if (!workstation)
    name += Server2003Edition(v);
  return name;
}

std::string Version51Name(const WindowsVersionFacts& v) {
  return std::string("Windows XP ") +
         (Has(v.suiteMask, SUITE_PERSONAL) ? "Home Edition" : "Professional");
}

std::string Version50Name(const WindowsVersionFacts& v) {
  std::string name = "Windows 2000 ";
  // The product type decides first; suite bits matter only for servers.
  if (v.productType == PRODUCT_TYPE_WORKSTATION)
    return name + "Professional";
  if (Has(v.suiteMask, SUITE_DATACENTER))
    return name + "Datacenter Server";
  if (Has(v.suiteMask, SUITE_ENTERPRISE))
    return name + "Advanced Server";
  return name + "Server";
}

}  // namespace

bool IsVersion6(const WindowsVersionFacts& facts) {
  return facts.major == 6;
}

std::string EditionForProductInfo(uint32_t productInfo) {
  for (const auto& [type, edition] : kProductEditions) {
    if (type == productInfo)
      return edition;
  }
  return std::string();
}

Utf8String OsNameFromVersion(const std::optional<WindowsVersionFacts>& facts) {
  // The test for an answer must come first, because the two after it read through the optional.
  if (!facts || facts->platformId != VER_PLATFORM_NT || facts->major <= 4)
    return Utf8String(SYSTEM_UNKNOWN);
  const WindowsVersionFacts& v = *facts;
  std::string text = "Microsoft ";
  // Version 6.1, workstation, product type 1, "Service Pack 1", x64, build 7601 gives "Microsoft
  // Windows 7 Ultimate Edition Service Pack 1 64bit (build 7601)".
  if (IsVersion6(v))
    text += Version6Name(v);
  else if (v.major == 5 && v.minor == 2)
    text += Version52Name(v);
  else if (v.major == 5 && v.minor == 1)
    text += Version51Name(v);
  else if (v.major == 5 && v.minor == 0)
    text += Version50Name(v);
  if (!v.servicePack.empty())
    text += " " + v.servicePack;
  // Version 5 systems get no width, and neither does Itanium, which matches neither branch.
  if (v.major > 5) {
    if (v.processorArchitecture == ARCHITECTURE_X64)
      text += " 64bit";
    else if (v.processorArchitecture == ARCHITECTURE_X86)
      text += " 32bit";
  }
  text += " (build " + std::to_string(static_cast<int32_t>(v.build)) + ")";
  return Utf8String(text.c_str());
}

}  // namespace orvyn::sysinfo
