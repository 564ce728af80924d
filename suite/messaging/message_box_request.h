#pragma once
// What a worker thread hands its UI thread to have a message or error box shown: the texts by
// their sheet numbers with their arguments, the owner and style, the answer (written by the UI
// thread), and the worker's own error codes and detail text at the time of the request, which
// the error box lists. The sender keeps the record alive while its synchronous send runs.
#include <cstdint>
#include <optional>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"
#include "platform/ui/messages.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::suite {

struct MessageBoxRequest {
  // Fills the record and copies the calling thread's error codes (oldest first) and detail text.
  MessageBoxRequest(int32_t textId, int32_t captionId,
                    const sheets::MessageArgumentList* textArguments,
                    const sheets::MessageArgumentList* captionArguments,
                    platform::WindowHandle owner, uint32_t style, int32_t initialResult = 1);

  const sheets::MessageArgumentList* TextArguments() const {
    return m_textArguments ? &*m_textArguments : nullptr;
  }
  const sheets::MessageArgumentList* CaptionArguments() const {
    return m_captionArguments ? &*m_captionArguments : nullptr;
  }

  int32_t m_textId;
  int32_t m_captionId;
  std::optional<sheets::MessageArgumentList> m_textArguments;
  std::optional<sheets::MessageArgumentList> m_captionArguments;
  platform::WindowHandle m_owner;
  uint32_t m_style;
  int32_t m_result;
  foundation::ErrorCodeList m_errorCodes;
  foundation::Utf8String m_detailText;  // at most 1,023 bytes, as the thread's detail text
};

}  // namespace orvyn::suite
