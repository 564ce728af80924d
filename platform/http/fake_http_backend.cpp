/*
 * An in-memory HTTP backend that is driven by hand: the operations log themselves and return at
 * once, and apart from closing, progress comes only when the driver calls methods such as
 * SendComplete, HeadersAvailable or CompleteRead. Those run the request's callback on the calling
 * thread. Sessions, connections and requests share one handle table, told apart by kind, and
 * entries stay there after closing. One mutex guards the table, the call log and the planned
 * failures; it is released before a callback runs.
 */
#include "platform/http/fake_http_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/http/http_utf16.h"

namespace orvyn::platform {

void FakeHttpBackend::FailNext(const std::string& operation, std::uint32_t error) {
  // Holds one pending error per operation name, so a second plan for the same name replaces the
  // first.
  std::lock_guard lock(m_mutex);
  m_failures[operation] = error;
}

void FakeHttpBackend::SetDeferClosing(bool defer) {
  // While this is true, CloseHandle leaves the closing notification to an explicit DeliverClosing.
  // The flag is read at close time, so clearing it later does not release notifications already
  // held back.
  std::lock_guard lock(m_mutex);
  m_deferClosing = defer;
}

std::vector<FakeHttpBackend::Call> FakeHttpBackend::Calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

int FakeHttpBackend::CountCalls(const std::string& name) const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(),
                                        [&](const Call& call) { return call.name == name; }));
}

HttpHandle FakeHttpBackend::LastRequest() const {
  std::lock_guard lock(m_mutex);
  return m_lastRequest;
}

std::uint32_t FakeHttpBackend::RequestFlags(HttpHandle request) const {
  std::lock_guard lock(m_mutex);
  auto it = m_handles.find(request);
  // An unknown handle reads the same as a request opened with flags 0.
  return it == m_handles.end() ? 0 : it->second.flags;
}

// Consumes a planned failure: after FailNext("ReadData", 5), one ReadData on a valid request fails
// with last error 5 and the next succeeds. The caller must hold m_mutex. Most operations check the
// handle first, so a bad handle leaves the plan pending.
bool FakeHttpBackend::Fails(const std::string& operation) {
  auto it = m_failures.find(operation);
  if (it == m_failures.end())
    return false;
  HttpSetLastError(it->second);
  m_failures.erase(it);
  return true;
}

void FakeHttpBackend::Record(Call call) {
  m_calls.push_back(std::move(call));
}

// Takes no lock, so the caller must hold m_mutex for the lookup and for as long as it uses the
// returned pointer. A handle of the wrong kind fails just like an unknown one, with the last error
// set.
FakeHttpBackend::Handle* FakeHttpBackend::Get(HttpHandle handle, char kind) {
  auto it = m_handles.find(handle);
  if (it == m_handles.end() || it->second.kind != kind) {
    HttpSetLastError(HTTP_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

void FakeHttpBackend::Notify(HttpHandle request, std::uint32_t status, const void* info,
                             std::uint32_t length) {
  HttpStatusCallback callback = nullptr;
  void* context = nullptr;
  {
    // The callback and context are copied under the lock but used after it is released, so the
    // callback can call back into the backend, for instance ReadData on data available. Unknown or
    // closed requests and statuses outside the mask are dropped silently.
    std::lock_guard lock(m_mutex);
    auto it = m_handles.find(request);
    if (it == m_handles.end() || it->second.closed || (it->second.mask & status) == 0)
      return;
    callback = it->second.callback;
    context = it->second.context;
  }
  if (callback != nullptr)
    callback(request, context, status, info, length);
}

void FakeHttpBackend::SendComplete(HttpHandle request) {
  Notify(request, HTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
}

void FakeHttpBackend::WriteComplete(HttpHandle request) {
  Notify(request, HTTP_CALLBACK_STATUS_WRITE_COMPLETE);
}

void FakeHttpBackend::HeadersAvailable(HttpHandle request, std::string_view rawHead) {
  {
    // The head is stored before the notification so that the callback can call QueryRawHeaders
    // straight away.
    std::lock_guard lock(m_mutex);
    if (auto* handle = Get(request, 'r'))
      handle->rawHead = HttpUtf8ToUtf16(rawHead);
  }
  Notify(request, HTTP_CALLBACK_STATUS_HEADERS_AVAILABLE);
}

void FakeHttpBackend::DataAvailable(HttpHandle request, std::uint32_t count) {
  // The count lives on this stack frame, so a callback must copy it before returning.
  Notify(request, HTTP_CALLBACK_STATUS_DATA_AVAILABLE, &count, sizeof(count));
}

void FakeHttpBackend::CompleteRead(HttpHandle request, std::string_view bytes) {
  void* buffer = nullptr;
  std::uint32_t length = 0;
  {
    std::lock_guard lock(m_mutex);
    auto* handle = Get(request, 'r');
    if (handle == nullptr || handle->readBuffer == nullptr)
      return;
    buffer = handle->readBuffer;
    // Copies no more than the reader asked for: 10 bytes against a 4-byte read deliver 4, and the
    // other 6 are not kept for a later read. Empty input completes the read with length 0.
    length = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), handle->readLength));
    // Cleared before the callback runs, so a ReadData issued from inside it is not wiped, and a
    // second CompleteRead without a new read does nothing.
    handle->readBuffer = nullptr;
  }
  std::memcpy(buffer, bytes.data(), length);
  Notify(request, HTTP_CALLBACK_STATUS_READ_COMPLETE, buffer, length);
}

void FakeHttpBackend::RequestError(HttpHandle request, std::uint64_t api, std::uint32_t error) {
  HttpAsyncResult result{api, error};
  Notify(request, HTTP_CALLBACK_STATUS_REQUEST_ERROR, &result, sizeof(result));
}

void FakeHttpBackend::DeliverClosing(HttpHandle request) {
  HttpStatusCallback callback = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_handles.find(request);
    if (it == m_handles.end() || it->second.closed)
      return;
    // Marked before the callback, and even when the mask excludes closing, so the notification is
    // delivered at most once and Notify drops everything after it.
    it->second.closed = true;
    if ((it->second.mask & HTTP_CALLBACK_STATUS_HANDLE_CLOSING) != 0) {
      callback = it->second.callback;
      context = it->second.context;
    }
  }
  if (callback != nullptr)
    callback(request, context, HTTP_CALLBACK_STATUS_HANDLE_CLOSING, &request, sizeof(request));
}

bool FakeHttpBackend::HasOutstandingRead(HttpHandle request) const {
  std::lock_guard lock(m_mutex);
  auto it = m_handles.find(request);
  return it != m_handles.end() && it->second.readBuffer != nullptr;
}

HttpHandle FakeHttpBackend::Open(const HttpOpenParams& params) {
  std::lock_guard lock(m_mutex);
  std::string text = HttpUtf16ToUtf8(params.agent) + "|" + HttpUtf16ToUtf8(params.proxy) + "|" +
                     HttpUtf16ToUtf8(params.bypass);
  // Open is logged after its outcome is known, with the new handle or the null one. The other
  // operations log the handle they were given before any check, so their failed calls appear too.
  if (Fails("Open")) {
    Record({"Open", kNullHttpHandle, text, params.accessType});
    return kNullHttpHandle;
  }
  // One counter serves all three kinds, so a number identifies a single handle and is not reused
  // after closing.
  HttpHandle handle = ++m_next;
  m_handles[handle].kind = 's';
  Record({"Open", handle, text, params.accessType});
  return handle;
}

HttpHandle FakeHttpBackend::Connect(HttpHandle session, const std::u16string& host,
                                    std::uint16_t port) {
  std::lock_guard lock(m_mutex);
  Record({"Connect", session, HttpUtf16ToUtf8(host), port});
  if (Get(session, 's') == nullptr || Fails("Connect"))
    return kNullHttpHandle;
  // Checked after the planned failure, whose error therefore wins over the invalid URL one.
  if (host.empty()) {
    HttpSetLastError(HTTP_ERROR_INVALID_URL);
    return kNullHttpHandle;
  }
  HttpHandle handle = ++m_next;
  m_handles[handle].kind = 'c';
  return handle;
}

HttpHandle FakeHttpBackend::OpenRequest(HttpHandle connection, const std::u16string& method,
                                        const std::u16string& path, std::uint32_t flags) {
  std::lock_guard lock(m_mutex);
  Record({"OpenRequest", connection, HttpUtf16ToUtf8(method) + " " + HttpUtf16ToUtf8(path), flags});
  if (Get(connection, 'c') == nullptr || Fails("OpenRequest"))
    return kNullHttpHandle;
  HttpHandle handle = ++m_next;
  auto& request = m_handles[handle];
  request.kind = 'r';
  request.flags = flags;
  // Reached only on success, so a failed OpenRequest leaves the previous request as the last one.
  m_lastRequest = handle;
  return handle;
}

bool FakeHttpBackend::SetContextValue(HttpHandle request, void* context) {
  std::lock_guard lock(m_mutex);
  Record({"SetContextValue", request, {}, 0});
  auto* handle = Get(request, 'r');
  if (handle == nullptr || Fails("SetContextValue"))
    return false;
  handle->context = context;
  return true;
}

bool FakeHttpBackend::SetStatusCallback(HttpHandle request, HttpStatusCallback callback,
                                        std::uint32_t mask) {
  std::lock_guard lock(m_mutex);
  Record({"SetStatusCallback", request, {}, mask});
  auto* handle = Get(request, 'r');
  if (handle == nullptr || Fails("SetStatusCallback"))
    return false;
  handle->callback = callback;
  handle->mask = mask;
  return true;
}

bool FakeHttpBackend::SendRequest(HttpHandle request, const std::u16string& headers,
                                  const void* optional, std::uint32_t optionalLength,
                                  std::uint64_t totalLength, void* context) {
  std::lock_guard lock(m_mutex);
  std::string text = HttpUtf16ToUtf8(headers);
  // The body pointer is read only when its length is nonzero, so it may be null otherwise. Headers
  // "A: b" with body "hi" are logged as "A: b|hi".
  if (optionalLength > 0)
    text += "|" + std::string(static_cast<const char*>(optional), optionalLength);
  Record({"SendRequest", request, text, totalLength});
  auto* handle = Get(request, 'r');
  if (handle == nullptr || Fails("SendRequest"))
    return false;
  // Replaces whatever SetContextValue stored, even when the new context is null.
  handle->context = context;
  return true;
}

bool FakeHttpBackend::WriteData(HttpHandle request, const void* data, std::uint32_t length) {
  std::lock_guard lock(m_mutex);
  Record({"WriteData", request, std::string(static_cast<const char*>(data), length), length});
  // Success means only that the write was accepted; the callback hears of it when WriteComplete is
  // called.
  return Get(request, 'r') != nullptr && !Fails("WriteData");
}

bool FakeHttpBackend::ReceiveResponse(HttpHandle request) {
  std::lock_guard lock(m_mutex);
  Record({"ReceiveResponse", request, {}, 0});
  return Get(request, 'r') != nullptr && !Fails("ReceiveResponse");
}

bool FakeHttpBackend::QueryDataAvailable(HttpHandle request) {
  std::lock_guard lock(m_mutex);
  Record({"QueryDataAvailable", request, {}, 0});
  return Get(request, 'r') != nullptr && !Fails("QueryDataAvailable");
}

bool FakeHttpBackend::ReadData(HttpHandle request, void* buffer, std::uint32_t length) {
  std::lock_guard lock(m_mutex);
  Record({"ReadData", request, {}, length});
  auto* handle = Get(request, 'r');
  if (handle == nullptr || Fails("ReadData"))
    return false;
  // Only the pointer is kept, so the caller's buffer must stay alive until CompleteRead fills it.
  // Another ReadData before then replaces it.
  handle->readBuffer = buffer;
  handle->readLength = length;
  return true;
}

bool FakeHttpBackend::QueryRawHeaders(HttpHandle request, char16_t* buffer,
                                      std::uint32_t* lengthInBytes) {
  std::lock_guard lock(m_mutex);
  auto* handle = Get(request, 'r');
  if (handle == nullptr || Fails("QueryRawHeaders"))
    return false;
  const auto needed = static_cast<std::uint32_t>(handle->rawHead.size() * sizeof(char16_t));
  if (buffer == nullptr || *lengthInBytes < needed + sizeof(char16_t)) {
    *lengthInBytes = needed;
    HttpSetLastError(HTTP_ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  // The terminator is written beyond the counted bytes: a head of 10 code units fills 22 bytes and
  // reports 20.
  std::memcpy(buffer, handle->rawHead.data(), needed);
  buffer[handle->rawHead.size()] = u'\0';
  *lengthInBytes = needed;
  return true;
}

bool FakeHttpBackend::CloseHandle(HttpHandle handle) {
  bool deliver = false;
  {
    std::lock_guard lock(m_mutex);
    Record({"CloseHandle", handle, {}, 0});
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
      HttpSetLastError(HTTP_ERROR_INVALID_HANDLE);
      return false;
    }
    // Only requests get a closing notification; sessions and connections just return true.
    // Delivery waits until the lock is released because DeliverClosing takes it again.
    deliver = it->second.kind == 'r' && !m_deferClosing;
  }
  if (deliver)
    DeliverClosing(handle);
  return true;
}

}  // namespace orvyn::platform
