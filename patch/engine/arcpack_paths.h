#pragma once
// Names of the ArcPack data, index and database files below the game folder.

#include <cstddef>
#include <cstdint>

#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

using foundation::Utf8String;

inline constexpr const char* PLATFORM_WORDS[] = {"win32", "ps3", "ps4"};
inline constexpr int PLATFORM_WORD_COUNT = 3;
inline constexpr const char* LANGUAGE_WORDS[] = {"chs", "ko"};
inline constexpr int LANGUAGE_WORD_COUNT = 2;

namespace ArcPackPaths {

// "orvyn" for sub id 0, else "ex" + the sub id's high byte.
Utf8String FolderWord(uint16_t subId);

// <game>/arcpack/<folder>/<cc><ssss>.<platform>[.d].dat<n>
Utf8String MakeDataFilePath(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId,
                            uint32_t fileNumber, const char* platformWord, int dataFileOption);

// The part of a path built by these functions that lies below the game folder ("arcpack/...");
// empty for a path that does not start with the game folder.
Utf8String BelowGameFolder(const Utf8String& gameFolder, const Utf8String& path);

// The first existing set among the 18 suffix candidates; empty when none exists (the out word
// is then left alone).
Utf8String FindDataFile(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId,
                        uint32_t fileNumber, Utf8String* platformWord, bool secondExtension);
Utf8String FindIndexFile(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId);
Utf8String FindDatabaseFile(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId);

// "_0a0100.win32.ardb" -> category 0x0a, value 0x0a0100 (sub id in the low 16 bits).
bool ParseFileName(const Utf8String& path, uint16_t* categoryId, uint32_t* value);
bool PlatformOfName(const Utf8String& path, int* index);
// The text's hexadecimal digits as a number (no digits give 0); false, with the value left alone,
// when any character is not a hexadecimal digit.
bool ParseHexDigits(const char* text, size_t length, uint32_t* value);
// -1 when any character is not a hexadecimal digit.
int ParseHex(const Utf8String& text);

}  // namespace ArcPackPaths

// The local date as YYYYMMDD and the time as HHMMSS00.
int LocalDateNumber();
int LocalTimeNumber();
int FormatLocalDate(char* buffer, size_t size);
int FormatLocalTime(char* buffer, size_t size);

}  // namespace orvyn::patch
