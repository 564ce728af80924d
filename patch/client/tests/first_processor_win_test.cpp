// The game patch download thread prefers the first processor and keeps to it.
#include <gtest/gtest.h>

#include <memory>

#include "net/http/http_session.h"
#include "patch/client/http_game_patch_downloader.h"
#include "platform/http/fake_http_backend.h"
#include "testsupport/first_processor_check.h"

namespace orvyn::patch {
namespace {

// Redeclares Init as public, so the test can run the downloader's start-up step by itself.
struct DownloaderStartUp : HttpGamePatchDownloader {
  using HttpGamePatchDownloader::HttpGamePatchDownloader;
  using HttpGamePatchDownloader::Init;
};

TEST(GamePatchDownloadThread, PrefersAndKeepsToTheFirstProcessor) {
  // With a fake backend behind the session, the test needs no network.
  net::HttpSession session{std::make_shared<platform::FakeHttpBackend>()};
  const PatchEndpoint token{Utf8String("https"), Utf8String("example.test"), 443, Utf8String()};
  DownloaderStartUp downloader(session, token);
  // Init is passed as a callable, so the helper decides when start-up runs and can check around
  // it.
  testsupport::ExpectStartUpKeepsToTheFirstProcessor([&] { return downloader.Init(); });
}

}  // namespace
}  // namespace orvyn::patch
