#pragma once
// The nine texts the boot program gives the patch client: its own when it was started with at
// most two arguments, the command line's when with exactly eight.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvyn::boot {

inline constexpr const char* BOOT_REPOSITORY_PREFIX = "zavidazo_vuzozov";
inline constexpr size_t BOOT_VERSION_FIELD = 64;  // bytes with the terminator
inline constexpr size_t BOOT_FOLDER_FIELD = 260;  // characters and bytes with the terminator

using BootPatchSettings = std::array<std::string, 9>;

struct BootPatchInputs {
  std::vector<std::string> arguments;  // as the process received them
  std::string bootVersion;
  std::u16string userPath;
  std::u16string bootProgramPath;
  // The boot version check's server (the publisher's table, or ORVYN_PUBLISHER).
  std::string host;
  uint16_t port = 443;
  // The developer override of the repository; empty keeps the product's.
  std::string repositoryOverride;
};

// Nothing when the arguments are neither at most two nor exactly eight, or a text does not fit.
// The check always goes over verified https, so the port is the https one the table gives.
std::optional<BootPatchSettings> BuildBootPatchSettings(const BootPatchInputs& inputs);

}  // namespace orvyn::boot
