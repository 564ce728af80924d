#pragma once
// A URL split into the parts a connection and a request need.

#include <string>

namespace orvyn::net {

struct HttpUrlParts {
  std::string scheme;
  std::string host;
  std::string port;  // "80" / "443" when the URL gives none for http / https, else as written
  std::string path;  // from the first '/' after the host to the end, query included

  // All parts are emptied first. False without "://", or when neither ':' nor '/' follows the
  // host, or when a port has no '/' after it; the parts found so far stay.
  bool Split(const char* url);
};

}  // namespace orvyn::net
