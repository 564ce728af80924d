#pragma once
// One file of the file check, hashed a bounded piece per call.

#include <cstdint>
#include <memory>

#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

using foundation::Utf8String;

inline constexpr uint32_t CHECK_READ_PIECE = 524288;

class FileCheckTask {
 public:
  FileCheckTask(const Utf8String& fullPath, int32_t prefixLength);
  virtual ~FileCheckTask();
  FileCheckTask(const FileCheckTask&) = delete;
  FileCheckTask& operator=(const FileCheckTask&) = delete;

  virtual void SetResultCode(int32_t code) { m_resultCode = code; }
  virtual const char* GetName() const { return m_failingName.CStr(); }
  virtual uint64_t GetBytesDone() const { return m_bytesDone; }
  // True: call again. False: the task has ended (passed when the result code is 0).
  virtual bool Run() { return false; }
  virtual int32_t GetResultCode() const { return m_resultCode; }

  // Reads go into the given buffer of CHECK_READ_PIECE bytes instead of one of the task's own:
  // whoever makes task after task lends them one, so none pays for a fresh buffer. The buffer
  // must outlive the task.
  void LendReadBuffer(uint8_t* buffer) { m_lentBuffer = buffer; }

  const Utf8String& FullPath() const { return m_fullPath; }
  const Utf8String& RelativePath() const { return m_relativePath; }

 protected:
  bool Fail(int32_t code, const Utf8String& name) {
    m_resultCode = code;
    m_failingName = name;
    return false;
  }
  // The one read buffer of a task: the lent one, or its own made on first use.
  uint8_t* ReadBuffer();

  int32_t m_prefixLength;
  int32_t m_resultCode = 0;
  uint64_t m_bytesDone = 0;
  Utf8String m_failingName;
  Utf8String m_fullPath;
  Utf8String m_relativePath;

 private:
  std::unique_ptr<uint8_t[]> m_buffer;
  uint8_t* m_lentBuffer = nullptr;
};

// True for the extensions "index", "index2" and "dat0" to "dat7".
bool IsArcPackFile(const Utf8String& path);
// True when the file name is exactly "fileinfo.fiin".
bool IsFileInfoList(const Utf8String& path);

}  // namespace orvyn::patch
