#pragma once
// The registry's keys and their DWORD and string values, under HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER. On Windows it is the system's registry, read and written in the view asked
// for. On Linux it is a file-backed stand-in: each key is a folder under
// $XDG_CONFIG_HOME/halcyon-registry/<HKLM|HKCU>/<key path>, each value a file in it named
// "<value>.REG_DWORD" (decimal text) or "<value>.REG_SZ" (UTF-8 bytes), and there is one view
// only. Names and string values are UTF-8.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

enum class RegistryValueType : uint32_t { String = 1, Dword = 4 };

// Which of the two views a 64-bit system keeps of HKEY_LOCAL_MACHINE\SOFTWARE: the program's own
// (as a key opened without a view flag), or the 32-bit or 64-bit one by name.
enum class RegistryView { Native, Bits32, Bits64 };

class Registry {
 public:
  // A store of its own below `base` (tests), with one view: on Linux the folder, on Windows the
  // key HKEY_CURRENT_USER\Software\halcyon-registry\<base> with the roots as sub-keys.
  explicit Registry(std::filesystem::path base);
  // The machine's registry (on Linux the store below $XDG_CONFIG_HOME, else $HOME/.config,
  // /halcyon-registry), in the program's own view.
  static Registry Default();
  // The same registry seen through another view.
  Registry InView(RegistryView view) const;

  // Key paths use '\' (or '/') between components; empty components are ignored. A component of
  // "." or "..", or one with a control character, makes the key invalid: every operation on it
  // fails.
  bool KeyExists(RegistryRoot root, std::string_view keyPath) const;
  bool CreateKey(RegistryRoot root, std::string_view keyPath);
  // Deletes a key that has no sub-keys, with its values (as the system call does).
  bool DeleteKey(RegistryRoot root, std::string_view keyPath);
  std::vector<std::string> ListSubkeys(RegistryRoot root, std::string_view keyPath) const;
  // Names of the key's values of every type, sorted (on Linux each file "<value>.REG_<type>",
  // whatever the type); the unnamed (default) value is "".
  std::vector<std::string> ListValues(RegistryRoot root, std::string_view keyPath) const;

  std::optional<RegistryValueType> GetValueType(RegistryRoot root, std::string_view keyPath,
                                                std::string_view name) const;
  // Answers nothing when the key or the value is missing or the value has the other type.
  std::optional<uint32_t> ReadDword(RegistryRoot root, std::string_view keyPath,
                                    std::string_view name) const;
  std::optional<std::string> ReadString(RegistryRoot root, std::string_view keyPath,
                                        std::string_view name) const;
  // Writing creates the key; a value of the other type under the same name is replaced.
  bool WriteDword(RegistryRoot root, std::string_view keyPath, std::string_view name,
                  uint32_t value);
  bool WriteString(RegistryRoot root, std::string_view keyPath, std::string_view name,
                   std::string_view value);
  bool DeleteValue(RegistryRoot root, std::string_view keyPath, std::string_view name);

 private:
  std::optional<std::filesystem::path> KeyFolder(RegistryRoot root, std::string_view keyPath) const;
  std::optional<std::filesystem::path> ValueFile(RegistryRoot root, std::string_view keyPath,
                                                 std::string_view name,
                                                 RegistryValueType type) const;
  bool WriteValue(RegistryRoot root, std::string_view keyPath, std::string_view name,
                  RegistryValueType type, std::string_view bytes);

  std::filesystem::path m_base;  // empty: the system's registry (Windows)
  // The view of the system's registry (Windows).
  [[maybe_unused]] RegistryView m_view = RegistryView::Native;
};

}  // namespace orvyn::platform
