/*
 * Collects the Mac facts from the wrapper's entry points, and asks them for nothing further when
 * the wrapper reports itself absent.
 */
#include "sysinfo/probes/wrapper_probe.h"

namespace orvyn::sysinfo {

std::optional<MacFacts> QueryWrapperFacts(platform::WrapperEntryPoints& wrapper) {
  if (wrapper.IsTransgaming() == 0)
    return std::nullopt;
  MacFacts mac;
  // A call that returns nothing leaves its own field unset and does not fail the probe.
  if (auto info = wrapper.TGGetSystemInfo()) {
    mac.systemInfo = MacSystemInfo{info->model.c_str(),   info->major,         info->minor,
                                   info->release.c_str(), info->build.c_str(), info->bits};
  }
  if (auto version = wrapper.TGGetVersion())
    mac.version = Utf8String(version->c_str());
  mac.mtgl = wrapper.TGGetMTGL() != 0;
  if (auto report = wrapper.TGGenerateSystemStatusReport())
    mac.statusReport = Utf8String(report->data(), report->size());
  return mac;
}

}  // namespace orvyn::sysinfo
