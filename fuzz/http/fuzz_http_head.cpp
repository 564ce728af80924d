// Feeds arbitrary bytes to the response-head parsers the way a request does: the status line from
// the start, the header block from after the first CR LF, and each line through AddLine.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/http/http_header_map.h"
#include "net/http/http_standard_header.h"
#include "net/http/http_status_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // c_str() is terminated

  orvyn::net::HttpStatusLine line;
  if (line.Parse(text.c_str()) && line.GetLineLength() > std::strlen(text.c_str()))
    __builtin_trap();

  orvyn::net::HttpHeaderMap headers;
  const auto lineEnd = text.find("\r\n");
  if (lineEnd != std::string::npos && headers.Parse(text.c_str() + lineEnd + 2)) {
    if (headers.GetBlockLength() > std::strlen(text.c_str() + lineEnd + 2))
      __builtin_trap();
    for (const auto& [name, value] : headers.GetHeaders()) {
      if (value.find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
      std::string found;
      if (!headers.Find(name, found))
        __builtin_trap();
    }
    std::string value;
    for (int index = -1; index <= orvyn::net::HTTP_STANDARD_HEADER_COUNT; ++index)
      headers.FindStandard(index, value);
  }

  orvyn::net::HttpHeaderMap lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.AddLine(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
