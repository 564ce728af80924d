/*
 * Starts the publisher process from a Windows program and converts paths when that program runs
 * under Wine. Start joins the arguments into one quoted command line and returns the process
 * handle as an integer, which Finish waits on for a limited time and closes. The path functions
 * look up Wine's conversions at run time and return the path unchanged where these are absent or
 * fail.
 */
#include <windows.h>

#include <string>

#include "tools/publisher/publisher_process.h"

namespace orvyn::tools::publisher_launch {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty())
    return std::wstring();
  // The first call only counts the wide characters, the second writes them. Empty text is handled
  // before, because the call fails on a length of 0.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // A length of -1 makes the count include the terminating null, so 1 means empty text and 0 a
  // failure.
  if (n <= 1)
    return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  // Drops the terminating null that was written into the string.
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// One argument quoted by the rules the command line is split by.
std::wstring Quoted(const std::wstring& argument) {
  // Backslashes are held back until the next character shows whether they stand before a quote,
  // the only place where they are special.
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three, two for itself and one to escape the quote;
    // before other characters the number stays as it was.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Wine's own conversions between its drives and the host's paths; absent on Windows itself.
using ToUnixName = char*(__cdecl*)(const wchar_t*);
using ToDosName = wchar_t*(__cdecl*)(const char*);

template <typename Function>
Function WineExport(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  FARPROC found = kernel != nullptr ? GetProcAddress(kernel, name) : nullptr;
  // Through the generic function type, which any function pointer may be cast to and from.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

std::int64_t Start(const std::vector<std::string>& argv) {
  // CreateProcessW may write into the command line it gets, hence a string of its own here.
  std::wstring commandLine;
  for (const std::string& argument : argv)
    commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Wine runs a host program detached: the handle it gives can be neither waited on nor ended.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return -1;
  }
  // Only the process handle is kept; Finish must close it.
  CloseHandle(info.hThread);
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(info.hProcess));
}

void Finish(std::int64_t process, std::chrono::milliseconds limit) {
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(process));
  // Returns when the process ends or the limit passes. Closing the handle afterwards does not end
  // the process.
  WaitForSingleObject(handle, static_cast<DWORD>(limit.count()));
  CloseHandle(handle);
}

std::string ToHostPath(const std::string& path) {
  const auto convert = WineExport<ToUnixName>("wine_get_unix_file_name");
  if (convert == nullptr)
    return path;
  char* unixName = convert(Wide(path).c_str());
  if (unixName == nullptr)
    return path;
  std::string out = unixName;
  // Wine takes the returned name from the process heap, so it is copied and then freed there.
  HeapFree(GetProcessHeap(), 0, unixName);
  return out;
}

std::string FromHostPath(const std::string& path) {
  const auto convert = WineExport<ToDosName>("wine_get_dos_file_name");
  if (convert == nullptr)
    return path;
  wchar_t* dosName = convert(path.c_str());
  if (dosName == nullptr)
    return path;
  std::string out = Narrow(dosName);
  HeapFree(GetProcessHeap(), 0, dosName);
  return out;
}

}  // namespace orvyn::tools::publisher_launch
