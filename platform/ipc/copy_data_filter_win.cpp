/*
 * Adds WM_COPYDATA to the process's message filter on construction and takes it out on
 * destruction. m_module carries the outcome between the two: it is set only after the change
 * succeeded.
 */
#include "platform/ui/win32_api.h"

#include "platform/core/system_call_log.h"
#include "platform/ipc/copy_data_filter.h"
#include "platform/ui/messages.h"

namespace orvyn::platform {
namespace {

// Looked up by name: systems before Vista have no message filter and no such export.
using ChangeFilter = BOOL(WINAPI*)(UINT message, DWORD flag);
constexpr DWORD kAdd = 1;     // MSGFLT_ADD
constexpr DWORD kRemove = 2;  // MSGFLT_REMOVE

ChangeFilter AsChange(void* function) {
  return reinterpret_cast<ChangeFilter>(reinterpret_cast<INT_PTR>(function));
}

}  // namespace

CopyDataFilterOpening::CopyDataFilterOpening() {
  HMODULE user32 = ::LoadLibraryW(L"user32.dll");
  if (user32 == nullptr)
    return;
  FARPROC change = ::GetProcAddress(user32, "ChangeWindowMessageFilter");
  // A missing export and a refused call end alike: the library reference is given back and
  // m_module stays null, so the destructor has nothing to undo.
  if (change == nullptr || !AsChange(reinterpret_cast<void*>(change))(WM_COPYDATA, kAdd)) {
    ::FreeLibrary(user32);
    return;
  }
  NoteSystemCall("ChangeWindowMessageFilter", {WM_COPYDATA, kAdd});
  m_module = user32;
  m_change = reinterpret_cast<void*>(change);
}

CopyDataFilterOpening::~CopyDataFilterOpening() {
  if (m_module == nullptr)
    return;
  // m_change points into user32, so this call has to come before FreeLibrary.
  AsChange(m_change)(WM_COPYDATA, kRemove);
  NoteSystemCall("ChangeWindowMessageFilter", {WM_COPYDATA, kRemove});
  ::FreeLibrary(static_cast<HMODULE>(m_module));
}

}  // namespace orvyn::platform
