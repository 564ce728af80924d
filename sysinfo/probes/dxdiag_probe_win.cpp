#include "sysinfo/probes/com_scope_win.h"
#include "sysinfo/probes/windows_probes.h"

#include <dxdiag.h>
#include <oleauto.h>

#include <string>

#include "sysinfo/probes/wide_text_win.h"

namespace orvyn::sysinfo {
namespace {

constexpr GUID kDxDiagProviderClass = {
    0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
constexpr GUID kDxDiagProviderInterface = {
    0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
constexpr DWORD kDxDiagHeaderVersion = 111;
constexpr DWORD kChildNameUnits = 100;

// A property counts only when it is a text that is not empty.
Utf8String ReadText(IDxDiagContainer* container, const wchar_t* name) {
  Utf8String text;
  if (!container)
    return text;
  VARIANT value;
  ::VariantInit(&value);
  if (SUCCEEDED(container->GetProp(name, &value)) && value.vt == VT_BSTR && value.bstrVal &&
      value.bstrVal[0] != L'\0')
    text = ToUtf8String(value.bstrVal);
  ::VariantClear(&value);
  return text;
}

// The names of a container's children, in index order; one whose name cannot be read is left out.
template <class Visit>
void ForEachChild(IDxDiagContainer* container, Visit visit) {
  DWORD count = 0;
  if (FAILED(container->GetNumberOfChildContainers(&count)))
    return;
  for (DWORD i = 0; i < count; ++i) {
    wchar_t name[kChildNameUnits] = {};
    if (FAILED(container->EnumChildContainerNames(i, name, kChildNameUnits)))
      continue;
    ComRef<IDxDiagContainer> child;
    container->GetChildContainer(name, child.Out());
    visit(child.Get());
  }
}

void ReadSystemInfo(IDxDiagContainer* root, DiagnosticsFacts& facts) {
  ComRef<IDxDiagContainer> system;
  if (FAILED(root->GetChildContainer(L"DxDiag_SystemInfo", system.Out())))
    return;
  facts.operatingSystem = ReadText(system.Get(), L"szOSExLongLocalized");
  facts.processor = ReadText(system.Get(), L"szProcessorEnglish");
  facts.bios = ReadText(system.Get(), L"szBIOSEnglish");
  facts.language = ReadText(system.Get(), L"szLanguagesLocalized");
  facts.directXVersion = ReadText(system.Get(), L"szDirectXVersionLongEnglish");
}

// True when the display container was there.
bool ReadDisplays(IDxDiagContainer* root, DiagnosticsFacts& facts) {
  ComRef<IDxDiagContainer> displays;
  if (FAILED(root->GetChildContainer(L"DxDiag_DisplayDevices", displays.Out())))
    return false;
  ForEachChild(displays.Get(), [&facts](IDxDiagContainer* device) {
    // A device whose own container cannot be opened is still listed, with empty texts.
    DisplayDeviceRecord record;
    record.deviceName = ReadText(device, L"szDeviceName");
    record.description = ReadText(device, L"szDescription");
    record.chipType = ReadText(device, L"szChipType");
    record.manufacturer = ReadText(device, L"szManufacturer");
    record.keyDeviceId = ReadText(device, L"szKeyDeviceID");
    record.keyDeviceKey = ReadText(device, L"szKeyDeviceKey");
    record.dacType = ReadText(device, L"szDACType");
    record.videoMemory = ReadText(device, L"szDisplayMemoryEnglish");
    record.displayMode = ReadText(device, L"szDisplayModeEnglish");
    record.driverName = ReadText(device, L"szDriverName");
    record.driverVersion = ReadText(device, L"szDriverVersion");
    record.driverDate = ReadText(device, L"szDriverDateLocalized");
    record.driverLanguage = ReadText(device, L"szDriverLanguageLocalized");
    facts.displays.push_back(record);
  });
  return true;
}

void ReadSounds(IDxDiagContainer* root, DiagnosticsFacts& facts) {
  ComRef<IDxDiagContainer> sound;
  if (FAILED(root->GetChildContainer(L"DxDiag_DirectSound", sound.Out())))
    return;
  ComRef<IDxDiagContainer> devices;
  if (FAILED(sound->GetChildContainer(L"DxDiag_SoundDevices", devices.Out())))
    return;
  ForEachChild(devices.Get(), [&facts](IDxDiagContainer* device) {
    SoundDeviceRecord record;
    record.description = ReadText(device, L"szDescription");
    record.deviceGuid = ReadText(device, L"szGuidDeviceID");
    record.driverName = ReadText(device, L"szDriverName");
    record.driverVersion = ReadText(device, L"szDriverVersion");
    record.driverLanguage = ReadText(device, L"szDriverLanguageLocalized");
    record.driverDate = ReadText(device, L"szDriverDateLocalized");
    facts.sounds.push_back(record);
  });
}

}  // namespace

DiagnosticsFacts QueryDxDiagProvider() {
  DiagnosticsFacts facts;
  ComScope com;
  ComRef<IDxDiagProvider> provider;
  if (FAILED(::CoCreateInstance(kDxDiagProviderClass, nullptr, CLSCTX_INPROC_SERVER,
                                kDxDiagProviderInterface, provider.OutVoid())))
    return facts;
  DXDIAG_INIT_PARAMS params = {};
  params.dwSize = sizeof(params);
  params.dwDxDiagHeaderVersion = kDxDiagHeaderVersion;
  params.bAllowWHQLChecks = FALSE;
  params.pReserved = nullptr;
  if (FAILED(provider->Initialize(&params)))
    return facts;
  ComRef<IDxDiagContainer> root;
  if (FAILED(provider->GetRootContainer(root.Out())))
    return facts;
  ReadSystemInfo(root.Get(), facts);
  if (ReadDisplays(root.Get(), facts))
    ReadSounds(root.Get(), facts);
  return facts;
}

}  // namespace orvyn::sysinfo
