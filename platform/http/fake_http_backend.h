#pragma once
// A scripted stand-in for the HTTP platform: it records every call and lets a test play the
// platform's notifications one by one, on whatever thread the test chooses.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_platform.h"

namespace orvyn::platform {

class FakeHttpBackend final : public HttpBackend {
 public:
  struct Call {
    std::string name;  // "Open", "Connect", "OpenRequest", "SendRequest", "WriteData", ...
    HttpHandle handle =
        kNullHttpHandle;       // the handle the call was made on (or returned, for Open*)
    std::string text;          // host, "METHOD path", headers, written bytes, agent|proxy|bypass
    std::uint64_t number = 0;  // port, flags, total length, read length
  };

  // The next call of the named operation fails with `error` (once).
  void FailNext(const std::string& operation, std::uint32_t error);
  // While set, closing a request handle does not report HANDLE_CLOSING until DeliverClosing.
  void SetDeferClosing(bool defer);

  std::vector<Call> Calls() const;
  int CountCalls(const std::string& name) const;
  HttpHandle LastRequest() const;
  // The flags given to OpenRequest and the port given to Connect, for the request handle.
  std::uint32_t RequestFlags(HttpHandle request) const;

  // Playing the platform. Each calls the request's status callback on the calling thread.
  void Notify(HttpHandle request, std::uint32_t status, const void* info = nullptr,
              std::uint32_t length = 0);
  void SendComplete(HttpHandle request);
  void WriteComplete(HttpHandle request);
  void HeadersAvailable(HttpHandle request, std::string_view rawHead);
  void DataAvailable(HttpHandle request, std::uint32_t count);
  // Copies the bytes into the buffer of the outstanding ReadData and reports the read complete.
  void CompleteRead(HttpHandle request, std::string_view bytes);
  void RequestError(HttpHandle request, std::uint64_t api, std::uint32_t error);
  void DeliverClosing(HttpHandle request);
  bool HasOutstandingRead(HttpHandle request) const;

  HttpHandle Open(const HttpOpenParams& params) override;
  HttpHandle Connect(HttpHandle session, const std::u16string& host, std::uint16_t port) override;
  HttpHandle OpenRequest(HttpHandle connection, const std::u16string& method,
                         const std::u16string& path, std::uint32_t flags) override;
  bool SetContextValue(HttpHandle request, void* context) override;
  bool SetStatusCallback(HttpHandle request, HttpStatusCallback callback,
                         std::uint32_t mask) override;
  bool SendRequest(HttpHandle request, const std::u16string& headers, const void* optional,
                   std::uint32_t optionalLength, std::uint64_t totalLength, void* context) override;
  bool WriteData(HttpHandle request, const void* data, std::uint32_t length) override;
  bool ReceiveResponse(HttpHandle request) override;
  bool QueryDataAvailable(HttpHandle request) override;
  bool ReadData(HttpHandle request, void* buffer, std::uint32_t length) override;
  bool QueryRawHeaders(HttpHandle request, char16_t* buffer, std::uint32_t* lengthInBytes) override;
  bool CloseHandle(HttpHandle handle) override;

 private:
  struct Handle {
    char kind = 's';  // 's' session, 'c' connection, 'r' request
    HttpStatusCallback callback = nullptr;
    std::uint32_t mask = 0;
    void* context = nullptr;
    std::uint32_t flags = 0;
    std::u16string rawHead;
    void* readBuffer = nullptr;
    std::uint32_t readLength = 0;
    bool closed = false;
  };

  bool Fails(const std::string& operation);
  void Record(Call call);
  Handle* Get(HttpHandle handle, char kind);

  mutable std::mutex m_mutex;
  std::map<HttpHandle, Handle> m_handles;
  std::map<std::string, std::uint32_t> m_failures;
  std::vector<Call> m_calls;
  HttpHandle m_next = 0;
  HttpHandle m_lastRequest = kNullHttpHandle;
  bool m_deferClosing = false;
};

}  // namespace orvyn::platform
