/*
 * Exercises the system's real graphics layer in the order it needs: libraries, factory, adapters,
 * then outputs, given back in reverse. A second test compares the full check's answers from two
 * threads.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "launcher/graphics/d3d11_check.h"
#include "platform/core/environment.h"
#include "testsupport/wine.h"

namespace orvyn::launcher {
namespace {

// The system's adapters and outputs, walked as the check walks them; none is left held.
struct Walk {
  int adapters = 0;
  int outputs = 0;
  int32_t end = GRAPHICS_S_OK;
};

Walk WalkTheSystem(SystemGraphicsApi& api) {
  Walk walk;
  uint32_t adapter = 0;
  // The result is stored within the condition, so the code that ended the walk is still there for
  // the caller to check.
  for (; (walk.end = api.EnumAdapter(adapter)) == GRAPHICS_S_OK && adapter < 64; ++adapter) {
    ++walk.adapters;
    EXPECT_TRUE(api.GetAdapterDescription(adapter));
    for (uint32_t output = 0; api.EnumOutput(adapter, output) == GRAPHICS_S_OK; ++output) {
      if (api.GetOutputDescription(adapter, output))
        ++walk.outputs;
      api.ReleaseOutput(adapter, output);
    }
    api.ReleaseAdapter(adapter);
  }
  return walk;
}

TEST(SystemGraphics, TheLibrariesLoadAndTheAdaptersAreWalkedToTheEndMarker) {
  SystemGraphicsApi api;
  ASSERT_TRUE(api.LoadLibrary("d3d11.dll"));
  ASSERT_TRUE(api.LoadLibrary("dxgi.dll"));
  EXPECT_FALSE(api.LoadLibrary("other.dll"));
  // Skipped only when the factory fails, Wine is running and DISPLAY is unset; a failure elsewhere
  // goes on to the assertion below.
  if (!api.CreateFactory() && testsupport::RunningUnderWine() &&
      !platform::GetEnvironmentValue("DISPLAY")) {
    GTEST_SKIP() << "Wine's graphics need a display, and none was given";
  }
  ASSERT_TRUE(api.CreateFactory());
  const Walk walk = WalkTheSystem(api);
  EXPECT_EQ(walk.end, DXGI_ERROR_NOT_FOUND);
  // Nothing is held past the end, and an adapter that is not held has no description.
  EXPECT_FALSE(api.GetAdapterDescription(static_cast<uint32_t>(walk.adapters)));
  api.ReleaseFactory();
  // With the factory gone, enumeration reports the plain end marker, as if there were no adapters.
  EXPECT_EQ(api.EnumAdapter(0), DXGI_ERROR_NOT_FOUND);
  api.FreeLibrary("dxgi.dll");
  api.FreeLibrary("d3d11.dll");
  EXPECT_FALSE(api.CreateFactory());
}

TEST(SystemGraphics, ChecksOnTwoThreadsGiveOneAnswer) {
  const bool here = IsDx11Available();
  // Starts empty, so a thread that never stored an answer is told apart from one that answered
  // false; the join makes reading it here free of a race.
  std::optional<bool> there;
  std::thread other([&] { there = IsDx11Available(); });
  other.join();
  ASSERT_TRUE(there);
  EXPECT_EQ(*there, here);
}

}  // namespace
}  // namespace orvyn::launcher
