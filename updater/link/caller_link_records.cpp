/*
 * Converts the messages between the updater and its caller to and from byte records with fixed
 * field offsets. The size tables tell which lengths a message type may have, and each Decode then
 * checks the length again before it reads a field. Encoders start from a zero-filled buffer, so
 * gaps, unused slots and text terminators need no writes of their own. The number and text helpers
 * check no bounds and rely on their callers for that. A change to an offset has to be made in
 * Encode and Decode together.
 */
#include "updater/link/caller_link_records.h"

#include <algorithm>
#include <cstring>

namespace orvyn::updater {
namespace {

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// buffer must already reach offset + 4.
void PutU32(RecordBytes& out, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i)
    out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutU64(RecordBytes& out, size_t offset, uint64_t value) {
  for (size_t i = 0; i < 8; ++i)
    out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened before the shift; as a plain int, a high byte shifted by 24 could run into
// the sign bit.
uint32_t GetU32(RecordView bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// The widening to 64 bits is required here, since shifts go up to 56.
uint64_t GetU64(RecordView bytes, size_t offset) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i)
    value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// The zero-terminated text of a field, or nothing when the field holds no terminator.
std::optional<std::string> FieldText(RecordView bytes, size_t offset, size_t width) {
  // The search stops at width, so the caller must have made sure that the whole field lies inside
  // the record. Bytes after the first zero are ignored.
  const uint8_t* begin = bytes.data() + offset;
  const uint8_t* end = std::find(begin, begin + width, 0);
  if (end == begin + width)
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
}

// Writes no terminator: the text must be shorter than its field, and the zero fill behind it ends
// it.
void PutText(RecordBytes& out, size_t offset, std::string_view text) {
  std::memcpy(out.data() + offset, text.data(), text.size());
}

// At most limit bytes, never ending inside a UTF-8 sequence.
size_t CutLength(std::string_view text, size_t limit) {
  if (text.size() <= limit)
    return text.size();
  // text[length] is the first byte dropped. While it is a continuation byte, the cut would split a
  // character, so it moves back. For the bytes 61 C3 A9 and limit 2, A9 is a continuation byte,
  // the cut moves to 1 and only 61 stays.
  size_t length = limit;
  while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
    --length;
  return length;
}

}  // namespace

// An unknown type gives no range. The emptyAllowed flag belongs to this table alone:
// GameVersionRecord and HeartbeatRecord still decode nothing but their full SIZE.
std::optional<RecordSizeRange> CallerCommandSizes(uint64_t type) {
  auto exactly = [](size_t size, bool emptyAllowed) {
    return RecordSizeRange{static_cast<uint32_t>(size), static_cast<uint32_t>(size), emptyAllowed};
  };
  switch (type) {
    case UPDATER_LINK_CANCEL:
    case UPDATER_LINK_STOP:
    case UPDATER_LINK_QUIT:
      return RecordSizeRange{0, 0, true};
    case UPDATER_LINK_GAME_VERSION:
      return exactly(GameVersionRecord::SIZE, true);
    case UPDATER_LINK_HEARTBEAT:
      return exactly(HeartbeatRecord::SIZE, true);
    case UPDATER_LINK_WRITE_VERSION:
      // The length varies with the folder text. The upper limit is applied through this range;
      // Decode compares the length with the record's own folder count instead.
      return RecordSizeRange{VersionWriteRequest::FIXED_SIZE, MAX_VERSION_WRITE_RECORD, true};
    default:
      return std::nullopt;
  }
}

// Reports that carry fields do not allow an empty record, unlike the commands above.
std::optional<RecordSizeRange> UpdaterReportSizes(uint64_t type) {
  auto exactly = [](size_t size) {
    return RecordSizeRange{static_cast<uint32_t>(size), static_cast<uint32_t>(size), false};
  };
  switch (type) {
    case UPDATER_LINK_HELLO:
      return exactly(UpdaterHelloRecord::SIZE);
    case UPDATER_LINK_READY:
      return exactly(ReadyRecord::SIZE);
    case UPDATER_LINK_PROGRESS:
      return exactly(InstallProgressRecord::SIZE);
    case UPDATER_LINK_ERROR:
      return exactly(InstallErrorRecord::SIZE);
    case UPDATER_LINK_WRITE_VERSION_RESULT:
      return exactly(VersionWriteResult::SIZE);
    case UPDATER_LINK_DONE:
    case UPDATER_LINK_CANCELLED:
    case UPDATER_LINK_HEARTBEAT_REPLY:
      return RecordSizeRange{0, 0, true};
    default:
      return std::nullopt;
  }
}

// A type without a range is refused at any size.
bool IsAcceptedCallerCommand(uint64_t type, size_t size) {
  const std::optional<RecordSizeRange> sizes = CallerCommandSizes(type);
  return sizes && sizes->Allows(size);
}

bool IsAcceptedUpdaterReport(uint64_t type, size_t size) {
  const std::optional<RecordSizeRange> sizes = UpdaterReportSizes(type);
  return sizes && sizes->Allows(size);
}

// The window sits at offset 8 and the first eight bytes stay zero; ReadyRecord holds its window at
// offset 0, so the two are not interchangeable.
RecordBytes UpdaterHelloRecord::Encode() const {
  RecordBytes out(SIZE, 0);
  PutU64(out, 8, updaterWindow);
  return out;
}

std::optional<UpdaterHelloRecord> UpdaterHelloRecord::Decode(RecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  return UpdaterHelloRecord{GetU64(bytes, 8)};
}

RecordBytes ReadyRecord::Encode() const {
  RecordBytes out(SIZE, 0);
  PutU64(out, 0, updaterWindow);
  return out;
}

std::optional<ReadyRecord> ReadyRecord::Decode(RecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  return ReadyRecord{GetU64(bytes, 0)};
}

RecordBytes InstallProgressRecord::Encode() const {
  RecordBytes out(SIZE, 0);
  PutU64(out, 0, bytesDone);
  PutU64(out, 8, bytesTotal);
  return out;
}

std::optional<InstallProgressRecord> InstallProgressRecord::Decode(RecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  return InstallProgressRecord{GetU64(bytes, 0), GetU64(bytes, 8)};
}

RecordBytes InstallErrorRecord::Encode() const {
  RecordBytes out(SIZE, 0);
  // Codes beyond MAX_CODES are dropped without an error. They start at 8 and must end before the
  // detail length at 72, which leaves room for (72 - 8) / 4 = 16.
  const size_t count = std::min(codes.size(), MAX_CODES);
  PutU32(out, 0, static_cast<uint32_t>(SIZE));
  PutU32(out, 4, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i)
    PutU32(out, 8 + 4 * i, static_cast<uint32_t>(codes[i]));
  // A zero byte inside the detail ends it, as it would for any reader of the field.
  std::string_view text(detail.c_str());
  // One byte of the field is kept back for the terminator. A longer detail is shortened, not
  // refused.
  const size_t length = CutLength(text, DETAIL_FIELD - 1);
  // The stored length counts the terminator: "abc" gives 4.
  PutU32(out, 72, static_cast<uint32_t>(length + 1));
  PutText(out, 76, text.substr(0, length));
  return out;
}

// The size at offset 0 and the detail length at 72 are not consulted; the record's real length and
// the text's own terminator decide.
std::optional<InstallErrorRecord> InstallErrorRecord::Decode(RecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  const uint32_t count = GetU32(bytes, 4);
  // Must come before the loop, because count decides how far the codes are read.
  if (count > MAX_CODES)
    return std::nullopt;
  std::optional<std::string> detail = FieldText(bytes, 76, DETAIL_FIELD);
  if (!detail)
    return std::nullopt;
  InstallErrorRecord record;
  for (uint32_t i = 0; i < count; ++i)
    record.codes.push_back(static_cast<int32_t>(GetU32(bytes, 8 + 4 * i)));
  record.detail = std::move(*detail);
  return record;
}

// A version that would leave no room for its terminator is refused instead of cut, and so is one
// with a zero byte, which the reader would take for its end.
std::optional<RecordBytes> GameVersionRecord::Encode() const {
  if (version.size() >= TEXT_FIELD || version.find('\0') != std::string::npos)
    return std::nullopt;
  RecordBytes out(SIZE, 0);
  PutU32(out, 0, static_cast<uint32_t>(SIZE));
  PutU32(out, 4, static_cast<uint32_t>(TEXT_FIELD));
  PutText(out, 8, version);
  return out;
}

std::optional<GameVersionRecord> GameVersionRecord::Decode(RecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  std::optional<std::string> text = FieldText(bytes, 8, TEXT_FIELD);
  if (!text)
    return std::nullopt;
  return GameVersionRecord{std::move(*text)};
}

// The limit on the folder keeps its length and the whole record's size within 32 bits.
std::optional<RecordBytes> VersionWriteRequest::Encode() const {
  if (version.size() >= VERSION_FIELD || version.find('\0') != std::string::npos ||
      folder.find('\0') != std::string::npos || folder.size() > UINT32_MAX - FIXED_SIZE)
    return std::nullopt;
  // FIXED_SIZE already includes the folder's terminator, so only the text's own length is added.
  RecordBytes out(FIXED_SIZE + folder.size(), 0);
  PutU32(out, 4, expansion);
  // This length leaves the terminator out, unlike the detail length of InstallErrorRecord.
  PutU32(out, 8, static_cast<uint32_t>(folder.size()));
  PutText(out, 16, version);
  PutText(out, 48, folder);
  return out;
}

std::optional<VersionWriteRequest> VersionWriteRequest::Decode(RecordView bytes) {
  if (bytes.size() < FIXED_SIZE)
    return std::nullopt;
  // Held in 64 bits so that adding FIXED_SIZE cannot wrap; an oversized count then simply fails
  // the comparison with the real length.
  const uint64_t folderLength = GetU32(bytes, 8);
  if (bytes.size() != FIXED_SIZE + folderLength)
    return std::nullopt;
  std::optional<std::string> version = FieldText(bytes, 16, VERSION_FIELD);
  // The folder's terminator must be the record's last byte, with no zero byte before it.
  std::optional<std::string> folder = FieldText(bytes, 48, folderLength + 1);
  // A zero byte inside the folder makes the text shorter than its stated length, which refuses the
  // record.
  if (!version || !folder || folder->size() != folderLength)
    return std::nullopt;
  VersionWriteRequest request;
  request.expansion = GetU32(bytes, 4);
  request.version = std::move(*version);
  request.folder = std::move(*folder);
  return request;
}

// The code goes to offset 4; the four bytes before it stay zero and Decode does not look at them.
RecordBytes VersionWriteResult::Encode() const {
  RecordBytes out(SIZE, 0);
  PutU32(out, 4, resultCode);
  return out;
}

std::optional<VersionWriteResult> VersionWriteResult::Decode(RecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  return VersionWriteResult{GetU32(bytes, 4)};
}

// The signed value travels as its 32-bit pattern, so -1 is sent as FF FF FF FF and decodes to -1
// again.
RecordBytes HeartbeatRecord::Encode() const {
  RecordBytes out(SIZE, 0);
  PutU32(out, 0, static_cast<uint32_t>(priorityRequest));
  return out;
}

std::optional<HeartbeatRecord> HeartbeatRecord::Decode(RecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  return HeartbeatRecord{static_cast<int32_t>(GetU32(bytes, 0))};
}

}  // namespace orvyn::updater
