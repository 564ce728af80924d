#pragma once
// The stand-in game client: a small window showing what the launcher handed it (the session id
// only shortened), and, for a character-creation start, the client's side of the link with the
// launcher window: registration, heartbeat answers, the launcher's progress and box notices, and
// the client's own reports as its script asks.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ui/messages.h"
#include "tools/gameclient/client_arguments.h"
#include "tools/gameclient/client_record.h"
#include "tools/gameclient/client_script.h"
#include "tools/gameclient/link_records.h"

namespace orvyn::tools {

struct GameClientStart {
  ClientMode mode = ClientMode::Game;
  bool dx11 = false;
  ArgumentCheck check;
  std::vector<ScriptStep> script;
  std::string recordPath;
  bool onScreen = true;  // false: no display, a window without an on-screen part
};

class GameClient {
 public:
  explicit GameClient(GameClientStart start);
  ~GameClient();
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  // Makes the window (and the link), runs until the window closes; the exit code.
  int Run();

  platform::LResult Procedure(platform::WindowHandle window, std::uint32_t message,
                              platform::WParam wParam, platform::LParam lParam);

 private:
  void Register();
  bool SendToLauncher(std::uint64_t type, const std::vector<std::uint8_t>& record);
  platform::LResult OnCopyData(const platform::CopyDataStruct& data);
  void RunNextStep();
  // Sets the timer of the script's next step, if there is one.
  void ScheduleNextStep();
  // A frame of the type was taken from the launcher: a step held for it lets the script go on.
  void Heard(std::uint64_t type);
  void Paint();
  std::vector<std::string> Lines() const;
  void End();

  GameClientStart m_start;
  ClientRecord m_record;
  platform::WindowHandle m_window = platform::NULL_WINDOW;
  platform::WindowHandle m_progressBar = platform::NULL_WINDOW;
  std::unique_ptr<platform::CopyDataEndpoint> m_endpoint;
  bool m_registered = false;
  bool m_silent = false;
  bool m_ended = false;
  bool m_mayPlay = false;
  std::uint64_t m_pings = 0;
  std::uint64_t m_lastNotice = 0;
  link::ProgressNotice m_notice;
  std::vector<link::BoxNotice> m_boxes;  // waiting to be shown once the handler has returned
  std::size_t m_nextStep = 0;
  std::set<std::uint64_t> m_heard;
  std::optional<std::uint64_t> m_awaited;  // the type a Heard step holds the script for
};

}  // namespace orvyn::tools
