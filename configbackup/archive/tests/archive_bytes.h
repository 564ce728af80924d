#pragma once
// Archives built byte by byte for the reader's tests, with a correct header (size and checksum)
// unless a test spoils it on purpose.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup::testing {

// The user folder, the archive and a character folder most tests back up and restore.
inline const std::string kUser = "/docs/My Games/HALCYON - Tidewake";
inline const std::string kArchive = "/backup/ORVYNconf.fea";
inline const std::string kFolder = kUser + "/ORVYN_CHR00000000000000A1";

// The zlib stream of the text; at the default level (-1) as the writer makes it.
std::string Zlib(std::string_view contents, int level = -1);
std::string Hex(std::string_view bytes);

struct ArchiveFile {
  std::u16string name;
  std::string contents;  // deflated into the record; empty with 'missing' gives length 0
  FileTimes times;
  bool missing = false;
};

class ArchiveBytes {
 public:
  ArchiveBytes& U32(uint32_t value);
  ArchiveBytes& U64(uint64_t value);
  ArchiveBytes& Raw(std::string_view bytes);
  // The name's units little-endian, then the terminator unless told otherwise.
  ArchiveBytes& NameBytes(std::u16string_view name, bool terminate = true);
  // A length and the data.
  ArchiveBytes& Record(std::string_view data);
  ArchiveBytes& Common(std::string_view contents) { return Record(Zlib(contents)); }
  ArchiveBytes& MissingCommon() { return U32(0); }
  // A character record with its end offset filled in.
  ArchiveBytes& Character(FileTime newest, uint64_t id, const std::vector<ArchiveFile>& files);
  ArchiveBytes& FileRecord(const ArchiveFile& file);

  size_t Offset() const { return 16 + m_body.size(); }
  ArchiveBytes& PatchU32(size_t offset, uint32_t value);
  // Header (total size, checksum, counts) and body.
  std::string Finish(uint16_t characters, uint16_t commons = 2) const;

 private:
  std::string m_body;
};

}  // namespace orvyn::configbackup::testing
