/*
 * Turns the link's records into bytes and back, and decides by type and size alone which messages
 * each side may read. Encoders start from a zeroed buffer of the record's full size and write
 * fields at fixed offsets through the Put helpers. Decoders check the size first, then read the
 * same offsets through the Get helpers, which check no bounds themselves. Each layout is thus
 * written out twice, and an offset changed in Encode must change in Decode too.
 */
#include "launcher/clientlink/client_link_records.h"

#include <cstring>

namespace orvyn::launcher {
namespace {

// Shifting, rather than copying memory, gives the low byte first whatever the host's byte order.
// The buffer must already reach offset + 8.
void PutU64(LinkRecordBytes& out, size_t offset, uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetU64(LinkRecordView in, size_t offset) {
  uint64_t value = 0;
  // The cast comes before the shift because a byte would otherwise be promoted to int, too narrow
  // for shifts of up to 56.
  for (int i = 0; i < 8; ++i)
    value |= static_cast<uint64_t>(in[offset + i]) << (8 * i);
  return value;
}

void PutU32(LinkRecordBytes& out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(LinkRecordView in, size_t offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(in[offset + i]) << (8 * i);
  return value;
}

void PutFloat(LinkRecordBytes& out, size_t offset, float value) {
  // The bit pattern is copied, not converted: -1.0f becomes 0xBF800000 and is stored as 00 00 80
  // BF.
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutU32(out, offset, bits);
}

float GetFloat(LinkRecordView in, size_t offset) {
  const uint32_t bits = GetU32(in, offset);
  float value = 0.0f;
  std::memcpy(&value, &bits, 4);
  return value;
}

// The text cut to slot - 1 characters, zero-terminated; the rest of the slot stays zero.
void PutText(LinkRecordBytes& out, size_t offset, size_t slotChars, const std::u16string& text) {
  // No terminator is written here; it is the zero the encoder's fresh buffer already holds.
  // slotChars must be at least 1, or the subtraction wraps and nothing is cut.
  const size_t count = std::min(text.size(), slotChars - 1);
  for (size_t i = 0; i < count; ++i) {
    out[offset + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    out[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

// None when the slot holds no terminator.
std::optional<std::u16string> GetText(LinkRecordView in, size_t offset, size_t slotChars) {
  std::u16string text;
  for (size_t i = 0; i < slotChars; ++i) {
    const char16_t unit = static_cast<char16_t>(in[offset + 2 * i] | (in[offset + 2 * i + 1] << 8));
    // Reading stops at the first zero, so whatever follows it in the slot is ignored rather than
    // checked.
    if (unit == 0)
      return text;
    text += unit;
  }
  return std::nullopt;
}

bool IsNoRecordType(uint64_t type) {
  return type == CLIENT_LINK_READY_TO_PLAY || type == CLIENT_LINK_UPDATE_FAILED ||
         type == CLIENT_LINK_END || type == CLIENT_LINK_PING_REPLY;
}

}  // namespace

bool IsAcceptedClientReport(uint64_t type, size_t size) {
  if (IsNoRecordType(type))
    return size == 0;
  if (type == CLIENT_LINK_REGISTER)
    return size == ClientRegisterRecord::SIZE;
  // One to 32 whole codes: 12 bytes are three codes and 128 the most, while 0, 6 and 132 are
  // refused.
  if (type == CLIENT_LINK_ERROR_CODES)
    return size >= 4 && size <= 4 * ErrorCodesRecord::MAX_CODES && size % 4 == 0;
  return false;
}

bool IsAcceptedLauncherNotice(uint64_t type, size_t size) {
  switch (type) {
    case CLIENT_LINK_DOWNLOAD_START:
    case CLIENT_LINK_DOWNLOAD_PROGRESS:
      return size == DownloadNoticeRecord::SIZE;
    case CLIENT_LINK_INSTALL_START:
    case CLIENT_LINK_INSTALL_PROGRESS:
      return size == InstallNoticeRecord::SIZE;
    case CLIENT_LINK_MAY_PLAY:
    case CLIENT_LINK_ERROR_BOX:
      return size == NoticeBoxRecord::SIZE;
    case CLIENT_LINK_PING:
      return size == 0;
    default:
      return false;
  }
}

LinkRecordBytes ClientRegisterRecord::Encode() const {
  LinkRecordBytes out(SIZE, 0);
  // The reserved first 8 bytes keep their zeros from the fill; Decode does not look at them.
  PutU64(out, 8, clientWindow);
  return out;
}

std::optional<ClientRegisterRecord> ClientRegisterRecord::Decode(LinkRecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  return ClientRegisterRecord{GetU64(bytes, 8)};
}

std::optional<LinkRecordBytes> ErrorCodesRecord::Encode() const {
  // Too many codes give no record at all rather than a shortened list.
  if (codes.empty() || codes.size() > MAX_CODES)
    return std::nullopt;
  LinkRecordBytes out(codes.size() * 4, 0);
  for (size_t i = 0; i < codes.size(); ++i)
    PutU32(out, 4 * i, static_cast<uint32_t>(codes[i]));
  return out;
}

std::optional<ErrorCodesRecord> ErrorCodesRecord::Decode(LinkRecordView bytes) {
  // Sharing the acceptance rule guarantees a multiple of 4, so the loop below never reads a
  // partial code.
  if (!IsAcceptedClientReport(CLIENT_LINK_ERROR_CODES, bytes.size()))
    return std::nullopt;
  ErrorCodesRecord record;
  for (size_t offset = 0; offset < bytes.size(); offset += 4)
    record.codes.push_back(static_cast<int32_t>(GetU32(bytes, offset)));
  return record;
}

LinkRecordBytes DownloadNoticeRecord::Encode() const {
  LinkRecordBytes out(SIZE, 0);
  PutFloat(out, 0, progress);
  // The order here is the slot order in the record and must match the table in Decode: the texts
  // start at bytes 4, 260, 516 and 772.
  const std::u16string* texts[] = {&title, &time, &size, &speed};
  for (size_t i = 0; i < 4; ++i)
    PutText(out, 4 + i * NOTICE_TEXT_CHARS * 2, NOTICE_TEXT_CHARS, *texts[i]);
  return out;
}

std::optional<DownloadNoticeRecord> DownloadNoticeRecord::Decode(LinkRecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  DownloadNoticeRecord record;
  record.progress = GetFloat(bytes, 0);
  std::u16string* texts[] = {&record.title, &record.time, &record.size, &record.speed};
  for (size_t i = 0; i < 4; ++i) {
    auto text = GetText(bytes, 4 + i * NOTICE_TEXT_CHARS * 2, NOTICE_TEXT_CHARS);
    // One unterminated text refuses the whole record, even when the others were read.
    if (!text)
      return std::nullopt;
    *texts[i] = std::move(*text);
  }
  return record;
}

LinkRecordBytes InstallNoticeRecord::Encode() const {
  LinkRecordBytes out(SIZE, 0);
  PutFloat(out, 0, progress);
  PutText(out, 4, NOTICE_TEXT_CHARS, title);
  PutText(out, 4 + NOTICE_TEXT_CHARS * 2, NOTICE_TEXT_CHARS, time);
  return out;
}

std::optional<InstallNoticeRecord> InstallNoticeRecord::Decode(LinkRecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  InstallNoticeRecord record;
  record.progress = GetFloat(bytes, 0);
  auto title = GetText(bytes, 4, NOTICE_TEXT_CHARS);
  auto time = GetText(bytes, 4 + NOTICE_TEXT_CHARS * 2, NOTICE_TEXT_CHARS);
  if (!title || !time)
    return std::nullopt;
  record.title = std::move(*title);
  record.time = std::move(*time);
  return record;
}

LinkRecordBytes NoticeBoxRecord::Encode() const {
  LinkRecordBytes out(SIZE, 0);
  PutText(out, 0, CAPTION_CHARS, caption);
  // The text starts at byte 512, right where the caption's 256 two-byte characters end.
  PutText(out, TEXT_OFFSET, TEXT_CHARS, text);
  return out;
}

std::optional<NoticeBoxRecord> NoticeBoxRecord::Decode(LinkRecordView bytes) {
  if (bytes.size() != SIZE)
    return std::nullopt;
  auto caption = GetText(bytes, 0, CAPTION_CHARS);
  auto text = GetText(bytes, TEXT_OFFSET, TEXT_CHARS);
  if (!caption || !text)
    return std::nullopt;
  return NoticeBoxRecord{std::move(*caption), std::move(*text)};
}

}  // namespace orvyn::launcher
