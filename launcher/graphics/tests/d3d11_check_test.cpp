/*
 * Runs the DirectX 11 check against scripted adapters instead of the machine's own. A table of
 * machines is tried one by one, each on a fresh fake, and afterwards the fake's counters are read,
 * so one row covers the answer and the return of what was taken. Two more tests release a check
 * object twice and end the adapter walk with an unusual code.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "launcher/graphics/d3d11_check.h"

namespace orvyn::launcher {
namespace {

struct FakeAdapter {
  uint32_t level = D3D_FEATURE_LEVEL_11_0;  // 0: device creation fails
  int outputs = 0;
  bool describable = true;
};

// A machine of adapters; it counts what was held and released so a test sees leaks.
class FakeGraphics final : public GraphicsApi {
 public:
  bool hasD3d11 = true;
  bool hasDxgi = true;
  bool factory = true;
  FakeAdapter adapters[2];
  uint32_t adapterCount = 0;
  // What EnumAdapter answers past the last adapter; a test replaces it to end the walk with
  // another code.
  int32_t enumEnd = DXGI_ERROR_NOT_FOUND;

  // A multiset, so a library loaded twice must also be freed twice before this is empty.
  std::multiset<std::string> loaded;
  int freed = 0;
  int deviceCalls = 0;
  // One balance for the factory, adapters and outputs together: each successful take adds 1 and
  // each release subtracts 1, so it must end at 0.
  int held = 0;

  bool LoadLibrary(const char* name) override {
    const bool present = std::string(name) == "d3d11.dll" ? hasD3d11 : hasDxgi;
    if (present)
      loaded.insert(name);
    return present;
  }
  void FreeLibrary(const char* name) override {
    ++freed;
    // Erasing by iterator removes one load, not all loads of that name; the name must be loaded at
    // this point.
    loaded.erase(loaded.find(name));
  }
  bool CreateFactory() override {
    if (factory)
      ++held;
    return factory;
  }
  void ReleaseFactory() override { --held; }
  int32_t EnumAdapter(uint32_t adapter) override {
    if (adapter >= adapterCount)
      return enumEnd;
    ++held;
    return GRAPHICS_S_OK;
  }
  bool GetAdapterDescription(uint32_t adapter) override { return adapters[adapter].describable; }
  void ReleaseAdapter(uint32_t) override { --held; }
  int32_t CreateDevice(uint32_t adapter, uint32_t requested, uint32_t* obtained) override {
    ++deviceCalls;
    EXPECT_EQ(requested, D3D_FEATURE_LEVEL_11_0);
    // On failure the obtained level is left unwritten, so the caller has to go by the result code.
    if (adapters[adapter].level == 0)
      return -1;
    *obtained = adapters[adapter].level;
    return GRAPHICS_S_OK;
  }
  int32_t EnumOutput(uint32_t adapter, uint32_t output) override {
    // With outputs = 1, index 0 is held and index 1 gets the end marker.
    if (static_cast<int>(output) >= adapters[adapter].outputs)
      return DXGI_ERROR_NOT_FOUND;
    ++held;
    return GRAPHICS_S_OK;
  }
  bool GetOutputDescription(uint32_t, uint32_t) override { return true; }
  void ReleaseOutput(uint32_t, uint32_t) override { --held; }
};

struct Case {
  const char* name;
  bool d3d11;
  bool dxgi;
  int adapterCount;
  // The same bound of two as in the fake; adapterCount must not exceed it, as the copy loop below
  // relies on it.
  FakeAdapter adapters[2];
  bool available;
};

TEST(D3D11Check, AnswersByAdaptersAndOutputsAndReleasesEverything) {
  const Case cases[] = {
      {"one DirectX 11 adapter with a display", true, true, 1, {{D3D_FEATURE_LEVEL_11_0, 1}}, true},
      {"only feature level 10_1", true, true, 1, {{D3D_FEATURE_LEVEL_10_1, 2}}, false},
      {"DirectX 11 without a display", true, true, 1, {{D3D_FEATURE_LEVEL_11_0, 0}}, false},
      {"a second adapter brings the display",
       true,
       true,
       2,
       {{D3D_FEATURE_LEVEL_11_0, 0}, {D3D_FEATURE_LEVEL_11_0, 1}},
       true},
      {"device creation fails", true, true, 1, {{0, 1}}, false},
      {"description unreadable", true, true, 1, {{D3D_FEATURE_LEVEL_11_0, 1, false}}, false},
      {"no adapters", true, true, 0, {}, false},
      {"no d3d11.dll", false, true, 1, {{D3D_FEATURE_LEVEL_11_0, 1}}, false},
      {"no dxgi.dll", true, false, 1, {{D3D_FEATURE_LEVEL_11_0, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGraphics graphics;
    graphics.hasD3d11 = c.d3d11;
    graphics.hasDxgi = c.dxgi;
    graphics.adapterCount = static_cast<uint32_t>(c.adapterCount);
    for (int i = 0; i < c.adapterCount; ++i)
      graphics.adapters[i] = c.adapters[i];
    EXPECT_EQ(IsDx11Available(graphics), c.available);
    EXPECT_TRUE(graphics.loaded.empty()) << "a library stays loaded";
    EXPECT_EQ(graphics.held, 0) << "an adapter, output or the factory stays held";
    // Without d3d11.dll the check must stop before it tries to create a device.
    if (!c.d3d11) {
      EXPECT_EQ(graphics.deviceCalls, 0);
    }
  }
}

// The answer is there right after construction. Two libraries freed once each make 2; a second
// Release that freed again would not leave that count.
TEST(D3D11Check, ReleaseFreesOnceAndClearsTheAnswer) {
  FakeGraphics graphics;
  graphics.adapters[0] = {D3D_FEATURE_LEVEL_11_0, 1};
  graphics.adapterCount = 1;
  D3D11Check check(graphics);
  EXPECT_TRUE(check.m_available);
  check.Release();
  check.Release();
  EXPECT_FALSE(check.m_available);
  EXPECT_EQ(graphics.freed, 2);
}

TEST(D3D11Check, AnEnumerationFailureEndsTheWalk) {
  FakeGraphics graphics;
  graphics.adapters[0] = {D3D_FEATURE_LEVEL_11_0, 1};
  graphics.adapterCount = 1;
  // Neither success nor the end marker; the yes found on adapter 0 must survive it. The cast gives
  // the unsigned constant the signed type of the result codes.
  graphics.enumEnd = static_cast<int32_t>(0x887A0001u);
  EXPECT_TRUE(IsDx11Available(graphics));
}

}  // namespace
}  // namespace orvyn::launcher
