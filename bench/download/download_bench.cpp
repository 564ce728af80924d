// download_bench [size in MiB] [block size in MiB] [rounds]: serves a generated patch file on
// 127.0.0.1 and fetches it, round after round, with `curl -o` and with the patch downloader in
// resume mode (every block's SHA-1 checked), alternating which goes first. Both land on the same
// disk and count as done once their file is on it (curl's file is synced; the downloader syncs
// the blocks it verifies). Prints each round with the machine's load, then the medians, the
// spread and the downloader's peak memory above the idle process.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/codec/sha1_compress.h"
#include "patch/client/http_client_updater.h"
#include "patch/client/http_game_patch_downloader.h"
#include "patch/client/patch_downloader.h"
#include "testsupport/temp_folder.h"
#include "tools/publisher/publisher_data.h"
#include "tools/testserver/test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Kilobytes of one "Vm..." line of /proc/self/status.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(key) + 1, nullptr, 10);
  }
  return -1;
}

// Sets the peak back to the current size, so the peak counts only what follows.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Load() {
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five, fifteen;
  loadavg >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Setup {
  std::string url;
  fs::path root;
  std::uint64_t size;
  std::uint64_t block;
  std::string hashes;
};

// curl as a player's tool would fetch it, its file then put on the disk.
double CurlSeconds(const Setup& setup) {
  const std::string target = (setup.root / "curl.patch").string();
  fs::remove(target);
  const auto start = Clock::now();
  const std::string command =
      "curl -s -o '" + target + "' '" + setup.url + "' && sync '" + target + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "curl failed\n");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fs::remove(target);
  return seconds;
}

// The downloader from its start to its finish, its file then synced as curl's is; negative when
// the download failed. peakKb gets the memory it took above the idle process.
double DownloaderSeconds(const Setup& setup, long* peakKb) {
  orvyn::net::HttpSession session;
  if (!session.Open({"bench", "", ""}))
    return -1;
  orvyn::patch::HttpClientUpdater pump;
  pump.SetSession(&session);
  pump.Start(0, 0);
  orvyn::patch::PatchListEntry entry;
  entry.patchSize = setup.size;
  entry.hashBlockSize = setup.block;
  entry.hashList = orvyn::foundation::Utf8String(setup.hashes.c_str());
  orvyn::patch::DownloadResumeRecord record;
  if (!orvyn::patch::FillResumeRecordFromEntry(entry, record)) {
    std::fprintf(stderr, "the hash list does not fit a resume record (at most 256 blocks)\n");
    return -1;
  }
  const fs::path client = setup.root / "client";
  fs::remove_all(client);
  orvyn::patch::PatchDownloadRequest request{orvyn::foundation::Utf8String(setup.url.c_str()),
                                             "bench",
                                             orvyn::foundation::Utf8String(client.c_str())};
  ResetPeak();
  const long idleKb = StatusKb("VmRSS:");
  bool ok = false;
  double seconds = 0;
  {
    orvyn::patch::PatchDownloader downloader(session);
    const auto start = Clock::now();
    if (downloader.Start(request, true, &record)) {
      while (downloader.IsBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      orvyn::patch::PatchDownloadResult result;
      ok = downloader.Finish(result) && result.success;
      const std::string sync = "sync '" + std::string(result.localFilePath.CStr()) + "'";
      ok = ok && std::system(sync.c_str()) == 0;
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  *peakKb = StatusKb("VmHWM:") - idleKb;
  pump.Stop();
  session.Close();
  fs::remove_all(client);
  return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mib = 1048576;
  Setup setup;
  setup.size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024) * mib;
  setup.block = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 4) * mib;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  // The served file and both sides' copies, three times the size: under TMPDIR, gone on every
  // return from here.
  const orvyn::testsupport::TempFolder work("orvyn-download-bench");
  setup.root = work.Root();
  fs::create_directories(setup.root / "served/bench");
  const fs::path served = setup.root / "served/bench/D2020.01.01.0000.0000.patch";
  {
    std::ofstream out(served, std::ios::binary);
    for (std::uint64_t offset = 0; offset < setup.size; offset += 4 * mib) {
      const std::string piece =
          orvyn::tools::TestServer::PatternBody(std::min(4 * mib, setup.size - offset), offset);
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
  }
  std::uint64_t hashedSize = 0;
  orvyn::tools::PublisherData::HashFile(served.string(), setup.block, hashedSize, setup.hashes);
  // The served file is read from the page cache by both, as a server's would be.
  std::system(("sync '" + served.string() + "'").c_str());

  orvyn::tools::TestServer server;
  server.SetFileRoot((setup.root / "served").string());
  if (!server.Start()) {
    std::fprintf(stderr, "download_bench: the server on 127.0.0.1 did not start\n");
    return 1;
  }
  setup.url = server.BaseUrl() + "/bench/D2020.01.01.0000.0000.patch";

  std::printf("size %llu MiB, blocks of %llu MiB, each side written and synced, %d rounds\n",
              static_cast<unsigned long long>(setup.size / mib),
              static_cast<unsigned long long>(setup.block / mib), rounds);
  // The blocks are hashed at the speed of this path (ORVYN_SHA1_PATH forces one).
  std::printf("SHA-1 path: %s\n", orvyn::foundation::sha1_detail::ChosenPath().Describe().c_str());
  std::vector<double> ratios, curlRates, clientRates;
  long peakKb = 0;
  bool ok = true;
  for (int round = 1; round <= rounds; ++round) {
    double curlSeconds = 0;
    double clientSeconds = 0;
    long roundPeak = 0;
    const std::string load = Load();
    if (round % 2 == 1) {
      curlSeconds = CurlSeconds(setup);
      clientSeconds = DownloaderSeconds(setup, &roundPeak);
    } else {
      clientSeconds = DownloaderSeconds(setup, &roundPeak);
      curlSeconds = CurlSeconds(setup);
    }
    if (clientSeconds < 0) {
      std::printf("round %d: the download FAILED\n", round);
      ok = false;
      continue;
    }
    peakKb = std::max(peakKb, roundPeak);
    const double curlRate = static_cast<double>(setup.size) / mib / curlSeconds;
    const double clientRate = static_cast<double>(setup.size) / mib / clientSeconds;
    curlRates.push_back(curlRate);
    clientRates.push_back(clientRate);
    ratios.push_back(clientRate / curlRate);
    std::printf(
        "round %d (%s first): curl -o %7.1f MiB/s, downloader %7.1f MiB/s, ratio %.2f, "
        "load %s\n",
        round, round % 2 == 1 ? "curl" : "downloader", curlRate, clientRate, ratios.back(),
        load.c_str());
    std::fflush(stdout);
  }
  server.Stop();
  if (ratios.empty())
    return 1;
  std::printf(
      "median: curl -o %.1f MiB/s, downloader %.1f MiB/s, ratio %.2f (lowest %.2f, "
      "highest %.2f; target >= 1.0 in every round)\n",
      Median(curlRates), Median(clientRates), Median(ratios),
      *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()));
  std::printf("peak memory above idle: %.1f MiB (target < 16 MB)\n",
              static_cast<double>(peakKb) / 1024.0);
  std::printf("load after: %s\n", Load().c_str());
  return ok ? 0 : 1;
}
