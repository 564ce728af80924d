// orvyn_testserver [--port N] [--tls] [--dir DIR]: serves the files under DIR (ranges honoured) on
// 127.0.0.1 until SIGINT or SIGTERM, printing its address first and then every request line.
// orvyn_testserver --control PORT [--tls] [--cert FILE --key FILE] [--max-body N]
// [--close-on-too-large]: the server of a client that cannot run it itself, driven through the
// loopback connection it makes to PORT (see control_channel.h), until that connection ends.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/testserver/control_channel.h"
#include "tools/testserver/request_follower.h"
#include "tools/testserver/stop_signals.h"
#include "tools/testserver/test_server.h"

int main(int argc, char** argv) {
  orvyn::tools::TestServerOptions options;
  std::uint16_t port = 0;
  std::uint16_t control = 0;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--tls") {
      options.tls = true;
    } else if (argument == "--close-on-too-large") {
      options.closeOnTooLargeBody = true;
    } else if (argument == "--port" && i + 1 < argc) {
      port = static_cast<std::uint16_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (argument == "--control" && i + 1 < argc) {
      control = static_cast<std::uint16_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (argument == "--dir" && i + 1 < argc) {
      root = argv[++i];
    } else if (argument == "--cert" && i + 1 < argc) {
      options.certificateFile = argv[++i];
    } else if (argument == "--key" && i + 1 < argc) {
      options.keyFile = argv[++i];
    } else if (argument == "--max-body" && i + 1 < argc) {
      options.maxRequestBody = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--tls] [--dir DIR]\n", argv[0]);
      return 2;
    }
  }
  if (control != 0) {
    orvyn::tools::TestServer server(options);
    return orvyn::tools::ServeControlChannel(server, control);
  }
  const orvyn::tools::StopSignals stopSignals;

  orvyn::tools::TestServer server(options);
  if (!root.empty())
    server.SetFileRoot(root);
  if (!server.Start(port)) {
    std::fprintf(stderr, "cannot start the server\n");
    return 1;
  }
  std::printf("%s\n", server.BaseUrl().c_str());
  if (options.tls)
    std::printf("ca %s\n", orvyn::tools::TestCaCertificate().c_str());
  std::fflush(stdout);

  orvyn::tools::RequestFollower follower(server);
  auto show = [&] {
    std::uint64_t missed = 0;
    const auto requests = follower.Next(&missed);
    if (missed > 0)
      std::printf("(%llu requests not shown)\n", static_cast<unsigned long long>(missed));
    for (const auto& request : requests) {
      std::printf("%s %s %llu\n", request.method.c_str(), request.target.c_str(),
                  static_cast<unsigned long long>(request.bodySize));
    }
    std::fflush(stdout);
  };
  stopSignals.Wait(show);
  server.Stop();
  show();
  return 0;
}
