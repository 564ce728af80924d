#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests: each path answers with a scripted response
// (exact head bytes, large or chunked bodies, ranges, stalls, resets, delays, corrupt bytes), over
// plain TCP or TLS, and the latest requests are logged as they arrived. One request per
// connection.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvyn::tools {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct TestResponse {
  int status = 200;
  std::string reason = "OK";
  HeaderList headers;  // sent after the status line, before Content-Length / Transfer-Encoding

  // The body: `body` when `patternSize` is not set, else `patternSize` bytes of PatternByte, else
  // the contents of `bodyFile` when it is not empty. A body file that cannot be opened is answered
  // 404.
  std::string body;
  std::optional<std::uint64_t> patternSize;
  std::string bodyFile;

  // Sent as they stand in place of the generated status line and headers (closing empty line
  // included); the body follows unchanged.
  std::optional<std::string> rawHead;
  bool chunked = false;
  std::size_t chunkSize = 4096;
  // A "Range: bytes=first-[last]" request gets 206 with Content-Range, or 416 when it starts at or
  // beyond the end.
  bool honourRanges = false;

  std::chrono::milliseconds headDelay{0};      // wait before anything is sent
  std::optional<std::uint64_t> stallAfter;     // send this many body bytes, then go silent
                                               // (until ReleaseStalls)
  std::optional<std::uint64_t> resetAfter;     // send this many body bytes, then reset
  std::optional<std::uint64_t> corruptOffset;  // this body byte goes out with its bits flipped
  bool closeWithoutResponse = false;           // read the request, then close

  // When set, bodyFile is a '/'-separated path below this folder, opened without following any
  // link below it.
  std::string bodyRoot;
};

struct RecordedRequest {
  std::string method;
  std::string target;
  std::string version;
  HeaderList headers;   // in arrival order, names and values as sent
  std::string rawHead;  // request line and headers, byte for byte, closing empty line included
  // The whole body for a handler (at most the server's maxRequestBody); the log keeps its first
  // TestServer::LOGGED_BODY_BYTES.
  std::string body;
  std::uint64_t bodySize = 0;  // of the whole body
};

// Computes the answer to a request from the request itself (method, target, headers, body); no
// answer falls back to the scripted ones. It runs on the connection's thread, after the request is
// logged, so it may take its time; it should return soon once the server stops.
using RequestHandler = std::function<std::optional<TestResponse>(const RecordedRequest&)>;

struct TestServerOptions {
  bool tls = false;
  std::string certificateFile;  // PEM; TestServerCertificate() when empty
  std::string keyFile;          // PEM; TestServerKey() when empty
  // A larger request body is answered 413 without being kept. The services' largest bodies (a
  // version check, a sign-in) are a few KiB.
  std::uint64_t maxRequestBody = 1 << 20;
  // Closes the connection unanswered instead, while the client still sends (a peer that goes away
  // mid-upload).
  bool closeOnTooLargeBody = false;
};

class TestServerBacking;

class TestServer {
 public:
  // The log keeps the latest requests only, and of each body only its start, so that a long run
  // or large posts cannot fill the memory.
  static constexpr std::size_t LOGGED_REQUESTS = 256;
  static constexpr std::size_t LOGGED_BODY_BYTES = 64 * 1024;

  explicit TestServer(TestServerOptions options = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Binds 127.0.0.1 on an ephemeral port (or `port`) and starts serving.
  bool Start(std::uint16_t port = 0);
  // Stops accepting, ends stalled and running answers, joins every thread.
  void Stop();

  std::uint16_t Port() const;
  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  std::string BaseUrl() const;

  // The answer for a path (the target up to any '?'); the exact target wins over the path.
  void SetResponse(const std::string& target, TestResponse response);
  // The answer for unknown targets (404 by default).
  void SetDefaultResponse(TestResponse response);
  // Serves files under `root` for targets that have no scripted answer, with ranges honoured.
  // Targets with "..", "." or empty segments, or backslashes, get 404, and so does a path that
  // leads through a link below the root: only what lies inside the folder is served.
  void SetFileRoot(const std::string& root);
  // Asked before the scripted answers and the file root.
  void SetRequestHandler(RequestHandler handler);
  // From now on no answer stalls: those silent after `stallAfter` send the rest of their bodies,
  // and later ones send theirs whole. A test holds a transfer with a stall until what must come
  // first has come.
  void ReleaseStalls();
  // Requests to this path (the target up to any '?') are logged without their body: what a
  // sign-in posts is never kept. The handler still gets the whole body.
  void KeepBodyOutOfLog(const std::string& path);

  // The latest requests (at most LOGGED_REQUESTS), oldest first; *total gets the number of
  // requests logged since the start, of which these are the last.
  std::vector<RecordedRequest> Requests(std::uint64_t* total = nullptr) const;
  std::uint64_t RequestCount() const;
  // Waits (bounded) until at least `count` requests have been logged since the start.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // The byte at `offset` of a pattern body: deterministic, not periodic at powers of two.
  static char PatternByte(std::uint64_t offset);
  static std::string PatternBody(std::uint64_t size, std::uint64_t offset = 0);

 private:
  // The server itself, or on a platform where it cannot run, the host's server program that
  // serves for this one.
  std::unique_ptr<TestServerBacking> m_backing;
};

// Files made by the build: the test certificate authority, the server certificate it signed (for
// localhost and 127.0.0.1) with its key, and a self-signed certificate no client trusts.
std::string TestCaCertificate();
std::string TestServerCertificate();
std::string TestServerKey();
std::string UntrustedServerCertificate();
std::string UntrustedServerKey();

}  // namespace orvyn::tools
