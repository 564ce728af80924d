#pragma once
// The backup archive's two operations: write the player's settings into one archive, and put
// them back from one. Both answer BACKUP_OK or one of the BACKUP_ERR_ codes.

#include <optional>
#include <string>

#include "configbackup/archive/archive_format.h"
#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

struct BackupPlace {
  BackupFileSystem& fs;
  // The game user folder; nothing when no Documents folder is known.
  std::optional<std::string> userFolder;
};

// The common files and every character folder's settings files into the archive at 'path', which
// is replaced only by a complete archive. BACKUP_ERR_NO_USER_FOLDER when the user folder is not a
// folder; BACKUP_ERR_CREATE_ARCHIVE when the archive cannot be written, a settings file that did
// open cannot be read, or the settings do not fit the format.
int WriteBackupArchive(const BackupPlace& place, const std::string& path);

// Checks the whole archive first and touches no file unless all of it is sound
// (BACKUP_ERR_CORRUPT_ARCHIVE). Then restores the common files, the characters that are missing
// locally or newer in the archive (every character when overwriteAll), and adjusts the game
// configuration file, all through the user folder held open. BACKUP_ERR_OPEN_ARCHIVE when the
// archive cannot be opened or read; BACKUP_ERR_NO_USER_FOLDER when the user folder cannot be made;
// BACKUP_ERR_WRITE_SETTINGS when a file or a character folder could not be written, or the
// configuration file could not be adjusted (each file is the old one or the new one). A
// character folder that is a link is replaced by a real folder: nothing outside the user folder
// changes.
int RestoreBackupArchive(const BackupPlace& place, const std::string& path, bool overwriteAll);

}  // namespace orvyn::configbackup
