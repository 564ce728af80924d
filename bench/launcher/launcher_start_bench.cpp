// launcher_start_bench <orvynlauncher> <orvynupdater> <webkit_render_probe> [runs]
//
// How long after its process starts the launcher's window shows the publisher's rendered start
// page, against the same page in WebKitGTK alone (webkit_render_probe). Both are measured to the
// page's load event, which a copy of the publisher's pages reports with a request the publisher
// logs. The launcher is started as the boot program starts it, in a sandboxed install, against
// the local publisher; each run is ended once the page has loaded. Prints one line per run and
// the medians.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/args/encoded_arguments.h"
#include "suite/starttoken/start_token.h"
#include "tools/publisher/publisher_server.h"
#include "tools/testserver/test_server.h"
#include "updater/harness/updater_run.h"

namespace {

namespace fs = std::filesystem;
using orvyn::updater::harness::UpdaterProcess;
using orvyn::updater::harness::UpdaterSandbox;
using Clock = std::chrono::steady_clock;

constexpr const char* BEACON = "/version_4_0_win/bench-loaded";
constexpr uint32_t LOAD_BOUND_MS = 60000;

// The publisher's pages with one addition: the start page reports its load event.
std::string SiteWithLoadBeacon(const std::string& root) {
  const std::string site = root + "/site";
  fs::copy(ORVYN_PUBLISHER_SITE, site, fs::copy_options::recursive);
  const std::string index = site + "/launcher/index.html";
  std::string html = UpdaterSandbox::ReadFile(index);
  const size_t head = html.find("</head>");
  html.insert(head == std::string::npos ? 0 : head, "<script src=\"bench-loaded.js\"></script>\n");
  UpdaterSandbox::WriteFile(index, html);
  UpdaterSandbox::WriteFile(site + "/launcher/bench-loaded.js",
                            "window.addEventListener('load', function () {\n"
                            "  new Image().src = 'bench-loaded?' + Date.now();\n"
                            "});\n");
  return site;
}

size_t BeaconsSeen(const orvyn::tools::PublisherServer& publisher) {
  size_t seen = 0;
  for (const auto& request : publisher.CheckRequests())
    seen += request.target.rfind(BEACON, 0) == 0;
  return seen;
}

// Seconds from the start to the next load report; negative when none came in time.
double TimeToLoad(orvyn::tools::PublisherServer& publisher, const std::vector<std::string>& argv) {
  const size_t before = BeaconsSeen(publisher);
  const auto start = Clock::now();
  UpdaterProcess run = UpdaterProcess::StartWithArguments(argv);
  double seconds = -1;
  while (Clock::now() - start < std::chrono::milliseconds(LOAD_BOUND_MS)) {
    if (BeaconsSeen(publisher) > before) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.Kill();
  run.Wait(10000);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: launcher_start_bench <orvynlauncher> <orvynupdater> "
                 "<webkit_render_probe> [runs]\n");
    return 2;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  UpdaterSandbox sandbox(1);
  const std::string boot = sandbox.BootFolder();
  fs::create_directories(boot);
  fs::create_directories(sandbox.GameFolder());
  fs::create_directories(sandbox.UserFolder());
  fs::copy_file(argv[1], boot + "/orvynlauncher64.exe");
  fs::copy_file(argv[2], boot + "/orvynupdater64.exe");
  UpdaterSandbox::WriteFile(boot + "/orvynboot.ver", "2019.01.01.0000.0000");
  UpdaterSandbox::WriteFile(sandbox.GameFolder() + "/orvyngame.ver", "2012.01.01.0000.0000");
  fs::create_directories(sandbox.Root() + "/data");
  UpdaterSandbox::WriteFile(sandbox.Root() + "/data/patches.list", "");

  orvyn::tools::PublisherOptions options;
  options.dataFolder = sandbox.Root() + "/data";
  options.site.folder = SiteWithLoadBeacon(sandbox.Root());
  orvyn::tools::PublisherServer publisher(options);
  std::string error;
  if (!publisher.Start(error)) {
    std::fprintf(stderr, "launcher_start_bench: %s\n", error.c_str());
    return 1;
  }
  const std::string host = "127.0.0.1:" + std::to_string(publisher.HttpsPort());
  ::setenv("ORVYN_PUBLISHER", host.c_str(), 1);
  ::setenv("ORVYN_CA_FILE", orvyn::tools::TestCaCertificate().c_str(), 1);
  const std::string page = "https://" + host + "/version_4_0_win/index.html?rc_lang=en";

  std::vector<double> launcher;
  std::vector<double> webkit;
  for (int round = 1; round <= runs; ++round) {
    orvyn::foundation::EncodedArguments arguments;
    arguments.SetNumber(
        "ExecuteArg",
        static_cast<uint32_t>(orvyn::suite::MakeStartToken(*orvyn::suite::LocalTimeNow())));
    arguments.SetText("UserPath", sandbox.UserFolder());
    const double launcherSeconds =
        TimeToLoad(publisher, {boot + "/orvynlauncher64.exe", arguments.Encode()});
    const double webkitSeconds = TimeToLoad(publisher, {argv[3], page});
    std::printf("round %d: launcher %.3f s, WebKitGTK alone %.3f s\n", round, launcherSeconds,
                webkitSeconds);
    std::fflush(stdout);
    if (launcherSeconds < 0 || webkitSeconds < 0)
      return 1;
    launcher.push_back(launcherSeconds);
    webkit.push_back(webkitSeconds);
  }
  const double launcherMedian = Median(launcher);
  const double webkitMedian = Median(webkit);
  // The launcher's own wait: its search for a running updater takes 2 s when none runs.
  const double beyondWaits = launcherMedian - 2.0;
  std::printf(
      "median: launcher %.3f s, WebKitGTK alone %.3f s\n"
      "beyond the launcher's 2 s updater search: %.3f s (target <= 1 s), of which WebKitGTK "
      "alone takes %.3f s and the launcher's own steps %.3f s\n",
      launcherMedian, webkitMedian, beyondWaits, webkitMedian, beyondWaits - webkitMedian);
  return 0;
}
