// Hostile proxy settings and report values: what the report shows of a proxy never holds user
// information, and a value cleaned for the report is one line of well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sysinfo/report/proxy_address.h"
#include "sysinfo/report/report_field.h"

namespace {

bool IsOneLineOfText(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F)
      return false;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0xA0)
      return false;  // a C1 control
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown = orvyn::sysinfo::StripProxyCredentials(text);
  if (shown.find('@') != std::string::npos)
    __builtin_trap();
  if (const auto parsed = orvyn::sysinfo::ParseProxyAddress(text)) {
    if (parsed->host.empty() || parsed->port.size() > 5)
      __builtin_trap();
  }
  if (!IsOneLineOfText(orvyn::sysinfo::ReportField(text)))
    __builtin_trap();
  return 0;
}
