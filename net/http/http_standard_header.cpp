/*
 * Turns a fixed index into the exact spelling of an HTTP header name through one constant table,
 * so callers can ask for a header by number.
 */
#include "net/http/http_standard_header.h"

namespace orvyn::net {

namespace {

// The order is a contract: HTTP_HEADER_CONTENT_LENGTH (22) and HTTP_HEADER_CONTENT_TYPE (26) are
// positions in this table, so a name inserted before them would make both point at the wrong
// header.
constexpr const char* kNames[HTTP_STANDARD_HEADER_COUNT] = {
    "Accept",
    "Accept-Charset",
    "Accept-Encoding",
    "Accept-Language",
    "Authorization",
    "Expect",
    "From",
    "Host",
    "If-Modified-Since",
    "If-Match",
    "If-None-Match",
    "If-Range",
    "If-Unmodified-Since",
    "Max-Forwards",
    "Proxy-Authorization",
    "Range",
    "Referer",
    "TE",
    "User-Agent",
    "Allow",
    "Content-Encoding",
    "Content-Language",
    "Content-Length",
    "Content-Location",
    "Content-MD5",
    "Content-Range",
    "Content-Type",
    "Expires",
    "Last-Modified",
    "Accept-Ranges",
    "Age",
    "ETag",
    "Location",
    "Proxy-Authenticate",
    "Retry-After",
    "Server",
    "Vary",
    "WWW-Authenticate",
    "Cache-Control",
    "Connection",
    "Date",
    "Pragma",
    "Trailer",
    "Transfer-Encoding",
    "Upgrade",
    "Via",
    "Warning",
};

}  // namespace

const char* HttpStandardHeaderName(int index) {
  if (index < 0 || index >= HTTP_STANDARD_HEADER_COUNT)
    return nullptr;
  return kNames[index];
}

}  // namespace orvyn::net
