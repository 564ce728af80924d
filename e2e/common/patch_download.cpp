/*
 * Ties a published patch's URL path to its local copy, its resume record and its logged requests,
 * so tests can compare verified bytes with where later requests began.
 */
#include "e2e/common/patch_download.h"

#include <algorithm>
#include <cstdlib>

#include "patch/client/download_resume_record.h"
#include "updater/harness/updater_run.h"

namespace orvyn::e2e {

std::string DownloadedPatch(const std::string& downloads, const std::string& relative) {
  const size_t slash = relative.rfind('/');
  return downloads + "/orvynpatch/" + relative.substr(0, slash) + "/patch/" +
         relative.substr(slash + 1);
}

uint64_t VerifiedBytes(const std::string& patchPath) {
  const std::string bytes = updater::harness::UpdaterSandbox::ReadFile(patchPath + ".info");
  // Deserialize gets a pointer without a length, so any other size is turned away first.
  if (bytes.size() != patch::DownloadResumeRecord::SIZE)
    return 0;
  const auto record =
      patch::DownloadResumeRecord::Deserialize(reinterpret_cast<const uint8_t*>(bytes.data()));
  // The last block may be short: 3 blocks of 4 bytes with a total of 10 give 10, not 12.
  return std::min(record.nextBlock * record.hashBlockSize, record.totalSize);
}

std::vector<tools::RecordedRequest> PatchRequests(
    const std::vector<tools::RecordedRequest>& fileRequests, const std::string& relative) {
  std::vector<tools::RecordedRequest> found;
  for (const auto& request : fileRequests) {
    // Without a query, find gives npos and the whole target is compared.
    if (request.target.substr(0, request.target.find('?')) == "/" + relative)
      found.push_back(request);
  }
  return found;
}

uint64_t RangeStart(const tools::RecordedRequest& request) {
  for (const auto& [name, value] : request.headers) {
    // Parsing stops at the dash: "bytes=4096-" gives 4096.
    if (name == "Range" && value.rfind("bytes=", 0) == 0)
      return std::strtoull(value.c_str() + 6, nullptr, 10);
  }
  return 0;
}

}  // namespace orvyn::e2e
