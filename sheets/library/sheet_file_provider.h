#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvyn::sheets {

// A file handed out by a provider: what a request returns and what its completion carries.
class SheetLoadedFile {
 public:
  virtual ~SheetLoadedFile() = default;
  virtual const std::string& GetName() const = 0;
  virtual bool IsCompleted() const = 0;
  // True when there is no data.
  virtual bool IsFailed() const = 0;
  virtual const uint8_t* GetData() const = 0;
  virtual size_t GetSize() const = 0;
  virtual uintptr_t GetContext() const = 0;
};

// Receives a requested file once it has loaded (or failed) and releases it to the provider.
class SheetFileCompletionTarget {
 public:
  virtual ~SheetFileCompletionTarget() = default;
  virtual void OnFileLoaded(SheetLoadedFile& file) = 0;
};

// Memory for rows and the blocks that hang off them.
class SheetAllocator {
 public:
  virtual ~SheetAllocator() = default;
  virtual void* Allocate(size_t size, size_t alignment) = 0;
  virtual void Free(void* block) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class SheetFileRequester {
 public:
  virtual ~SheetFileRequester() = default;
  // Requests a file. With a target, the target's OnFileLoaded runs exactly once for the request,
  // either inside this call or later on the thread that uses the sheet library, and the target
  // releases the file; the caller must then not touch the returned pointer (a provider that
  // completed inside the call returns null). Without a target the caller owns the returned
  // request and releases it.
  virtual SheetLoadedFile* RequestFile(const std::string& name, SheetFileCompletionTarget* target,
                                       uintptr_t context, uintptr_t reserved1, uintptr_t reserved2,
                                       bool urgent) = 0;
  virtual void ReleaseFile(SheetLoadedFile* file) = 0;
};

// Provider notifications; the sheet library never calls them.
class SheetProviderNotifications {
 public:
  virtual ~SheetProviderNotifications() = default;
  virtual void OnNotification1() {}
  virtual void OnNotification2() {}
  virtual void OnNotification3() {}
  virtual void OnNotification4() {}
};

class SheetFileProvider : public SheetAllocator,
                          public SheetFileRequester,
                          public SheetProviderNotifications {
 public:
  ~SheetFileProvider() override = default;
};

// The one process-wide provider through which the library loads files and allocates memory.
SheetFileProvider* GetSheetFileProvider();
void SetSheetFileProvider(SheetFileProvider* provider);

// Lock/Unlock of the provider for the duration of a scope.
class SheetProviderLock {
 public:
  explicit SheetProviderLock(SheetFileProvider* provider) : m_provider(provider) {
    if (m_provider != nullptr)
      m_provider->Lock();
  }
  ~SheetProviderLock() {
    if (m_provider != nullptr)
      m_provider->Unlock();
  }
  SheetProviderLock(const SheetProviderLock&) = delete;
  SheetProviderLock& operator=(const SheetProviderLock&) = delete;

 private:
  SheetFileProvider* m_provider;
};

}  // namespace orvyn::sheets
