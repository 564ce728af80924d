#pragma once
// The system look-ups that the updater carries beside the shared language, region and path
// services.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/text/utf8_string.h"
#include "platform/system/registry.h"

namespace orvyn::foundation {

bool ReadEnvironmentVariable(const char* name, Utf8String& value);
bool GetUserNameFromEnvironment(Utf8String& value);    // "USERNAME"
bool GetTempFolderFromEnvironment(Utf8String& value);  // "TEMP"

// Only into an empty text: the Documents folder as the system gives it.
bool AssignDocumentsFolder(Utf8String& text);
// The Documents folder with '/' separators and no trailing '/': 0, or 1 when it cannot be had.
int32_t GetDocumentsFolder(std::u16string& output);

// File-system kinds: 1 NTFS, 5 UDF, 6 CDFS, 12 FAT of any width, 13 exFAT, -1 any other name. The
// comparison is exact, so the mixed-case "exFAT" is -1.
int32_t FileSystemKindForName(std::string_view name);
int32_t GetDocumentsFileSystemKind();

const char16_t* GetTitleFolderName(bool beta);
// <Documents>/My Games/<title folder>; false when the Documents folder is not available.
bool GetMyGamesFolder(Utf8String& text, bool beta);

// Regions: 1 Japan, 2 North America, 3 Europe, 4 China.
int32_t DetectRegionInRange();
int32_t RegionForSystemLcid(uint32_t lcid);
int32_t RegionFromSystemLcid();
// Game languages: 0 Japanese, 1 English, 2 German, 3 French, 4 simplified and 5 traditional
// Chinese.
int32_t GameLanguageForLangId(uint16_t langId);
int32_t GameLanguageFromUserLangId();

// The C library's locale for the category: Japanese, English, German, French or Chinese; other
// language numbers change nothing. The name handed to setlocale, or null.
const char* CrtLocaleNameForLanguage(int32_t language);
void SetCrtLocaleForLanguage(int category, int32_t language);

bool ReadRegistryDword(const platform::Registry& registry, platform::RegistryRoot root,
                       std::string_view subKey, std::string_view valueName, uint32_t& value);
void ToForwardSlashesW(std::u16string& text);

}  // namespace orvyn::foundation
