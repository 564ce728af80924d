// orvynpublisher --data DIR [--https-port N] [--http-port N] [--files-port N] [--files-http]
//                [--boot-programs DIR --boot-version TEXT] [--fault NAME]...
//                [--site DIR | --no-site] [--auto-act ACCOUNT] [--auto-act-pause MS]
//                [--auto-decline-licences] [--control]
// Plays the version-check, token and patch-file servers on 127.0.0.1 from DIR, and serves the
// launcher's pages over https, until SIGINT or SIGTERM; prints its ports, the certificate
// authority's file and the start page first, then every request.
// With --control, it also prints "control <port>" and takes one controller on that loopback port
// (publisher_control.h); it then ends when the controller says stop or goes away, or when none
// came within a minute.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/publisher/publisher_control.h"
#include "tools/publisher/publisher_server.h"
#include "tools/testserver/request_follower.h"
#include "tools/testserver/stop_signals.h"

int main(int argc, char** argv) {
  orvyn::tools::PublisherOptions options;
  options.site.folder = ORVYN_PUBLISHER_SITE;
  std::vector<std::string> faults;
  bool controlled = false;
  auto port = [](const char* text) {
    return static_cast<std::uint16_t>(std::strtoul(text, nullptr, 10));
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--data" && hasValue) {
      options.dataFolder = argv[++i];
    } else if (argument == "--https-port" && hasValue) {
      options.httpsPort = port(argv[++i]);
    } else if (argument == "--http-port" && hasValue) {
      options.httpPort = port(argv[++i]);
    } else if (argument == "--files-port" && hasValue) {
      options.filesPort = port(argv[++i]);
    } else if (argument == "--files-http") {
      options.filesOverHttp = true;
    } else if (argument == "--boot-programs" && hasValue) {
      options.bootProgramsFolder = argv[++i];
    } else if (argument == "--boot-version" && hasValue) {
      options.bootVersion = argv[++i];
    } else if (argument == "--fault" && hasValue) {
      faults.emplace_back(argv[++i]);
    } else if (argument == "--site" && hasValue) {
      options.site.folder = argv[++i];
    } else if (argument == "--control") {
      controlled = true;
    } else if (argument == "--no-site") {
      options.site.folder.clear();
    } else if (argument == "--auto-act" && hasValue) {
      options.site.autoAccount = argv[++i];
    } else if (argument == "--auto-act-pause" && hasValue) {
      options.site.autoPauseMs = static_cast<int>(std::strtoul(argv[++i], nullptr, 10) % 600001);
    } else if (argument == "--auto-decline-licences") {
      options.site.autoDeclinesLicences = true;
    } else {
      std::fprintf(
          stderr,
          "usage: %s --data DIR [--https-port N] [--http-port N] [--files-port N] [--files-http]\n"
          "          [--boot-programs DIR --boot-version TEXT] [--fault NAME]...\n"
          "          [--site DIR | --no-site] [--auto-act ACCOUNT] [--auto-act-pause MS]\n"
          "          [--auto-decline-licences] [--control]\n",
          argv[0]);
      return 2;
    }
  }
  if (options.dataFolder.empty()) {
    std::fprintf(stderr, "%s: --data is required\n", argv[0]);
    return 2;
  }
  const orvyn::tools::StopSignals stopSignals;

  orvyn::tools::PublisherServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  for (const auto& fault : faults) {
    if (!orvyn::tools::ApplyFaultText(server, fault)) {
      std::fprintf(stderr, "%s: unknown fault %s\n", argv[0], fault.c_str());
      return 2;
    }
  }
  std::printf("https %u\nhttp %u\nfiles %s\nca %s\n", server.HttpsPort(), server.HttpPort(),
              server.FilesBaseUrl().c_str(), orvyn::tools::TestCaCertificate().c_str());
  std::unique_ptr<orvyn::tools::PublisherControl> control;
  if (controlled) {
    control = std::make_unique<orvyn::tools::PublisherControl>(server);
    if (!control->Listen(error)) {
      std::fprintf(stderr, "%s: no control channel: %s\n", argv[0], error.c_str());
      return 1;
    }
    std::printf("control %u\n", control->Port());
  }
  if (!options.site.folder.empty()) {
    std::printf("page https://127.0.0.1:%u%sindex.html\n", server.HttpsPort(),
                orvyn::tools::PublisherSite::LauncherBasePath().c_str());
  }
  std::fflush(stdout);

  std::vector<orvyn::tools::RequestFollower> followers;
  for (const auto* logged : server.Servers())
    followers.emplace_back(*logged);
  auto show = [&] {
    for (auto& follower : followers) {
      std::uint64_t missed = 0;
      const auto requests = follower.Next(&missed);
      if (missed > 0)
        std::printf("(%llu requests not shown)\n", static_cast<unsigned long long>(missed));
      for (const auto& request : requests)
        std::printf("%s %s\n", request.method.c_str(), request.target.c_str());
    }
    std::fflush(stdout);
  };
  std::thread controller;
  if (control) {
    // The controller's end ends the program as a stop signal would.
    controller = std::thread([&] {
      control->Serve(std::chrono::minutes(1));
      ::kill(::getpid(), SIGTERM);
    });
  }
  stopSignals.Wait(show);
  if (controller.joinable()) {
    control->Stop();
    controller.join();
  }
  server.Stop();
  // The requests that came in since the last look.
  show();
  return 0;
}
