// Another program of the desktop that sends a window private message numbers with whatever it
// likes in wParam and lParam, as any program may:
//   message_stranger <window> <message>:<value>,<value>,... ...
// Each message goes with every value as wParam and every value as lParam (numbers in hex). Each
// send is bounded: a window that does not answer in time has hung, or is gone.
// Prints one line per send; ends with 0 when every send was answered and the window is still
// there, 2 when one was not, 3 when the window went.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kAnswerBoundMs = 20000;

std::vector<uint64_t> Values(const std::string& list) {
  std::vector<uint64_t> values;
  size_t at = 0;
  while (at <= list.size()) {
    const size_t comma = list.find(',', at);
    const std::string value =
        list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    values.push_back(std::strtoull(value.c_str(), nullptr, 16));
    if (comma == std::string::npos)
      break;
    at = comma + 1;
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return 1;
  const HWND window = reinterpret_cast<HWND>(
      static_cast<intptr_t>(static_cast<int32_t>(std::strtoul(argv[1], nullptr, 10))));
  bool unanswered = false;
  for (int i = 2; i < argc; ++i) {
    const std::string item = argv[i];
    const size_t colon = item.find(':');
    if (colon == std::string::npos)
      return 1;
    const UINT message =
        static_cast<UINT>(std::strtoul(item.substr(0, colon).c_str(), nullptr, 10));
    const std::vector<uint64_t> values = Values(item.substr(colon + 1));
    for (uint64_t wParam : values) {
      for (uint64_t lParam : values) {
        DWORD_PTR result = 0;
        const bool answered = ::SendMessageTimeoutW(window, message, static_cast<WPARAM>(wParam),
                                                    static_cast<LPARAM>(lParam), SMTO_NORMAL,
                                                    kAnswerBoundMs, &result) != 0;
        std::printf("%u %llx %llx %s %lld\n", message, static_cast<unsigned long long>(wParam),
                    static_cast<unsigned long long>(lParam), answered ? "answered" : "unanswered",
                    static_cast<long long>(result));
        std::fflush(stdout);
        unanswered = unanswered || !answered;
      }
    }
  }
  if (!::IsWindow(window))
    return 3;
  return unanswered ? 2 : 0;
}
