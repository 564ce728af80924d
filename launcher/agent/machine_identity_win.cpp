/*
 * Reads the DNS host name and the interface table through the Windows API and copies the table's
 * rows into the launcher's own entries. Either read gives none on failure, and ComputeMachineId
 * then hashes whatever remains.
 */
#include "platform/ui/win32_api.h"

#include "launcher/agent/machine_identity_win.h"

// After our names: the system's header gives the interface types as macros of the same values.
#include <iphlpapi.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvyn::launcher {
namespace {

constexpr DWORD HOST_NAME_ROOM = 256;

}  // namespace

std::optional<std::u16string> WindowsMachineIdentitySource::HostName() {
  wchar_t name[HOST_NAME_ROOM] = {};
  DWORD length = HOST_NAME_ROOM;
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &length))
    return std::nullopt;
  // On success length excludes the terminating zero. The cast works because wchar_t is 16 bits
  // wide on Windows.
  return std::u16string(reinterpret_cast<const char16_t*>(name), length);
}

std::optional<std::vector<NetworkInterfaceEntry>> WindowsMachineIdentitySource::Interfaces() {
  ULONG size = 0;
  // Called without a buffer just to learn the size needed, so "insufficient buffer" is the
  // expected answer.
  DWORD status = ::GetIfTable(nullptr, &size, FALSE);
  if (status != ERROR_INSUFFICIENT_BUFFER && status != NO_ERROR)
    return std::nullopt;
  // Rows are read as the system laid them out; the buffer keeps their alignment.
  std::vector<uint64_t> buffer((size + sizeof(uint64_t) - 1) / sizeof(uint64_t) + 1);
  auto* table = reinterpret_cast<MIB_IFTABLE*>(buffer.data());
  // Tells the second call the real room, which is rounded up with a spare element: 860 bytes asked
  // for give 109 elements, or 872 bytes. If the table has outgrown even that, the call fails and
  // the result is none.
  size = static_cast<ULONG>(buffer.size() * sizeof(uint64_t));
  if (::GetIfTable(table, &size, FALSE) != NO_ERROR)
    return std::nullopt;
  std::vector<NetworkInterfaceEntry> entries;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IFROW& row = table->table[i];
    NetworkInterfaceEntry entry;
    entry.type = row.dwType;
    // Capped at the row's fixed array, so a larger reported length cannot read past it.
    const DWORD addressLength = std::min<DWORD>(row.dwPhysAddrLen, MAXLEN_PHYSADDR);
    entry.address.assign(row.bPhysAddr, row.bPhysAddr + addressLength);
    const DWORD descriptionLength = std::min<DWORD>(row.dwDescrLen, MAXLEN_IFDESCR);
    entry.description.assign(reinterpret_cast<const char*>(row.bDescr), descriptionLength);
    entries.push_back(std::move(entry));
  }
  return entries;
}

MachineId ComputeMachineId() {
  WindowsMachineIdentitySource source;
  return ComputeMachineId(source);
}

}  // namespace orvyn::launcher
