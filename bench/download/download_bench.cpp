// download_bench [size in MiB] [block size in MiB]: serves a generated patch file on 127.0.0.1,
// fetches it once with `curl -o` and once with the patch downloader in resume mode (every block's
// SHA-1 checked), and prints both throughputs, their ratio and the downloader's peak memory above
// the idle process.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "patch/client/http_client_updater.h"
#include "patch/client/http_game_patch_downloader.h"
#include "patch/client/patch_downloader.h"
#include "tools/publisher/publisher_data.h"
#include "tools/testserver/test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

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

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::uint64_t mib = 1048576;
  const std::uint64_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024) * mib;
  const std::uint64_t block = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 4) * mib;

  char pattern[] = "/tmp/orvyn-download-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr)
    return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "served/bench");
  {
    std::ofstream out(root / "served/bench/D2020.01.01.0000.0000.patch", std::ios::binary);
    for (std::uint64_t offset = 0; offset < size; offset += 4 * mib) {
      const std::string piece =
          orvyn::tools::TestServer::PatternBody(std::min(4 * mib, size - offset), offset);
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
  }
  std::string hashes;
  std::uint64_t hashedSize = 0;
  orvyn::tools::PublisherData::HashFile(
      (root / "served/bench/D2020.01.01.0000.0000.patch").string(), block, hashedSize, hashes);

  orvyn::tools::TestServer server;
  server.SetFileRoot((root / "served").string());
  if (!server.Start())
    return 1;
  const std::string url = server.BaseUrl() + "/bench/D2020.01.01.0000.0000.patch";

  // curl first, as its own process.
  const std::string curlTarget = (root / "curl.patch").string();
  auto start = Clock::now();
  const std::string command = "curl -s -o '" + curlTarget + "' '" + url + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "curl failed\n");
  const double curlSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  fs::remove(curlTarget);

  orvyn::net::HttpSession session;
  if (!session.Open({"bench", "", ""}))
    return 1;
  orvyn::patch::HttpClientUpdater pump;
  pump.SetSession(&session);
  pump.Start(0, 0);
  orvyn::patch::PatchListEntry entry;
  entry.patchSize = size;
  entry.hashBlockSize = block;
  entry.hashList = orvyn::foundation::Utf8String(hashes.c_str());
  orvyn::patch::DownloadResumeRecord record;
  if (!orvyn::patch::FillResumeRecordFromEntry(entry, record)) {
    std::fprintf(stderr, "the hash list does not fit a resume record (at most 256 blocks)\n");
    return 1;
  }
  orvyn::patch::PatchDownloadRequest request{
      orvyn::foundation::Utf8String(url.c_str()), "bench",
      orvyn::foundation::Utf8String((root / "client").c_str())};
  ResetPeak();
  const long idleKb = StatusKb("VmRSS:");
  bool ok = false;
  double clientSeconds = 0;
  {
    orvyn::patch::PatchDownloader downloader(session);
    start = Clock::now();
    if (downloader.Start(request, true, &record)) {
      while (downloader.IsBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      orvyn::patch::PatchDownloadResult result;
      ok = downloader.Finish(result) && result.success;
    }
    clientSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  const long peakKb = StatusKb("VmHWM:");
  pump.Stop();
  session.Close();
  server.Stop();
  fs::remove_all(root);

  const double curlRate = static_cast<double>(size) / mib / curlSeconds;
  const double clientRate = static_cast<double>(size) / mib / clientSeconds;
  std::printf("size %llu MiB, blocks of %llu MiB, verified download %s\n",
              static_cast<unsigned long long>(size / mib),
              static_cast<unsigned long long>(block / mib), ok ? "ok" : "FAILED");
  std::printf("curl -o      %8.1f MiB/s\n", curlRate);
  std::printf("downloader   %8.1f MiB/s\n", clientRate);
  std::printf("ratio        %8.2f\n", clientRate / curlRate);
  std::printf("peak memory above idle: %.1f MiB\n", static_cast<double>(peakKb - idleKb) / 1024.0);
  return ok ? 0 : 1;
}
