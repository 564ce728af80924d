#pragma once
// A request still sending its body when the server closes the connection.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "net/http/http_session.h"
#include "platform/http/default_http_backend.h"
#include "tools/testserver/test_server.h"

namespace orvyn::net::testing {

enum class ClosingServerOutcome {
  kFailed,
  kNoServer,
  kNoSession,
  kNotSent,
  kStillRunning,
  kSucceeded
};

// Posts a body far larger than the test server takes, so it closes after the head while the body
// is still going out; `started` runs once the server is up, before the HTTP layer starts.
template <typename Started>
ClosingServerOutcome PostIntoAClosingServer(Started started) {
  using namespace std::chrono_literals;
  tools::TestServerOptions options;
  options.tls = true;
  options.closeOnTooLargeBody = true;
  tools::TestServer server(options);
  server.SetDefaultResponse(tools::TestResponse{});
  if (!server.Start())
    return ClosingServerOutcome::kNoServer;
  started();
  HttpSession session(platform::CreateDefaultHttpBackend({5000, 1}));
  if (!session.Open({"orvyn-test-agent", "", tools::TestCaCertificate()}))
    return ClosingServerOutcome::kNoSession;
  HttpRequest* request = session.CreateRequest();
  constexpr std::uint64_t kBody = std::uint64_t{512} << 20;
  request->SetProvideBody([](HttpRequest&, std::uint8_t* buffer, std::size_t size,
                             std::uint64_t remaining, std::size_t& produced) {
    produced = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining));
    std::fill(buffer, buffer + produced, std::uint8_t{'p'});
    return true;
  });
  if (!request->Open((server.BaseUrl() + "/upload").c_str(), "POST") ||
      !request->Send(nullptr, nullptr, 0, kBody, true)) {
    return ClosingServerOutcome::kNotSent;
  }
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (request->IsInProgress() && std::chrono::steady_clock::now() < deadline) {
    if (!session.Pump())
      std::this_thread::sleep_for(1ms);
  }
  bool success = true;
  const bool ended = !request->IsInProgress() && request->GetResult(success);
  session.ReleaseRequest(request);
  session.Close();
  server.Stop();
  if (!ended)
    return ClosingServerOutcome::kStillRunning;
  return success ? ClosingServerOutcome::kSucceeded : ClosingServerOutcome::kFailed;
}

}  // namespace orvyn::net::testing
