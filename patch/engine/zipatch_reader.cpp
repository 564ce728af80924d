#include "patch/engine/zipatch_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/threads/thread_calls.h"
#include "patch/engine/byte_order.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::FileUtil;

constexpr uint32_t PATH_PIECE = 2048;
constexpr uint32_t LOOK_AHEAD_RECORD = 2048;
constexpr uint32_t SKIP_PIECE = 65536;
constexpr uint64_t YIELD_BYTES = 4u << 20;

// The code the reader pushes when a command's slot fails.
int CommandFailCode(char letter) {
  switch (letter) {
    case 'A':
      return ERR_ZIP_COMMAND_A;
    case 'D':
      return ERR_ZIP_COMMAND_D;
    case 'E':
      return ERR_ZIP_COMMAND_E;
    case 'F':
      return ERR_ZIP_COMMAND_F;
    case 'H':
      return ERR_ZIP_COMMAND_H;
    case 'I':
      return ERR_ZIP_COMMAND_I;
    case 'T':
      return ERR_ZIP_COMMAND_T;
    default:
      return ERR_ZIP_COMMAND_X;
  }
}

void PushIfEmpty(int code) {
  if (ecs::IsEmpty())
    ecs::Push(code);
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

bool ZiPatchReader::ChunkHead::Is(const char* name) const {
  return std::memcmp(tag, name, 4) == 0;
}

ZiPatchReader::ZiPatchReader(uint64_t windowCapacity) : m_stream(windowCapacity) {
  OnFhdr = [](const Utf8String&, const ZiPatchHeader&, CancelRecord*) { return 0; };
  OnAplyOption1 = [](bool, CancelRecord*) { return 0; };
  OnAplyOption2 = [](bool, CancelRecord*) { return 0; };
  OnAplyDone = [](CancelRecord*) { return 0; };
  OnApfs = [](uint64_t, uint64_t, CancelRecord*) { return 0; };
  OnAdir = [](const Utf8String&, CancelRecord*) { return 0; };
  OnDeld = [](const Utf8String&, CancelRecord*) { return 0; };
  CommandSlot keepGoing = [](std::unique_ptr<ArpkCommand>&, ClearRecord*) { return 1; };
  OnCommandA = OnCommandD = OnCommandI = OnCommandH = OnCommandF = keepGoing;
  OnCommandX = OnCommandT = OnCommandE = keepGoing;
  OnProgress = [](const ProgressPair&) { return 0; };
  OnBegin = [](int) { return 0; };
  OnEnd = [](int) { return 0; };
}

uint64_t ZiPatchReader::BytesLeft() const {
  return m_position < m_fileSize ? m_fileSize - m_position : 0;
}

bool ZiPatchReader::ReportProgress() {
  ProgressPair pair{m_stream.GetBytesRead() + m_clearedBytes, m_fileSize + m_extraProgressTotal};
  if (m_behindOpen) {
    const uint64_t made = m_behind->WritesMade();
    SendHeldReports(made);
    const uint64_t posted = m_behind->WritesPosted();
    if (posted > made) {
      m_heldReports.push_back({posted, pair});
      return true;
    }
  }
  return OnProgress(pair) == 0;
}

void ZiPatchReader::SendHeldReports(uint64_t made) {
  while (!m_heldReports.empty() && m_heldReports.front().writes <= made) {
    OnProgress(m_heldReports.front().pair);
    m_heldReports.pop_front();
  }
}

bool ZiPatchReader::CatchUpBehind() {
  if (m_behindFailure)
    return false;
  if (!m_behindOpen)
    return true;
  const WriteBehind::Failure* failure = m_behind->CatchUp();
  SendHeldReports(m_behind->WritesMade());
  if (failure == nullptr)
    return true;
  m_behindFailure = *failure;
  m_heldReports.clear();
  return false;
}

void ZiPatchReader::FailAsBehind() {
  const WriteBehind::Failure& failure = *m_behindFailure;
  ecs::ReplaceWithList(failure.codes);
  ecs::SetMessage(failure.message.c_str());
  if (!failure.step.path.IsEmpty())
    ecs::SetMessage(failure.step.path);
  ecs::Push(failure.step.code);
  ecs::Push(CommandFailCode(failure.step.letter));
  m_stream.SetBytesRead(failure.step.bytesRead);
  m_clearedBytes = failure.step.clearedBytes;
}

ZiPatchReader::ReadOutcome ZiPatchReader::ReadRaw(void* buffer, uint32_t count) {
  uint64_t got = 0;
  bool ok = m_stream.ReadAt(buffer, count, &got, m_position);
  m_position += got;
  bool goOn = ReportProgress();
  if (!goOn)
    return ReadOutcome::STOP;
  if (!ok)
    return ReadOutcome::FAILED;
  if (got != count)
    return ReadOutcome::SHORT;
  return ReadOutcome::OK;
}

bool ZiPatchReader::ReadExact(void* buffer, uint32_t count) {
  return Outcome(ReadRaw(buffer, count));
}

bool ZiPatchReader::Outcome(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::OK:
      return true;
    case ReadOutcome::STOP:
      ecs::Push(ERR_ZIP_STOP_REQUESTED);
      return false;
    case ReadOutcome::FAILED:
      return false;
    case ReadOutcome::SHORT:
      ecs::Push(ERR_ZIP_SHORT_READ);
      DeletePatchFile();
      return false;
  }
  return false;
}

// Reads and drops bytes that count as read (and into the CRC) without a buffer of their size.
bool ZiPatchReader::SkipExact(uint64_t count) {
  uint8_t piece[SKIP_PIECE];
  while (count > 0) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, sizeof piece));
    if (!ReadExact(piece, n))
      return false;
    count -= n;
  }
  return true;
}

// The command's data where the window holds it, read and counted as ReadExact reads; without a
// window into the command's own block.
bool ZiPatchReader::ReadCommandData(ArpkCommand& command) {
  if (command.dataLength == 0)
    return true;
  const auto count = static_cast<uint32_t>(command.dataLength);
  if (command.data)
    return ReadExact(command.data.get(), count);
  uint64_t got = 0;
  bool failed = false;
  const uint8_t* bytes = m_stream.ReadInPlace(count, &got, m_position, &failed);
  m_position += got;
  command.borrowed = bytes;
  const bool goOn = ReportProgress();
  return Outcome(!goOn          ? ReadOutcome::STOP
                 : failed       ? ReadOutcome::FAILED
                 : got != count ? ReadOutcome::SHORT
                                : ReadOutcome::OK);
}

bool ZiPatchReader::ReadU32(uint32_t* value) {
  uint8_t bytes[4];
  if (!ReadExact(bytes, 4))
    return false;
  *value = LoadBe32(bytes);
  return true;
}

bool ZiPatchReader::ReadChunkHeader(ChunkHead* head) {
  uint8_t bytes[4];
  uint64_t before = m_position;
  ReadOutcome outcome = ReadRaw(bytes, 4);
  if (outcome == ReadOutcome::STOP) {
    // A stop asked for by the owner is not damage: the patch stays for the next attempt.
    ecs::Push(ERR_ZIP_STOP_REQUESTED);
    ecs::Push(ERR_ZIP_SIZE_FIELD);
    return false;
  }
  if (outcome == ReadOutcome::FAILED) {
    ecs::Push(ERR_ZIP_SIZE_FIELD);
    DeletePatchFile();
    return false;
  }
  if (outcome == ReadOutcome::SHORT) {
    if (m_position == before) {
      ecs::ClearAndPush(ERR_ZIP_END_OF_FILE);
    } else {
      ecs::ClearAndPush(ERR_ZIP_SHORT_READ);
      ecs::Push(ERR_ZIP_SIZE_UNREADABLE);
      DeletePatchFile();
    }
    return false;
  }
  head->size = LoadBe32(bytes);
  // Tag, payload and CRC must all lie inside the file before anything is read or allocated.
  if (BytesLeft() < 8 || head->size > BytesLeft() - 8) {
    ecs::ClearAndPush(ERR_ZIP_SHORT_READ);
    ecs::Push(ERR_ZIP_SIZE_UNREADABLE);
    DeletePatchFile();
    return false;
  }
  m_stream.ResetCrc();
  outcome = ReadRaw(head->tag, 4);
  if (outcome == ReadOutcome::STOP) {
    ecs::Push(ERR_ZIP_STOP_REQUESTED);
    ecs::Push(ERR_ZIP_TAG_UNREADABLE);
    return false;
  }
  if (outcome == ReadOutcome::FAILED) {
    ecs::Push(ERR_ZIP_TAG_UNREADABLE);
    return false;
  }
  if (outcome == ReadOutcome::SHORT) {
    ecs::ClearAndPush(ERR_ZIP_SHORT_READ);
    ecs::Push(ERR_ZIP_TAG_UNREADABLE);
    return false;
  }
  return true;
}

bool ZiPatchReader::CheckChunkCrc() {
  uint32_t running = m_stream.GetCrc();
  uint8_t bytes[4];
  ReadOutcome outcome = ReadRaw(bytes, 4);
  if (outcome == ReadOutcome::STOP) {
    ecs::Push(ERR_ZIP_STOP_REQUESTED);
    ecs::Push(ERR_ZIP_CRC_UNREADABLE);
    return false;
  }
  if (outcome == ReadOutcome::FAILED) {
    ecs::Push(ERR_ZIP_CRC_UNREADABLE);
    return false;
  }
  if (outcome == ReadOutcome::SHORT) {
    ecs::ClearAndPush(ERR_ZIP_SHORT_READ);
    ecs::Push(ERR_ZIP_CRC_UNREADABLE);
    return false;
  }
  if (LoadBe32(bytes) != running) {
    ecs::ClearAndPush(ERR_ZIP_CRC_MISMATCH);
    DeletePatchFile();
    return false;
  }
  return true;
}

bool ZiPatchReader::ReadPath(Utf8String* path, uint32_t* bytesUsed) {
  uint32_t length = 0;
  if (!ReadU32(&length))
    return false;
  if (length > ZIPATCH_MAX_PATH || length > BytesLeft()) {
    ecs::Push(ERR_ZIP_PATH_TOO_LONG);
    return false;
  }
  char piece[PATH_PIECE];
  uint32_t left = length;
  while (left > 0) {
    uint32_t n = std::min(left, PATH_PIECE);
    if (!ReadExact(piece, n))
      return false;
    path->AppendBytes(piece, n);
    left -= n;
  }
  *bytesUsed = 4 + length;
  return true;
}

int ZiPatchReader::PeekTag(char tag[4]) {
  uint8_t bytes[8];
  uint64_t got = 0;
  if (!m_stream.Peek(bytes, 8, &got, m_position)) {
    if (ecs::Last() == ERR_ZIP_END_OF_FILE)
      return 1;
    ecs::Push(ERR_ZIP_PEEK);
    return -1;
  }
  if (got == 0) {
    ecs::ClearAndPush(ERR_ZIP_END_OF_FILE);
    return 1;
  }
  if (got < 8) {
    ecs::ClearAndPush(ERR_ZIP_SHORT_READ);
    ecs::Push(ERR_ZIP_PEEK);
    return -1;
  }
  std::memcpy(tag, bytes + 4, 4);
  return 0;
}

bool ZiPatchReader::PeekChunkSize(uint32_t* size) {
  uint8_t bytes[8];
  uint64_t got = 0;
  if (!m_stream.Peek(bytes, 8, &got, m_position))
    return false;
  if (got == 0) {
    ecs::ClearAndPush(ERR_ZIP_END_OF_FILE);
    return false;
  }
  if (got < 8) {
    ecs::ClearAndPush(ERR_ZIP_SHORT_READ);
    return false;
  }
  *size = LoadBe32(bytes);
  return true;
}

bool ZiPatchReader::GetPosition(uint64_t* position) {
  int64_t current = 0;
  if (!m_stream.Tell(&current)) {
    ecs::Push(ERR_ZIP_POSITION);
    return false;
  }
  *position = static_cast<uint64_t>(current);
  return true;
}

const uint8_t* ZiPatchReader::BorrowBytes(uint32_t count) {
  m_borrowed.reset(new (std::nothrow) uint8_t[count == 0 ? 1 : count]);
  if (!m_borrowed) {
    ecs::Push(ERR_ZIP_WINDOW_ALLOC);
    return nullptr;
  }
  if (!ReadExact(m_borrowed.get(), count))
    return nullptr;
  return m_borrowed.get();
}

bool ZiPatchReader::CopyRange(ZiPatchInputStream& source, uint64_t sourceOffset,
                              foundation::Win32File& destination, uint64_t destinationOffset,
                              uint64_t count) {
  uint8_t piece[256];
  while (count > 0) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, sizeof piece));
    uint64_t got = 0;
    if (!source.ReadAt(piece, n, &got, sourceOffset) || got != n) {
      ecs::Push(ERR_ZIP_COPY_SHORT_READ);
      return false;
    }
    uint64_t written = 0;
    if (!destination.WriteAt(piece, n, &written, destinationOffset) || written != n) {
      ecs::Push(ERR_ZIP_COPY_SHORT_WRITE);
      return false;
    }
    sourceOffset += n;
    destinationOffset += n;
    count -= n;
  }
  return true;
}

bool ZiPatchReader::OpenStream() {
  m_position = 0;
  m_stream.ResetState();
  if (!m_stream.Open(m_patchPath, "rb", 0)) {
    ecs::Push(ERR_ZIP_OPEN);
    return false;
  }
  uint64_t size = 0;
  if (!m_stream.GetSize(&size)) {
    m_stream.Close();
    ecs::Push(ERR_ZIP_OPEN);
    return false;
  }
  m_stream.SetFileSize(size);
  m_fileSize = size;
  return true;
}

bool ZiPatchReader::ReadMagic() {
  uint8_t magic[sizeof ZIPATCH_MAGIC];
  switch (ReadRaw(magic, sizeof magic)) {
    case ReadOutcome::STOP:
      ecs::Push(ERR_ZIP_STOP_REQUESTED);
      ecs::Push(ERR_ZIP_MAGIC_UNREADABLE);
      return false;
    case ReadOutcome::FAILED:
      ecs::Push(ERR_ZIP_MAGIC_UNREADABLE);
      return false;
    case ReadOutcome::SHORT:
      ecs::ClearAndPush(ERR_ZIP_MAGIC_UNREADABLE);
      return false;
    case ReadOutcome::OK:
      break;
  }
  if (std::memcmp(magic, ZIPATCH_MAGIC, sizeof magic) != 0) {
    ecs::Push(ERR_ZIP_MAGIC_WRONG);
    // A file that is not a patch at all may be anything the caller pointed at; only a download
    // of ours is thrown away.
    if (InDownloadFolder())
      DeletePatchFile();
    return false;
  }
  return true;
}

bool ZiPatchReader::ReadHeaderChunk() {
  ChunkHead head;
  if (!ReadChunkHeader(&head)) {
    ecs::Push(ERR_ZIP_CHUNK_HEADER);
    return false;
  }
  if (!head.Is("FHDR")) {
    ecs::ClearAndPush(ERR_ZIP_UNEXPECTED_TAG);
    return false;
  }
  if (head.size > ZIPATCH_HEADER_SIZE) {
    ecs::ClearAndPush(ERR_ZIP_FHDR_TOO_LARGE);
    return false;
  }
  uint8_t payload[ZIPATCH_HEADER_SIZE] = {};
  if (!ReadExact(payload, head.size)) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }
  if (!CheckChunkCrc()) {
    ecs::Push(ERR_ZIP_CRC_CHECK);
    return false;
  }
  ZiPatchHeader header;
  std::memcpy(header.leading, payload, sizeof header.leading);
  for (int i = 0; i < 59; ++i)
    header.numbers[i] = LoadBe32(payload + 8 + 4 * i);
  m_header = header;
  if (header.Version() < 1 || header.Version() > 3) {
    ecs::ClearAndPush(ERR_ZIP_BAD_VERSION);
    return false;
  }
  ecs::Clear();
  if (OnFhdr(m_patchPath, m_header, m_user) == -1) {
    PushIfEmpty(ERR_ZIP_FHDR_SLOT);
    return false;
  }
  return true;
}

bool ZiPatchReader::ReadApfsChunk() {
  char tag[4];
  int peeked = PeekTag(tag);
  if (peeked != 0)
    return peeked == 1;
  if (std::memcmp(tag, "APFS", 4) != 0)
    return true;
  ChunkHead head;
  if (!ReadChunkHeader(&head)) {
    ecs::Push(ERR_ZIP_CHUNK_HEADER);
    return false;
  }
  if (head.size != 20) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }
  uint8_t numbers[16];
  uint8_t unused[4];
  if (!ReadExact(numbers, sizeof numbers) || !ReadExact(unused, sizeof unused)) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }
  if (!CheckChunkCrc()) {
    ecs::Push(ERR_ZIP_CRC_CHECK);
    return false;
  }
  m_apfs[0] = LoadBe64(numbers);
  m_apfs[1] = LoadBe64(numbers + 8);
  ecs::Clear();
  if (OnApfs(m_apfs[0], m_apfs[1], m_user) == -1) {
    PushIfEmpty(ERR_ZIP_APFS_SLOT);
    return false;
  }
  return true;
}

bool ZiPatchReader::ReadAplyChunks() {
  for (;;) {
    char tag[4];
    int peeked = PeekTag(tag);
    if (peeked < 0)
      return false;
    if (peeked == 1 || std::memcmp(tag, "APLY", 4) != 0)
      break;
    ChunkHead head;
    if (!ReadChunkHeader(&head)) {
      ecs::Push(ERR_ZIP_CHUNK_HEADER);
      return false;
    }
    uint32_t option = 0;
    uint32_t unused = 0;
    uint32_t value = 0;
    if (head.size != 12 || !ReadU32(&option) || !ReadU32(&unused) || !ReadU32(&value)) {
      ecs::Push(ERR_ZIP_PAYLOAD_READ);
      return false;
    }
    if (option != 1 && option != 2) {
      uint8_t crc[4];
      if (!ReadExact(crc, sizeof crc)) {
        ecs::Push(ERR_ZIP_PAYLOAD_READ);
        return false;
      }
      continue;
    }
    if (!CheckChunkCrc()) {
      ecs::Push(ERR_ZIP_CRC_CHECK);
      return false;
    }
    ecs::Clear();
    const OptionSlot& slot = option == 1 ? OnAplyOption1 : OnAplyOption2;
    if (slot(value != 0, m_user) == -1) {
      PushIfEmpty(option == 1 ? ERR_ZIP_APLY_OPTION1_SLOT : ERR_ZIP_APLY_OPTION2_SLOT);
      return false;
    }
  }
  ecs::Clear();
  if (OnAplyDone(m_user) == -1) {
    PushIfEmpty(ERR_ZIP_APLY_DONE_SLOT);
    return false;
  }
  return true;
}

bool ZiPatchReader::ReadHeaderChunks() {
  if (!ReadHeaderChunk()) {
    PushIfEmpty(ERR_ZIP_FHDR_STEP);
    return false;
  }
  if (!ReadApfsChunk()) {
    PushIfEmpty(ERR_ZIP_APFS_STEP);
    return false;
  }
  if (!ReadAplyChunks()) {
    PushIfEmpty(ERR_ZIP_APLY_STEP);
    return false;
  }
  return true;
}

bool ZiPatchReader::ReadPathChunk(const ChunkHead& head, bool isAdir) {
  uint32_t length = 0;
  if (!ReadU32(&length)) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }
  // The length must fit the chunk before the text is read.
  if (length > ZIPATCH_MAX_PATH || uint64_t{length} + 4 > head.size) {
    ecs::Push(ERR_ZIP_PATH_TOO_LONG);
    return false;
  }
  Utf8String path;
  char piece[PATH_PIECE];
  for (uint32_t left = length; left > 0;) {
    uint32_t n = std::min(left, PATH_PIECE);
    if (!ReadExact(piece, n)) {
      ecs::Push(ERR_ZIP_PAYLOAD_READ);
      return false;
    }
    path.AppendBytes(piece, n);
    left -= n;
  }
  if (uint64_t{length} + 4 + 8 != head.size) {
    ecs::Push(ERR_ZIP_PATH_SIZE_MISMATCH);
    return false;
  }
  uint8_t unused[8];
  if (!ReadExact(unused, sizeof unused)) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }
  if (!CheckChunkCrc()) {
    ecs::Push(ERR_ZIP_CRC_CHECK);
    return false;
  }
  ecs::Clear();
  int result = isAdir ? OnAdir(path, m_user) : OnDeld(path, m_user);
  if (result == -1) {
    PushIfEmpty(isAdir ? ERR_ZIP_ADIR_SLOT : ERR_ZIP_DELD_SLOT);
    return false;
  }
  return true;
}

bool ZiPatchReader::DispatchArpkCommand(const ChunkHead& head) {
  uint8_t header[128] = {};
  if (head.size < 8) {
    ecs::Push(ERR_ZIP_COMMAND_SIZE);
    return false;
  }
  if (!ReadExact(header, 8)) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }
  auto command = std::make_unique<ArpkCommand>();
  command->size = LoadBe32(header);
  command->letter = static_cast<char>(header[4]);
  std::memcpy(command->stored, header + 5, 3);
  uint32_t headerSize = ArpkHeaderSize(command->letter);
  if (headerSize == 0) {
    ecs::Push(ERR_ZIP_UNKNOWN_COMMAND);
    return false;
  }
  // One command fills its chunk exactly; anything else is refused before any allocation.
  if (command->size != head.size || command->size < headerSize) {
    ecs::Push(ERR_ZIP_COMMAND_SIZE);
    return false;
  }
  if (!ReadExact(header + 8, headerSize - 8)) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }
  command->headerSize = headerSize;
  switch (command->letter) {
    case 'A':
    case 'D':
    case 'E':
    case 'H':
    case 'I':
      command->categoryId = LoadBe16(header + 8);
      command->subId = LoadBe16(header + 10);
      command->fileNumber = LoadBe32(header + 12);
      if (command->letter == 'I') {
        command->fileOffset = LoadBe64(header + 16);
        command->blockOffset = LoadBe32(header + 24);
        command->blockCount = LoadBe32(header + 28);
      } else if (command->letter != 'H') {
        command->blockOffset = LoadBe32(header + 16);
        command->blockCount = LoadBe32(header + 20);
        command->clearCount = LoadBe32(header + 24);
      }
      break;
    case 'F':
      command->fileOffset = LoadBe64(header + 8);
      command->secondNumber = LoadBe64(header + 16);
      command->pathLength = LoadBe32(header + 24);
      command->expansionId = LoadBe16(header + 28);
      break;
    case 'T':
      command->platformId = static_cast<int16_t>(LoadBe16(header + 8));
      command->extraProgressTotal = LoadBe64(header + 16);
      break;
    case 'X':
      command->number = LoadBe64(header + 8);
      break;
    default:
      break;
  }
  command->dataLength = command->size - headerSize;
  if (command->dataLength > 0 && !m_stream.HasBuffer()) {
    command->data.reset(new (std::nothrow) uint8_t[command->dataLength + 1]);
    if (!command->data) {
      ecs::Push(ERR_ZIP_COMMAND_ALLOC);
      return false;
    }
    command->data[command->dataLength] = 0;
  }
  if (!ReadCommandData(*command)) {
    ecs::Push(ERR_ZIP_PAYLOAD_READ);
    return false;
  }

  ClearRecord clearRecord{0, &m_clearedBytes};
  const CommandSlot* slot = nullptr;
  ClearRecord* record = nullptr;
  const int failCode = CommandFailCode(command->letter);
  switch (command->letter) {
    case 'A':
      slot = &OnCommandA;
      record = &clearRecord;
      break;
    case 'D':
      slot = &OnCommandD;
      record = &clearRecord;
      break;
    case 'E':
      slot = &OnCommandE;
      break;
    case 'F':
      slot = &OnCommandF;
      break;
    case 'H':
      slot = &OnCommandH;
      break;
    case 'I':
      slot = &OnCommandI;
      break;
    case 'T':
      slot = &OnCommandT;
      break;
    default:
      slot = &OnCommandX;
      break;
  }
  ArpkCommand* const handed = command.get();
  int result = (*slot)(command, record);
  // A command the slot keeps must not point into the window past this chunk.
  if (result == ERR_ZIP_KEEP_COMMAND && command == nullptr && !handed->Own()) {
    ecs::Push(ERR_ZIP_COMMAND_ALLOC);
    return false;
  }
  command.reset();
  if (result == -1) {
    ecs::Push(failCode);
    return false;
  }
  if (!CheckChunkCrc()) {
    ecs::Push(ERR_ZIP_CRC_CHECK);
    return false;
  }
  return true;
}

bool ZiPatchReader::ReadEofChunk(const ChunkHead& head) {
  uint8_t piece[10];
  for (uint32_t left = head.size; left > 0;) {
    uint32_t n = std::min<uint32_t>(left, sizeof piece);
    if (!ReadExact(piece, n)) {
      ecs::Push(ERR_ZIP_PAYLOAD_READ);
      DeletePatchFile();
      return false;
    }
    left -= n;
  }
  if (!CheckChunkCrc()) {
    ecs::Push(ERR_ZIP_CRC_CHECK);
    DeletePatchFile();
    return false;
  }
  if (m_stream.GetBytesRead() != m_stream.GetFileSize()) {
    ecs::Push(ERR_ZIP_EOF_NOT_AT_END);
    DeletePatchFile();
    return false;
  }
  return true;
}

void ZiPatchReader::DeletePatchFile() {
  // A write behind that failed ended the walk before this damage was met.
  if (!CatchUpBehind())
    return;
  m_stream.Close();
  if (m_lookAhead != nullptr)
    m_lookAhead->LetGoOfFile();
  if (!FileUtil::IsFile(m_patchPath))
    return;
  if (!FileUtil::Delete(m_patchPath, true, 10, 1000)) {
    ecs::Push(ERR_ZIP_DELETE_FAILED);
    return;
  }
  Utf8String record = m_patchPath + ".info";
  if (FileUtil::IsFile(record))
    FileUtil::Delete(record, true, 0, 0);
}

bool ZiPatchReader::InDownloadFolder() const {
  size_t length = m_downloadFolder.ByteLength();
  while (length > 0 && IsSeparator(m_downloadFolder[length - 1]))
    --length;
  if (length == 0 || m_patchPath.ByteLength() <= length + 1)
    return false;
  if (std::memcmp(m_patchPath.CStr(), m_downloadFolder.CStr(), length) != 0)
    return false;
  if (!IsSeparator(m_patchPath[length]))
    return false;
  return m_patchPath.Find(Utf8String("..")) == Utf8String::npos;
}

bool ZiPatchReader::LookAhead() {
  for (int looked = 0; looked < 2; ++looked) {
    ChunkHead head;
    if (!ReadChunkHeader(&head)) {
      if (ecs::Last() == ERR_ZIP_END_OF_FILE) {
        ecs::Clear();
        return true;
      }
      // A damaged chunk head has already thrown the patch away; the walk could only fail to
      // open it, so the check reports the damage itself.
      ecs::Push(ERR_ZIP_CHUNK_HEADER);
      return false;
    }
    if (head.Is("EOF_"))
      return true;
    if (!head.Is("ARPK")) {
      m_position += uint64_t{head.size} + 4;
      continue;
    }
    // Only the first 2,048 bytes are kept; the rest of a larger payload is read in pieces.
    uint8_t record[LOOK_AHEAD_RECORD] = {};
    uint8_t scratch[LOOK_AHEAD_RECORD];
    for (uint32_t done = 0; done < head.size;) {
      uint32_t n = std::min<uint32_t>(head.size - done, LOOK_AHEAD_RECORD);
      if (!ReadExact(done == 0 ? record : scratch, n)) {
        ecs::Push(ERR_ZIP_PAYLOAD_READ);
        return false;
      }
      done += n;
    }
    if (head.size >= 24 && record[4] == 'T') {
      m_extraProgressTotal = LoadBe64(record + 16);
      return true;
    }
    if (!CheckChunkCrc()) {
      ecs::Push(ERR_ZIP_CRC_CHECK);
      return false;
    }
  }
  return true;
}

// Leaves the patch open for the walk when it passed: the walk reads the very file checked here,
// never one put in its place since.
bool ZiPatchReader::Verify() {
  if (!OpenStream())
    return false;
  bool ok = ReadMagic() && ReadHeaderChunks() && LookAhead();
  m_stream.SetBytesRead(0);
  if (!ok)
    m_stream.Close();
  return ok;
}

void ZiPatchReader::ScanAhead() {
  if (m_lookAhead == nullptr)
    return;
  m_scanned = std::max(m_scanned, m_position);
  const uint8_t* bytes = nullptr;
  uint64_t available = 0;
  while (m_stream.WindowAt(m_scanned, &bytes, &available) && available >= 8) {
    const uint64_t length = uint64_t{LoadBe32(bytes)} + 12;
    if (length > available || std::memcmp(bytes + 4, "EOF_", 4) == 0)
      return;
    if (!m_lookAhead->OnChunkAhead(m_scanned, bytes, length))
      return;
    m_scanned += length;
  }
}

bool ZiPatchReader::Walk(bool* cancelled) {
  m_scanned = m_position;
  m_yieldedAt = 0;
  for (;;) {
    // Others get the processor now and then on a long walk; a yield per chunk would hand it away
    // a thousand times a gigabyte on a busy machine.
    if (m_position - m_yieldedAt >= YIELD_BYTES) {
      foundation::YieldThread();
      m_yieldedAt = m_position;
    }
    ScanAhead();
    if (m_user != nullptr && m_user->cancelWord.load() == 1) {
      // The cancel is seen once the writes before it are made, as it would be without them.
      if (!CatchUpBehind())
        return false;
      int32_t expected = 1;
      if (m_user->cancelWord.compare_exchange_strong(expected, 2)) {
        *cancelled = true;
        return false;
      }
    }
    ChunkHead head;
    if (!ReadChunkHeader(&head)) {
      // A patch may end after any whole chunk without EOF_. A download cut short is failed by the
      // downloader (its length, and the size and block hashes the list gives), not here.
      if (ecs::Last() == ERR_ZIP_END_OF_FILE) {
        ecs::Clear();
        return true;
      }
      ecs::Push(ERR_ZIP_CHUNK_HEADER);
      return false;
    }
    if (head.Is("ETRY")) {
      ecs::Push(ERR_ZIP_BAD_BODY_CHUNK);
      return false;
    }
    if (head.Is("ARPK")) {
      if (!DispatchArpkCommand(head)) {
        PushIfEmpty(ERR_ZIP_BAD_BODY_CHUNK);
        return false;
      }
    } else if (head.Is("ADIR") || head.Is("DELD")) {
      bool isAdir = head.Is("ADIR");
      if (!ReadPathChunk(head, isAdir)) {
        PushIfEmpty(isAdir ? ERR_ZIP_ADIR_STEP : ERR_ZIP_DELD_STEP);
        return false;
      }
    } else if (head.Is("APLY")) {
      if (!SkipExact(uint64_t{head.size} + 4)) {
        ecs::Push(ERR_ZIP_PAYLOAD_READ);
        return false;
      }
    } else if (head.Is("EOF_")) {
      return ReadEofChunk(head);
    } else {
      ecs::ClearAndPush(ERR_ZIP_UNEXPECTED_TAG);
      return false;
    }
  }
}

bool ZiPatchReader::Parse(const Utf8String& patchPath, CancelRecord* user) {
  m_patchPath = patchPath;
  m_user = user;
  m_behindFailure.reset();
  m_heldReports.clear();
  m_stream.ResetState();
  OnBegin(0);
  m_walkSucceeded = false;
  if (!Verify()) {
    OnEnd(0);
    return false;
  }
  bool cancelled = false;
  m_behindOpen = m_behind != nullptr;
  // From the start again, through the handle the check opened.
  m_position = 0;
  m_stream.ResetState();
  bool ok = m_stream.IsOpen();
  if (!ok)
    ecs::Push(ERR_ZIP_OPEN);
  if (ok && !ReportProgress()) {
    ecs::Push(ERR_ZIP_STOP_REQUESTED);
    ok = false;
  }
  ok = ok && ReadMagic() && ReadHeaderChunks() && Walk(&cancelled);
  if (!CatchUpBehind()) {
    FailAsBehind();
    ok = false;
  }
  m_behindOpen = false;
  m_stream.Close();
  if (cancelled) {
    OnEnd(0);
    return false;
  }
  m_walkSucceeded = ok;
  if (OnEnd(0) != 0)
    return false;
  if (!ok && ecs::IsEmpty())
    ecs::Push(ERR_ZIP_SHORT_READ);
  if (!ReportProgress()) {
    ecs::Push(ERR_ZIP_STOP_REQUESTED);
    return false;
  }
  return ok;
}

}  // namespace orvyn::patch
