/*
 * Copies everything a message box needs out of the calling thread, so that another thread can
 * build the box without reading the caller's lists or error state.
 */
#include "suite/messaging/message_box_request.h"

#include "foundation/errors/error_code_stack.h"

namespace orvyn::suite {

MessageBoxRequest::MessageBoxRequest(int32_t textId, int32_t captionId,
                                     const sheets::MessageArgumentList* textArguments,
                                     const sheets::MessageArgumentList* captionArguments,
                                     platform::WindowHandle owner, uint32_t style,
                                     int32_t initialResult)
    : m_textId(textId),
      m_captionId(captionId),
      m_owner(owner),
      m_style(style),
      m_result(initialResult),
      m_detailText(foundation::ErrorCodeStack::GetMessage()) {
  // A null list leaves the optional empty, so the accessor gives null again and not an empty list.
  if (textArguments != nullptr)
    m_textArguments = *textArguments;
  if (captionArguments != nullptr)
    m_captionArguments = *captionArguments;
  // Codes and detail text are read from the thread that runs this constructor, so it must run on
  // the thread whose errors are to be shown.
  foundation::ErrorCodeStack::CopyToList(m_errorCodes);
}

}  // namespace orvyn::suite
