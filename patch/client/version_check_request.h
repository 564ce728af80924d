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

// What both checks share: the request, its answer and the head callback.
class VersionCheckExchange {
 public:
  VersionCheckExchange(net::HttpSession& session, bool gameCheck);
  virtual ~VersionCheckExchange();
  VersionCheckExchange(const VersionCheckExchange&) = delete;
  VersionCheckExchange& operator=(const VersionCheckExchange&) = delete;

  bool IsBusy() const;
  void Cancel();

  const std::string& GetBoundary() const { return m_boundary; }
  std::int32_t GetPatchType() const { return m_patchType; }
  const std::string& GetResponseBody() const { return m_responseBody; }

 protected:
  // Releases any previous request and makes a new one with both callbacks; false when none.
  bool CreateRequest();
  void ReleaseRequest();
  // Copies the patch type and parses a non-empty body; true for an empty body.
  bool ParseAnswer(VersionCheckResult& result, bool& noBoundary) const;

  bool OnHeaders(const net::HttpStatusLine& status, const net::HttpHeaderMap& headers);

  net::HttpSession& m_session;
  net::HttpRequest* m_request = nullptr;
  PatchEndpoint m_endpoint;
  std::string m_responseBody;
  std::string m_boundary;
  std::int32_t m_patchType = -1;
  std::string m_uniqueId;
  const bool m_gameCheck;
};

class BootVersionCheckRequest : public VersionCheckExchange {
 public:
  BootVersionCheckRequest(net::HttpSession& session, const PatchEndpoint& endpoint, std::int32_t timeQuery,
                          WallClock clock = SystemWallClock());
  bool Send(const VersionCheckQuery& query);
  bool TakeResult(VersionCheckResult& result);

 private:
  std::int32_t m_timeQuery;
  WallClock m_clock;
};

class GameVersionCheckRequest : public VersionCheckExchange {
 public:
  GameVersionCheckRequest(net::HttpSession& session, const PatchEndpoint& endpoint);
  bool Send(const Utf8String& sessionId, const VersionCheckQuery& query);
  bool TakeResult(VersionCheckResult& result);
  const std::string& GetPostBody() const { return m_postBody; }

 private:
  std::string m_postBody;
};

}  // namespace orvyn::patch
