/*
 * Cuts a URL at "://" and then at the first ':' or '/', copying the pieces as written, without
 * decoding.
 */
#include "net/http/http_url_parts.h"

#include <cstring>

namespace orvyn::net {

bool HttpUrlParts::Split(const char* url) {
  scheme.clear();
  host.clear();
  port.clear();
  path.clear();
  if (url == nullptr)
    return false;
  const char* separator = std::strstr(url, "://");
  if (separator == nullptr)
    return false;
  scheme.assign(url, separator);

  const char* hostStart = separator + 3;
  const char* hostEnd = std::strpbrk(hostStart, ":/");
  if (hostEnd == nullptr)
    return false;
  host.assign(hostStart, hostEnd);

  const char* pathStart = hostEnd;
  if (*hostEnd == ':') {
    pathStart = std::strchr(hostEnd + 1, '/');
    if (pathStart == nullptr)
      return false;
    port.assign(hostEnd + 1, pathStart);
  } else if (scheme == "http") {
    port = "80";
  } else if (scheme == "https") {
    port = "443";
  }
  path = pathStart;
  return true;
}

}  // namespace orvyn::net
