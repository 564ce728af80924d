/*
 * Keeps one process-wide list of error codes and one detail text behind a single lock, with free
 * functions that forward to the shared object. Writers append codes or replace the detail, and
 * readers receive copies. Codes and detail are read under separate acquisitions of the lock, so a
 * writer can change one between the two reads.
 */
#include "updater/core/pending_errors.h"

namespace orvyn::updater {

PendingErrorState& PendingErrorState::Instance() {
  static PendingErrorState state;
  return state;
}

void PendingErrorState::AppendCodes(const foundation::ErrorCodeList& codes) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_codes.insert(m_codes.end(), codes.begin(), codes.end());
}

void PendingErrorState::SetDetail(const std::string& detail) {
  size_t length = detail.size();
  if (length >= PENDING_DETAIL_FIELD) {
    length = PENDING_DETAIL_FIELD - 1;
    // detail[length] is the first byte dropped. If it continues a sequence, the cut moves back to
    // the lead byte: a three-byte character at 1022 to 1024 leaves 1,022 bytes.
    while (length > 0 && (static_cast<unsigned char>(detail[length]) & 0xC0) == 0x80)
      --length;
  }
  std::lock_guard<std::mutex> lock(m_lock);
  m_detail.assign(detail, 0, length);
}

void PendingErrorState::CopyCodes(foundation::ErrorCodeList& out) const {
  std::lock_guard<std::mutex> lock(m_lock);
  out.insert(out.end(), m_codes.begin(), m_codes.end());
}

void PendingErrorState::ClearCodes() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_codes.clear();
}

std::string PendingErrorState::GetDetail() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_detail;
}

void AppendPendingErrorCodes(const foundation::ErrorCodeList& codes) {
  PendingErrorState::Instance().AppendCodes(codes);
}
void SetPendingErrorDetail(const std::string& detail) {
  PendingErrorState::Instance().SetDetail(detail);
}
void CopyPendingErrorCodes(foundation::ErrorCodeList& out) {
  PendingErrorState::Instance().CopyCodes(out);
}
void ClearPendingErrorCodes() {
  PendingErrorState::Instance().ClearCodes();
}
std::string GetPendingErrorDetail() {
  return PendingErrorState::Instance().GetDetail();
}

}  // namespace orvyn::updater
