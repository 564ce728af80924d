/*
 * Sets up what a patch consumer starts from: its paths, the patch's own folder and a default in
 * each callback slot. The static ReadKeyedValue stands apart and uses none of that state.
 */
#include "patch/engine/patch_consumer.h"

#include <cstring>

#include "foundation/files/win32_file.h"

namespace orvyn::patch {

PatchConsumer::PatchConsumer(const Utf8String& patchPath, const Utf8String& targetFolder, int flagA,
                             int flagB)
    : m_patchPath(patchPath), m_targetFolder(targetFolder), m_flagA(flagA), m_flagB(flagB) {
  m_targetFolder.ReplaceByte('\\', '/');
  size_t last = Utf8String::npos;
  for (size_t i = 0; i < m_patchPath.ByteLength(); ++i) {
    if (m_patchPath[i] == '/' || m_patchPath[i] == '\\')
      last = i;
  }
  // "C:\p\a.patch" gives "C:\p"; a bare file name gives ".".
  m_patchFolder = last == Utf8String::npos ? Utf8String(".") : m_patchPath.SubstrBytes(0, last);
  // An empty std::function throws when called, so the slots get defaults that let the walk go on;
  // the space report's default answers with the report's own ok.
  StopCheck = [](CancelRecord*) { return false; };
  OnFileHeader = [](uint32_t, CancelRecord*) { return true; };
  OnItemValue = [](uint64_t, CancelRecord*) { return true; };
  OnItemEvent = [](const Utf8String&, bool) {};
  OnSecondItemValue = [](uint64_t, CancelRecord*) { return true; };
  OnSecondItemEvent = [](const Utf8String&, bool) {};
  OnSpaceReport = [](const ApplySpaceReport& report, CancelRecord*) { return report.ok; };
}

PatchConsumer::~PatchConsumer() = default;

bool PatchConsumer::ReadKeyedValue(const Utf8String& path, const char* key, Utf8String* value) {
  foundation::Win32File file;
  if (!file.Open(path, "rb", 0))
    return false;
  uint64_t size = 0;
  // At most 4,095 bytes are accepted, so the zero-filled buffer keeps a terminator for strstr and
  // the scan below.
  if (!file.GetSize(&size) || size >= 4096)
    return false;
  char text[4096] = {};
  uint64_t got = 0;
  if (!file.Read(text, static_cast<uint32_t>(size), &got))
    return false;
  const char* found = std::strstr(text, key);
  if (found == nullptr)
    return false;
  const char* start = found + std::strlen(key);
  const char* end = start;
  while (*end != 0 && *end != '\r' && *end != '\n')
    ++end;
  *value = Utf8String(start, static_cast<size_t>(end - start));
  return true;
}

}  // namespace orvyn::patch
