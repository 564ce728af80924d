#pragma once
// A costly question asked inside a quick poll (whether a chain's programs still run looks at every
// process of the machine): it is asked again only once a pause has passed since it was last asked,
// and its last answer stands meanwhile.

#include <chrono>
#include <functional>
#include <utility>

namespace orvyn::e2e {

class SeldomCheck {
 public:
  SeldomCheck(std::function<bool()> check, std::chrono::milliseconds pause)
      : m_check(std::move(check)), m_pause(pause) {}

  bool operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_next) {
      m_answer = m_check();
      m_next = std::chrono::steady_clock::now() + m_pause;
    }
    return m_answer;
  }

 private:
  std::function<bool()> m_check;
  std::chrono::milliseconds m_pause;
  std::chrono::steady_clock::time_point m_next{};
  bool m_answer = false;
};

}  // namespace orvyn::e2e
