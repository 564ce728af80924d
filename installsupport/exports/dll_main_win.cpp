// The library's entry point: it keeps no per-process or per-thread state that would need setting
// up or tearing down here.
#include "platform/ui/win32_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
