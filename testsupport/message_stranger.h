#pragma once
// Another program of the desktop (tests/program/message_stranger_win.cpp) that sends a window
// private message numbers with whatever it likes in wParam and lParam, as any program may. It ends
// with 0 when every send was answered and the window is still there, 2 when one was not, 3 when the
// window went; it prints one line per send.
#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::testsupport {

struct StrangerSends {
  uint32_t message;
  // Each goes as wParam with each as lParam.
  std::vector<uint64_t> values;
};

// Its command line against the window, named by the number of its handle.
std::vector<std::string> MessageStrangerCommand(uint32_t window,
                                                const std::vector<StrangerSends>& sends);

// An address within the user part of the address space, on no boundary a program would be given,
// different on every call.
uint64_t RandomUserAddress();

// The number in the stranger's notation (hexadecimal).
std::string StrangerNumber(uint64_t value);

}  // namespace orvyn::testsupport
