#pragma once
// Requests that a thread hands a window of its own process by pointer, in the wParam of a sent
// message. On Windows any program of the desktop may send a window any message number with any
// number in it, so a window acts on such a pointer only when it names a request that a thread of
// this process made for that message and still waits on, and only once.
#include <cstdint>

#include "platform/ui/messages.h"

namespace orvyn::suite {

// Puts the request in the table of live requests for the message while it lives: made by the
// sender before its synchronous send, gone when the send is over.
class OwnRequest {
 public:
  OwnRequest(uint32_t message, const void* request);
  ~OwnRequest();
  OwnRequest(const OwnRequest&) = delete;
  OwnRequest& operator=(const OwnRequest&) = delete;

 private:
  uint32_t m_message;
  const void* m_request;
};

// The live request that wParam names for the message, once: a request already taken, one that
// is gone, and any other number are null. Only the number is looked at, never what it points to.
const void* TakeOwnRequest(uint32_t message, platform::WParam wParam);

template <class Request>
Request* TakeOwnRequestAs(uint32_t message, platform::WParam wParam) {
  return static_cast<Request*>(const_cast<void*>(TakeOwnRequest(message, wParam)));
}

// A message that carries no request (one that turns a window's page or ends its work) is proved
// the same way by a token of its sender's in lParam, live for the length of the send: such a
// message is therefore sent, never posted.
platform::LResult SendWithOwnToken(platform::WindowHandle window, uint32_t message,
                                   platform::WParam wParam);
// The window's side: whether lParam is the live token of a send of the message by this process,
// once.
bool TakeOwnToken(uint32_t message, platform::LParam lParam);

}  // namespace orvyn::suite
