/*
 * Turns the link's raw byte records into structs and back. RecordSize holds the one exact length
 * for each launcher type, and both readers refuse a record of another length first, so the fixed
 * offsets they use afterwards stay inside the buffer. Texts go through ReadText, from UTF-16 slots
 * to UTF-8 strings. The two writers build the byte vectors for registration and error codes;
 * nothing here keeps state between calls.
 */
#include "tools/gameclient/link_records.h"

#include <algorithm>
#include <cstring>

namespace orvyn::tools::link {
namespace {

// Counted in characters, so a slot takes 256 bytes and the texts of a progress record start at 4,
// 260, 516 and 772.
constexpr std::size_t kSlot = 128;

// UTF-16LE characters from `offset`, at most `characters`, to UTF-8; unpaired surrogates become
// U+FFFD.
std::string ReadText(std::span<const std::uint8_t> record, std::size_t offset,
                     std::size_t characters) {
  std::u16string units;
  // The second condition needs both bytes of a unit inside the record, so an odd trailing byte is
  // left out.
  for (std::size_t i = 0; i < characters && offset + 2 * i + 1 < record.size(); ++i) {
    const char16_t unit =
        static_cast<char16_t>(record[offset + 2 * i] | (record[offset + 2 * i + 1] << 8));
    if (unit == 0)
      break;
    units += unit;
  }
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i skips the low half, which would otherwise be read again as unpaired.
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::optional<std::uint32_t> RecordSize(std::uint64_t type) {
  switch (type) {
    case DOWNLOAD_STARTED:
    case DOWNLOAD_PROGRESS:
      return NOTICE_A_SIZE;
    case INSTALL_STARTED:
    case INSTALL_PROGRESS:
      return NOTICE_B_SIZE;
    case MAY_PLAY:
    case ERROR_BOX:
      return NOTICE_BOX_SIZE;
    // Zero is a real size, a ping without a body, and differs from the nullopt of an unknown type.
    case PING:
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<ProgressNotice> ReadProgressNotice(std::uint64_t type,
                                                 std::span<const std::uint8_t> record) {
  const auto size = RecordSize(type);
  const bool download = type == DOWNLOAD_STARTED || type == DOWNLOAD_PROGRESS;
  const bool install = type == INSTALL_STARTED || type == INSTALL_PROGRESS;
  // MAY_PLAY and ERROR_BOX have a size too, so the type is tested as well as the length.
  if (!size || (!download && !install) || record.size() != *size)
    return std::nullopt;
  ProgressNotice notice;
  std::memcpy(&notice.progress, record.data(), sizeof(float));
  notice.title = ReadText(record, 4, kSlot);
  notice.time = ReadText(record, 4 + 2 * kSlot, kSlot);
  // An install record ends after its second text (4 + 4 * 128 = 516), so size and speed stay
  // empty.
  if (download) {
    notice.size = ReadText(record, 4 + 4 * kSlot, kSlot);
    notice.speed = ReadText(record, 4 + 6 * kSlot, kSlot);
  }
  return notice;
}

std::optional<BoxNotice> ReadBoxNotice(std::span<const std::uint8_t> record) {
  if (record.size() != NOTICE_BOX_SIZE)
    return std::nullopt;
  // The caption's 256 characters fill bytes 0 to 511; the text's 1,024 end at 512 + 2048 = 2560.
  return BoxNotice{ReadText(record, 0, 256), ReadText(record, 512, 1024)};
}

std::vector<std::uint8_t> RegisterRecord(std::uint32_t clientWindow) {
  std::vector<std::uint8_t> record(REGISTER_SIZE, 0);
  // Widened because the field is eight bytes; bytes 0 to 7 of the record stay zero.
  const std::uint64_t handle = clientWindow;
  std::memcpy(record.data() + 8, &handle, sizeof(handle));
  return record;
}

std::vector<std::uint8_t> ErrorCodesRecord(const std::vector<std::uint32_t>& codes) {
  // Codes after the first 32 are dropped, keeping the record at 128 bytes or less.
  const std::size_t count = std::min(codes.size(), MAX_ERROR_CODES);
  std::vector<std::uint8_t> record(4 * count);
  if (count > 0)
    std::memcpy(record.data(), codes.data(), record.size());
  return record;
}

}  // namespace orvyn::tools::link
