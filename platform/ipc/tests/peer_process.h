#pragma once
// One run of the copy-data tests' peer program (ipc_test_peer) with its standard output on a
// pipe; ended and waited for when it goes out of scope.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "platform/ui/messages.h"

namespace orvyn::platform {

// How long a peer's next line is waited for: it comes as soon as the peer has started and done
// its part, which a busy machine may delay by seconds.
inline constexpr uint32_t kPeerLineBoundMs = 30000;

// The steps in which the system's tick moves (GetTickCount's resolution).
extern const uint32_t kSystemTickStepMs;

class Peer {
 public:
  explicit Peer(const std::vector<std::string>& arguments);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Ends it at once and waits for its end.
  void Kill();
  // Linux: asks it to end (SIGTERM) and waits for its end.
  void Terminate();
  pid_t Pid() const;

  // The next line it prints, waited for at most kPeerLineBoundMs, or until it ends.
  std::string ReadLine();
  // The same while this thread serves its own windows (a send from the peer to one of them is
  // answered meanwhile).
  std::string ReadLineServing();
  // The window it prints as "ready <handle>", or NULL_WINDOW.
  WindowHandle WaitReady();

  static constexpr int kNoByte = -1;
  static constexpr int kEnded = -2;
  // The next byte of its output, kNoByte when none came within `waitMs`, kEnded at its end.
  int NextByte(uint32_t waitMs);

  struct Running;

 private:
  std::unique_ptr<Running> m_running;
};

}  // namespace orvyn::platform
