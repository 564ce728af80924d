/*
 * Serves sheet files from memory and counts requests, blocks and locks for a test to check. A
 * request makes a File that m_live owns until ReleaseFile. With a target, the file is either
 * completed inside the request or put in a queue that DeliverNext and DeliverAll empty. A name
 * with neither stored bytes nor a fallback gives a failed file rather than no file. The helpers
 * around the class fetch, build and patch byte vectors.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources/embedded_resources.h"
#include "sheets/library/sheet_file_provider.h"

namespace orvyn::sheets::testing {

// Bytes of a hand-written fixture embedded into the test program under `type`, id 1001.
inline std::vector<uint8_t> Fixture(const char* type) {
  auto bytes = platform::FindEmbeddedResource(type, 1001);
  // Without its fixture a test has nothing to check, so the program ends here instead of going on
  // with an empty vector.
  if (!bytes)
    std::abort();
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// A provider that serves files from memory, either inside the request or later, when the test
// asks for delivery. It counts what the library allocates and requests.
class FakeSheetProvider : public SheetFileProvider {
 public:
  enum class Mode { kImmediate, kDeferred };

  explicit FakeSheetProvider(Mode mode) : m_mode(mode) {}
  ~FakeSheetProvider() override {
    // Uninstalls itself, since the global pointer would otherwise outlive it; another provider is
    // left alone.
    if (GetSheetFileProvider() == this)
      SetSheetFileProvider(nullptr);
  }

  void AddFile(const std::string& name, std::vector<uint8_t> bytes) { m_files[name] = bytes; }
  void RemoveFile(const std::string& name) { m_files.erase(name); }
  // Served for any otherwise unknown name that ends with `suffix`.
  void AddFallback(const std::string& suffix, std::vector<uint8_t> bytes) {
    m_fallbacks.emplace_back(suffix, std::move(bytes));
  }
  // The boot message fixtures under the names the programs use.
  void AddBootFixtures() {
    AddFile("root.exl", Fixture("EXL"));
    AddFile("BootupMessage.exh", Fixture("EXH"));
    AddFile("BootupError.exh", Fixture("EXH_ERROR"));
    AddFile("BootupMessage_100_en.exd", Fixture("EXD_EN"));
    AddFile("BootupMessage_100_de.exd", Fixture("EXD_DE"));
    AddFile("BootupError_11000_en.exd", Fixture("EXD_EN_ERROR"));
    AddFile("BootupError_11000_de.exd", Fixture("EXD_DE_ERROR"));
  }

  void* Allocate(size_t size, size_t) override {
    ++m_allocations;
    // malloc(0) may return null, which would look like a failed allocation.
    return std::malloc(size == 0 ? 1 : size);
  }
  void Free(void* block) override {
    // Not counted, so that freeing null does not upset the number of outstanding blocks.
    if (block == nullptr)
      return;
    ++m_frees;
    std::free(block);
  }
  // A depth, not a mutex: 0 after a test means that locks and unlocks balanced.
  void Lock() override { ++m_locks; }
  void Unlock() override { --m_locks; }

  SheetLoadedFile* RequestFile(const std::string& name, SheetFileCompletionTarget* target,
                               uintptr_t context, uintptr_t, uintptr_t, bool urgent) override {
    // Both lists grow together, so the same index gives a request's name and its urgent flag.
    m_requested.push_back(name);
    m_urgent.push_back(urgent);
    auto file = std::make_unique<File>(name, context);
    auto found = m_files.find(name);
    if (found != m_files.end()) {
      file->bytes = found->second;
    } else {
      for (const auto& [suffix, bytes] : m_fallbacks) {
        // The size check keeps the subtraction from wrapping for names shorter than the suffix.
        // When several suffixes fit, the one added first wins.
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
          file->bytes = bytes;
          break;
        }
      }
    }
    File* raw = file.get();
    m_live.push_back(std::move(file));
    // There is nobody to call back: the caller gets the completed file and can read it directly.
    if (target == nullptr) {
      raw->completed = true;
      return raw;
    }
    if (m_mode == Mode::kImmediate) {
      raw->completed = true;
      target->OnFileLoaded(*raw);
      // The target may have released the file during the callback, so raw is not returned.
      return nullptr;
    }
    m_queue.push_back({raw, target});
    return raw;
  }

  void ReleaseFile(SheetLoadedFile* file) override {
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
      if (it->get() == file) {
        m_live.erase(it);
        return;
      }
    }
    // Reached, for example, when a file is released twice or the pointer did not come from this
    // provider.
    ++m_unknownReleases;
  }

  // Delivers the oldest queued file; false when none is queued.
  bool DeliverNext() {
    if (m_queue.empty())
      return false;
    // A copy of the queue entry, popped before the callback because the callback may queue more
    // files.
    auto [file, target] = m_queue.front();
    m_queue.pop_front();
    file->completed = true;
    target->OnFileLoaded(*file);
    return true;
  }
  // Delivers until the queue is empty (including files requested during delivery).
  int DeliverAll() {
    int delivered = 0;
    // The cap ends the loop if each delivery keeps requesting another file.
    while (delivered < 10000 && DeliverNext())
      ++delivered;
    return delivered;
  }

  size_t GetQueuedCount() const { return m_queue.size(); }
  const std::vector<std::string>& GetRequested() const { return m_requested; }
  int CountRequests(const std::string& name) const {
    int n = 0;
    for (const auto& r : m_requested)
      n += r == name ? 1 : 0;
    return n;
  }
  void ClearRequested() {
    m_requested.clear();
    m_urgent.clear();
  }
  const std::vector<bool>& GetUrgentFlags() const { return m_urgent; }
  size_t GetLiveFileCount() const { return m_live.size(); }
  long GetOutstandingBlocks() const { return m_allocations - m_frees; }
  long GetAllocationCount() const { return m_allocations; }
  int GetLockDepth() const { return m_locks; }
  int GetUnknownReleases() const { return m_unknownReleases; }

 private:
  struct File : SheetLoadedFile {
    File(std::string n, uintptr_t c) : name(std::move(n)), context(c) {}
    std::string name;
    uintptr_t context;
    // No value means failed; an empty vector is a loaded file of size 0.
    std::optional<std::vector<uint8_t>> bytes;
    bool completed = false;
    const std::string& GetName() const override { return name; }
    bool IsCompleted() const override { return completed; }
    bool IsFailed() const override { return !bytes.has_value(); }
    const uint8_t* GetData() const override { return bytes ? bytes->data() : nullptr; }
    size_t GetSize() const override { return bytes ? bytes->size() : 0; }
    uintptr_t GetContext() const override { return context; }
  };
  struct Pending {
    File* file;
    SheetFileCompletionTarget* target;
  };

  Mode m_mode;
  std::map<std::string, std::vector<uint8_t>> m_files;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> m_fallbacks;
  std::vector<std::unique_ptr<File>> m_live;
  std::deque<Pending> m_queue;
  std::vector<std::string> m_requested;
  std::vector<bool> m_urgent;
  long m_allocations = 0;
  long m_frees = 0;
  int m_locks = 0;
  int m_unknownReleases = 0;
};

// Writes a big-endian u16 into a byte vector (for patching fixtures in a test).
inline void PutBe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  // High byte first: 0x1234 is stored as 0x12, 0x34. The vector must already reach offset + 1.
  bytes[offset] = static_cast<uint8_t>(value >> 8);
  bytes[offset + 1] = static_cast<uint8_t>(value);
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
  // No terminating NUL is added; a test that needs one puts it in the text.
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace orvyn::sheets::testing
