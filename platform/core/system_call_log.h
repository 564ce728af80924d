#pragma once
// The Windows calls whose effect no test can see under Wine (the message filter, the timer
// period, the priority class and the prompt owner of started programs) are noted here with their
// arguments while a test listens; nothing is kept otherwise. One listener at a time.
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::platform {

struct SystemCall {
  std::string name;
  std::vector<uint64_t> arguments;
  bool operator==(const SystemCall&) const = default;
  // For test failures: the name and the arguments in hexadecimal.
  friend void PrintTo(const SystemCall& call, std::ostream* out) {
    *out << call.name << std::hex;
    for (const uint64_t argument : call.arguments)
      *out << " 0x" << argument;
    *out << std::dec;
  }
};

// Notes the call while a SystemCallLog listens.
void NoteSystemCall(std::string_view name, std::initializer_list<uint64_t> arguments);

class SystemCallLog {
 public:
  SystemCallLog();
  ~SystemCallLog();
  SystemCallLog(const SystemCallLog&) = delete;
  SystemCallLog& operator=(const SystemCallLog&) = delete;

  // Every call noted since the log was made, in order.
  std::vector<SystemCall> Calls() const;
  // Those of one name.
  std::vector<SystemCall> CallsOf(std::string_view name) const;
};

}  // namespace orvyn::platform
