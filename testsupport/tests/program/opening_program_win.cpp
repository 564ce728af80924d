// A program for the tests of holding a process at a call. It prints its process id and waits
// until its "go" event is set; then it makes the files named after the folder one after another,
// each opened new, written and closed, prints "done" and ends with 0. Meanwhile a thread of its
// own waits for its "ping" event, then makes pong.txt in the folder and prints "pong". Given
// "--busy <count>" after the folder, as many more threads open busy.txt in the folder over and
// over from "go" until the files are made, the whole program on one processor.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <shellapi.h>

namespace {

std::wstring g_folder;
std::atomic<bool> g_made{false};

HANDLE EventNamed(const wchar_t* what) {
  const std::wstring name =
      L"Local\\orvyn-opening-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + what;
  return ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
}

bool Make(const std::wstring& name) {
  const std::wstring path = g_folder + L"\\" + name;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  const bool wrote = ::WriteFile(file, "made", 4, &written, nullptr) && written == 4;
  return ::CloseHandle(file) && wrote;
}

DWORD WINAPI Answer(void* ping) {
  if (::WaitForSingleObject(ping, 60000) == WAIT_OBJECT_0 && Make(L"pong.txt")) {
    std::printf("pong\n");
    std::fflush(stdout);
  }
  return 0;
}

DWORD WINAPI OpenOverAndOver(void*) {
  const std::wstring path = g_folder + L"\\busy.txt";
  while (!g_made.load()) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
      ::CloseHandle(file);
  }
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2)
    return 2;
  g_folder = argv[1];
  int first = 2;
  int busy = 0;
  if (argc >= 4 && std::wstring(argv[2]) == L"--busy") {
    busy = std::stoi(argv[3]);
    first = 4;
    // Its threads then take turns on the processor, so that any of them may run before a thread
    // that was let on for one instruction.
    ::SetProcessAffinityMask(::GetCurrentProcess(), 1);
  }
  HANDLE go = EventNamed(L"go");
  HANDLE ping = EventNamed(L"ping");
  if (go == nullptr || ping == nullptr)
    return 2;
  std::printf("%lu\n", ::GetCurrentProcessId());
  std::fflush(stdout);
  if (::WaitForSingleObject(go, 60000) != WAIT_OBJECT_0)
    return 3;
  HANDLE answering = ::CreateThread(nullptr, 0, Answer, ping, 0, nullptr);
  if (answering == nullptr)
    return 2;
  std::vector<HANDLE> opening;
  for (int i = 0; i < busy; ++i)
    opening.push_back(::CreateThread(nullptr, 0, OpenOverAndOver, nullptr, 0, nullptr));
  for (int i = first; i < argc; ++i) {
    if (!Make(argv[i]))
      return 4;
  }
  g_made.store(true);
  for (HANDLE thread : opening) {
    if (thread != nullptr)
      ::WaitForSingleObject(thread, INFINITE);
  }
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}
