/*
 * Keeps, under one mutex, what waits for the next error box, and hands it out by value so that no
 * caller holds a reference into the shared strings. Each call locks only for itself, so two calls
 * in a row are not one atomic step. The free functions at the end write to the process-wide
 * instance.
 */
#include "launcher/boxes/pending_error_state.h"

namespace orvyn::launcher {
namespace {

// The longest start of the text that fits and ends on a whole UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes)
    return text;
  size_t end = maxBytes;
  // text[end] is the first byte dropped; while it is a continuation byte, the cut moves back to
  // its lead byte. With a limit of 1023 and a three-byte character at 1022 to 1024, 1022 bytes
  // stay.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

}  // namespace

PendingErrorState& PendingErrorState::Instance() {
  static PendingErrorState state;
  return state;
}

void PendingErrorState::AppendCodes(const foundation::ErrorCodeList& codes) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_codes.insert(m_codes.end(), codes.begin(), codes.end());
}

foundation::ErrorCodeList PendingErrorState::Codes() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_codes;
}

void PendingErrorState::SetDetail(std::string_view detail) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_detail = CutUtf8(detail, PENDING_DETAIL_BYTES - 1);
}

std::string PendingErrorState::TakeDetail() {
  const std::lock_guard<std::mutex> lock(m_lock);
  std::string detail;
  // Swapping under the lock reads and empties in one step, so two takers cannot both get the
  // detail.
  detail.swap(m_detail);
  return detail;
}

std::string PendingErrorState::Detail() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_detail;
}

void PendingErrorState::SetUpdaterErrorText(std::string_view text) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_updaterErrorText = text;
}

std::string PendingErrorState::UpdaterErrorText() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_updaterErrorText;
}

void PendingErrorState::ClearCodesAndUpdaterText() {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_codes.clear();
  m_updaterErrorText.clear();
}

void AppendPendingErrorCodes(const foundation::ErrorCodeList& codes) {
  PendingErrorState::Instance().AppendCodes(codes);
}

void SetPendingErrorDetail(std::string_view detail) {
  PendingErrorState::Instance().SetDetail(detail);
}

void SetPendingUpdaterErrorText(std::string_view text) {
  PendingErrorState::Instance().SetUpdaterErrorText(text);
}

}  // namespace orvyn::launcher
