#pragma once
// The messages between the updater and the window that started it (the launcher's main window or
// the boot window): their type numbers and the byte layout of every record, little-endian and
// packed. Both sides build and read records only through these types, so a record that does not
// match its type's layout exactly is never read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::updater {

using RecordBytes = std::vector<uint8_t>;
using RecordView = std::span<const uint8_t>;

// The message type (the copy-data word) of every message of the link.
enum CallerLinkType : uint64_t {
  UPDATER_LINK_CANCEL = 8,                  // caller -> updater, no record
  UPDATER_LINK_STOP = 9,                    // caller -> updater, no record
  UPDATER_LINK_GAME_VERSION = 10,           // caller -> updater, GameVersionRecord
  UPDATER_LINK_READY = 11,                  // updater -> caller, ReadyRecord
  UPDATER_LINK_PROGRESS = 12,               // updater -> caller, InstallProgressRecord
  UPDATER_LINK_QUIT = 14,                   // caller -> updater, no record
  UPDATER_LINK_DONE = 16,                   // updater -> caller, no record
  UPDATER_LINK_CANCELLED = 17,              // updater -> caller, no record
  UPDATER_LINK_ERROR = 19,                  // updater -> caller, InstallErrorRecord
  UPDATER_LINK_WRITE_VERSION = 100,         // caller -> updater, VersionWriteRequest
  UPDATER_LINK_WRITE_VERSION_RESULT = 101,  // updater -> caller, VersionWriteResult
  UPDATER_LINK_HEARTBEAT = 102,             // caller -> updater, HeartbeatRecord or none
  UPDATER_LINK_HEARTBEAT_REPLY = 103,       // updater -> caller, no record
  UPDATER_LINK_HELLO = 104,                 // updater -> caller, UpdaterHelloRecord
};

// The window class by which the launcher finds the updater's window.
inline constexpr const char* UPDATER_WINDOW_CLASS = "ORVYNUpdater";

// The answer to a version write the updater could not carry out.
inline constexpr uint32_t ERR_VERSION_WRITE_REQUEST_FAILED = 30434;

// The record sizes one message type may carry: from minimum to maximum, or none at all when
// emptyAllowed. An endpoint that takes the messages refuses other sizes before reading a byte.
struct RecordSizeRange {
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  bool emptyAllowed = false;

  bool Allows(size_t size) const {
    return (size == 0 && emptyAllowed) || (size >= minimum && size <= maximum);
  }
};

// The longest version write that is read at all. Any folder longer than a path may be is still
// read and answered as a failed write: the caller waits for that answer.
inline constexpr uint32_t MAX_VERSION_WRITE_RECORD = 64 * 1024;

// The types of each direction, and the sizes of their records; none for a type of the other
// direction or an unknown one.
inline constexpr uint64_t CALLER_COMMAND_TYPES[] = {
    UPDATER_LINK_CANCEL, UPDATER_LINK_STOP,          UPDATER_LINK_GAME_VERSION,
    UPDATER_LINK_QUIT,   UPDATER_LINK_WRITE_VERSION, UPDATER_LINK_HEARTBEAT};
inline constexpr uint64_t UPDATER_REPORT_TYPES[] = {
    UPDATER_LINK_READY,           UPDATER_LINK_PROGRESS, UPDATER_LINK_DONE,
    UPDATER_LINK_CANCELLED,       UPDATER_LINK_ERROR,    UPDATER_LINK_WRITE_VERSION_RESULT,
    UPDATER_LINK_HEARTBEAT_REPLY, UPDATER_LINK_HELLO};
std::optional<RecordSizeRange> CallerCommandSizes(uint64_t type);
std::optional<RecordSizeRange> UpdaterReportSizes(uint64_t type);

// Whether a message of this type and record size may be read by the updater (caller commands)
// or by the caller (updater reports). A type of the other direction, an unknown type or a size
// that is not the type's is refused.
bool IsAcceptedCallerCommand(uint64_t type, size_t size);
bool IsAcceptedUpdaterReport(uint64_t type, size_t size);

struct UpdaterHelloRecord {
  static constexpr size_t SIZE = 16;
  uint64_t updaterWindow = 0;

  RecordBytes Encode() const;
  static std::optional<UpdaterHelloRecord> Decode(RecordView bytes);
};

struct ReadyRecord {
  static constexpr size_t SIZE = 8;
  uint64_t updaterWindow = 0;

  RecordBytes Encode() const;
  static std::optional<ReadyRecord> Decode(RecordView bytes);
};

struct InstallProgressRecord {
  static constexpr size_t SIZE = 16;
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;

  RecordBytes Encode() const;
  static std::optional<InstallProgressRecord> Decode(RecordView bytes);
};

struct InstallErrorRecord {
  static constexpr size_t SIZE = 1100;
  static constexpr size_t MAX_CODES = 16;
  static constexpr size_t DETAIL_FIELD = 1024;
  // As the updater's pending error list holds them (newest first); Encode keeps the first 16.
  std::vector<int32_t> codes;
  // Encode keeps the first 1,023 bytes (never cutting a UTF-8 sequence).
  std::string detail;

  RecordBytes Encode() const;
  // Refused: a size other than 1100, a count above 16, a detail without its terminator.
  static std::optional<InstallErrorRecord> Decode(RecordView bytes);
};

struct GameVersionRecord {
  static constexpr size_t SIZE = 72;
  static constexpr size_t TEXT_FIELD = 64;
  std::string version;

  // Empty when the text does not fit its field with the terminator.
  std::optional<RecordBytes> Encode() const;
  static std::optional<GameVersionRecord> Decode(RecordView bytes);
};

struct VersionWriteRequest {
  static constexpr size_t FIXED_SIZE = 49;  // the record is this plus the folder's length
  static constexpr size_t VERSION_FIELD = 32;
  uint32_t expansion = 0;
  std::string version;
  std::string folder;

  // Empty when the version does not fit its field or a text holds a zero byte.
  std::optional<RecordBytes> Encode() const;
  // Refused: a size other than 49 plus the folder length, a version or folder without its
  // terminator at its place, a zero byte inside the folder.
  static std::optional<VersionWriteRequest> Decode(RecordView bytes);
};

struct VersionWriteResult {
  static constexpr size_t SIZE = 8;
  uint32_t resultCode = 0;  // 0 written, 30434 failed

  RecordBytes Encode() const;
  static std::optional<VersionWriteResult> Decode(RecordView bytes);
};

struct HeartbeatRecord {
  static constexpr size_t SIZE = 8;
  static constexpr int32_t PRIORITY_LOWER = -1;
  static constexpr int32_t PRIORITY_NORMAL = 0;
  int32_t priorityRequest = PRIORITY_NORMAL;

  RecordBytes Encode() const;
  static std::optional<HeartbeatRecord> Decode(RecordView bytes);
};

}  // namespace orvyn::updater
