#pragma once
// FileRequest: what a completion routine of an asynchronous read receives: the path, the bytes
// read, their count, the success flag, a second flag and the caller's user pointer. The routine
// owns the request (and with it the bytes).
#include <cstdint>
#include <memory>
#include <string>

namespace orvyn::foundation {

class FileRequestBase {
 public:
  FileRequestBase() = default;
  virtual ~FileRequestBase() = default;
  FileRequestBase(const FileRequestBase&) = delete;
  FileRequestBase& operator=(const FileRequestBase&) = delete;

  virtual const std::u16string& GetPath() const = 0;
  virtual const std::string& GetData() const = 0;
  virtual uint32_t GetLength() const = 0;
  virtual bool Succeeded() const = 0;
  virtual bool GetExtraFlag() const = 0;
  virtual void* GetUserData() const = 0;
};

class FileRequest final : public FileRequestBase {
 public:
  FileRequest() = default;  // everything cleared, no user pointer
  FileRequest(std::u16string path, std::string data, bool succeeded, bool extraFlag,
              void* userData);

  const std::u16string& GetPath() const override { return m_path; }
  const std::string& GetData() const override { return m_data; }
  uint32_t GetLength() const override { return m_length; }
  bool Succeeded() const override { return m_succeeded; }
  bool GetExtraFlag() const override { return m_extraFlag; }
  void* GetUserData() const override { return m_userData; }

 private:
  std::u16string m_path;
  std::string m_data;
  uint32_t m_length = 0;
  bool m_succeeded = false;
  bool m_extraFlag = false;
  void* m_userData = nullptr;
};

// Receives a finished read; the request passes to the routine.
using FileCompletionRoutine = void (*)(std::unique_ptr<FileRequest> request);

}  // namespace orvyn::foundation
