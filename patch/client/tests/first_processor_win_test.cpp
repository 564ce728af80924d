// The game patch download thread prefers the first processor and keeps to it. Wine takes the
// preference without a way to read it back: it is read from the system-call log, the mask from
// the thread.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "net/http/http_session.h"
#include "patch/client/http_game_patch_downloader.h"
#include "platform/core/system_call_log.h"
#include "platform/http/fake_http_backend.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::patch {
namespace {

struct DownloaderStartUp : HttpGamePatchDownloader {
  using HttpGamePatchDownloader::HttpGamePatchDownloader;
  using HttpGamePatchDownloader::Init;
};

TEST(GamePatchDownloadThread, PrefersAndKeepsToTheFirstProcessor) {
  net::HttpSession session{std::make_shared<platform::FakeHttpBackend>()};
  const PatchEndpoint token{Utf8String("https"), Utf8String("example.test"), 443, Utf8String()};
  DownloaderStartUp downloader(session, token);
  platform::SystemCallLog log;
  bool started = false;
  uint64_t mask = 0;
  std::thread([&] {
    started = downloader.Init();
    mask = platform::GetCurrentThreadAffinityMask();
  }).join();
  EXPECT_TRUE(started);
  EXPECT_EQ(mask, 1u);
  EXPECT_EQ(log.CallsOf("SetThreadIdealProcessor"),
            (std::vector<platform::SystemCall>{{"SetThreadIdealProcessor", {0}}}));
}

}  // namespace
}  // namespace orvyn::patch
