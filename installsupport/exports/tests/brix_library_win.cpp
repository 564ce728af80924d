#include "platform/ui/win32_api.h"

#include <string>

#include "installsupport/exports/tests/brix_library.h"
#include "platform/core/utf8_wide_win.h"

namespace orvyn::installsupport {
namespace {

// The library is built beside the test program; the build names it by its Linux path.
std::wstring LibraryPath() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
  const std::string built = BRIX_FIND_FILE_LIBRARY;
  return self.substr(0, self.find_last_of(L"\\/") + 1) +
         platform::WideFromUtf8(built.substr(built.find_last_of('/') + 1));
}

}  // namespace

LoadedLibrary::LoadedLibrary() {
  m_handle = ::LoadLibraryW(LibraryPath().c_str());
  if (m_handle == nullptr)
    m_problem = "LoadLibraryW failed with " + std::to_string(::GetLastError());
}

LoadedLibrary::~LoadedLibrary() {
  if (m_handle != nullptr)
    ::FreeLibrary(static_cast<HMODULE>(m_handle));
}

void* LoadedLibrary::Symbol(const char* name) const {
  if (m_handle == nullptr)
    return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

// The names of the export directory of the image as it is mapped.
std::vector<std::string> LoadedLibrary::ExportedNames() const {
  std::vector<std::string> names;
  if (m_handle == nullptr)
    return names;
  const auto* base = static_cast<const BYTE*>(m_handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (entry.VirtualAddress == 0)
    return names;
  const auto* directory =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* nameOffsets = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  for (DWORD i = 0; i < directory->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + nameOffsets[i]));
  // Exports by ordinal alone would have no name in the list: count them in as such.
  for (DWORD i = directory->NumberOfNames; i < directory->NumberOfFunctions; ++i)
    names.emplace_back("<ordinal only>");
  return names;
}

}  // namespace orvyn::installsupport
