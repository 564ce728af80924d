#include "sysinfo/probes/windows_probes.h"

#include "sysinfo/probes/com_scope_win.h"

#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>

#include <string>

#include "platform/core/utf8_wide_win.h"
#include "sysinfo/report/report_format.h"

namespace orvyn::sysinfo {
namespace {

constexpr GUID kDirectInputClass = {
    0x25E609E4, 0xB259, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kDirectInput8Interface = {
    0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
constexpr DWORD kDirectInputVersion = 0x0800;

struct Enumeration {
  IDirectInput8W* input;
  std::vector<InputDeviceRecord>* devices;
};

BOOL CALLBACK EnumInputDevicesCallback(LPCDIDEVICEINSTANCEW instance, LPVOID context) {
  auto* enumeration = static_cast<Enumeration*>(context);
  ComRef<IDirectInputDevice8W> device;
  if (FAILED(enumeration->input->CreateDevice(instance->guidInstance, device.Out(), nullptr)))
    return DIENUM_CONTINUE;
  DIDEVICEINSTANCEW info = {};
  info.dwSize = sizeof(info);
  DIDEVCAPS caps = {};
  caps.dwSize = sizeof(caps);
  device->GetDeviceInfo(&info);
  device->GetCapabilities(&caps);
  const GUID& guid = instance->guidInstance;
  InputDeviceRecord record;
  record.instanceGuid = FormatInstanceGuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4);
  const std::string name = platform::Utf8FromWide(info.tszInstanceName);
  record.instanceName = Utf8String(name.data(), name.size());
  record.capabilities = FormatInputCapabilities(caps.dwAxes, caps.dwButtons, caps.dwPOVs);
  enumeration->devices->push_back(record);
  return DIENUM_CONTINUE;
}

}  // namespace

std::vector<InputDeviceRecord> QueryInputDevices() {
  std::vector<InputDeviceRecord> devices;
  ComScope com;
  ComRef<IDirectInput8W> input;
  if (FAILED(::CoCreateInstance(kDirectInputClass, nullptr, CLSCTX_ALL, kDirectInput8Interface,
                                input.OutVoid())))
    return devices;
  if (FAILED(input->Initialize(::GetModuleHandleW(nullptr), kDirectInputVersion)))
    return devices;
  Enumeration enumeration{input.Get(), &devices};
  input->EnumDevices(DI8DEVCLASS_ALL, EnumInputDevicesCallback, &enumeration, DIEDFL_ATTACHEDONLY);
  return devices;
}

}  // namespace orvyn::sysinfo
