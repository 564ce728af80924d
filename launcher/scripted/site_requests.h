#pragma once
// The page's own requests to the publisher (its settings, the sign-in, the terms), over the
// suite's HTTP session: WinHTTP on Windows, with the test authority of ORVYN_CA_FILE as the
// launcher's own requests take it.
#include <memory>
#include <string>

#include "launcher/scripted/scripted_page.h"

namespace orvyn::net {
class HttpSession;
}

namespace orvyn::launcher {

class SiteRequests {
 public:
  SiteRequests();
  ~SiteRequests();
  SiteRequests(const SiteRequests&) = delete;
  SiteRequests& operator=(const SiteRequests&) = delete;

  // One exchange, waited for: a GET without a body, else a form POST. Status 0 when no answer
  // came.
  SiteAnswer Exchange(const std::string& method, const std::string& url,
                      const std::string& formBody);

 private:
  std::unique_ptr<net::HttpSession> m_session;
};

}  // namespace orvyn::launcher
