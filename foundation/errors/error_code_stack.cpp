/*
 * Keeps the error codes and detail text of the calling thread in one thread-local record, so
 * nothing here takes a lock. Codes lie oldest first in a fixed array, and the pushing and clearing
 * functions look at the suppression count before they touch it. The Win32 and errno variants
 * translate the value and then use the plain push and pair functions; the throwing variants call
 * their non-throwing twin and then throw an int. Apart from the raw accessors, code reading goes
 * through a clamped top, because SetTop can store any number.
 */
#include "foundation/errors/error_code_stack.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/utf8_codec.h"

namespace orvyn::foundation {
namespace {

// One record per thread, created empty with the thread: a new thread never inherits the codes
// of an ended thread that had the same id.
thread_local ErrorRecord t_record;

bool Suppressed(const ErrorRecord& r) noexcept {
  return r.m_suppressCount > 0;
}

// The index of the newest code, kept inside the array even after a raw SetTop.
int Top(const ErrorRecord& r) noexcept {
  return std::clamp(r.m_top, -1, MAX_ERROR_CODES - 1);
}

// The caller has already checked suppression. On a full array the 31 newer codes move down one
// slot and the oldest is lost: top goes from 31 to 30, the increment brings it back to 31, and the
// new code lands in the last slot.
void PushUnchecked(ErrorRecord& r, int code) noexcept {
  // Stores the clamped top, so a raw 100 becomes 31 and a raw -5 becomes -1 before it serves as an
  // index.
  r.m_top = Top(r);
  if (r.m_top >= MAX_ERROR_CODES - 1) {
    std::memmove(r.m_codes, r.m_codes + 1, sizeof(r.m_codes[0]) * (MAX_ERROR_CODES - 1));
    r.m_top = MAX_ERROR_CODES - 2;
  }
  ++r.m_top;
  r.m_codes[r.m_top] = code;
}

}  // namespace

bool RemapSystemErrorCode(int& value) noexcept {
  switch (value) {
    case 112:
      value = ERR_DISK_FULL;
      return true;
    case 12002:
      value = ERR_HTTP_TIMEOUT;
      return true;
    case 12005:
      value = ERR_HTTP_INVALID_URL;
      return true;
    case 12007:
      value = ERR_HTTP_NAME_NOT_RESOLVED;
      return true;
    // The value stays as it was, so the caller can go on to store it as the cause.
    default:
      return false;
  }
}

void ErrorBreakHook(const void*) noexcept {}
void ErrorSpareHook() noexcept {}

void AppendErrorCodeList(const ErrorCodeList& source, ErrorCodeList& destination) {
  // Inserting a deque's own range into itself would read through iterators that the insertion
  // invalidates, hence the copy: {5, 6} becomes {5, 6, 5, 6}.
  if (&source == &destination) {
    const ErrorCodeList copy(source);
    destination.insert(destination.end(), copy.begin(), copy.end());
    return;
  }
  destination.insert(destination.end(), source.begin(), source.end());
}

namespace ErrorCodeStack {

ErrorRecord& ForCurrentThread() noexcept {
  return t_record;
}

void Push(int code) noexcept {
  ErrorRecord& r = t_record;
  if (!Suppressed(r))
    PushUnchecked(r, code);
}

void Clear() noexcept {
  ErrorRecord& r = t_record;
  if (!Suppressed(r))
    r.m_top = -1;
}

void ClearAndPush(int code) noexcept {
  ErrorRecord& r = t_record;
  if (Suppressed(r))
    return;
  r.m_top = -1;
  PushUnchecked(r, code);
}

// The cause goes in first so that the main code ends on top, where Last and Pop find it:
// SetPair(30401, 10009) leaves {10009, 30401}.
void SetPair(int mainCode, int causeCode) noexcept {
  ErrorRecord& r = t_record;
  if (Suppressed(r))
    return;
  r.m_top = -1;
  PushUnchecked(r, causeCode);
  PushUnchecked(r, mainCode);
}

void PushPair(int mainCode, int causeCode) noexcept {
  ErrorRecord& r = t_record;
  if (Suppressed(r))
    return;
  PushUnchecked(r, causeCode);
  PushUnchecked(r, mainCode);
}

// A mapped value stands alone, while an unmapped one lies below its marker: 112 leaves {10711}, 5
// leaves {5, 19900}.
void SetWin32Error(int value) noexcept {
  if (RemapSystemErrorCode(value)) {
    ClearAndPush(value);
  } else {
    SetPair(ERR_WIN32_ERROR, value);
  }
}

void PushWin32Error(int value) noexcept {
  if (RemapSystemErrorCode(value)) {
    Push(value);
  } else {
    PushPair(ERR_WIN32_ERROR, value);
  }
}

namespace {
constexpr int kErrnoNoSpace = 28;
}

// A full disk gives the same ERR_DISK_FULL here as system error 112 does, so a caller can test for
// one code.
void SetErrno(int errnoValue) noexcept {
  if (errnoValue == kErrnoNoSpace) {
    ClearAndPush(ERR_DISK_FULL);
  } else {
    SetPair(ERR_CRT_ERRNO, errnoValue);
  }
}

void PushErrno(int errnoValue) noexcept {
  if (errnoValue == kErrnoNoSpace) {
    Push(ERR_DISK_FULL);
  } else {
    PushPair(ERR_CRT_ERRNO, errnoValue);
  }
}

// A list longer than the array keeps its tail, as each push onto the full array drops the oldest
// code.
void ReplaceWithList(const ErrorCodeList& list) noexcept {
  ErrorRecord& r = t_record;
  if (Suppressed(r))
    return;
  r.m_top = -1;
  for (int code : list)
    PushUnchecked(r, code);
}

void PushList(const ErrorCodeList& list) noexcept {
  ErrorRecord& r = t_record;
  if (Suppressed(r))
    return;
  for (int code : list)
    PushUnchecked(r, code);
}

void SetAndThrow(int code) {
  ClearAndPush(code);
  throw code;
}

void PushAndThrow(int code) {
  Push(code);
  throw code;
}

void SetWin32ErrorAndThrow(int value) {
  SetWin32Error(value);
  // SetWin32Error changed its own copy, so value is still the raw number here. Remapping it again
  // yields the code that belongs on top; an unmapped value throws the marker, not itself.
  throw RemapSystemErrorCode(value) ? value : ERR_WIN32_ERROR;
}

void PushWin32ErrorAndThrow(int value) {
  PushWin32Error(value);
  throw RemapSystemErrorCode(value) ? value : ERR_WIN32_ERROR;
}

void SetErrnoAndThrow(int errnoValue) {
  SetErrno(errnoValue);
  throw errnoValue == kErrnoNoSpace ? ERR_DISK_FULL : ERR_CRT_ERRNO;
}

void PushErrnoAndThrow(int errnoValue) {
  PushErrno(errnoValue);
  throw errnoValue == kErrnoNoSpace ? ERR_DISK_FULL : ERR_CRT_ERRNO;
}

void SetPairAndThrow(int mainCode, int causeCode) {
  SetPair(mainCode, causeCode);
  throw mainCode;
}

void PushPairAndThrow(int mainCode, int causeCode) {
  PushPair(mainCode, causeCode);
  throw mainCode;
}

bool HasError() noexcept {
  return Top(t_record) >= 0;
}

bool IsEmpty() noexcept {
  return Top(t_record) < 0;
}

int Count() noexcept {
  return Top(t_record) + 1;
}

int First() noexcept {
  return Top(t_record) >= 0 ? t_record.m_codes[0] : 0;
}

int Last() noexcept {
  const ErrorRecord& r = t_record;
  return Top(r) >= 0 ? r.m_codes[Top(r)] : 0;
}

// The popped code stays in its slot until a later write, so GetCodeAt can still read it.
int Pop() noexcept {
  ErrorRecord& r = t_record;
  r.m_top = Top(r);
  if (r.m_top < 0)
    return 0;
  return r.m_codes[r.m_top--];
}

bool Contains(int code) noexcept {
  const ErrorRecord& r = t_record;
  // One past the newest code; for an empty stack this is the start of the array, and the search
  // finds nothing.
  const int* end = r.m_codes + (Top(r) + 1);
  return std::find(r.m_codes, end, code) != end;
}

int FindFirstOf(const int* first, const int* last) noexcept {
  for (; first != last; ++first) {
    if (Contains(*first))
      return *first;
  }
  return 0;
}

void CopyToList(ErrorCodeList& out) {
  const ErrorRecord& r = t_record;
  out.assign(r.m_codes, r.m_codes + (Top(r) + 1));
}

void CopyToListNewestFirst(ErrorCodeList& out) {
  const ErrorRecord& r = t_record;
  out.clear();
  for (int i = Top(r); i >= 0; --i)
    out.push_back(r.m_codes[i]);
}

void SetMessage(const char* text) noexcept {
  ErrorRecord& r = t_record;
  const size_t length = Utf8FitLength(text, ERROR_MESSAGE_SIZE - 1);
  std::memmove(r.m_message, text, length);  // text may be the message itself
  r.m_message[length] = 0;
}

void SetMessage(const Utf8String& text) noexcept {
  SetMessage(text.CStr());
}

int SetMessageIfActive(const char* text) noexcept {
  // The check has to be made here, since SetMessage stores the text whatever the count is.
  if (Suppressed(t_record))
    return 0;
  SetMessage(text);
  return 1;
}

int SetMessageIfActive(const Utf8String& text) noexcept {
  return SetMessageIfActive(text.CStr());
}

Utf8String GetMessage() {
  return Utf8String(t_record.m_message);
}

Utf8String MessageText() {
  return GetMessage();
}

char* CopyMessage(char* buffer, size_t bufferSize) noexcept {
  // Size 0 must return before the subtraction below, which would wrap to a huge unsigned number.
  if (buffer == nullptr || bufferSize == 0)
    return buffer;
  const size_t length = Utf8FitLength(t_record.m_message, bufferSize - 1);
  std::memcpy(buffer, t_record.m_message, length);
  buffer[length] = 0;
  return buffer;
}

// Calls nest by counting, so each true needs its own false. From a count of -1, one Suppress(true)
// only gets back to 0 and codes are still stored.
void Suppress(bool on) noexcept {
  t_record.m_suppressCount += on ? 1 : -1;
}

void IncrementSuppression() noexcept {
  ++t_record.m_suppressCount;
}

void DecrementSuppression() noexcept {
  --t_record.m_suppressCount;
}

int GetSuppression() noexcept {
  return t_record.m_suppressCount;
}

// Returns the stored number unclamped, so after a raw SetTop it can differ from Count() - 1.
int GetTop() noexcept {
  return t_record.m_top;
}

void SetTop(int top) noexcept {
  t_record.m_top = top;
}

// Raw slots; an index outside the array reads 0 and writes nothing rather than touching memory
// beyond the record.
int GetCodeAt(int index) noexcept {
  return index >= 0 && index < MAX_ERROR_CODES ? t_record.m_codes[index] : 0;
}

void SetCodeAt(int index, int value) noexcept {
  if (index >= 0 && index < MAX_ERROR_CODES)
    t_record.m_codes[index] = value;
}

// The thread-local record needs no set-up, so there is nothing that could fail.
bool ThreadStartup() noexcept {
  return true;
}

void ThreadShutdown() noexcept {}

bool Startup() noexcept {
  return true;
}

void Shutdown() noexcept {}

}  // namespace ErrorCodeStack
}  // namespace orvyn::foundation
