/*
 * Keeps the process-wide pointer to a replacement file system, null meaning the real one. Each
 * ScopedFileSystem restores the pointer it found, so nested ones must end in reverse order, and
 * the replacement must outlive its scope.
 */
#include "platform/fs/file_system.h"

#include <atomic>

#include "platform/fs/native_file_system.h"

namespace orvyn::platform::fs {
namespace {

std::atomic<FileSystem*> g_current{nullptr};

}  // namespace

FileSystem& RealFileSystem() {
  static NativeFileSystem real;
  return real;
}

FileSystem& CurrentFileSystem() {
  FileSystem* current = g_current.load(std::memory_order_acquire);
  return current != nullptr ? *current : RealFileSystem();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement)
    : m_previous(g_current.exchange(&replacement, std::memory_order_acq_rel)) {}

ScopedFileSystem::~ScopedFileSystem() {
  g_current.store(m_previous, std::memory_order_release);
}

}  // namespace orvyn::platform::fs
