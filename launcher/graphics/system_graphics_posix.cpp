/*
 * Implements the graphics seam without Direct3D: queries fail and releases do nothing, so a check
 * stops at its first library load and holds nothing to free.
 */
#include "launcher/graphics/graphics_api.h"

namespace orvyn::launcher {

bool SystemGraphicsApi::LoadLibrary(const char*) {
  return false;
}
void SystemGraphicsApi::FreeLibrary(const char*) {}
bool SystemGraphicsApi::CreateFactory() {
  return false;
}
void SystemGraphicsApi::ReleaseFactory() {}
int32_t SystemGraphicsApi::EnumAdapter(uint32_t) {
  return DXGI_ERROR_NOT_FOUND;
}
bool SystemGraphicsApi::GetAdapterDescription(uint32_t) {
  return false;
}
void SystemGraphicsApi::ReleaseAdapter(uint32_t) {}
// The obtained level stays unwritten, so a caller must test the result before reading it.
int32_t SystemGraphicsApi::CreateDevice(uint32_t, uint32_t, uint32_t*) {
  return -1;
}
int32_t SystemGraphicsApi::EnumOutput(uint32_t, uint32_t) {
  return DXGI_ERROR_NOT_FOUND;
}
bool SystemGraphicsApi::GetOutputDescription(uint32_t, uint32_t) {
  return false;
}
void SystemGraphicsApi::ReleaseOutput(uint32_t, uint32_t) {}

}  // namespace orvyn::launcher
