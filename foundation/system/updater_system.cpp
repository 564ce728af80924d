/*
 * Answers the updater's questions about the environment, the Documents folder, the region and the
 * language. Most questions are split in two: a thin function fetches a value from the platform,
 * and a pure one maps it to a number, as GameLanguageFromUserLangId does with
 * GameLanguageForLangId. The pure half can be tested without the system. Failure is reported as
 * false, 1, -1 or null depending on the function, while the region and language mappings fall back
 * to a fixed number.
 */
#include "foundation/system/updater_system.h"

#include <clocale>
#include <optional>
#include <string>

#include "foundation/system/language_region.h"
#include "foundation/system/path_helper.h"
#include "platform/core/environment.h"
#include "platform/system/known_folders.h"
#include "platform/system/locale.h"

namespace orvyn::foundation {

bool ReadEnvironmentVariable(const char* name, Utf8String& value) {
  // A null name counts as an unset variable and never reaches the platform call.
  const std::optional<std::string> text =
      name != nullptr ? platform::GetEnvironmentValue(name) : std::nullopt;
  if (!text)
    return false;
  value = text->c_str();
  return true;
}

bool GetUserNameFromEnvironment(Utf8String& value) {
  return ReadEnvironmentVariable("USERNAME", value);
}

bool GetTempFolderFromEnvironment(Utf8String& value) {
  return ReadEnvironmentVariable("TEMP", value);
}

bool AssignDocumentsFolder(Utf8String& text) {
  // False means either that the text was not empty or that there is no folder; the caller cannot
  // tell which.
  if (!text.IsEmpty())
    return false;
  auto documents = platform::GetDocumentsFolder();
  if (!documents)
    return false;
  text = documents->c_str();
  return true;
}

int32_t GetDocumentsFolder(std::u16string& output) {
  auto documents = platform::GetDocumentsFolder();
  if (!documents)
    return 1;
  std::u16string folder;
  Utf8String(documents->c_str()).ToWideString(folder);
  PathHelper::ToForwardSlashes(folder);
  // The separators are converted first, so this one test also catches a trailing backslash:
  // "C:\Docs\" becomes "C:/Docs/", then "C:/Docs". Only one separator is removed.
  if (!folder.empty() && folder.back() == u'/')
    folder.pop_back();
  output = folder;
  return 0;
}

int32_t FileSystemKindForName(std::string_view name) {
  if (name == "NTFS")
    return 1;
  if (name == "FAT" || name == "FAT12" || name == "FAT16" || name == "FAT32")
    return 12;
  if (name == "CDFS")
    return 6;
  if (name == "UDF")
    return 5;
  if (name == "EXFAT")
    return 13;
  return -1;
}

int32_t GetDocumentsFileSystemKind() {
  Utf8String documents;
  // A folder text of two bytes or fewer, such as a bare "C:", is answered with -1 before the
  // volume is asked.
  if (!AssignDocumentsFolder(documents) || documents.ByteLength() <= 2)
    return -1;
  auto name = platform::GetVolumeFileSystemName(documents.CStr());
  return name ? FileSystemKindForName(*name) : -1;
}

const char16_t* GetTitleFolderName(bool beta) {
  return beta ? u"HALCYON Beta Version" : u"HALCYON";
}

bool GetMyGamesFolder(Utf8String& text, bool beta) {
  // AssignDocumentsFolder refuses a text that is not empty, so the clearing must come first. It
  // also means that the caller's old text is gone even when this returns false.
  text.Clear();
  if (!AssignDocumentsFolder(text))
    return false;
  // Folders are joined with '/', the separator of this platform.
  text += "/My Games/";
  text += Utf8String(GetTitleFolderName(beta));
  return true;
}

int32_t DetectRegionInRange() {
  int32_t region = DetectRegion();
  // A stored region is not limited by DetectRegion, so 0, 4 or 7 all become 1 here.
  return region >= 1 && region <= 3 ? region : 1;
}

int32_t RegionForSystemLcid(uint32_t lcid) {
  // These are whole identifiers, not language families: French 3084 is grouped with 1033 and 4105
  // in region 2, while German 1031 is unlisted and gets 3.
  switch (lcid) {
    case 1028:
    case 2052:
    case 3076:
    case 4100:
      return 4;
    case 1033:
    case 3084:
    case 4105:
      return 2;
    case 1041:
      return 1;
    default:
      return 3;
  }
}

int32_t RegionFromSystemLcid() {
  return RegionForSystemLcid(platform::GetSystemDefaultLcid());
}

int32_t GameLanguageForLangId(uint16_t langId) {
  switch (langId) {
    case 1041:
      return 0;
    case 1033:
    case 2057:
    case 3081:
    case 4105:
    case 5129:
    case 6153:
    case 7177:
      return 1;
    case 1031:
    case 2055:
    case 3079:
    case 4103:
    case 5127:
      return 2;
    case 1036:
    case 2060:
    case 3084:
    case 4108:
    case 5132:
    case 6156:
      return 3;
    case 2052:
    case 4100:
      return 4;
    case 1028:
    case 3076:
      return 5;
    default:
      break;
  }
  // The low ten bits of a language identifier are its primary language, and 9 is English. 9225 is
  // 0x2409, which leaves 9 and gives 1; 9226 leaves 10 and falls through to 0.
  if (langId >= 8201 && langId <= 13321 && (langId & 0x3FF) == 9)
    return 1;
  return 0;
}

int32_t GameLanguageFromUserLangId() {
  return GameLanguageForLangId(platform::GetUserDefaultLangId());
}

const char* CrtLocaleNameForLanguage(int32_t language) {
  switch (language) {
    case 0:
      return "ja_JP.UTF-8";
    case 1:
      return "en_US.UTF-8";
    case 2:
      return "de_DE.UTF-8";
    case 3:
      return "fr_FR.UTF-8";
    // Both Chinese languages share one locale name, so the name cannot be mapped back to the
    // language.
    case 4:
    case 5:
      return "zh_CN.UTF-8";
    default:
      return nullptr;
  }
}

void SetCrtLocaleForLanguage(int category, int32_t language) {
  // setlocale changes the whole process, so other threads should not be using the locale
  // meanwhile. If the C library lacks the named locale, the current one stays and the caller is
  // not told.
  if (const char* name = CrtLocaleNameForLanguage(language))
    std::setlocale(category, name);
}

bool ReadRegistryDword(const platform::Registry& registry, platform::RegistryRoot root,
                       std::string_view subKey, std::string_view valueName, uint32_t& value) {
  auto read = registry.ReadDword(root, subKey, valueName);
  if (!read)
    return false;
  value = *read;
  return true;
}

void ToForwardSlashesW(std::u16string& text) {
  PathHelper::ToForwardSlashes(text);
}

}  // namespace orvyn::foundation
