#pragma once
// The asynchronous HTTP platform seam. It keeps the notification numbers, flags and error values
// of the Windows HTTP service that the request code was written against, so the request's state
// machine reads the same whichever backend stands behind it (libcurl, or the scripted fake).

#include <cstdint>
#include <memory>
#include <string>

namespace orvyn::platform {

// 0 is the null handle.
using HttpHandle = std::uint64_t;
inline constexpr HttpHandle kNullHttpHandle = 0;

// Status notifications (the callback's status argument).
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_HANDLE_CREATED = 0x00000400;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_HANDLE_CLOSING = 0x00000800;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_REDIRECT = 0x00004000;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_HEADERS_AVAILABLE = 0x00020000;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_DATA_AVAILABLE = 0x00040000;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_READ_COMPLETE = 0x00080000;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_WRITE_COMPLETE = 0x00100000;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_REQUEST_ERROR = 0x00200000;
inline constexpr std::uint32_t HTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE = 0x00400000;

// Notification mask flags (created and closing travel together, as one flag).
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_HANDLES = 0x00000C00;
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_REDIRECT = 0x00004000;
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_HEADERS_AVAILABLE = 0x00020000;
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_DATA_AVAILABLE = 0x00040000;
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_READ_COMPLETE = 0x00080000;
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_WRITE_COMPLETE = 0x00100000;
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_REQUEST_ERROR = 0x00200000;
inline constexpr std::uint32_t HTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE = 0x00400000;

// Open flags, access types, request flags.
inline constexpr std::uint32_t HTTP_FLAG_ASYNC = 0x10000000;
inline constexpr std::uint32_t HTTP_ACCESS_TYPE_NO_PROXY = 1;
inline constexpr std::uint32_t HTTP_ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr std::uint32_t HTTP_FLAG_SECURE = 0x00800000;

// Operation ids of an asynchronous result.
inline constexpr std::uint64_t HTTP_API_RECEIVE_RESPONSE = 1;
inline constexpr std::uint64_t HTTP_API_QUERY_DATA_AVAILABLE = 2;
inline constexpr std::uint64_t HTTP_API_READ_DATA = 3;
inline constexpr std::uint64_t HTTP_API_WRITE_DATA = 4;
inline constexpr std::uint64_t HTTP_API_SEND_REQUEST = 5;

// Error values.
inline constexpr std::uint32_t HTTP_ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t HTTP_ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t HTTP_ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t HTTP_ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::uint32_t HTTP_ERROR_TIMEOUT = 12002;
inline constexpr std::uint32_t HTTP_ERROR_INTERNAL_ERROR = 12004;
inline constexpr std::uint32_t HTTP_ERROR_INVALID_URL = 12005;
inline constexpr std::uint32_t HTTP_ERROR_UNRECOGNIZED_SCHEME = 12006;
inline constexpr std::uint32_t HTTP_ERROR_NAME_NOT_RESOLVED = 12007;
inline constexpr std::uint32_t HTTP_ERROR_OPERATION_CANCELLED = 12017;
inline constexpr std::uint32_t HTTP_ERROR_INCORRECT_HANDLE_STATE = 12019;
inline constexpr std::uint32_t HTTP_ERROR_CANNOT_CONNECT = 12029;
inline constexpr std::uint32_t HTTP_ERROR_CONNECTION_ERROR = 12030;
inline constexpr std::uint32_t HTTP_ERROR_INVALID_SERVER_RESPONSE = 12152;
inline constexpr std::uint32_t HTTP_ERROR_REDIRECT_FAILED = 12156;
inline constexpr std::uint32_t HTTP_ERROR_SECURE_FAILURE = 12175;

// The payload of a request-error notification.
struct HttpAsyncResult {
  std::uint64_t api = 0;    // HTTP_API_*: the operation that failed
  std::uint32_t error = 0;  // the error value
};

// Called on a backend thread (or, for the closing notification, possibly on the thread that closes
// the handle). `info` depends on the status: DATA_AVAILABLE points to a uint32 byte count,
// READ_COMPLETE to the caller's buffer with `infoLength` bytes read, REQUEST_ERROR to an
// HttpAsyncResult, HANDLE_CLOSING to the handle.
using HttpStatusCallback = void (*)(HttpHandle handle, void* context, std::uint32_t status,
                                    const void* info, std::uint32_t infoLength);

struct HttpOpenParams {
  std::u16string agent;
  std::uint32_t accessType = HTTP_ACCESS_TYPE_NO_PROXY;
  std::u16string proxy;   // for HTTP_ACCESS_TYPE_NAMED_PROXY
  std::u16string bypass;  // "<local>": host names without a dot go around the proxy
  std::uint32_t flags = HTTP_FLAG_ASYNC;
  std::string caBundle;  // PEM file of trusted authorities; empty = the system's
};

// The per-thread last error of the seam, set by every failing call.
std::uint32_t HttpGetLastError();
void HttpSetLastError(std::uint32_t error);

// The operations the request code needs. Every call that fails returns false or the null handle and
// sets the last error. Asynchronous calls report completion through the request's status callback.
class HttpBackend {
 public:
  virtual ~HttpBackend() = default;

  virtual HttpHandle Open(const HttpOpenParams& params) = 0;
  virtual HttpHandle Connect(HttpHandle session, const std::u16string& host,
                             std::uint16_t port) = 0;
  virtual HttpHandle OpenRequest(HttpHandle connection, const std::u16string& method,
                                 const std::u16string& path, std::uint32_t flags) = 0;
  virtual bool SetContextValue(HttpHandle request, void* context) = 0;
  virtual bool SetStatusCallback(HttpHandle request, HttpStatusCallback callback,
                                 std::uint32_t mask) = 0;
  // `headers` are CRLF-separated lines; `optional` the first `optionalLength` body bytes;
  // `totalLength` the whole body, the rest following through WriteData.
  virtual bool SendRequest(HttpHandle request, const std::u16string& headers, const void* optional,
                           std::uint32_t optionalLength, std::uint64_t totalLength,
                           void* context) = 0;
  virtual bool WriteData(HttpHandle request, const void* data, std::uint32_t length) = 0;
  virtual bool ReceiveResponse(HttpHandle request) = 0;
  virtual bool QueryDataAvailable(HttpHandle request) = 0;
  // The buffer must stay valid until the read-complete notification.
  virtual bool ReadData(HttpHandle request, void* buffer, std::uint32_t length) = 0;
  // The raw response head with CRLF line ends, closing empty line included. `lengthInBytes` is the
  // buffer size on entry and the bytes needed or written (without terminator) on return; a null or
  // short buffer fails with HTTP_ERROR_INSUFFICIENT_BUFFER.
  virtual bool QueryRawHeaders(HttpHandle request, char16_t* buffer,
                               std::uint32_t* lengthInBytes) = 0;
  // A closed request handle reports HANDLE_CLOSING once and nothing after it.
  virtual bool CloseHandle(HttpHandle handle) = 0;
};

}  // namespace orvyn::platform
