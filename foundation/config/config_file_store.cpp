/*
 * Carries out configuration reads and writes by turning the UTF-16 path into UTF-8 and passing the
 * work to config_io. The asynchronous calls do their work before they return, so a completion
 * routine runs on the caller's thread and inside its call. Stores hold no data of their own; what
 * they share is one atomic slot with the last routine.
 */
#include "foundation/config/config_file_store.h"

#include <atomic>
#include <new>
#include <utility>

#include "foundation/config/config_file_io.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

std::atomic<FileCompletionRoutine> g_keptRoutine{nullptr};

std::string ToUtf8Path(const std::u16string& path) {
  return Utf8String(path).CStr();
}

}  // namespace

ConfigFileStore::~ConfigFileStore() {
  Destroy();
}

void ConfigFileStore::Destroy() {
  g_keptRoutine.store(nullptr);
}

FileCompletionRoutine ConfigFileStore::GetKeptRoutine() {
  return g_keptRoutine.load();
}

ConfigResult ConfigFileStore::Read(const std::u16string& path, std::string& data) {
  try {
    return config_io::ReadWholeFile(ToUtf8Path(path), data);
  } catch (const std::bad_alloc&) {
    // Converting the path allocates as well, so running out of memory there ends in the same
    // result as in the read itself.
    return CONFIG_RESULT_NO_MEMORY;
  }
}

ConfigResult ConfigFileStore::Write(const std::u16string& path, const char* bytes, uint32_t count) {
  // A null pointer is accepted together with a count of 0.
  if (bytes == nullptr && count != 0)
    return CONFIG_RESULT_IO_ERROR;
  try {
    return config_io::ReplaceFile(ToUtf8Path(path), bytes, count);
  } catch (const std::bad_alloc&) {
    return CONFIG_RESULT_NO_MEMORY;
  }
}

ConfigResult ConfigFileStore::ReadAsync(const std::u16string& path, FileCompletionRoutine routine,
                                        void* userData) {
  std::string data;
  const ConfigResult result = Read(path, data);
  if (result != CONFIG_RESULT_OK)
    return result;
  // Reached only after a good read, so a failed one leaves the routine kept earlier in place.
  g_keptRoutine.store(routine);
  auto request = std::make_unique<FileRequest>(path, std::move(data), true, false, userData);
  if (routine != nullptr)
    routine(std::move(request));
  return CONFIG_RESULT_OK;
}

ConfigResult ConfigFileStore::WriteAsync(const std::u16string& path, const char* bytes,
                                         uint32_t count) {
  return Write(path, bytes, count);
}

bool ConfigFileStore::SetAside(const std::u16string& path) {
  return config_io::MoveAside(ToUtf8Path(path));
}

}  // namespace orvyn::foundation
