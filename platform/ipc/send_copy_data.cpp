/*
 * Wraps the record in a CopyDataStruct that points at the caller's bytes without copying them, and
 * loads the window on each send, so a later SetWindow counts from the next one.
 */
#include "platform/ipc/send_copy_data.h"

namespace orvyn::platform {

std::optional<int64_t> CopyDataSender::Send(WindowHandle target, WParam wParam, uint64_t type,
                                            std::span<const uint8_t> record,
                                            uint32_t boundMs) const {
  const CopyDataStruct data{type, static_cast<uint32_t>(record.size()),
                            record.empty() ? nullptr : record.data()};
  return SendCopyData(target, detail::SenderWParam(wParam, m_window.load()), data, boundMs);
}

}  // namespace orvyn::platform
