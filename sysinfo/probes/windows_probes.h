#pragma once
// Windows only: the report's facts from the system's own interfaces (the diagnostics provider,
// Direct3D 9, DXGI, DirectInput 8, the version, memory, drive and process calls). Each leaves its
// facts empty, or SYSTEM_UNKNOWN, where the system answers nothing.
#include <optional>
#include <vector>

#include "sysinfo/probes/windows_version_name.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// The diagnostics provider's system texts and its display and sound devices.
DiagnosticsFacts QueryDxDiagProvider();

// Shader versions and vertex-texture support of the displays Direct3D 9 names alike.
void QueryD3D9Caps(std::vector<DisplayDeviceRecord>& displays);
// Dedicated and shared video memory of the displays that a DXGI output names alike.
void QueryDxgiAdapterMemory(std::vector<DisplayDeviceRecord>& displays);

// The attached DirectInput 8 devices of every class.
std::vector<InputDeviceRecord> QueryInputDevices();

// The version API's answers; nothing when it gives none.
std::optional<WindowsVersionFacts> QueryWindowsVersion();
uint32_t CountLogicalProcessors();
// 0 when the system cannot tell.
uint32_t CountProcessorCores();
struct MemoryStatus {
  uint64_t physical = 0;
  uint64_t virtualSpace = 0;
  uint64_t pageFile = 0;
};
MemoryStatus QueryMemoryStatus();
// The fixed, network and RAM drives, A to Z.
std::vector<DriveRecord> CollectDrives();
// The main module of every process this user may open, in the system's order.
std::vector<RunningProcess> ListRunningProcesses();

}  // namespace orvyn::sysinfo
