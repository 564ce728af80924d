/*
 * Runs the boot and game version checks as HTTP requests and turns the answers into patch lists.
 * Send passes through BeginRequest, which refuses or resets, and then OpenAndSend; while the
 * session is pumped, the callbacks collect boundary, patch type, unique id and body in members.
 * Once IsBusy is false, TakeResult parses them and releases the request, so each answer can be
 * taken once. Failures are told by codes on the shared error stack, drawn from one table for each
 * check.
 */
#include "patch/client/version_check_request.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_standard_header.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/patch_list.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;

namespace {
constexpr const char* kBoundaryMarker = "multipart/mixed; boundary=";
constexpr const char* kZulException = "ZUL Exception";

// The values are matched to the fields of VersionCheckCodes by position, so a field added or moved
// there must be added or moved in both tables. The exchanges keep a reference to a table, which
// therefore has to outlive them.
constexpr VersionCheckCodes kBootCodes{ERR_BOOT_CHECK_BUSY,          ERR_BOOT_CHECK_CREATE,
                                       ERR_BOOT_CHECK_OPEN,          ERR_BOOT_CHECK_SEND,
                                       ERR_BOOT_CHECK_CLIENT_STATUS, ERR_BOOT_CHECK_PARSE,
                                       ERR_BOOT_CHECK_NO_BOUNDARY,   ERR_BOOT_CHECK_TIMEOUT};
constexpr VersionCheckCodes kGameCodes{ERR_GAME_CHECK_BUSY,
                                       ERR_GAME_CHECK_CREATE,
                                       ERR_GAME_CHECK_OPEN,
                                       ERR_GAME_CHECK_SEND,
                                       ERR_GAME_CHECK_CLIENT_STATUS,
                                       ERR_GAME_CHECK_PARSE,
                                       0,
                                       ERR_GAME_CHECK_TIMEOUT};
}  // namespace

WallClock SystemWallClock() {
  return [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

std::string FormatTimeQueryText(std::int64_t secondsSinceEpoch) {
  using namespace std::chrono;
  const sys_seconds when{seconds{secondsSinceEpoch}};
  // floor rounds towards the past, also before 1970: -1 gives the day 1969-12-31 and leaves
  // 23:59:59. Truncation would give 1970-01-01 and a negative time of day.
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{when - day};
  // The minute is rounded down to its tens.
  char text[64];
  // The last part prints the tens of the minute and then a fixed 0: minute 34 gives 34 / 10 = 3
  // and so "30".
  const int length = std::snprintf(
      text, sizeof(text), "%04d-%02u-%02u-%02d-%01d0", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count() / 10));
  // snprintf returns the length the whole text needs, so a value of 64 or more means it was cut;
  // the result is then empty, not partial.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(text))
    return std::string();
  return std::string(text, static_cast<std::size_t>(length));
}

// The order of the parts is fixed: segment http, platform win32, repository r_game and version v1
// add "/http/win32/r_game/v1" to the endpoint's URL.
std::string BuildVersionCheckUrl(const PatchEndpoint& endpoint, const VersionCheckQuery& query) {
  std::string url = EndpointUrl(endpoint);
  url += std::string("/") + query.urlSegment.CStr();
  url += std::string("/") + query.platform.CStr();
  url += std::string("/") + query.repository.CStr();
  url += std::string("/") + query.version.CStr();
  return url;
}

VersionCheckExchange::VersionCheckExchange(net::HttpSession& session, bool gameCheck)
    : m_session(session), m_gameCheck(gameCheck), m_codes(gameCheck ? kGameCodes : kBootCodes) {}

// The callbacks hold a pointer to this object, so the request must not outlive it.
VersionCheckExchange::~VersionCheckExchange() {
  ReleaseRequest();
}

// A finished request whose result was not taken does not count as busy; the next Send drops it.
bool VersionCheckExchange::IsBusy() const {
  return m_request != nullptr && m_request->IsInProgress();
}

// The request is kept, not released: the session still has to be pumped until IsBusy is false, and
// TakeResult then returns false with an empty stack.
void VersionCheckExchange::Cancel() {
  if (m_request != nullptr)
    m_request->Cancel();
}

void VersionCheckExchange::ReleaseRequest() {
  if (m_request != nullptr)
    m_session.ReleaseRequest(m_request);
  m_request = nullptr;
}

bool VersionCheckExchange::BeginRequest() {
  // Clearing comes before the busy test, so a refused call leaves the busy code alone on the
  // stack.
  Errors::Clear();
  if (IsBusy()) {
    Errors::Push(m_codes.busy);
    return false;
  }
  ReleaseRequest();
  m_request = m_session.CreateRequest();
  if (m_request == nullptr) {
    Errors::Push(m_codes.create);
    return false;
  }
  // Both callbacks fill these for the new request; a rest of the previous answer would be parsed
  // together with the new one.
  m_responseBody.clear();
  m_boundary.clear();
  m_uniqueId.clear();
  m_request->SetOnHeaders(
      [this](net::HttpRequest&, const net::HttpStatusLine& status,
             const net::HttpHeaderMap& headers) { return OnHeaders(status, headers); });
  m_request->SetOnData([this](net::HttpRequest&, const std::uint8_t* data, std::size_t count) {
    // Written as a subtraction so that it cannot overflow: the body never grows past the limit, so
    // the difference is never negative. With 10 bytes left, a block of 10 is taken and one of 11
    // refused.
    if (count > MAX_ANSWER_SIZE - m_responseBody.size()) {
      Errors::Push(m_codes.parse);
      return false;
    }
    m_responseBody.append(reinterpret_cast<const char*>(data), count);
    return true;
  });
  return true;
}

bool VersionCheckExchange::OpenAndSend(const std::string& url, const char* method,
                                       const char* header, const void* body, std::size_t size) {
  int failure = 0;
  if (!m_request->Open(url.c_str(), method)) {
    failure = m_codes.open;
  } else if (!m_request->Send(header, body, size, size, true)) {
    failure = m_codes.send;
  }
  if (failure == 0)
    return true;
  // The request is released before the code is pushed, so the check's own code is the newest one
  // whatever the release does to the stack.
  ReleaseRequest();
  Errors::Push(failure);
  return false;
}

bool VersionCheckExchange::OnHeaders(const net::HttpStatusLine& status,
                                     const net::HttpHeaderMap& headers) {
  m_boundary.clear();
  const int code = status.GetStatusCode();
  if (code < 200 || code > 299) {
    // The status itself goes first and a closer reason after it: 404 leaves 404 and then the
    // client status code, while 302 leaves only 302.
    Errors::Push(code);
    // Tested before the 4xx range, which would otherwise take 400 too and report the general code.
    if (code == 400) {
      Errors::Push(ERR_PATCH_BAD_REQUEST);
    } else if (code >= 400 && code <= 499) {
      Errors::Push(m_codes.clientStatus);
    } else if (code >= 500 && code <= 599) {
      std::string value;
      if (headers.Find("X-Patch-Error-Code", value)) {
        Errors::Push(net::ReadHttpDecimal(value.c_str(), value.c_str() + value.size()));
      }
      // Only the game check looks for this name. The pending code is a mark for TakeResult, which
      // replaces it with the final one.
      if (m_gameCheck && headers.Find("X-Patch-Error-Name", value) && value == kZulException) {
        Errors::Push(ERR_GAME_CHECK_SERVER_EXCEPTION_PENDING);
      }
    }
    return false;
  }
  std::string value;
  if (headers.Find("X-Patch-Module", value))
    m_patchType = ParsePatchType(value);
  if (m_gameCheck && headers.Find("X-Patch-Unique-Id", value))
    m_uniqueId = value;
  if (headers.Find("Content-Type", value)) {
    // All that follows the marker up to the end of the header is the boundary: "multipart/mixed;
    // boundary=abc" gives "abc". With another content type it stays empty, which TakeResult treats
    // as a failure if there is a body.
    if (const auto at = value.find(kBoundaryMarker); at != std::string::npos) {
      m_boundary = value.substr(at + std::char_traits<char>::length(kBoundaryMarker));
    }
  }
  return true;
}

bool VersionCheckExchange::TakeResult(VersionCheckResult& result) {
  // A check that was never sent, or whose result was already taken, has no request and is refused
  // with the same code as a running one.
  if (m_request == nullptr || IsBusy()) {
    Errors::Push(m_codes.busy);
    return false;
  }
  bool success = false;
  // The result has to be fetched before the release, after which the request may no longer be
  // used.
  const bool finished = m_request->GetResult(success);
  ReleaseRequest();
  if (!finished)
    return false;
  if (!success) {
    // The request's codes are on the stack now.
    if (Errors::Contains(net::ERR_HTTP_CANCELLED)) {
      Errors::Clear();
    } else if (Errors::Contains(net::ERR_HTTP_TIMEOUT)) {
      Errors::Push(m_codes.timeout);
    } else if (Errors::Contains(ERR_GAME_CHECK_SERVER_EXCEPTION_PENDING)) {
      Errors::Pop();
      Errors::Push(ERR_GAME_CHECK_SERVER_EXCEPTION);
    }
    return false;
  }
  // Set before the test for an empty body, so the unique id arrives even when there is nothing to
  // patch.
  if (m_gameCheck)
    result.uniqueId = Utf8String(m_uniqueId.c_str());
  // An empty body after a good status is a success without a patch list; the patch type in result
  // is left as it was.
  if (m_responseBody.empty())
    return true;
  if (!m_boundary.empty()) {
    result.patchType = m_patchType;
    if (ParseMultipartPatchList(m_responseBody, m_boundary, result))
      return true;
  } else if (m_codes.noBoundary != 0) {
    // The boot check leaves two codes for a missing boundary, this one and then the parse code;
    // the game check's table holds 0 here, so it leaves the parse code only.
    Errors::Push(m_codes.noBoundary);
  }
  Errors::Push(m_codes.parse);
  return false;
}

BootVersionCheckRequest::BootVersionCheckRequest(net::HttpSession& session,
                                                 const PatchEndpoint& endpoint,
                                                 std::int32_t timeQuery, WallClock clock)
    : VersionCheckExchange(session, false), m_timeQuery(timeQuery), m_clock(std::move(clock)) {
  m_endpoint = endpoint;
}

bool BootVersionCheckRequest::Send(const VersionCheckQuery& query) {
  if (!BeginRequest())
    return false;
  std::string url = BuildVersionCheckUrl(m_endpoint, query);
  // Any value other than 0 adds the time, for example "/?time=2024-02-29-12-30" at 12:34:39; 0
  // leaves the URL plain.
  if (m_timeQuery != 0)
    url += "/?time=" + FormatTimeQueryText(m_clock());
  return OpenAndSend(url, "GET", nullptr, nullptr, 0);
}

GameVersionCheckRequest::GameVersionCheckRequest(net::HttpSession& session,
                                                 const PatchEndpoint& endpoint)
    : VersionCheckExchange(session, true) {
  m_endpoint = endpoint;
}

bool GameVersionCheckRequest::Send(const Utf8String& sessionId, const VersionCheckQuery& query) {
  if (!BeginRequest())
    return false;
  // The request sends from this buffer, so it is rebuilt only once no request runs.
  m_postBody.assign(query.postBody.CStr(), query.postBody.ByteLength());
  m_postBody += "\n";
  // One line for each expansion, name and version parted by a tab: the hash line "body" and ex1 at
  // v1 give "body\nex1\tv1\n".
  for (const auto& [name, version] : query.expansionVersions) {
    m_postBody += std::string(name.CStr()) + "\t" + version.CStr() + "\n";
  }
  const std::string url = BuildVersionCheckUrl(m_endpoint, query) + "/" + sessionId.CStr();
  const void* body = m_postBody.empty() ? nullptr : m_postBody.data();
  // The body is passed as a pointer into m_postBody, which must stay unchanged until the request
  // has ended; the busy test in BeginRequest sees to that.
  return OpenAndSend(url, "POST", "X-Hash-Check: enabled\r\n", body, m_postBody.size());
}

}  // namespace orvyn::patch
