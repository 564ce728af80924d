#pragma once
// Everything the system report says about the machine, gathered by the probes and turned into text
// by AssembleReport alone. Texts are UTF-8; an empty text is a value the system did not give.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::sysinfo {

using foundation::Utf8String;

inline constexpr char SYSTEM_UNKNOWN[] = "SYSTEM_UNKNOWN";

struct DisplayDeviceRecord {
  Utf8String deviceName;
  Utf8String description;
  Utf8String chipType;
  Utf8String manufacturer;
  Utf8String keyDeviceId;
  Utf8String keyDeviceKey;
  Utf8String videoMemory;
  Utf8String sharedVideoMemory = SYSTEM_UNKNOWN;
  Utf8String dacType;
  Utf8String displayMode;
  Utf8String driverName;
  Utf8String driverVersion;
  Utf8String driverDate;
  Utf8String driverLanguage;
  Utf8String vertexShaderVersion;
  Utf8String pixelShaderVersion;
  Utf8String vertexTextureSupport;
};

struct SoundDeviceRecord {
  Utf8String description;
  Utf8String deviceGuid;
  Utf8String driverName;
  Utf8String driverVersion;
  Utf8String driverLanguage;
  Utf8String driverDate;
};

struct InputDeviceRecord {
  Utf8String instanceGuid;
  Utf8String instanceName;
  Utf8String capabilities;
};

struct DriveRecord {
  Utf8String root;
  Utf8String typeKey;
  Utf8String totalSpace;
  Utf8String freeSpace;
};

struct InstalledProductEntry {
  Utf8String displayName;
  Utf8String installLocation;
};

// What the diagnostics pass gives: the texts it could read and its two device lists.
struct DiagnosticsFacts {
  Utf8String operatingSystem;
  Utf8String processor;
  Utf8String bios;
  Utf8String language;
  Utf8String directXVersion;
  std::vector<DisplayDeviceRecord> displays;
  std::vector<SoundDeviceRecord> sounds;
};

// The registry key of one product title: each value only when it could be read.
struct ProductKeyFacts {
  Utf8String title;
  std::optional<uint32_t> language;
  std::optional<uint32_t> region;
};

// The processes listed at most, as many as the process list holds.
inline constexpr size_t MAX_LISTED_PROCESSES = 1024;

struct RunningProcess {
  Utf8String modulePath;
  uint32_t processId = 0;
};

struct MacSystemInfo {
  Utf8String model;
  int32_t major = 0;
  int32_t minor = 0;
  Utf8String release;
  Utf8String build;
  int32_t bits = 0;
};

// The wrapper's own texts; present only when the wrapper is.
struct MacFacts {
  std::optional<MacSystemInfo> systemInfo;
  std::optional<Utf8String> version;
  bool mtgl = false;
  std::optional<Utf8String> statusReport;
};

struct SystemFacts {
  // Empty when the Documents folder cannot be had.
  Utf8String documentsFolder;

  DiagnosticsFacts diagnostics;
  std::vector<InputDeviceRecord> inputs;
  // Used only where the diagnostics left the text empty.
  Utf8String osNameFallback;
  Utf8String cpuBrandFallback;

  uint32_t logicalCores = 0;
  // 0 when it cannot be had.
  uint32_t physicalCores = 0;
  uint64_t totalPhysicalMemory = 0;
  uint64_t totalVirtualMemory = 0;
  uint64_t totalPageFile = 0;
  std::vector<DriveRecord> drives;

  // Titles of the visible top-level windows, in the order the desktop lists them.
  std::vector<Utf8String> windowTitles;
  // Display names of the uninstall entries, in enumeration order (empty ones included).
  std::vector<Utf8String> installedNames;
  std::vector<InstalledProductEntry> installedProducts;
  // In enumeration order.
  std::vector<RunningProcess> processes;

  std::vector<ProductKeyFacts> productKeys;
  std::optional<int32_t> proxyEnable;
  std::optional<Utf8String> proxyServer;
  std::optional<Utf8String> proxyOverride;

  std::optional<MacFacts> mac;
};

}  // namespace orvyn::sysinfo
