#include "sysinfo/probes/windows_probes.h"

#include "platform/ui/win32_api.h"

#include <psapi.h>

#include <string>
#include <utility>

#include "platform/core/system_handle_win.h"
#include "platform/system/system_version.h"
#include "sysinfo/probes/com_scope_win.h"
#include "sysinfo/probes/wide_text_win.h"
#include "sysinfo/report/report_format.h"

namespace orvyn::sysinfo {
namespace {

constexpr DWORD kModulePathUnits = 260;

using GetNativeSystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);
using GetProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using GetLogicalProcessorInformationFunction = BOOL(WINAPI*)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION,
                                                             PDWORD);

SYSTEM_INFO NativeSystemInfo() {
  SYSTEM_INFO info = {};
  const LoadedLibrary kernel(L"kernel32.dll");
  if (auto native = kernel.Find<GetNativeSystemInfoFunction>("GetNativeSystemInfo"))
    native(&info);
  else
    ::GetSystemInfo(&info);
  return info;
}

}  // namespace

std::optional<WindowsVersionFacts> QueryWindowsVersion() {
  std::optional<platform::SystemVersion> version = platform::ReadSystemVersion();
  if (!version)
    return std::nullopt;
  WindowsVersionFacts facts;
  static_cast<platform::SystemVersion&>(facts) = std::move(*version);
  facts.processorArchitecture = NativeSystemInfo().wProcessorArchitecture;
  facts.serverR2 = ::GetSystemMetrics(SM_SERVERR2) != 0;
  if (IsVersion6(facts)) {
    const LoadedLibrary kernel(L"kernel32.dll");
    DWORD type = 0;
    if (auto productInfo = kernel.Find<GetProductInfoFunction>("GetProductInfo");
        productInfo && productInfo(facts.major, facts.minor, 0, 0, &type))
      facts.productInfo = type;
  }
  return facts;
}

uint32_t CountLogicalProcessors() {
  SYSTEM_INFO info = {};
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

uint32_t CountProcessorCores() {
  const LoadedLibrary kernel(L"kernel32.dll");
  auto query =
      kernel.Find<GetLogicalProcessorInformationFunction>("GetLogicalProcessorInformation");
  if (!query)
    return 0;
  DWORD bytes = 0;
  query(nullptr, &bytes);
  if (bytes == 0)
    return 0;
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(
      bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1);
  if (!query(entries.data(), &bytes))
    return 0;
  entries.resize(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  uint32_t cores = 0;
  for (const auto& entry : entries) {
    if (entry.Relationship == RelationProcessorCore)
      ++cores;
  }
  return cores;
}

MemoryStatus QueryMemoryStatus() {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  if (!::GlobalMemoryStatusEx(&status))
    return MemoryStatus();
  return MemoryStatus{status.ullTotalPhys, status.ullTotalVirtual, status.ullTotalPageFile};
}

std::vector<DriveRecord> CollectDrives() {
  std::vector<DriveRecord> drives;
  const DWORD letters = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if ((letters & (1u << i)) == 0)
      continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
    DriveKind kind;
    switch (::GetDriveTypeW(root)) {
      case DRIVE_FIXED:
        kind = DriveKind::Fixed;
        break;
      case DRIVE_REMOTE:
        kind = DriveKind::Network;
        break;
      case DRIVE_RAMDISK:
        kind = DriveKind::RamDisk;
        break;
      default:
        continue;
    }
    ULARGE_INTEGER total = {}, free = {};
    std::optional<VolumeSpace> space;
    // A drive whose space cannot be had is listed with its root and type alone.
    if (::GetDiskFreeSpaceExW(root, nullptr, &total, &free))
      space = VolumeSpace{total.QuadPart, free.QuadPart};
    const char rootUtf8[] = {static_cast<char>('A' + i), ':', '\\', '\0'};
    drives.push_back(MakeDriveRecord(rootUtf8, kind, space));
  }
  return drives;
}

std::vector<RunningProcess> ListRunningProcesses() {
  std::vector<RunningProcess> processes;
  DWORD ids[MAX_LISTED_PROCESSES] = {};
  DWORD bytes = 0;
  if (!::EnumProcesses(ids, sizeof(ids), &bytes))
    return processes;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    const platform::OwnedHandle process(
        ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]));
    if (!process.Valid())
      continue;
    HMODULE module = nullptr;
    DWORD needed = 0;
    if (!::EnumProcessModules(process.Get(), &module, sizeof(module), &needed))
      continue;
    wchar_t path[kModulePathUnits] = {};
    const DWORD length = ::GetModuleFileNameExW(process.Get(), module, path, kModulePathUnits);
    // A process that ended meanwhile has no name to show.
    if (length == 0)
      continue;
    processes.push_back({ToUtf8String(std::wstring_view(path, length)), ids[i]});
  }
  return processes;
}

}  // namespace orvyn::sysinfo
