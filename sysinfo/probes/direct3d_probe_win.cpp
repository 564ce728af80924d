/*
 * Adds Direct3D 9 capabilities and DXGI memory sizes to display records that already exist. Both
 * queries load their library at run time, walk the adapters and match them to the records by
 * device name, so deviceName must be filled in beforehand; no record is added. A missing library
 * or entry point leaves the list as it was.
 */
#include "sysinfo/probes/windows_probes.h"

#include "sysinfo/probes/com_scope_win.h"

#include <d3d9.h>
#include <dxgi.h>

#include <string>

#include "platform/core/utf8_wide_win.h"
#include "sysinfo/report/report_format.h"

namespace orvyn::sysinfo {
namespace {

constexpr UINT kD3DSdkVersion = 32;
constexpr GUID kDxgiFactoryInterface = {
    0x7B7166EC, 0x21C7, 0x44AE, {0xB2, 0x1A, 0xC9, 0xAE, 0x32, 0x1A, 0xE3, 0x69}};
// Every one is asked; any one that takes vertex textures is support.
constexpr D3DFORMAT kVertexTextureFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_A32B32G32R32F,
                                               D3DFMT_A16B16G16R16F, D3DFMT_R32F, D3DFMT_R16F};

using Direct3DCreate9Function = IDirect3D9*(WINAPI*)(UINT);
using CreateDxgiFactoryFunction = HRESULT(WINAPI*)(REFIID, void**);

Utf8String ShaderVersion(DWORD version) {
  // Only the low 16 bits are used: 0xFFFE0300 gives "3.0".
  const std::string text =
      std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
  return Utf8String(text.c_str());
}

bool SameName(const Utf8String& name, const std::string& utf8) {
  return name == Utf8String(utf8.data(), utf8.size());
}

}  // namespace

void QueryD3D9Caps(std::vector<DisplayDeviceRecord>& displays) {
  const LoadedLibrary library(L"d3d9.dll");
  auto create = library.Find<Direct3DCreate9Function>("Direct3DCreate9");
  // Find also returns null when the library could not be loaded, so this one test covers both
  // cases.
  if (!create)
    return;
  // Released before the library that made it is freed.
  const ComRef<IDirect3D9> direct3d(create(kD3DSdkVersion));
  if (!direct3d)
    return;
  const UINT adapters = direct3d->GetAdapterCount();
  for (UINT adapter = 0; adapter < adapters; ++adapter) {
    D3DADAPTER_IDENTIFIER9 identifier = {};
    D3DCAPS9 caps = {};
    // An adapter that fails either call is skipped, and its display keeps the values it had.
    if (FAILED(direct3d->GetAdapterIdentifier(adapter, 0, &identifier)) ||
        FAILED(direct3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps)))
      continue;
    const std::string deviceName = identifier.DeviceName;
    // The loop does not stop at a match, so every record with this name is filled.
    for (auto& display : displays) {
      if (!SameName(display.deviceName, deviceName))
        continue;
      display.vertexShaderVersion = ShaderVersion(caps.VertexShaderVersion);
      display.pixelShaderVersion = ShaderVersion(caps.PixelShaderVersion);
      D3DDISPLAYMODE mode = {};
      bool supported = false;
      // CheckDeviceFormat needs the adapter's current display format. If the mode cannot be read,
      // no format is asked and the record says SYSTEM_NO_SUPPORT.
      if (SUCCEEDED(direct3d->GetAdapterDisplayMode(adapter, &mode))) {
        for (D3DFORMAT format : kVertexTextureFormats) {
          if (SUCCEEDED(direct3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, mode.Format,
                                                    D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE,
                                                    format)))
            supported = true;
        }
      }
      display.vertexTextureSupport = supported ? "SYSTEM_SUPPORT" : "SYSTEM_NO_SUPPORT";
    }
  }
}

void QueryDxgiAdapterMemory(std::vector<DisplayDeviceRecord>& displays) {
  const LoadedLibrary library(L"dxgi.dll");
  auto create = library.Find<CreateDxgiFactoryFunction>("CreateDXGIFactory");
  if (!create)
    return;
  // Declared after the library, so it is destroyed first: the interface is released while its code
  // is still loaded.
  ComRef<IDXGIFactory> factory;
  if (FAILED(create(kDxgiFactoryInterface, factory.OutVoid())))
    return;
  for (UINT a = 0;; ++a) {
    ComRef<IDXGIAdapter> adapter;
    // Asking for an index past the last adapter fails, which is what ends the loop; the outputs
    // below are walked the same way.
    if (FAILED(factory->EnumAdapters(a, adapter.Out())))
      break;
    for (UINT o = 0;; ++o) {
      ComRef<IDXGIOutput> output;
      if (FAILED(adapter->EnumOutputs(o, output.Out())))
        break;
      DXGI_OUTPUT_DESC outputDesc = {};
      DXGI_ADAPTER_DESC adapterDesc = {};
      if (FAILED(output->GetDesc(&outputDesc)) || FAILED(adapter->GetDesc(&adapterDesc)))
        continue;
      // The name belongs to the output and arrives as wide text, so it is converted before the
      // comparison with the record's UTF-8 name.
      const std::string deviceName = platform::Utf8FromWide(outputDesc.DeviceName);
      for (auto& display : displays) {
        if (!SameName(display.deviceName, deviceName))
          continue;
        // The sizes belong to the adapter, so two displays on one card both show the card's full
        // memory, not a share of it.
        display.videoMemory = FormatVideoMemory(adapterDesc.DedicatedVideoMemory);
        display.sharedVideoMemory = FormatVideoMemory(adapterDesc.SharedSystemMemory);
      }
    }
  }
}

}  // namespace orvyn::sysinfo
