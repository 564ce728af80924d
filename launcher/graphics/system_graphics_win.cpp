// Ours first: the system's headers give some of its names (DXGI_ERROR_NOT_FOUND) as macros of the
// same values.
#include "launcher/graphics/graphics_api.h"

#include "platform/ui/win32_api.h"

#include <d3d11.h>
#include <dxgi.h>

// The system's header makes LoadLibrary a macro; the seam's method of that name is ours.
#undef LoadLibrary

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace orvyn::launcher {
namespace {

using CreateFactoryFunction = HRESULT(WINAPI*)(REFIID, void**);
using CreateDeviceFunction = HRESULT(WINAPI*)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT,
                                              const D3D_FEATURE_LEVEL*, UINT, UINT, ID3D11Device**,
                                              D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);

// Taking the pointer by reference lets it be cleared here, so a second release does nothing. Null
// is accepted, which covers out-parameters a failed call never filled.
template <typename Interface>
void ReleaseHeld(Interface*& held) {
  if (held != nullptr)
    held->Release();
  held = nullptr;
}

// What one thread's check holds between the seam's calls.
struct ThreadGraphics {
  HMODULE d3d11 = nullptr;
  HMODULE dxgi = nullptr;
  IDXGIFactory* factory = nullptr;
  // Each stored pointer owns one COM reference, given back by the matching release method or by
  // the destructor.
  std::map<uint32_t, IDXGIAdapter*> adapters;
  std::map<std::pair<uint32_t, uint32_t>, IDXGIOutput*> outputs;

  // Runs at thread exit for whatever a check left held. Objects go before the libraries because
  // their Release code lives in those DLLs; freeing a DLL first could leave the call jumping into
  // unloaded memory.
  ~ThreadGraphics() {
    for (auto& [index, output] : outputs)
      ReleaseHeld(output);
    for (auto& [index, adapter] : adapters)
      ReleaseHeld(adapter);
    ReleaseHeld(factory);
    if (d3d11 != nullptr)
      ::FreeLibrary(d3d11);
    if (dxgi != nullptr)
      ::FreeLibrary(dxgi);
  }

  // Returns the address of the handle's slot so callers can read, fill or clear it. Any other name
  // gives null and is therefore not loaded.
  HMODULE* Library(std::string_view name) {
    if (name == "d3d11.dll")
      return &d3d11;
    if (name == "dxgi.dll")
      return &dxgi;
    return nullptr;
  }
  // The pointer is borrowed: no reference is added, so it is valid until the adapter's release.
  // Using find avoids leaving an empty entry for an unknown index.
  IDXGIAdapter* Adapter(uint32_t index) const {
    const auto found = adapters.find(index);
    return found != adapters.end() ? found->second : nullptr;
  }
  IDXGIOutput* Output(uint32_t adapter, uint32_t index) const {
    const auto found = outputs.find({adapter, index});
    return found != outputs.end() ? found->second : nullptr;
  }
};

// Built on a thread's first use. A check must therefore load, enumerate and release on one thread;
// another would find nothing held.
ThreadGraphics& Held() {
  thread_local ThreadGraphics held;
  return held;
}

// Looks the function up at run time, so the program needs no import of it. A library not loaded
// and a missing export both give null, which callers test.
template <typename Function>
Function Bound(HMODULE library, const char* name) {
  return library != nullptr
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)))
             : nullptr;
}

}  // namespace

// Loading a name already held succeeds without another system load, so one FreeLibrary call
// balances any number of these.
bool SystemGraphicsApi::LoadLibrary(const char* name) {
  HMODULE* library = Held().Library(name);
  if (library == nullptr)
    return false;
  if (*library == nullptr) {
    // Widening char by char is correct for ASCII, which both accepted names are.
    const std::wstring wide(name, name + std::string_view(name).size());
    *library = ::LoadLibraryW(wide.c_str());
  }
  return *library != nullptr;
}

// Clearing the slot makes a repeated call harmless. Factory, adapters and outputs are not released
// here, so the caller must do that first.
void SystemGraphicsApi::FreeLibrary(const char* name) {
  HMODULE* library = Held().Library(name);
  if (library == nullptr || *library == nullptr)
    return;
  ::FreeLibrary(*library);
  *library = nullptr;
}

// Needs dxgi.dll loaded on this thread. A factory from an earlier call is released before the new
// one is made, so a failure then leaves none held.
bool SystemGraphicsApi::CreateFactory() {
  ThreadGraphics& held = Held();
  const auto create = Bound<CreateFactoryFunction>(held.dxgi, "CreateDXGIFactory");
  if (create == nullptr)
    return false;
  ReleaseHeld(held.factory);
  void* factory = nullptr;
  if (FAILED(create(__uuidof(IDXGIFactory), &factory)) || factory == nullptr)
    return false;
  held.factory = static_cast<IDXGIFactory*>(factory);
  return true;
}

void SystemGraphicsApi::ReleaseFactory() {
  ReleaseHeld(Held().factory);
}

int32_t SystemGraphicsApi::EnumAdapter(uint32_t adapter) {
  ThreadGraphics& held = Held();
  if (held.factory == nullptr)
    return DXGI_ERROR_NOT_FOUND;
  IDXGIAdapter* found = nullptr;
  const HRESULT result = held.factory->EnumAdapters(adapter, &found);
  if (SUCCEEDED(result) && found != nullptr) {
    // Indexing creates a null entry for a new adapter, which the release ignores. For an index
    // enumerated again it drops the earlier reference, which overwriting would leak.
    ReleaseHeld(held.adapters[adapter]);
    held.adapters[adapter] = found;
    return GRAPHICS_S_OK;
  }
  // Success without an adapter is reported as not found, so a loop that runs while the result is
  // GRAPHICS_S_OK still ends.
  return SUCCEEDED(result) ? DXGI_ERROR_NOT_FOUND : static_cast<int32_t>(result);
}

// The description itself is discarded; the answer is whether the driver can supply one.
bool SystemGraphicsApi::GetAdapterDescription(uint32_t adapter) {
  IDXGIAdapter* held = Held().Adapter(adapter);
  DXGI_ADAPTER_DESC description{};
  return held != nullptr && SUCCEEDED(held->GetDesc(&description));
}

// Outputs enumerated from this adapter have their own entries and references, and stay held until
// ReleaseOutput.
void SystemGraphicsApi::ReleaseAdapter(uint32_t adapter) {
  ThreadGraphics& held = Held();
  const auto found = held.adapters.find(adapter);
  if (found == held.adapters.end())
    return;
  ReleaseHeld(found->second);
  held.adapters.erase(found);
}

int32_t SystemGraphicsApi::CreateDevice(uint32_t adapter, uint32_t requestedLevel,
                                        uint32_t* obtainedLevel) {
  ThreadGraphics& held = Held();
  const auto create = Bound<CreateDeviceFunction>(held.d3d11, "D3D11CreateDevice");
  IDXGIAdapter* on = held.Adapter(adapter);
  if (create == nullptr || on == nullptr)
    return E_FAIL;
  const auto level = static_cast<D3D_FEATURE_LEVEL>(requestedLevel);
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  D3D_FEATURE_LEVEL obtained{};
  // Direct3D requires the UNKNOWN driver type when an adapter is passed; a hardware type would be
  // refused. The one-entry level list rules out falling back to a lower level.
  const HRESULT result = create(on, D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, &level, 1,
                                D3D11_SDK_VERSION, &device, &obtained, &context);
  // Both are released before the result is examined, so success and failure share one path; what
  // was not created is still null.
  ReleaseHeld(context);
  ReleaseHeld(device);
  if (FAILED(result))
    return static_cast<int32_t>(result);
  if (obtainedLevel != nullptr)
    *obtainedLevel = static_cast<uint32_t>(obtained);
  return GRAPHICS_S_OK;
}

int32_t SystemGraphicsApi::EnumOutput(uint32_t adapter, uint32_t output) {
  ThreadGraphics& held = Held();
  IDXGIAdapter* on = held.Adapter(adapter);
  if (on == nullptr)
    return DXGI_ERROR_NOT_FOUND;
  IDXGIOutput* found = nullptr;
  const HRESULT result = on->EnumOutputs(output, &found);
  if (SUCCEEDED(result) && found != nullptr) {
    // The key includes the adapter because output numbers start at 0 on every adapter: {0, 0} and
    // {1, 0} are different displays.
    ReleaseHeld(held.outputs[{adapter, output}]);
    held.outputs[{adapter, output}] = found;
    return GRAPHICS_S_OK;
  }
  return SUCCEEDED(result) ? DXGI_ERROR_NOT_FOUND : static_cast<int32_t>(result);
}

bool SystemGraphicsApi::GetOutputDescription(uint32_t adapter, uint32_t output) {
  IDXGIOutput* held = Held().Output(adapter, output);
  DXGI_OUTPUT_DESC description{};
  return held != nullptr && SUCCEEDED(held->GetDesc(&description));
}

// An output not held is ignored, so releasing twice is harmless.
void SystemGraphicsApi::ReleaseOutput(uint32_t adapter, uint32_t output) {
  ThreadGraphics& held = Held();
  const auto found = held.outputs.find({adapter, output});
  if (found == held.outputs.end())
    return;
  ReleaseHeld(found->second);
  held.outputs.erase(found);
}

}  // namespace orvyn::launcher
