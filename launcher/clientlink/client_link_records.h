#pragma once
// The link between the launcher and the character-creation client (the game client it starts
// from the trial folder with its window as CallerWindow): the message types in both directions
// and the byte layout of every record, little-endian and packed, texts UTF-16 zero-terminated in
// their slots with the rest zero. Both sides build and read records only through these types; a
// record whose size is not its type's is never read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvyn::launcher {

using LinkRecordBytes = std::vector<uint8_t>;
using LinkRecordView = std::span<const uint8_t>;

enum ClientLinkType : uint64_t {
  // client -> launcher
  CLIENT_LINK_READY_TO_PLAY = 13,  // no record
  CLIENT_LINK_UPDATE_FAILED = 15,  // no record
  CLIENT_LINK_ERROR_CODES = 18,    // ErrorCodesRecord
  CLIENT_LINK_REGISTER = 20,       // ClientRegisterRecord
  CLIENT_LINK_END = 21,            // no record
  CLIENT_LINK_PING_REPLY = 111,    // no record
  // launcher -> client
  CLIENT_LINK_DOWNLOAD_START = 22,     // DownloadNoticeRecord, progress -1
  CLIENT_LINK_DOWNLOAD_PROGRESS = 23,  // DownloadNoticeRecord
  CLIENT_LINK_INSTALL_START = 24,      // InstallNoticeRecord, progress -1
  CLIENT_LINK_INSTALL_PROGRESS = 25,   // InstallNoticeRecord
  CLIENT_LINK_MAY_PLAY = 26,           // NoticeBoxRecord, both texts empty
  CLIENT_LINK_ERROR_BOX = 27,          // NoticeBoxRecord
  CLIENT_LINK_PING = 110,              // no record
};

// Whether a message of the type and size may be read by the launcher (client reports) or by the
// client (launcher notices): a type of the other direction, an unknown type or a size that is
// not the type's is refused.
bool IsAcceptedClientReport(uint64_t type, size_t size);
bool IsAcceptedLauncherNotice(uint64_t type, size_t size);

struct ClientRegisterRecord {
  static constexpr size_t SIZE = 16;
  uint64_t clientWindow = 0;  // at offset 8; the first 8 bytes are reserved, 0

  LinkRecordBytes Encode() const;
  static std::optional<ClientRegisterRecord> Decode(LinkRecordView bytes);
};

struct ErrorCodesRecord {
  static constexpr size_t MAX_CODES = 32;  // what the launcher's error stack holds
  std::vector<int32_t> codes;              // 1 to 32, in the order they are pushed

  // Empty when there are no codes or more than 32.
  std::optional<LinkRecordBytes> Encode() const;
  static std::optional<ErrorCodesRecord> Decode(LinkRecordView bytes);
};

inline constexpr size_t NOTICE_TEXT_CHARS = 128;  // a text slot, with the terminator

// Types 22 and 23: progress in percent (-1 when the download starts), title, time, size, speed.
struct DownloadNoticeRecord {
  static constexpr size_t SIZE = 4 + 4 * NOTICE_TEXT_CHARS * 2;  // 1,028
  float progress = 0.0f;
  std::u16string title;
  std::u16string time;
  std::u16string size;
  std::u16string speed;

  // Texts are cut to 127 characters.
  LinkRecordBytes Encode() const;
  static std::optional<DownloadNoticeRecord> Decode(LinkRecordView bytes);
};

// Types 24 and 25: progress (-1 when the install starts), title, time.
struct InstallNoticeRecord {
  static constexpr size_t SIZE = 4 + 2 * NOTICE_TEXT_CHARS * 2;  // 516
  float progress = 0.0f;
  std::u16string title;
  std::u16string time;

  LinkRecordBytes Encode() const;
  static std::optional<InstallNoticeRecord> Decode(LinkRecordView bytes);
};

// Types 26 and 27: a box's caption (256 characters at 0) and text (1,024 characters at 512).
struct NoticeBoxRecord {
  static constexpr size_t CAPTION_CHARS = 256;
  static constexpr size_t TEXT_CHARS = 1024;
  static constexpr size_t TEXT_OFFSET = CAPTION_CHARS * 2;
  static constexpr size_t SIZE = TEXT_OFFSET + TEXT_CHARS * 2;  // 2,560
  std::u16string caption;
  std::u16string text;

  // Caption and text are cut to 255 and 1,023 characters.
  LinkRecordBytes Encode() const;
  static std::optional<NoticeBoxRecord> Decode(LinkRecordView bytes);
};

}  // namespace orvyn::launcher
