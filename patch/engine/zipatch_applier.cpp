/*
 * Applies a patch to a game folder by walking its chunks once to write, or first to measure and
 * then to write. Apply makes the checks, opens the optional delete list, runs the walk and then
 * refreshes the database files. During the walk, m_reader calls the handlers set in the
 * constructor, which share the open data files, the one open game file and the install record.
 * With writes behind on, some adds are posted to a writer, so handlers that change the disk in
 * other ways wait for those writes first. A look-ahead hook may also hand large file contents to
 * decoding helpers before their command is reached.
 */
#include "patch/engine/zipatch_applier.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/beneath_files.h"
#include "foundation/files/contained_path.h"
#include "foundation/files/disk_space.h"
#include "foundation/files/file_util.h"
#include "foundation/files/path_util.h"
#include "patch/engine/arcpack_data_file.h"
#include "patch/engine/arcpack_paths.h"
#include "patch/engine/byte_order.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/game_file_content.h"
#include "patch/engine/game_file_operations.h"
#include "patch/engine/key_value_file.h"
#include "patch/engine/repository_table.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::FileUtil;
using foundation::PathUtil;
using foundation::Win32File;

// At most eight digits are accepted, so the value fits 32 bits. This reads back what
// RecordRepository stores with %08x: an id of 26 is written as "0000001a" and compared as a number
// again in HandleFhdr.
bool ParseHexText(const std::string& text, uint32_t* value) {
  return !text.empty() && text.size() <= 8 &&
         ArcPackPaths::ParseHexDigits(text.data(), text.size(), value);
}

}  // namespace

// The handlers capture this, so the applier must stay at the same address for as long as the
// reader can call them. A handler reports failure by returning -1, after the cause has been left
// on the error stack.
ZiPatchApplier::ZiPatchApplier(const Utf8String& patchPath, const Utf8String& targetFolder,
                               int flagA, int flagB, const Utf8String& deleteListPath,
                               int platformId, bool indexCallbackFlag, IndexCallback indexCallback,
                               void* userData, uint64_t windowCapacity)
    : PatchConsumer(patchPath, targetFolder, flagA, flagB),
      m_reader(windowCapacity),
      m_platformId(platformId),
      m_indexCallbackFlag(indexCallbackFlag),
      m_indexCallback(std::move(indexCallback)),
      m_userData(userData),
      m_deleteListPath(deleteListPath) {
  Utf8String base = m_targetFolder;
  PathUtil::RemoveTrailingSeparators(base);
  m_repositoryListPath = base + "/repos_list.txt";

  m_reader.OnFhdr = [this](const Utf8String&, const ZiPatchHeader& header, CancelRecord*) {
    return HandleFhdr(header);
  };
  m_reader.OnApfs = [](uint64_t, uint64_t, CancelRecord*) { return 0; };
  // A flag of -1 means not decided yet, so a value given by the caller wins over the patch, and
  // the first option in the patch wins over later ones. With m_flagA at -1, a true sets it to 1
  // and a later false changes nothing. OnAplyDone turns a flag still at -1 into 0.
  m_reader.OnAplyOption1 = [this](bool value, CancelRecord*) {
    if (m_flagA == -1)
      m_flagA = value ? 1 : 0;
    return 0;
  };
  m_reader.OnAplyOption2 = [this](bool value, CancelRecord*) {
    if (m_flagB == -1)
      m_flagB = value ? 1 : 0;
    return 0;
  };
  m_reader.OnAplyDone = [this](CancelRecord*) {
    if (m_flagA == -1)
      m_flagA = 0;
    if (m_flagB == -1)
      m_flagB = 0;
    return 0;
  };
  m_reader.OnAdir = [this](const Utf8String& path, CancelRecord*) { return HandleAdir(path); };
  m_reader.OnDeld = [this](const Utf8String& path, CancelRecord*) { return HandleDeld(path); };
  auto data = [this](std::unique_ptr<ArpkCommand>& command, ClearRecord* record) {
    return HandleDataCommand(command, record);
  };
  m_reader.OnCommandA = data;
  m_reader.OnCommandD = data;
  m_reader.OnCommandE = data;
  m_reader.OnCommandH = data;
  m_reader.OnCommandF = [this](std::unique_ptr<ArpkCommand>& command, ClearRecord*) {
    return HandleFileOperation(command);
  };
  // Only an undecided platform is taken from the patch. It stays set after a measuring walk, so
  // the writing walk that follows starts with it.
  m_reader.OnCommandT = [this](std::unique_ptr<ArpkCommand>& command, ClearRecord*) {
    if (m_platformId == -1)
      m_platformId = command->platformId;
    return 0;
  };
  m_reader.OnCommandI = [](std::unique_ptr<ArpkCommand>&, ClearRecord*) { return 0; };
  m_reader.OnCommandX = [](std::unique_ptr<ArpkCommand>&, ClearRecord*) { return 0; };
  // Mode 1 walks the same patch twice, so what a helper or the writer kept from an earlier walk is
  // reset here. Either object may not exist yet, as both are created on first need.
  m_reader.OnBegin = [this](int) {
    if (m_decodeAhead)
      m_decodeAhead->Begin(m_patchPath);
    if (m_writeBehind)
      m_writeBehind->Reset();
    return 0;
  };
  m_reader.OnEnd = [this](int) {
    LetGoOfFile();
    // A file written whole takes its target's place only when the walk got through: a walk that
    // failed or was cancelled leaves the target as it was.
    if (!m_reader.WalkSucceeded()) {
      m_outputFile.Abandon();
      return 0;
    }
    if (const int code = m_outputFile.Close(); code != 0) {
      ecs::Push(code);
      return -1;
    }
    return 0;
  };
  m_reader.SetLookAhead(this);
}

// The wait must come first: writes handed over refer to open files, and closing those while a
// writer still uses them would break the rule that a file stays open until Wait.
ZiPatchApplier::~ZiPatchApplier() {
  if (m_writeBehind)
    m_writeBehind->Wait();
  CloseAllDataFiles();
  m_deleteList.Close();
}

// Picks out file adds whose content is worth decoding early. A chunk has 8 bytes before the
// command and 4 after it; the command has a 32-byte header, then the path, then the content. A
// chunk of 10000 bytes holds a command of 9988, and with a path of 40 the content is 9916 bytes,
// starting 80 bytes into the chunk. Returning true without calling Add leaves the content to be
// decoded when its command is handled.
bool ZiPatchApplier::OnChunkAhead(uint64_t offset, const uint8_t* chunk, uint64_t length) {
  constexpr uint64_t FRAME = 12;
  constexpr uint64_t FILE_HEADER = 32;
  // The length test must stand before the reads below. At least 44 bytes means the command has its
  // whole 32-byte header, so the path length at byte 24 lies inside the chunk.
  if (m_measuring || length < FRAME + FILE_HEADER || std::memcmp(chunk + 4, "ARPK", 4) != 0)
    return true;
  const uint8_t* command = chunk + 8;
  const uint32_t size = LoadBe32(command);
  const char operation = static_cast<char>(command[5]);
  // FRAME is 64 bits wide, so a huge size cannot wrap the sum into a match. As length is at least
  // 44, a match also proves size is at least 32, which keeps the subtraction of FILE_HEADER below
  // from wrapping.
  if (size + FRAME != length || command[4] != 'F' || operation == 'D' || operation == 'R' ||
      operation == 'M') {
    return true;
  }
  // The path length comes from the patch, so it is held to what the command has room for;
  // otherwise contentLength would wrap to an enormous number.
  const uint32_t pathLength = LoadBe32(command + 24);
  if (pathLength > size - FILE_HEADER)
    return true;
  const uint64_t contentLength = size - FILE_HEADER - pathLength;
  // Small content costs less to decode than to hand over.
  constexpr uint64_t WORTH_HANDING_OVER = 4096;
  uint64_t plainLength = 0;
  if (contentLength < WORTH_HANDING_OVER ||
      !MeasureContent(command + FILE_HEADER + pathLength, contentLength, m_platformId,
                      &plainLength) ||
      plainLength > GameFileContent::KEPT_PLAIN_BYTES ||
      contentLength + plainLength > ContentDecodeAhead::HELD_BYTES / 2) {
    return true;
  }
  // Helpers are created at the first content worth handing over, so a patch without any pays
  // nothing for them. If none are allowed at that moment, the attempt is noted and not repeated.
  // Begin has to be called here because OnBegin ran before the object existed.
  if (!m_decodeAhead) {
    const unsigned helpers = m_decodeAheadTried ? 0 : m_decodeHelpers;
    m_decodeAheadTried = true;
    if (helpers == 0)
      return true;
    m_decodeAhead = std::make_unique<ContentDecodeAhead>(helpers);
    m_decodeAhead->Begin(m_patchPath);
  }
  return m_decodeAhead->Add(offset + 8 + FILE_HEADER + pathLength, contentLength, plainLength,
                            m_platformId);
}

void ZiPatchApplier::SetWriteBehind(bool on) {
  m_writesBehind = on;
  m_reader.SetWritesBehind(on ? this : nullptr);
}

// With no writer created yet, both counts are 0 and so equal, which HandleFileOperation reads as
// nothing left to wait for.
uint64_t ZiPatchApplier::WritesPosted() const {
  return m_writeBehind ? m_writeBehind->Posted() : 0;
}

uint64_t ZiPatchApplier::WritesMade() const {
  return m_writeBehind ? m_writeBehind->Made() : 0;
}

const WriteBehind::Failure* ZiPatchApplier::CatchUp() {
  if (!m_writeBehind)
    return nullptr;
  const WriteBehind::Failure* failure = m_writeBehind->Wait();
  // A failed add to a game file drops the file it wrote, as it would have in place.
  if (failure != nullptr && failure->step.letter == 'F')
    m_outputFile.Abandon();
  return failure;
}

// Takes a copy of the error stack, detail text and counters at the moment of handing over. The
// walk goes on changing all of them before the write is made, and a failure must be reported as it
// would have looked at this point.
WriteBehind::Step ZiPatchApplier::StepNow(char letter, const Utf8String& path) const {
  WriteBehind::Step step;
  ecs::CopyToList(step.codes);
  char message[foundation::ERROR_MESSAGE_SIZE];
  step.message = ecs::CopyMessage(message, sizeof message);
  step.bytesRead = m_reader.BytesRead();
  step.clearedBytes = m_reader.GetClearedBytes();
  step.letter = letter;
  step.code = ERR_ARC_SHORT_WRITE;
  step.path = path;
  return step;
}

// Created at the first write posted, because making a WriteBehind starts its threads.
WriteBehind& ZiPatchApplier::Writer() {
  if (!m_writeBehind)
    m_writeBehind = std::make_unique<WriteBehind>();
  return *m_writeBehind;
}

// The letter F given here and in PostFile is what CatchUp looks at to decide that the open game
// file must be abandoned. Data file writes carry A, so their failure leaves it alone.
void ZiPatchApplier::PostWrite(Win32File& file, const uint8_t* bytes, uint64_t count,
                               uint64_t offset, std::shared_ptr<const void> keep,
                               const Utf8String& path) {
  Writer().Post(file, bytes, count, offset, std::move(keep), StepNow('F', path));
}

void ZiPatchApplier::PostFile(FilePlace place, const uint8_t* bytes, uint64_t count,
                              std::shared_ptr<const void> keep, const Utf8String& path) {
  Writer().PostFile(std::move(place), bytes, count, std::move(keep), StepNow('F', path));
}

// The command is checked here on the walk's own thread, so a bad one fails at once instead of
// through the writer. No keeper is passed, so Post copies the bytes and the command may go away
// afterwards. That copy is limited to COPIED_BYTES, which the caller ensures: 2 MiB is 16384
// blocks of 128 bytes.
int ZiPatchApplier::PostDataBlocks(const DataFile& file, const ArpkCommand& c) {
  uint64_t length = 0;
  uint64_t offset = 0;
  if (const int code = CheckDataBlocks(file.file.get(), c, &length, &offset); code != 0)
    return code;
  if (length == 0)
    return 0;
  Writer().Post(*file.file, c.Data(), length, offset, nullptr, StepNow('A', file.path));
  return 0;
}

void ZiPatchApplier::LetGoOfFile() {
  if (m_decodeAhead)
    m_decodeAhead->LetGo();
}

// Besides refusing a missing folder or an empty patch, this fills two values used later:
// m_clusterSize, which the folder handlers count with, and m_freeSpace, which Walk holds the
// measured peak against.
bool ZiPatchApplier::PreCheck() {
  if (!FileUtil::IsDirectory(m_targetFolder)) {
    ecs::ClearAndPush(ERR_APPLY_NO_TARGET);
    return false;
  }
  if (!FileUtil::IsFile(m_patchPath)) {
    ecs::ClearAndPush(ERR_APPLY_NO_PATCH);
    return false;
  }
  uint64_t size = 0;
  if (!FileUtil::GetSize(m_patchPath, &size) || size == 0) {
    ecs::Push(ERR_APPLY_EMPTY_PATCH);
    return false;
  }
  if (!FileUtil::GetClusterSize(m_targetFolder, &m_clusterSize)) {
    ecs::Push(ERR_APPLY_CLUSTER_SIZE);
    return false;
  }
  if (!FileUtil::GetFreeDiskSpace(m_targetFolder, &m_freeSpace)) {
    ecs::Push(ERR_APPLY_FREE_SPACE);
    return false;
  }
  return true;
}

// The folder is listed afresh on each call, so the call after the walk also finds index files the
// patch added. A callback returning false ends the whole apply with failure.
bool ZiPatchApplier::RunIndexCallbacks() {
  if (!m_indexCallbackFlag || !m_indexCallback)
    return true;
  std::vector<Utf8String> files;
  FileUtil::ListFilesRecursive(files, m_targetFolder, "*.index");
  for (const Utf8String& file : files) {
    if (!m_indexCallback(PathUtil::WithSlashes(file), m_patchPath, 0))
      return false;
  }
  return true;
}

// A partial write counts as a failure, even when the write call itself succeeds.
bool ZiPatchApplier::WriteDeleteList(const char* text) {
  uint32_t length = static_cast<uint32_t>(std::strlen(text));
  uint64_t done = 0;
  return m_deleteList.Write(text, length, &done) && done == length;
}

// Mode 0 writes straight away. Mode 1 parses the patch with m_measuring set, reports the space
// needed, and parses it again to write only if there is room and OnSpaceReport agrees. Any other
// mode returns false without reading the patch.
bool ZiPatchApplier::Walk(int mode) {
  if (mode == 0) {
    m_measuring = false;
    return m_reader.Parse(m_patchPath, m_user);
  }
  if (mode != 1)
    return false;
  m_measuring = true;
  bool ok = m_reader.Parse(m_patchPath, m_user);
  m_measuring = false;
  // The figures are copied out now because the writing walk meets the header again, and HandleFhdr
  // then starts a new record.
  ApplySpaceReport report;
  report.foldersMade = m_record.foldersMade;
  report.foldersRemoved = m_record.foldersRemoved;
  report.growth = m_record.growth;
  report.peakGrowth = m_record.peakGrowth;
  if (!ok) {
    if (ecs::IsEmpty())
      ecs::Push(ERR_APPLY_MEASURE_FAILED);
    return false;
  }
  // With a peak of 700 MB and 500 MB free, the shortfall is 200 MB. The report is still passed on
  // so the listener can show it, but its consent does not override the lack of room: the test of
  // report.ok further down ends the walk.
  if (m_record.peakGrowth > m_freeSpace) {
    ecs::Push(ERR_APPLY_NOT_ENOUGH_SPACE);
    report.ok = false;
    report.shortfall = m_record.peakGrowth - m_freeSpace;
  }
  bool goOn = OnSpaceReport(report, m_user);
  if (!goOn) {
    if (ecs::IsEmpty())
      ecs::Push(ERR_APPLY_SPACE_REFUSED);
    return false;
  }
  if (!report.ok)
    return false;
  return m_reader.Parse(m_patchPath, m_user);
}

// Failing to store the entry does not change the result of the apply. With a delete list path set,
// nothing is stored, matching HandleFhdr, which does not compare ids in that case either.
void ZiPatchApplier::RecordRepository() {
  foundation::ScopedErrorSuppression quiet;
  std::string name;
  bool recordFlag = false;
  if (!RepositoryNameForId(m_repositoryId, &name, &recordFlag) || !recordFlag)
    return;
  if (!m_deleteListPath.IsEmpty())
    return;
  char value[16];
  std::snprintf(value, sizeof value, "%08x", m_repositoryId);
  KeyValueFile::Set(m_repositoryListPath, name, value);
}

// Replaces the database files at the target folder with those in the patch folder, each put where
// FindDatabaseFile finds its place. Apply calls this even after a failed walk. Names that do not
// parse and files without a place are skipped without failing.
bool ZiPatchApplier::RefreshDatabaseFiles() {
  std::vector<Utf8String> installed;
  FileUtil::ListFiles(installed, m_targetFolder, "*.ardb");
  for (const Utf8String& file : installed) {
    if (!FileUtil::Delete(file, false, 0, 0)) {
      ecs::Push(ERR_APPLY_DATABASE_FILES);
      return false;
    }
  }
  std::vector<Utf8String> shipped;
  FileUtil::ListFiles(shipped, m_patchFolder, "*.ardb");
  for (const Utf8String& file : shipped) {
    uint16_t category = 0;
    uint32_t value = 0;
    if (!ArcPackPaths::ParseFileName(file, &category, &value))
      continue;
    // Only the low 16 bits of the parsed number are used for the lookup: 0x00120003 gives 0x0003.
    Utf8String place = ArcPackPaths::FindDatabaseFile(m_targetFolder, category,
                                                      static_cast<uint16_t>(value & 0xffff));
    if (place.IsEmpty())
      continue;
    // The place was found by looking through links; the copy itself follows none, so a planted
    // link cannot take it out of the game folder.
    Utf8String below = ArcPackPaths::BelowGameFolder(m_targetFolder, place);
    if (below.IsEmpty() || !FileUtil::CopyBeneath(file, m_targetFolder, below)) {
      ecs::Push(ERR_APPLY_DATABASE_FILES);
      return false;
    }
  }
  return true;
}

// The delete list must be open before the walk, since HandleFileOperation adds entries to it, and
// its closing tag is written after a failed walk too. The database refresh and the second round of
// callbacks also run whatever the walk returned, but they cannot turn its failure into success.
bool ZiPatchApplier::Apply(int mode, CancelRecord* user) {
  ecs::Clear();
  if (mode != 2 && mode != 3 && !PreCheck())
    return false;
  if (!RunIndexCallbacks())
    return false;
  if (!m_deleteListPath.IsEmpty()) {
    if (!m_deleteList.Open(m_deleteListPath, "wb", 0))
      return false;
    if (!WriteDeleteList("<DeleteList>\n"))
      return false;
  }
  m_applyMode = mode;
  m_user = user;
  bool result = Walk(mode);
  // The list records what is installed: a walk that failed part-way must not claim the patch.
  if (result)
    RecordRepository();
  if (!RefreshDatabaseFiles())
    result = false;
  if (!m_deleteListPath.IsEmpty()) {
    if (!WriteDeleteList("</DeleteList>\n"))
      return false;
    m_deleteList.Close();
  }
  if (!RunIndexCallbacks())
    return false;
  return result;
}

// Runs at the header of each walk, so counts of the measuring walk do not add to those of the
// writing one. OnFileHeader is told once per apply: in mode 0 by the only walk, in mode 1 by the
// measuring walk.
int ZiPatchApplier::HandleFhdr(const ZiPatchHeader& header) {
  m_record = InstallRecord();
  m_record.header = header;
  if (m_applyMode == 0 || m_measuring) {
    if (!OnFileHeader(header.ItemCount(), m_user)) {
      ecs::Push(ERR_APPLY_HEADER_REFUSED);
      return -1;
    }
  }
  if (header.Version() != 3) {
    m_repositoryId = 0;
    return 0;
  }
  m_repositoryId = header.RepositoryId();
  std::string name;
  bool recordFlag = false;
  if (!RepositoryNameForId(m_repositoryId, &name, &recordFlag) || !m_deleteListPath.IsEmpty()) {
    return 0;
  }
  // Only an entry that exists, reads as hex and differs stops the patch; a missing or unreadable
  // one lets it through. The stack then holds the patch's id, the stored id and, last, the error
  // code.
  std::string stored;
  uint32_t storedId = 0;
  if (KeyValueFile::Get(m_repositoryListPath, name, &stored) && ParseHexText(stored, &storedId) &&
      storedId != m_repositoryId) {
    // A patch of another repository would mix two installs: stop before anything changes.
    ecs::Push(static_cast<int>(m_repositoryId));
    ecs::Push(static_cast<int>(storedId));
    ecs::Push(ERR_APPLY_REPOSITORY_MISMATCH);
    return -1;
  }
  return 0;
}

bool ZiPatchApplier::JoinTarget(const Utf8String& path, Utf8String* out) {
  if (foundation::JoinContainedPath(m_targetFolder, path, *out))
    return true;
  ecs::Push(ERR_FILEOP_BAD_PATH);
  ecs::SetMessage(path);
  return false;
}

// growth may fall again, but peakGrowth keeps the highest point, which is what the disk must have
// room for. With clusters of 4096 bytes, three folders made and two removed leave growth at 4096
// and the peak at 12288. The test for a positive value keeps a negative total from becoming a huge
// unsigned one.
void ZiPatchApplier::Grow(int64_t bytes) {
  m_record.growth += bytes;
  if (m_record.growth > 0) {
    m_record.peakGrowth =
        std::max<uint64_t>(m_record.peakGrowth, static_cast<uint64_t>(m_record.growth));
  }
}

// Posted writes are waited for first, so the folder change keeps its place in the order of changes
// to the disk. The measuring walk counts the folder as made without making it. A folder that
// cannot be made does not end the walk: the stack is cleared and 0 returned.
int ZiPatchApplier::HandleAdir(const Utf8String& path) {
  if (m_writesBehind && !WaitForWrites())
    return -1;
  Utf8String folder;
  if (!JoinTarget(path, &folder))
    return -1;
  if (!FileUtil::IsDirectory(folder)) {
    Grow(static_cast<int64_t>(m_clusterSize));
    // Made from the game folder's handle down: a folder swapped for a link since the check above
    // cannot lead it outside.
    if (m_measuring || foundation::CreateFoldersBeneath(
                           m_targetFolder, ArcPackPaths::BelowGameFolder(m_targetFolder, folder)))
      ++m_record.foldersMade;
  }
  ecs::Clear();
  return 0;
}

// As in HandleAdir, a folder that cannot be removed is not a failure of the walk; it is just not
// counted in foldersRemoved.
int ZiPatchApplier::HandleDeld(const Utf8String& path) {
  if (m_writesBehind && !WaitForWrites())
    return -1;
  Utf8String folder;
  if (!JoinTarget(path, &folder))
    return -1;
  // A folder removed must not stay held for the files after it.
  m_outputFile.ForgetFolder();
  if (FileUtil::IsDirectory(folder)) {
    Grow(-static_cast<int64_t>(m_clusterSize));
    if (m_measuring || foundation::RemoveEmptyFolderBeneath(
                           m_targetFolder, ArcPackPaths::BelowGameFolder(m_targetFolder, folder))) {
      ++m_record.foldersRemoved;
    }
  }
  ecs::Clear();
  return 0;
}

Win32File* ZiPatchApplier::OpenDataFile(uint16_t categoryId, uint16_t subId, uint32_t fileNumber) {
  DataFile* data = OpenDataFileOf(categoryId, subId, fileNumber);
  return data != nullptr ? data->file.get() : nullptr;
}

// Each data file is opened once and then found by its key until CloseAllDataFiles. The Win32File
// sits behind a unique_ptr, so its address holds while posted writes refer to it.
ZiPatchApplier::DataFile* ZiPatchApplier::OpenDataFileOf(uint16_t categoryId, uint16_t subId,
                                                         uint32_t fileNumber) {
  DataFileKey key{categoryId, subId, fileNumber};
  auto it = m_dataFiles.find(key);
  if (it != m_dataFiles.end())
    return &it->second;
  Utf8String path = ArcPackPaths::MakeDataFilePath(m_targetFolder, categoryId, subId, fileNumber,
                                                   "win32", m_dataFileOption);
  auto file = std::make_unique<Win32File>();
  // "w+b" would empty a file that exists, so it is used only to create one; an existing file is
  // opened with its content kept.
  const char* mode = FileUtil::IsFile(path) ? "r+b" : "w+b";
  // No link below the game folder is followed: a planted one must not lead a write outside it.
  if (!file->OpenBeneath(m_targetFolder, ArcPackPaths::BelowGameFolder(m_targetFolder, path),
                         mode)) {
    return nullptr;
  }
  ++m_dataFileOpens;
  return &m_dataFiles.emplace(key, DataFile{std::move(file), std::move(path)}).first->second;
}

void ZiPatchApplier::CloseAllDataFiles() {
  m_dataFiles.clear();
}

int ZiPatchApplier::HandleDataCommand(std::unique_ptr<ArpkCommand>& command,
                                      ClearRecord* clearRecord) {
  const ArpkCommand& c = *command;
  // The measuring walk only counts: it opens and creates nothing.
  if (m_measuring)
    return 0;
  if (c.letter == 'H' && c.FileKind() != 'D')
    return 0;
  // Only blocks added to a data file open already, with nothing to fill behind them, go behind
  // the writes before them; every other command waits for those first.
  const bool behind = m_writesBehind && c.letter == 'A' && c.clearCount == 0 &&
                      uint64_t{c.blockCount} * 128 <= WriteBehind::COPIED_BYTES;
  // An add whose file is not open yet still waits, because opening may create the file and so
  // change the disk. Its own blocks are posted afterwards all the same, so only the first add of a
  // run pays for the wait.
  if (m_writesBehind &&
      !(behind && m_dataFiles.count(DataFileKey{c.categoryId, c.subId, c.fileNumber}) != 0) &&
      !WaitForWrites()) {
    return -1;
  }
  DataFile* data = OpenDataFileOf(c.categoryId, c.subId, c.fileNumber);
  if (data == nullptr) {
    if (c.letter == 'A' || c.letter == 'D') {
      ecs::Push(ERR_APPLY_DATA_FILE_OPEN);
      ecs::SetMessage(Utf8String::ConstructFormatted("ArcPack:0x%0x-0x%x-%d", c.categoryId, c.subId,
                                                     static_cast<int>(c.fileNumber)));
    }
    return -1;
  }
  Win32File* file = data->file.get();
  if (!HasRoomForFill(*file, c))
    return -1;
  int code = 0;
  switch (c.letter) {
    case 'A':
      code = behind ? PostDataBlocks(*data, c) : AddDataBlocks(file, c);
      break;
    case 'D':
      // Only consecutive adds share the open game file; a clear between them ends the run.
      if (const int closed = m_outputFile.Close(); closed != 0) {
        ecs::Push(closed);
        return -1;
      }
      code = ClearDataBlocks(file, c, m_platformId, clearRecord);
      break;
    case 'E':
      code = ExpandDataBlocks(file, c, m_platformId);
      break;
    // Only A, D, E and H are routed here by the constructor, so this case is H.
    default:
      code = WriteDataFileHeader(file, c);
      break;
  }
  if (code != 0) {
    // The box of the failure names the file, as it does a game file's.
    ecs::SetMessage(data->path);
    ecs::Push(code);
    return -1;
  }
  return 0;
}

// Installs apply without a measuring walk, so a fill or an expansion is held to the free space of
// its volume here, before it writes: a few bytes of patch must not write zeros until the disk is
// full. The rule is the one every free-space test of the suite uses.
bool ZiPatchApplier::HasRoomForFill(Win32File& file, const ArpkCommand& c) {
  // FillGrowth is 0 when the command needs no extra room, and the disk is then not queried at all.
  const uint64_t growth = FillGrowth(&file, c);
  if (growth == 0)
    return true;
  Utf8String path = ArcPackPaths::MakeDataFilePath(m_targetFolder, c.categoryId, c.subId,
                                                   c.fileNumber, "win32", m_dataFileOption);
  foundation::DiskSpace space;
  if (!FileUtil::GetFreeDiskSpace(path, &space.m_available)) {
    ecs::Push(ERR_APPLY_FREE_SPACE);
    ecs::SetMessage(path);
    return false;
  }
  if (space.HasRoomFor(growth))
    return true;
  ecs::Push(ERR_ARC_NO_ROOM);
  ecs::SetMessage(path);
  return false;
}

int ZiPatchApplier::HandleFileOperation(std::unique_ptr<ArpkCommand>& command) {
  PathUtil::RemoveTrailingSeparators(m_targetFolder);
  if (m_measuring)
    return 0;
  // Only an add to the game file open already, or one that may make a small file whole, goes
  // behind the writes before it; with none of them left to make (or failed), there is nothing to
  // wait for and no path to look at.
  if (m_writesBehind && WritesPosted() != WritesMade() &&
      !(m_dataFiles.empty() && (MayBeMadeWhole(*command, m_outputFile) ||
                                AddsToOpenFile(m_targetFolder, *command, m_outputFile))) &&
      !WaitForWrites()) {
    return -1;
  }
  // Closing is possible here because no posted write can still need these files: if any were open
  // while writes were outstanding, the wait above has finished them or ended the command.
  CloseAllDataFiles();
  // Content a helper decoded ahead, when it decoded exactly these bytes.
  std::unique_ptr<ContentDecodeAhead::Plain> plain;
  const char operation = command->Operation();
  if (m_decodeAhead && operation != 'D' && operation != 'R' && operation != 'M' &&
      command->pathLength <= command->dataLength) {
    // The reader stands at the end of the command's data, so stepping back over the content gives
    // the offset OnChunkAhead passed to Add. For a chunk at 1000 with a path of 40 and content of
    // 9916, Add got 1080, and here 10996 - 9916 is 1080 again.
    const uint64_t length = command->dataLength - command->pathLength;
    plain = m_decodeAhead->Take(m_reader.Position() - length, command->Data() + command->pathLength,
                                length, m_platformId);
  }
  Utf8String deleted;
  // Pointer and length are read before the call because plain is moved into a shared_ptr among its
  // arguments, whose order of evaluation is not fixed. That shared_ptr can keep the bytes alive
  // for a write made later. Without decoded content all three are empty.
  const uint8_t* decoded = plain ? plain->Bytes() : nullptr;
  const uint64_t decodedLength = plain ? plain->Length() : 0;
  int code =
      RunFileOperation(m_targetFolder, *command, m_platformId, m_outputFile, &deleted, decoded,
                       decodedLength, std::shared_ptr<ContentDecodeAhead::Plain>(std::move(plain)),
                       m_writesBehind ? this : nullptr);
  // The failure belongs to a command before this one, so no code of this command is pushed on top
  // of it.
  if (code == FILEOP_EARLIER_WRITE_FAILED)
    return -1;
  if (code != 0) {
    ecs::Push(code);
    return -1;
  }
  if (m_deleteListPath.IsEmpty() || deleted.IsEmpty())
    return 0;
  // A deleted index file takes its database file along, if there is one. For "a/010203.index",
  // dropping 5 of the 14 bytes keeps the dot, adding "ardb" gives "a/010203.ardb", and the
  // underscore makes it "a/_010203.ardb".
  std::string lines = "\t<File>" + std::string(deleted.CStr()) + "</File>\n";
  size_t length = deleted.ByteLength();
  if (length > 6 && std::strcmp(deleted.CStr() + length - 6, ".index") == 0) {
    Utf8String database = deleted.SubstrBytes(0, length - 5) + "ardb";
    Utf8String folder = PathUtil::GetDirectoryNoSlash(database);
    Utf8String file = PathUtil::GetFileName(database);
    database = folder + "/_" + file.CStr();
    if (FileUtil::IsFile(database)) {
      lines += "\t<File>" + std::string(database.CStr()) + "</File>\n";
      const Utf8String below = ArcPackPaths::BelowGameFolder(m_targetFolder, database);
      if (!below.IsEmpty())
        foundation::DeleteBeneath(m_targetFolder, below, true, 2, 100);
    }
  }
  WriteDeleteList(lines.c_str());
  return 0;
}

}  // namespace orvyn::patch
