#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheets/library/sheet_file_provider.h"

namespace orvyn::sheets {

// Serves the program's message-sheet files from its embedded resources. Every request completes
// inside ResourceFileSource::OpenFile, on the caller's thread.
class ResourceFileSource : public SheetFileProvider {
 public:
  struct FileEntry {
    const char* fileName;
    const char* resourceType;
  };
  static constexpr int kResourceId = 1001;
  // The file names the source knows and the resource type of each (all with id 1001).
  static const std::vector<FileEntry>& GetFileTable();

  ResourceFileSource();
  ~ResourceFileSource() override;

  void* Allocate(size_t size, size_t alignment) override;
  void Free(void* block) override;
  void Lock() override {}
  void Unlock() override {}

  // Names are compared byte for byte with the table; an unknown name or a missing resource
  // gives a completed request without data. With a target, the target receives the request
  // (and releases it) before this returns, and the result is null; without one the caller
  // owns the returned request and gives it back with ReleaseFile.
  SheetLoadedFile* OpenFile(const std::string& name, SheetFileCompletionTarget* target,
                            uintptr_t context, uintptr_t reserved1, uintptr_t reserved2,
                            bool urgent);
  SheetLoadedFile* RequestFile(const std::string& name, SheetFileCompletionTarget* target,
                               uintptr_t context, uintptr_t reserved1, uintptr_t reserved2,
                               bool urgent) override {
    return OpenFile(name, target, context, reserved1, reserved2, urgent);
  }
  void ReleaseFile(SheetLoadedFile* file) override;

  size_t GetOpenRequestCount() const { return m_requests.size(); }

 private:
  class ResourceRequest;
  std::vector<std::unique_ptr<ResourceRequest>> m_requests;
};

}  // namespace orvyn::sheets
