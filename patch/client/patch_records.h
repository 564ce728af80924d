#pragma once
// What the patch client keeps of one version check and one patch download: where a request goes,
// what it asks, and what came back.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

using foundation::Utf8String;

// One patch file named by a version-check answer.
struct PatchListEntry {
  Utf8String url;
  std::uint64_t patchSize = 0;      // field 0: bytes of the patch file
  std::uint64_t spaceBytes = 0;     // field 1
  std::uint64_t spaceUnitsA = 0;    // field 2: 4,096-byte units
  std::uint64_t spaceUnitsB = 0;    // field 3: 4,096-byte units
  Utf8String versionName;           // field 4
  Utf8String text;                  // field 5: read by nobody
  std::uint64_t hashBlockSize = 0;  // field 6
  Utf8String hashList;              // field 7: 40-digit SHA-1 texts joined by ','
};

struct PatchEndpoint {
  Utf8String scheme;
  Utf8String host;
  std::int32_t port = 0;
  Utf8String path;
};

// scheme://host:port followed by the path.
inline std::string EndpointUrl(const PatchEndpoint& endpoint) {
  return std::string(endpoint.scheme.CStr()) + "://" + endpoint.host.CStr() + ":" +
         std::to_string(endpoint.port) + endpoint.path.CStr();
}

struct VersionCheckResult {
  std::int32_t patchType = -1;
  std::vector<PatchListEntry> patchList;
  Utf8String uniqueId;
};

struct VersionCheckQuery {
  PatchEndpoint endpoint;
  Utf8String platform;
  Utf8String urlSegment;
  Utf8String postBody;
  Utf8String repository;
  Utf8String version;
  std::vector<std::pair<Utf8String, Utf8String>> expansionVersions;  // ("ex<N>", version)
  VersionCheckResult result;
};

struct PatchDownloadRequest {
  Utf8String patchUrl;
  Utf8String uniqueId;
  Utf8String downloadFolder;
};

struct PatchDownloadResult {
  bool success = false;
  Utf8String localFilePath;
};

struct PatchDownloadProgress {
  std::uint64_t resumeOffset = 0;
  std::uint64_t contentLength = 0;
  std::uint64_t bytesReceived = 0;
};

struct PatchDownloadQuery {
  PatchEndpoint tokenEndpoint;
  Utf8String uniqueId;
  Utf8String patchUrl;
  Utf8String downloadFolder;
  PatchDownloadResult result;
  PatchDownloadProgress progress;
};

struct BootPatchDownloadRecord {
  PatchDownloadRequest request;
  PatchDownloadResult result;
  PatchDownloadProgress progress;
};

}  // namespace orvyn::patch
