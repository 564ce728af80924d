/*
 * Picks the patch client's nine texts by the argument count: a full set is passed on as it stands,
 * a short one is completed from the other inputs, and a text too long for its field gives nothing
 * rather than a cut one.
 */
#include "boot/core/boot_patch_settings.h"

#include "boot/core/wide_text.h"
#include "foundation/system/path_helper.h"

namespace orvyn::boot {
namespace {

// Both counts include the program's own name in front, so eight given arguments make 9 and two
// make 3.
constexpr size_t RAW_SETTINGS_ARGUMENTS = 9;
constexpr size_t MOST_OWN_ARGUMENTS = 3;

// Strictly less leaves room for the terminator: 259 fits, 260 does not. Both forms are measured
// because one character can take several bytes in UTF-8.
bool FitsFolderField(const std::u16string& wide, const std::string& utf8) {
  return wide.size() < BOOT_FOLDER_FIELD && utf8.size() < BOOT_FOLDER_FIELD;
}

}  // namespace

std::optional<BootPatchSettings> BuildBootPatchSettings(const BootPatchInputs& inputs) {
  const size_t count = inputs.arguments.size();
  if (count == RAW_SETTINGS_ARGUMENTS) {
    BootPatchSettings raw;
    for (size_t i = 0; i < raw.size(); ++i)
      raw[i] = inputs.arguments[i];
    return raw;
  }
  if (count > MOST_OWN_ARGUMENTS)
    return std::nullopt;

  if (inputs.bootVersion.size() >= BOOT_VERSION_FIELD)
    return std::nullopt;
  std::u16string downloads = inputs.userPath + u"/downloads";
  const std::string downloadsUtf8 = Narrow(downloads);
  std::u16string bootFolder = inputs.bootProgramPath;
  foundation::PathHelper::RemoveLastComponent(bootFolder);
  const std::string bootFolderUtf8 = Narrow(bootFolder);
  if (!FitsFolderField(downloads, downloadsUtf8) || !FitsFolderField(bootFolder, bootFolderUtf8))
    return std::nullopt;

  BootPatchSettings settings;
  settings[0] = count > 0 ? inputs.arguments[0] : std::string();
  settings[1] = "boot";
  settings[2] = inputs.host;
  settings[3] = std::to_string(inputs.port);
  settings[4] =
      inputs.repositoryOverride.empty() ? BOOT_REPOSITORY_PREFIX : inputs.repositoryOverride;
  settings[5] = inputs.bootVersion;
  settings[6] = downloadsUtf8;
  settings[7] = bootFolderUtf8;
  settings[8] = "http";
  return settings;
}

}  // namespace orvyn::boot
