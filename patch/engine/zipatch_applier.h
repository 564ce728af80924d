#pragma once
// Installs one patch file into the game folder: binds the reader's slots to the data-file and
// game-file changes, checks the target first, and afterwards records the repository and
// refreshes the database files.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "foundation/files/win32_file.h"
#include "patch/engine/content_decode_ahead.h"
#include "patch/engine/game_file_operations.h"
#include "patch/engine/output_file_cache.h"
#include "patch/engine/patch_consumer.h"
#include "patch/engine/zipatch_reader.h"

namespace orvyn::patch {

class ZiPatchApplier : public PatchConsumer,
                       private ChunkLookAhead,
                       private WritesBehind,
                       private AddWriter {
 public:
  using IndexCallback =
      std::function<bool(const Utf8String& indexPath, const Utf8String& patchPath, int)>;

  struct InstallRecord {
    ZiPatchHeader header;
    int64_t growth = 0;
    uint64_t peakGrowth = 0;
    uint64_t foldersMade = 0;
    uint64_t foldersRemoved = 0;
  };

  ZiPatchApplier(const Utf8String& patchPath, const Utf8String& targetFolder, int flagA = -1,
                 int flagB = -1, const Utf8String& deleteListPath = Utf8String(),
                 int platformId = -1, bool indexCallbackFlag = false,
                 IndexCallback indexCallback = nullptr, void* userData = nullptr,
                 uint64_t windowCapacity = ZIPATCH_WINDOW_CAPACITY);
  ~ZiPatchApplier() override;

  void SetDataFileOption(int option) { m_dataFileOption = option; }
  // Helpers that decode the content of game-file adds ahead of the walk; by default one for each
  // processor the process may use besides the walk's (ContentDecodeAhead::HelpersForProcess).
  void SetDecodeHelpers(unsigned helpers) { m_decodeHelpers = helpers; }
  // Every game file the patch adds is written beside its target and put in its place whole once
  // done (the boot programs): a stop on the way leaves the old file, never a cut one.
  void SetReplaceFilesWhole(bool whole) { m_outputFile.SetReplaceWhole(whole); }
  // The adds of blocks to data files and of content to game files hand their writes to a thread
  // of their own, made while the walk reads and decodes what follows; every report, check,
  // failure and change to the disk stays as without it. The reader's OnProgress must then only
  // take note (its answer to a report held back for the writes comes too late to stop anything).
  void SetWriteBehind(bool on);
  bool Apply(int mode, CancelRecord* user) override;

  // The cached data file of the set, opened ("r+b", else created "w+b") on first use.
  foundation::Win32File* OpenDataFile(uint16_t categoryId, uint16_t subId, uint32_t fileNumber);
  void CloseAllDataFiles();

  ZiPatchReader& Reader() { return m_reader; }
  const InstallRecord& Record() const { return m_record; }
  uint32_t OpenDataFileCount() const { return static_cast<uint32_t>(m_dataFiles.size()); }
  uint64_t DataFileOpens() const { return m_dataFileOpens; }
  uint64_t OutputFileOpens() const { return m_outputFile.OpenCount(); }
  int PlatformId() const { return m_platformId; }
  uint32_t RepositoryId() const { return m_repositoryId; }
  void* UserData() const { return m_userData; }
  // The reader refuses a wrong-magic patch outside this folder without deleting it.
  void SetDownloadFolder(const Utf8String& folder) { m_reader.SetDownloadFolder(folder); }

 private:
  using DataFileKey = std::tuple<uint16_t, uint16_t, uint32_t>;
  struct DataFile {
    std::unique_ptr<foundation::Win32File> file;
    // Named by the detail text of a failure to write it.
    Utf8String path;
  };
  // OpenDataFile's file with its path.
  DataFile* OpenDataFileOf(uint16_t categoryId, uint16_t subId, uint32_t fileNumber);

  bool PreCheck();
  bool RunIndexCallbacks();
  bool Walk(int mode);
  void RecordRepository();
  bool RefreshDatabaseFiles();
  bool WriteDeleteList(const char* text);

  int HandleFhdr(const ZiPatchHeader& header);
  int HandleAdir(const Utf8String& path);
  int HandleDeld(const Utf8String& path);
  int HandleDataCommand(std::unique_ptr<ArpkCommand>& command, ClearRecord* clearRecord);
  bool HasRoomForFill(foundation::Win32File& file, const ArpkCommand& command);
  int HandleFileOperation(std::unique_ptr<ArpkCommand>& command);
  bool JoinTarget(const Utf8String& path, Utf8String* out);
  void Grow(int64_t bytes);
  // The content of game-file adds ahead of the walk goes to helpers to be decoded.
  bool OnChunkAhead(uint64_t offset, const uint8_t* chunk, uint64_t length) override;
  void LetGoOfFile() override;
  uint64_t WritesPosted() const override;
  uint64_t WritesMade() const override;
  const WriteBehind::Failure* CatchUp() override;
  void PostWrite(foundation::Win32File& file, const uint8_t* bytes, uint64_t count, uint64_t offset,
                 std::shared_ptr<const void> keep, const Utf8String& path) override;
  void PostFile(FilePlace place, const uint8_t* bytes, uint64_t count,
                std::shared_ptr<const void> keep, const Utf8String& path) override;
  bool WritesTo(const Utf8String& path) const override {
    return m_writeBehind && m_writeBehind->Touches(path);
  }
  bool WaitForWrites() override { return CatchUp() == nullptr; }
  // What the walk has reached, for a write of the command handed over now.
  WriteBehind::Step StepNow(char letter, const Utf8String& path) const;
  int PostDataBlocks(const DataFile& file, const ArpkCommand& command);
  WriteBehind& Writer();

  ZiPatchReader m_reader;
  InstallRecord m_record;
  uint32_t m_repositoryId = 0xFFFFFFFFu;
  bool m_measuring = false;
  int m_dataFileOption = 0;
  uint64_t m_clusterSize = 0;
  uint64_t m_freeSpace = 0;
  uint64_t m_dataFileOpens = 0;
  int m_platformId;
  bool m_indexCallbackFlag;
  IndexCallback m_indexCallback;
  void* m_userData;
  std::map<DataFileKey, DataFile> m_dataFiles;
  OutputFileCache m_outputFile;
  Utf8String m_deleteListPath;
  foundation::Win32File m_deleteList;
  Utf8String m_repositoryListPath;
  // Made on the first add worth decoding ahead, when the process has processors to spare.
  std::unique_ptr<ContentDecodeAhead> m_decodeAhead;
  bool m_decodeAheadTried = false;
  unsigned m_decodeHelpers = ContentDecodeAhead::HelpersForProcess();
  bool m_writesBehind = false;
  std::unique_ptr<WriteBehind> m_writeBehind;  // made on the first write handed over
};

}  // namespace orvyn::patch
