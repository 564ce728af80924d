#pragma once
// The error codes and detail text that the task hands to the window thread's error boxes and to
// the error report sent to the caller. One lock guards both; every operation holds it throughout.

#include <mutex>
#include <string>

#include "foundation/errors/error_code_list.h"

namespace orvyn::updater {

inline constexpr size_t PENDING_DETAIL_FIELD = 1024;  // bytes with the terminator

class PendingErrorState {
 public:
  static PendingErrorState& Instance();

  // Appends every code of the list, in its order.
  void AppendCodes(const foundation::ErrorCodeList& codes);
  // Keeps at most 1,023 bytes (never cutting a UTF-8 sequence).
  void SetDetail(const std::string& detail);
  // Appends every pending code, in order, to out; the pending list stays.
  void CopyCodes(foundation::ErrorCodeList& out) const;
  // Empties the list; the detail stays.
  void ClearCodes();
  std::string GetDetail() const;

 private:
  mutable std::mutex m_lock;
  foundation::ErrorCodeList m_codes;
  std::string m_detail;
};

void AppendPendingErrorCodes(const foundation::ErrorCodeList& codes);
void SetPendingErrorDetail(const std::string& detail);
void CopyPendingErrorCodes(foundation::ErrorCodeList& out);
void ClearPendingErrorCodes();
std::string GetPendingErrorDetail();

}  // namespace orvyn::updater
