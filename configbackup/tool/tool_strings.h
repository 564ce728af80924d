#pragma once
// The backup tool's string table: a text is its base number plus the UI language (Japanese,
// English, German, French). The table has no Chinese texts; under the Chinese UI language the
// tool shows its English ones rather than empty buttons and boxes. Windows reads it from the
// program's string table, Linux from the table compiled in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sysinfo/commons/ui_language.h"

namespace orvyn::configbackup {

inline constexpr uint32_t IDS_INFO_BACKUP = 104;
inline constexpr uint32_t IDS_INFO_RESTORE = 140;
inline constexpr uint32_t IDS_TOOL_TITLE = 150;
inline constexpr uint32_t IDS_BACKUP_BUTTON = 160;
inline constexpr uint32_t IDS_RESTORE_BUTTON = 170;
inline constexpr uint32_t IDS_CLOSE_BUTTON = 180;
inline constexpr uint32_t IDS_INFO_TOP = 190;
inline constexpr uint32_t IDS_SAVE_PICKER_TITLE = 200;
inline constexpr uint32_t IDS_BACKUP_CONFIRM = 210;
inline constexpr uint32_t IDS_BACKUP_CONFIRM_CAPTION = 220;
inline constexpr uint32_t IDS_BACKUP_DONE = 230;
inline constexpr uint32_t IDS_BACKUP_DONE_CAPTION = 240;
inline constexpr uint32_t IDS_OPEN_PICKER_TITLE = 300;
inline constexpr uint32_t IDS_RESTORE_CONFIRM = 310;
inline constexpr uint32_t IDS_RESTORE_CONFIRM_CAPTION = 320;
inline constexpr uint32_t IDS_RESTORE_DONE = 330;
inline constexpr uint32_t IDS_RESTORE_DONE_CAPTION = 340;
inline constexpr uint32_t IDS_NO_OVERWRITE_OLDER = 350;
inline constexpr uint32_t IDS_ERROR_CAPTION = 500;
inline constexpr uint32_t IDS_ERROR_NO_USER_FOLDER = 510;
inline constexpr uint32_t IDS_ERROR_CREATE_ARCHIVE = 520;
inline constexpr uint32_t IDS_ERROR_OPEN_ARCHIVE = 530;
inline constexpr uint32_t IDS_ERROR_NO_CHARACTER = 540;
inline constexpr uint32_t IDS_ERROR_CORRUPT_ARCHIVE = 550;
inline constexpr uint32_t IDS_ERROR_WRITE_SETTINGS = 560;

// The UTF-16 units a text is loaded into, its terminator included.
inline constexpr size_t TOOL_STRING_UNITS = 2048;

// The language whose texts the table gives for a UI language: Chinese reads English.
uint32_t TableLanguage(sysinfo::UiLanguage language);

// The string number of a base number in the process's UI language.
uint32_t LocalizedStringId(uint32_t baseId);
// The text of a string number; empty for a number the table does not hold.
std::u16string LoadConfigToolString(uint32_t id);
// The text of a base number in the process's UI language.
std::u16string LoadLocalizedString(uint32_t baseId);

}  // namespace orvyn::configbackup
