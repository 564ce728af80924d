#pragma once
// Asks the token server for the address a game patch file is downloaded from: a POST of the patch
// URL with the version check's unique id; the answer body is the download URL.

#include <cstddef>
#include <mutex>
#include <string>

#include "net/http/http_session.h"
#include "patch/client/patch_records.h"

namespace orvyn::patch {

struct PatchTokenRequestData {
  Utf8String uniqueId;
  Utf8String patchUrl;
};

class PatchTokenRequest {
 public:
  // The answer is a URL; a longer one fails the request before it can fill the memory.
  static constexpr std::size_t MAX_ANSWER_SIZE = 64 * 1024;

  PatchTokenRequest(net::HttpSession& session, const PatchEndpoint& endpoint);
  virtual ~PatchTokenRequest();
  PatchTokenRequest(const PatchTokenRequest&) = delete;
  PatchTokenRequest& operator=(const PatchTokenRequest&) = delete;

  bool Send(const PatchTokenRequestData& data);
  bool IsBusy();
  // The answer body exactly, every byte.
  bool TakeResult(Utf8String& out);
  // Any thread.
  void Cancel();

 private:
  void ReleaseRequest();

  net::HttpSession& m_session;
  std::mutex m_requestLock;
  net::HttpRequest* m_request = nullptr;
  PatchEndpoint m_endpoint;
  std::string m_responseBody;
  std::string m_headerText;
  std::string m_body;
};

}  // namespace orvyn::patch
