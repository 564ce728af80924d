#pragma once
// What the launcher's next error box shows besides its own text: the error codes that box
// requests and the updater's report handed over, the detail line of a worker's request, and the
// updater's own error text. One lock guards the codes and the detail.
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/errors/error_code_list.h"

namespace orvyn::launcher {

inline constexpr size_t PENDING_DETAIL_BYTES = 1024;  // with the terminator

class PendingErrorState {
 public:
  static PendingErrorState& Instance();

  // Appends the codes in list order.
  void AppendCodes(const foundation::ErrorCodeList& codes);
  foundation::ErrorCodeList Codes() const;
  // At most 1,023 bytes are kept (never cutting a UTF-8 sequence).
  void SetDetail(std::string_view detail);
  // The detail, which is emptied.
  std::string TakeDetail();
  std::string Detail() const;
  void SetUpdaterErrorText(std::string_view text);
  std::string UpdaterErrorText() const;
  // After a box: the codes and the updater's text go (the detail went with its box).
  void ClearCodesAndUpdaterText();

 private:
  mutable std::mutex m_lock;
  foundation::ErrorCodeList m_codes;
  std::string m_detail;
  std::string m_updaterErrorText;
};

void AppendPendingErrorCodes(const foundation::ErrorCodeList& codes);
void SetPendingErrorDetail(std::string_view detail);
void SetPendingUpdaterErrorText(std::string_view text);

}  // namespace orvyn::launcher
