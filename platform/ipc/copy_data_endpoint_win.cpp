// The system delivers WM_COPYDATA to every window; an endpoint puts its checks in front of the
// window's procedure (a subclass of the native window), so that a frame that fails them is
// answered 0 before the procedure sees it.
#include "platform/ui/win32_api.h"

#include <atomic>

#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/frame_checks.h"
#include "platform/ui/hwnd.h"

namespace orvyn::platform {

struct CopyDataEndpoint::State {
  WindowHandle window = NULL_WINDOW;
  HWND hwnd = nullptr;
  // Once the endpoint is closed its window takes no frame at all: it answers 0 to each.
  std::atomic<bool> closed{false};
  detail::FrameChecks checks;
};

namespace {

using State = CopyDataEndpoint::State;

// One subclass id for every endpoint: a window has at most one.
constexpr UINT_PTR kSubclassId = 0x4F525943;
// The window's door, found again when the window is opened once more.
constexpr wchar_t kDoorProperty[] = L"OrvynCopyDataDoor";

// What the subclass holds, from the first endpoint of a window until the window goes: the state
// of its latest endpoint, whenever that endpoint closes. Touched on the window's thread only.
struct Door {
  std::shared_ptr<State> state;
};

// The sender as wParam names it: the process of that window, unless it names none, or a window
// of this process (which anyone could name to pass for the receiver itself).
std::optional<PeerCredentials> SenderOf(WPARAM wParam) {
  HWND sender = reinterpret_cast<HWND>(wParam);
  if (sender == nullptr || !::IsWindow(sender))
    return std::nullopt;
  DWORD process = 0;
  ::GetWindowThreadProcessId(sender, &process);
  if (process == 0 || process == ::GetCurrentProcessId())
    return std::nullopt;
  PeerCredentials credentials;
  credentials.pid = static_cast<pid_t>(process);
  return credentials;
}

bool Admitted(State& state, const COPYDATASTRUCT* data,
              const std::optional<PeerCredentials>& sender) {
  if (state.closed || data == nullptr || (data->cbData != 0 && data->lpData == nullptr))
    return false;
  const std::optional<FrameRule> rule = state.checks.Admit(
      static_cast<uint64_t>(data->dwData), static_cast<uint32_t>(data->cbData), sender);
  return rule && (!rule->check || rule->check(std::span<const uint8_t>(
                                      static_cast<const uint8_t*>(data->lpData), data->cbData)));
}

LRESULT CALLBACK CheckCopyData(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR reference) {
  auto* door = reinterpret_cast<Door*>(reference);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, CheckCopyData, kSubclassId);
    ::RemovePropW(hwnd, kDoorProperty);
    delete door;
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }
  if (message != WM_COPYDATA)
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  const std::optional<PeerCredentials> sender = SenderOf(wParam);
  if (!Admitted(*door->state, reinterpret_cast<const COPYDATASTRUCT*>(lParam), sender))
    return 0;
  std::optional<PeerCredentials>& current = detail::CurrentSenderSlot();
  const std::optional<PeerCredentials> outer = current;
  current = sender;
  const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
  current = outer;
  return result;
}

Utf16String ClassNameOf(HWND hwnd) {
  wchar_t name[257] = {};
  const int length = ::GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
  return FromWide(name, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

std::unique_ptr<CopyDataEndpoint> CopyDataEndpoint::Open(WindowHandle window,
                                                         const std::string& className) {
  HWND hwnd = window != NULL_WINDOW ? ToNativeWindow(window) : nullptr;
  DWORD process = 0;
  if (hwnd == nullptr || !::IsWindow(hwnd) ||
      ::GetWindowThreadProcessId(hwnd, &process) != ::GetCurrentThreadId() || className.empty() ||
      ClassNameOf(hwnd) != Utf8ToUtf16(className))
    return nullptr;
  auto state = std::make_shared<State>();
  state->window = window;
  state->hwnd = hwnd;
  if (auto* door = static_cast<Door*>(::GetPropW(hwnd, kDoorProperty))) {
    door->state = state;  // a window opened again
  } else {
    auto made = std::make_unique<Door>(Door{state});
    if (!::SetPropW(hwnd, kDoorProperty, made.get()))
      return nullptr;
    if (!::SetWindowSubclass(hwnd, CheckCopyData, kSubclassId,
                             reinterpret_cast<DWORD_PTR>(made.get()))) {
      ::RemovePropW(hwnd, kDoorProperty);
      return nullptr;
    }
    made.release();
  }
  return std::unique_ptr<CopyDataEndpoint>(new CopyDataEndpoint(std::move(state)));
}

CopyDataEndpoint::CopyDataEndpoint(std::shared_ptr<State> state) : m_state(std::move(state)) {}

CopyDataEndpoint::~CopyDataEndpoint() {
  m_state->closed = true;
}

detail::FrameChecks& CopyDataEndpoint::Checks() {
  return m_state->checks;
}

WindowHandle CopyDataEndpoint::Window() const {
  return m_state->window;
}

}  // namespace orvyn::platform
