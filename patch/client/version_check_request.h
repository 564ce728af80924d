#pragma once
// The two version-check exchanges: the boot check (GET) and the game check (POST with the hash
// line of the boot programs and the expansion versions). Send, IsBusy, TakeResult and Cancel run
// on the controlling thread; the callbacks on the thread that pumps the session.

#include <cstdint>
#include <functional>
#include <string>

#include "net/http/http_header_map.h"
#include "net/http/http_request.h"
#include "net/http/http_session.h"
#include "net/http/http_status_line.h"
#include "patch/client/patch_records.h"

namespace orvyn::patch {

// Seconds since 1970-01-01 00:00 UTC.
using WallClock = std::function<std::int64_t()>;
WallClock SystemWallClock();

// "%Y-%m-%d-%H-%M" of the UTC time with its last character made '0'.
std::string FormatTimeQueryText(std::int64_t secondsSinceEpoch);

// scheme://host:port path /segment/platform/repository/version
std::string BuildVersionCheckUrl(const PatchEndpoint& endpoint, const VersionCheckQuery& query);

// The codes by which the two checks tell their failures apart.
struct VersionCheckCodes {
  int busy;
  int create;
  int open;
  int send;
  int clientStatus;  // a 4xx other than 400
  int parse;
  int noBoundary;  // pushed before `parse` for a body without a boundary; 0: none
  int timeout;
};

// What both checks share: the request, its answer, the head callback and the taking of the result;
// they differ in their codes, their URL and method, and the game check's body and unique id.
class VersionCheckExchange {
 public:
  VersionCheckExchange(net::HttpSession& session, bool gameCheck);
  virtual ~VersionCheckExchange();
  VersionCheckExchange(const VersionCheckExchange&) = delete;
  VersionCheckExchange& operator=(const VersionCheckExchange&) = delete;

  // A longer answer is no patch list: the request fails (with the check's parse code) before it
  // can fill the memory.
  static constexpr std::size_t MAX_ANSWER_SIZE = 32 * 1024 * 1024;

  bool IsBusy() const;
  void Cancel();
  // After the request has finished: the patch list (and the game check's unique id) into result.
  bool TakeResult(VersionCheckResult& result);

  const std::string& GetBoundary() const { return m_boundary; }
  std::int32_t GetPatchType() const { return m_patchType; }
  const std::string& GetResponseBody() const { return m_responseBody; }

 protected:
  // Clears the stack; refuses while a request runs; replaces the request by a new one with both
  // callbacks. False with the check's code pushed.
  bool BeginRequest();
  // Opens the request and sends it asynchronously; false with the check's code pushed.
  bool OpenAndSend(const std::string& url, const char* method, const char* header, const void* body,
                   std::size_t size);
  void ReleaseRequest();

  bool OnHeaders(const net::HttpStatusLine& status, const net::HttpHeaderMap& headers);

  net::HttpSession& m_session;
  net::HttpRequest* m_request = nullptr;
  PatchEndpoint m_endpoint;
  std::string m_responseBody;
  std::string m_boundary;
  std::int32_t m_patchType = -1;
  std::string m_uniqueId;
  const bool m_gameCheck;
  const VersionCheckCodes& m_codes;
};

class BootVersionCheckRequest : public VersionCheckExchange {
 public:
  BootVersionCheckRequest(net::HttpSession& session, const PatchEndpoint& endpoint,
                          std::int32_t timeQuery, WallClock clock = SystemWallClock());
  bool Send(const VersionCheckQuery& query);

 private:
  std::int32_t m_timeQuery;
  WallClock m_clock;
};

class GameVersionCheckRequest : public VersionCheckExchange {
 public:
  GameVersionCheckRequest(net::HttpSession& session, const PatchEndpoint& endpoint);
  bool Send(const Utf8String& sessionId, const VersionCheckQuery& query);
  const std::string& GetPostBody() const { return m_postBody; }

 private:
  std::string m_postBody;
};

}  // namespace orvyn::patch
