#pragma once
// What the Direct3D 11 check asks of the machine's graphics system: its two libraries, the DXGI
// factory, the adapters with their descriptions and outputs, and device creation on an adapter.
// Adapters and outputs are named by their enumeration indexes. Results use the system's numbers.
#include <cstdint>

namespace orvyn::launcher {

inline constexpr int32_t GRAPHICS_S_OK = 0;
inline constexpr int32_t DXGI_ERROR_NOT_FOUND = static_cast<int32_t>(0x887A0002u);
inline constexpr uint32_t D3D_FEATURE_LEVEL_10_1 = 0xA100;
inline constexpr uint32_t D3D_FEATURE_LEVEL_11_0 = 0xB000;

class GraphicsApi {
 public:
  virtual ~GraphicsApi() = default;

  // "d3d11.dll" or "dxgi.dll".
  virtual bool LoadLibrary(const char* name) = 0;
  virtual void FreeLibrary(const char* name) = 0;

  virtual bool CreateFactory() = 0;
  virtual void ReleaseFactory() = 0;

  // GRAPHICS_S_OK (the adapter is held until ReleaseAdapter), DXGI_ERROR_NOT_FOUND past the
  // last one, or another failure.
  virtual int32_t EnumAdapter(uint32_t adapter) = 0;
  virtual bool GetAdapterDescription(uint32_t adapter) = 0;
  virtual void ReleaseAdapter(uint32_t adapter) = 0;

  // A device on the adapter at the one requested feature level: GRAPHICS_S_OK with the obtained
  // level, or a failure. The device and its context are released at once by the implementation.
  virtual int32_t CreateDevice(uint32_t adapter, uint32_t requestedLevel,
                               uint32_t* obtainedLevel) = 0;

  virtual int32_t EnumOutput(uint32_t adapter, uint32_t output) = 0;
  virtual bool GetOutputDescription(uint32_t adapter, uint32_t output) = 0;
  virtual void ReleaseOutput(uint32_t adapter, uint32_t output) = 0;
};

// This machine's graphics: there is no Direct3D on Linux, so neither library loads and the check
// answers not available (the game then runs its DirectX 9 client).
class SystemGraphicsApi final : public GraphicsApi {
 public:
  bool LoadLibrary(const char*) override { return false; }
  void FreeLibrary(const char*) override {}
  bool CreateFactory() override { return false; }
  void ReleaseFactory() override {}
  int32_t EnumAdapter(uint32_t) override { return DXGI_ERROR_NOT_FOUND; }
  bool GetAdapterDescription(uint32_t) override { return false; }
  void ReleaseAdapter(uint32_t) override {}
  int32_t CreateDevice(uint32_t, uint32_t, uint32_t*) override { return -1; }
  int32_t EnumOutput(uint32_t, uint32_t) override { return DXGI_ERROR_NOT_FOUND; }
  bool GetOutputDescription(uint32_t, uint32_t) override { return false; }
  void ReleaseOutput(uint32_t, uint32_t) override {}
};

// The graphics the process's checks use: the system's unless a test installed another (which
// must outlive its use); null restores the system's.
GraphicsApi& CurrentGraphicsApi();
void SetCurrentGraphicsApi(GraphicsApi* api);

}  // namespace orvyn::launcher
