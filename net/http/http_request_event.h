#pragma once
// One platform notification, queued by a backend thread for the request's owner thread.

#include <cstdint>
#include <string>

namespace orvyn::net {

enum HttpRequestEventKind : std::int32_t {
  HTTP_EVENT_SEND_COMPLETE = 0,
  HTTP_EVENT_WRITE_COMPLETE = 1,
  HTTP_EVENT_HEADERS = 2,
  HTTP_EVENT_DATA = 3,
  HTTP_EVENT_END_OF_DATA = 4,
  HTTP_EVENT_ERROR = 5,
  HTTP_EVENT_CANCEL = 6,
};

struct HttpRequestEvent {
  explicit HttpRequestEvent(HttpRequestEventKind eventKind) : kind(eventKind) {}
  virtual ~HttpRequestEvent() = default;

  HttpRequestEventKind kind;
  std::u16string headers;   // HTTP_EVENT_HEADERS: the raw head
  std::uint32_t count = 0;  // HTTP_EVENT_DATA: bytes read
  std::uint64_t api = 0;    // HTTP_EVENT_ERROR: the failed operation
  std::uint32_t error = 0;  // HTTP_EVENT_ERROR: the platform error value
};

}  // namespace orvyn::net
