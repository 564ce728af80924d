#pragma once
// Per-thread stack of integer error codes with one detail text per thread.
//
// Every operation works on the calling thread's record; each thread starts with an empty one.
// The Set operations clear before they push, the Push operations do not. While the suppression
// count is above 0, the operations that push or clear do nothing (reading, Pop and SetMessage
// still work). A worker hands its codes to its owner through an ErrorCodeList.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

inline constexpr int MAX_ERROR_CODES = 32;
inline constexpr size_t ERROR_MESSAGE_SIZE = 1024;

inline constexpr int ERR_HTTP_INVALID_URL = 10018;
inline constexpr int ERR_HTTP_TIMEOUT = 10019;
inline constexpr int ERR_HTTP_NAME_NOT_RESOLVED = 10020;
inline constexpr int ERR_DISK_FULL = 10711;
inline constexpr int ERR_WIN32_ERROR = 19900;  // marker above a raw system error value
inline constexpr int ERR_CRT_ERRNO = 19901;    // marker above a raw errno value

struct ErrorRecord {
  int32_t m_top = -1;
  int32_t m_codes[MAX_ERROR_CODES] = {};
  char m_message[ERROR_MESSAGE_SIZE] = {};
  int32_t m_suppressCount = 0;
};

// Replaces the value by the suite's own code for the few system errors that have one
// (112 -> 10711, 12002 -> 10019, 12005 -> 10018, 12007 -> 10020) and reports whether it did.
bool RemapSystemErrorCode(int& value) noexcept;

// Does nothing; a place to break on failures.
void ErrorBreakHook(const void* context) noexcept;
void ErrorSpareHook() noexcept;

// Appends the source's codes, in order, to the destination.
void AppendErrorCodeList(const ErrorCodeList& source, ErrorCodeList& destination);

namespace ErrorCodeStack {

// pushing and clearing
void Push(int code) noexcept;
void Clear() noexcept;
void ClearAndPush(int code) noexcept;
void SetPair(int mainCode, int causeCode) noexcept;
void PushPair(int mainCode, int causeCode) noexcept;
void SetWin32Error(int value) noexcept;
void PushWin32Error(int value) noexcept;
void SetErrno(int errnoValue) noexcept;
void PushErrno(int errnoValue) noexcept;
void ReplaceWithList(const ErrorCodeList& list) noexcept;
void PushList(const ErrorCodeList& list) noexcept;

// pushing, then throwing the top code as an int (also while suppressed)
[[noreturn]] void SetAndThrow(int code);
[[noreturn]] void PushAndThrow(int code);
[[noreturn]] void SetWin32ErrorAndThrow(int value);
[[noreturn]] void PushWin32ErrorAndThrow(int value);
[[noreturn]] void SetErrnoAndThrow(int errnoValue);
[[noreturn]] void PushErrnoAndThrow(int errnoValue);
[[noreturn]] void SetPairAndThrow(int mainCode, int causeCode);
[[noreturn]] void PushPairAndThrow(int mainCode, int causeCode);

// reading
bool HasError() noexcept;
bool IsEmpty() noexcept;
int Count() noexcept;
int First() noexcept;  // oldest; 0 when empty
int Last() noexcept;   // newest; 0 when empty
int Pop() noexcept;    // works while suppressed; 0 when empty
bool Contains(int code) noexcept;
// The first code of [first, last), in that order, that the stack holds; 0 when none.
int FindFirstOf(const int* first, const int* last) noexcept;
void CopyToList(ErrorCodeList& out);
void CopyToListNewestFirst(ErrorCodeList& out);

// detail text (at most 1,023 bytes, cut at a character boundary)
void SetMessage(const char* text) noexcept;
void SetMessage(const Utf8String& text) noexcept;
int SetMessageIfActive(const char* text) noexcept;  // 0 when suppressed, else 1
int SetMessageIfActive(const Utf8String& text) noexcept;
Utf8String GetMessage();
Utf8String MessageText();
char* CopyMessage(char* buffer, size_t bufferSize) noexcept;  // bufferSize >= 1

// suppression
void Suppress(bool on) noexcept;
void IncrementSuppression() noexcept;
void DecrementSuppression() noexcept;
int GetSuppression() noexcept;

// raw access to the calling thread's record (no checks)
ErrorRecord& ForCurrentThread() noexcept;
int GetTop() noexcept;
void SetTop(int top) noexcept;
int GetCodeAt(int index) noexcept;
void SetCodeAt(int index, int value) noexcept;

// lifecycle hooks kept for the thread classes
bool ThreadStartup() noexcept;
void ThreadShutdown() noexcept;
bool Startup() noexcept;
void Shutdown() noexcept;

}  // namespace ErrorCodeStack

// Suppresses the calling thread's stack for the life of the object.
class ScopedErrorSuppression {
 public:
  ScopedErrorSuppression() noexcept { ErrorCodeStack::IncrementSuppression(); }
  ~ScopedErrorSuppression() { ErrorCodeStack::DecrementSuppression(); }
  ScopedErrorSuppression(const ScopedErrorSuppression&) = delete;
  ScopedErrorSuppression& operator=(const ScopedErrorSuppression&) = delete;
};

}  // namespace orvyn::foundation
