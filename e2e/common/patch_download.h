#pragma once
// A published patch's download as the chain's tests look at it: where it lies, how much of it is
// verified, and how the publisher was asked for it.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testserver/test_server.h"

namespace orvyn::e2e {

// Where a downloaded patch lies: <downloads>/orvynpatch/<URL folder>/patch/<file>.
std::string DownloadedPatch(const std::string& downloads, const std::string& relative);

// The bytes of a downloaded patch that its resume record counts as verified; 0 without one.
uint64_t VerifiedBytes(const std::string& patchPath);

// The requests for one published patch file, in order.
std::vector<tools::RecordedRequest> PatchRequests(
    const std::vector<tools::RecordedRequest>& fileRequests, const std::string& relative);

// The first byte a request asked for ("Range: bytes=N-"); 0 without a range.
uint64_t RangeStart(const tools::RecordedRequest& request);

}  // namespace orvyn::e2e
