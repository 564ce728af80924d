#pragma once
// After a restore the game must not replay its opening movie: the game configuration file's
// "CutsceneMovieOpening" value is set to 1, and a missing file is created with a default text
// that says so.

#include <string>
#include <string_view>

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

// The zero byte at its end is part of the file (the array's own terminator is not).
inline constexpr char DEFAULT_GAME_CONFIG_BYTES[] =
    "<HALCYON Config File>\r\n<Version>\r\nGuidVersion\t538050324\r\nConfigVersion\t2\r\n"
    "CutsceneMovieOpening\t1\0";
inline constexpr std::string_view DEFAULT_GAME_CONFIG_TEXT{DEFAULT_GAME_CONFIG_BYTES,
                                                           sizeof DEFAULT_GAME_CONFIG_BYTES - 1};

enum class GameConfigAdjustment {
  Created,    // it was missing
  Changed,    // its 0 became 1
  Unchanged,  // no key, no 0 or 1 on the key's line, or already 1
  Failed,     // it could not be read or written; it is as it was
};

// Through the user folder held open, the one the restore wrote into: a folder that another
// program moves away or replaces by a link meanwhile sends nothing elsewhere.
GameConfigAdjustment AdjustGameConfig(BackupFolder& userFolder);

}  // namespace orvyn::configbackup
