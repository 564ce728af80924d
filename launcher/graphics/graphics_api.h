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

// This machine's graphics, each system's in its own file beside this one. Linux has no Direct3D:
// neither library loads and the check answers not available (the game then runs its DirectX 9
// client). On Windows each thread holds its own libraries, factory, adapters and outputs, so
// checks on several threads do not meet.
class SystemGraphicsApi final : public GraphicsApi {
 public:
  bool LoadLibrary(const char* name) override;
  void FreeLibrary(const char* name) override;
  bool CreateFactory() override;
  void ReleaseFactory() override;
  int32_t EnumAdapter(uint32_t adapter) override;
  bool GetAdapterDescription(uint32_t adapter) override;
  void ReleaseAdapter(uint32_t adapter) override;
  int32_t CreateDevice(uint32_t adapter, uint32_t requestedLevel, uint32_t* obtainedLevel) override;
  int32_t EnumOutput(uint32_t adapter, uint32_t output) override;
  bool GetOutputDescription(uint32_t adapter, uint32_t output) override;
  void ReleaseOutput(uint32_t adapter, uint32_t output) override;
};

// The graphics the process's checks use: the system's unless a test installed another (which
// must outlive its use); null restores the system's.
GraphicsApi& CurrentGraphicsApi();
void SetCurrentGraphicsApi(GraphicsApi* api);

}  // namespace orvyn::launcher
