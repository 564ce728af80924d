#pragma once
// Whether the DirectX 11 client can run: at least one adapter creates a Direct3D 11 device at
// feature level 11_0 and has a connected display.
#include "launcher/graphics/graphics_api.h"

namespace orvyn::launcher {

class D3D11Check {
 public:
  // Loads the libraries and probes; m_available holds the answer afterwards.
  explicit D3D11Check(GraphicsApi& api = CurrentGraphicsApi());
  ~D3D11Check() { Release(); }
  D3D11Check(const D3D11Check&) = delete;
  D3D11Check& operator=(const D3D11Check&) = delete;

  // Frees each library held (once) and clears the answer.
  void Release();

  bool m_available = false;

 private:
  bool Probe();

  GraphicsApi& m_api;
  bool m_d3d11Library = false;
  bool m_dxgiLibrary = false;
};

// Runs a check, reads its answer and releases it.
bool IsDx11Available(GraphicsApi& api = CurrentGraphicsApi());

}  // namespace orvyn::launcher
