// A peer that goes away in the middle of an answer must end the connection, never the process.
// Each case runs in a child process that starts with the default SIGPIPE disposition.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/testserver/test_server.h"

namespace orvyn::tools {
namespace {

// Connects over TLS (verifying the test server's certificate), asks for the path, reads a little
// of the answer, then half-closes and closes with the rest of the answer unread: the server's
// next writes meet a closed connection.
bool FetchAndHangUp(std::uint16_t port, const std::string& path) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr)
    return false;
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  bool ok = SSL_CTX_load_verify_locations(context, TestCaCertificate().c_str(), nullptr) == 1;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  ok = ok && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  SSL* ssl = ok ? SSL_new(context) : nullptr;
  if (ssl != nullptr) {
    SSL_set_fd(ssl, fd);
    SSL_set1_host(ssl, "127.0.0.1");
    const std::string request = "GET " + path + " HTTP/1.1\r\n\r\n";
    ok = SSL_connect(ssl) == 1 &&
         SSL_write(ssl, request.data(), static_cast<int>(request.size())) > 0;
    char buffer[16384];
    for (int got = 0; ok && got < 65536;) {
      const int n = SSL_read(ssl, buffer, sizeof(buffer));
      ok = n > 0;
      got += n;
    }
    // The server sees the end of our side first, so its later write fails with EPIPE.
    ::shutdown(fd, SHUT_WR);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SSL_free(ssl);
  }
  ::close(fd);
  SSL_CTX_free(context);
  return ok;
}

TEST(ClosedPeer, AClientThatHangsUpWhileTheTlsServerWritesEndsOnlyItsConnection) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::signal(SIGPIPE, SIG_DFL);
        TestServerOptions options;
        options.tls = true;
        TestServer server(options);
        TestResponse large;
        large.patternSize = std::uint64_t{1} << 30;
        server.SetResponse("/large", large);
        if (!server.Start() || !FetchAndHangUp(server.Port(), "/large"))
          std::_Exit(2);
        // Room for the server to write into the closed connection; then it still answers.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const bool answered = FetchAndHangUp(server.Port(), "/large");
        server.Stop();
        std::_Exit(answered ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvyn::tools
