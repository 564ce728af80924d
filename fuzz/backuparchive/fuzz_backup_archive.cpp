// A backup archive as anyone could hand it to the tool, restored over a player's settings in
// memory. An archive the reader refuses must leave every file as it was; one it takes may write
// only inside the user folder. The first input byte, when odd, has the header's total size and
// checksum made to agree with the rest, so that the records behind them are reached.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/memory_backup_file_system.h"

namespace {

using orvyn::configbackup::MemoryBackupFileSystem;

const std::string kUser = "/docs/My Games/HALCYON - Tidewake";
const std::string kArchive = "/backup/in.fea";

std::map<std::string, std::string> Everything(const MemoryBackupFileSystem& fs) {
  std::map<std::string, std::string> tree;
  for (const std::string& path : fs.PathsUnder("/"))
    tree[path] = fs.FileContents(path).value_or("<folder>");
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryBackupFileSystem fs;
  fs.AddFile(kUser + "/ORVYN_BOOT.cfg", "Language\t1");
  fs.AddFile(kUser + "/ORVYN.cfg", "CutsceneMovieOpening\t0");
  fs.AddFile(kUser + "/ORVYN_CHR0123456789ABCDEF/A.DAT", "local", {1, 1, 1});
  fs.AddFile("/docs/outside.dat", "not the tool's");
  if (size == 0)
    return 0;
  std::string archive(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) != 0 && archive.size() >= orvyn::configbackup::ARCHIVE_HEADER_SIZE) {
    uint32_t sum = 0;
    for (size_t i = orvyn::configbackup::ARCHIVE_HEADER_SIZE; i < archive.size(); ++i)
      sum += static_cast<uint8_t>(archive[i]);
    auto* header = reinterpret_cast<uint8_t*>(archive.data());
    orvyn::configbackup::PutU32(header + 4, static_cast<uint32_t>(archive.size()));
    orvyn::configbackup::PutU32(header + 8, sum);
  }
  fs.AddFile(kArchive, archive);
  const auto before = Everything(fs);

  const int result = orvyn::configbackup::RestoreBackupArchive({fs, kUser}, kArchive, true);
  const auto after = Everything(fs);
  if (result != orvyn::configbackup::BACKUP_OK) {
    if (after != before)
      __builtin_trap();
    return 0;
  }
  for (const auto& [path, contents] : after) {
    const bool inside = path.compare(0, kUser.size() + 1, kUser + "/") == 0;
    const auto old = before.find(path);
    if (!inside && (old == before.end() || old->second != contents))
      __builtin_trap();
  }
  return 0;
}
