/*
 * Runs one blocking HTTP exchange at a time over a session that the first exchange opens and later
 * ones reuse. The callbacks gather status and body in locals, which reach the answer only when the
 * whole request succeeded. A failure on the way therefore leaves status 0 and an empty body.
 */
#include "launcher/scripted/site_requests.h"

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_session.h"
#include "platform/core/environment.h"

namespace orvyn::launcher {
namespace {

constexpr std::size_t MAX_ANSWER_BYTES = 1 << 20;

}  // namespace

SiteRequests::SiteRequests() : m_session(std::make_unique<net::HttpSession>()) {}

SiteRequests::~SiteRequests() {
  m_session->Close();
}

SiteAnswer SiteRequests::Exchange(const std::string& method, const std::string& url,
                                  const std::string& formBody) {
  SiteAnswer answer;
  if (!m_session->IsOpen()) {
    net::HttpSessionSettings settings;
    settings.agent = "Mozilla/4.0 (compatible; scripted page)";
    settings.caBundle = platform::GetEnvironmentValue("ORVYN_CA_FILE").value_or("");
    if (!m_session->Open(settings)) {
      foundation::ErrorCodeStack::Clear();
      return answer;
    }
  }
  net::HttpRequest* request = m_session->CreateRequest();
  if (request == nullptr)
    return answer;
  int status = 0;
  std::string body;
  request->SetOnHeaders(
      [&status](net::HttpRequest&, const net::HttpStatusLine& line, const net::HttpHeaderMap&) {
        status = line.GetStatusCode();
        return true;
      });
  request->SetOnData([&body](net::HttpRequest&, const std::uint8_t* bytes, std::size_t count) {
    // Written as a subtraction so that a huge count cannot overflow a sum; body never exceeds the
    // limit, so the difference cannot wrap. With 1,048,000 bytes held, 576 more fit and a chunk of
    // 577 is refused.
    if (count > MAX_ANSWER_BYTES - body.size())
      return false;
    body.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  });
  const bool post = method != "GET";
  const char* headers = post ? "Content-Type: application/x-www-form-urlencoded" : nullptr;
  bool success = false;
  if (request->Open(url.c_str(), method.c_str()) &&
      request->Send(headers, post && !formBody.empty() ? formBody.data() : nullptr, formBody.size(),
                    formBody.size(), false) &&
      request->GetResult(success) && success) {
    answer.status = status;
    answer.body = std::move(body);
  }
  foundation::ErrorCodeStack::Clear();
  // The callbacks refer to this call's locals, so the request is released before they go.
  m_session->ReleaseRequest(request);
  return answer;
}

}  // namespace orvyn::launcher
