/*
 * Answers file requests from embedded resources by looking the name up in a fixed table. OpenFile
 * creates a request, fills it, stores it in the source's list and then either returns it or passes
 * it to the target. The request lives in that list until ReleaseFile removes it.
 */
#include "sheets/library/resource_file_source.h"

#include <algorithm>
#include <cstdlib>

#include "platform/resources/embedded_resources.h"

namespace orvyn::sheets {

class ResourceFileSource::ResourceRequest : public SheetLoadedFile {
 public:
  ResourceRequest(std::string name, uintptr_t context)
      : m_name(std::move(name)), m_context(context) {}

  // Keeps the pointer without copying, so the bytes must outlive the request.
  void SetData(const uint8_t* data, size_t size) {
    m_data = data;
    m_size = size;
  }
  void MarkCompleted() { m_completed = true; }

  const std::string& GetName() const override { return m_name; }
  bool IsCompleted() const override { return m_completed; }
  // Failure is simply the absence of data, so this also answers true before SetData has run.
  bool IsFailed() const override { return m_data == nullptr; }
  const uint8_t* GetData() const override { return m_data; }
  size_t GetSize() const override { return m_size; }
  uintptr_t GetContext() const override { return m_context; }

 private:
  std::string m_name;
  const uint8_t* m_data = nullptr;
  uintptr_t m_context;
  bool m_completed = false;
  size_t m_size = 0;
};

const std::vector<ResourceFileSource::FileEntry>& ResourceFileSource::GetFileTable() {
  static const std::vector<FileEntry> table = {
      {"BootupMessage_100_ja.exd", "EXD_JA"},
      {"BootupMessage_100_en.exd", "EXD_EN"},
      {"BootupMessage_100_de.exd", "EXD_DE"},
      {"BootupMessage_100_fr.exd", "EXD_FR"},
      {"BootupMessage_100_chs.exd", "EXD_CHS"},
      {"BootupError_11000_ja.exd", "EXD_JA_ERROR"},
      {"BootupError_11000_en.exd", "EXD_EN_ERROR"},
      {"BootupError_11000_de.exd", "EXD_DE_ERROR"},
      {"BootupError_11000_fr.exd", "EXD_FR_ERROR"},
      {"BootupError_11000_chs.exd", "EXD_CHS_ERROR"},
      {"BootupMessage.exh", "EXH"},
      {"BootupError.exh", "EXH_ERROR"},
      {"root.exl", "EXL"},
  };
  return table;
}

ResourceFileSource::ResourceFileSource() = default;

ResourceFileSource::~ResourceFileSource() = default;

// A size of 0 becomes 1, because malloc(0) may return null and would look like a failed
// allocation. The requested alignment is not used; blocks have malloc's own.
void* ResourceFileSource::Allocate(size_t size, size_t /*alignment*/) {
  return std::malloc(size == 0 ? 1 : size);
}

void ResourceFileSource::Free(void* block) {
  std::free(block);
}

SheetLoadedFile* ResourceFileSource::OpenFile(const std::string& name,
                                              SheetFileCompletionTarget* target, uintptr_t context,
                                              uintptr_t /*reserved1*/, uintptr_t /*reserved2*/,
                                              bool /*urgent*/) {
  auto request = std::make_unique<ResourceRequest>(name, context);
  for (const FileEntry& entry : GetFileTable()) {
    if (name != entry.fileName)
      continue;
    // A listed name whose resource is not found leaves the data null, just like an unlisted name.
    if (auto bytes = platform::FindEmbeddedResource(entry.resourceType, kResourceId)) {
      request->SetData(bytes->data(), bytes->size());
    }
    break;
  }
  request->MarkCompleted();
  ResourceRequest* raw = request.get();
  // The list must own the request before the target is called, because ReleaseFile looks for it
  // there.
  m_requests.push_back(std::move(request));
  if (target == nullptr) {
    return raw;
  }
  // The target may release the request inside this call, which destroys it, so raw is not touched
  // afterwards.
  target->OnFileLoaded(*raw);
  return nullptr;
}

// Only compares addresses, so null or a pointer that is not in the list is ignored.
void ResourceFileSource::ReleaseFile(SheetLoadedFile* file) {
  auto it = std::find_if(m_requests.begin(), m_requests.end(),
                         [file](const auto& request) { return request.get() == file; });
  if (it != m_requests.end())
    m_requests.erase(it);
}

}  // namespace orvyn::sheets
