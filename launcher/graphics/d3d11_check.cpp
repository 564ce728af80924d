#include "launcher/graphics/d3d11_check.h"

namespace orvyn::launcher {
namespace {

constexpr const char* D3D11_LIBRARY = "d3d11.dll";
constexpr const char* DXGI_LIBRARY = "dxgi.dll";

GraphicsApi* g_installed = nullptr;

}  // namespace

GraphicsApi& CurrentGraphicsApi() {
  static SystemGraphicsApi system;
  return g_installed != nullptr ? *g_installed : system;
}

void SetCurrentGraphicsApi(GraphicsApi* api) {
  g_installed = api;
}

D3D11Check::D3D11Check(GraphicsApi& api) : m_api(api) {
  // The device creation is bound late: without the library it is never called.
  m_d3d11Library = m_api.LoadLibrary(D3D11_LIBRARY);
  if (!m_d3d11Library)
    return;
  m_dxgiLibrary = m_api.LoadLibrary(DXGI_LIBRARY);
  if (!m_dxgiLibrary) {
    Release();
    return;
  }
  m_available = Probe();
}

void D3D11Check::Release() {
  if (m_d3d11Library) {
    m_api.FreeLibrary(D3D11_LIBRARY);
    m_d3d11Library = false;
  }
  if (m_dxgiLibrary) {
    m_api.FreeLibrary(DXGI_LIBRARY);
    m_dxgiLibrary = false;
  }
  m_available = false;
}

bool D3D11Check::Probe() {
  if (!m_api.CreateFactory())
    return false;
  int outputs = 0;
  // Any enumeration failure, not only the end marker, ends that enumeration: a driver that keeps
  // failing must not keep the launcher in the loop.
  for (uint32_t adapter = 0; m_api.EnumAdapter(adapter) == GRAPHICS_S_OK; ++adapter) {
    if (m_api.GetAdapterDescription(adapter)) {
      uint32_t obtained = 0;
      const bool qualifies =
          m_api.CreateDevice(adapter, D3D_FEATURE_LEVEL_11_0, &obtained) == GRAPHICS_S_OK &&
          obtained == D3D_FEATURE_LEVEL_11_0;
      if (qualifies) {
        for (uint32_t output = 0; m_api.EnumOutput(adapter, output) == GRAPHICS_S_OK; ++output) {
          if (m_api.GetOutputDescription(adapter, output))
            ++outputs;
          m_api.ReleaseOutput(adapter, output);
        }
      }
    }
    m_api.ReleaseAdapter(adapter);
  }
  m_api.ReleaseFactory();
  return outputs > 0;
}

bool IsDx11Available(GraphicsApi& api) {
  D3D11Check check(api);
  const bool available = check.m_available;
  check.Release();
  return available;
}

}  // namespace orvyn::launcher
