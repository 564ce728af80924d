/*
 * Runs the client's window: it shows the launch arguments and, in a valid trial start, talks to
 * the launcher's window through copy-data messages. Procedure receives everything: launcher frames
 * go to OnCopyData, which updates the state Paint draws, and timer ticks go to RunNextStep, which
 * carries out the script and sends reports. The two meet in Heard, which resumes a script that
 * waits for a frame. Run registers with the launcher before it starts the script timer, so
 * scripted reports follow the registration attempt.
 */
#include "tools/gameclient/game_client.h"

#include <cstdio>

#include "platform/dialogs/message_box.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/process/process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/send_message.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"

namespace orvyn::tools {
namespace {

using namespace platform;

constexpr const char* kClassName = "ORVYNGameClient";
constexpr uint32_t WM_CLIENT_ANSWER_PING = WM_USER + 1;
constexpr uint32_t WM_CLIENT_SHOW_BOX = WM_USER + 2;
constexpr uint64_t TIMER_SCRIPT = 1;
constexpr int kWidth = 560;
constexpr int kHeight = 360;
constexpr ColorRef kBackground = RGB(12, 27, 46);

// The window class callback captures nothing, so it finds the instance here. Run sets it and the
// destructor clears it; while it is null, messages get the default handling.
GameClient* g_client = nullptr;

// What each key means to a player, in the order shown.
struct Shown {
  const char* key;
  const char* label;
};
constexpr Shown kShown[] = {
    {"ver", "Game version"},
    {"DEV.MaxEntitledExpansionID", "Entitled expansions up to"},
    {"SYS.Region", "Region"},
    {"language", "Language"},
    {SESSION_ID_KEY, "Session"},
    {"resetConfig", "Reset settings"},
    {"IsSteam", "Steam"},
    {"UserPath", "User folder"},
    {"CallerWindow", "Launcher window"},
    {"DEV.UseArcPack", "Data files"},
    {"DEV.DataPathType", "Data path type"},
};

// Region values count from 1 and language values from 0: "1" picks the first region but the second
// language.
constexpr const char* kRegions[] = {"Japan", "North America", "Europe"};
constexpr const char* kLanguages[] = {"Japanese", "English", "German", "French"};

std::string Percent(float progress) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f %%", static_cast<double>(progress));
  return text;
}

}  // namespace

// The path is taken from m_start because start has already been moved from. This needs m_start
// declared ahead of m_record in the class.
GameClient::GameClient(GameClientStart start)
    : m_start(std::move(start)), m_record(m_start.recordPath) {}

GameClient::~GameClient() {
  g_client = nullptr;
}

int GameClient::Run() {
  // Set before the window is created, so that its first messages already reach Procedure.
  g_client = this;
  // Written before any window work, so a refused start or a failed window leaves a record too.
  m_record.WriteStart(m_start.mode, m_start.dx11, m_start.check);
  RegisterWindowClass(
      {kClassName,
       [](WindowHandle window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
         return g_client != nullptr ? g_client->Procedure(window, message, wParam, lParam)
                                    : DefWindowProc(window, message, wParam, lParam);
       },
       kBackground});
  WindowCreation creation;
  creation.className = kClassName;
  creation.title = "HALCYON";
  creation.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  creation.width = kWidth;
  creation.height = kHeight;
  if (m_start.onScreen) {
    creation.x = (GetScreenWidth() - kWidth) / 2;
    creation.y = (GetScreenHeight() - kHeight) / 2;
  } else {
    // Without a screen the client still needs a window to receive frames and timer messages; a
    // message-only one does that and is never shown.
    creation.parent = HWND_MESSAGE;
  }
  m_window = CreateWindow(creation);
  if (m_window == NULL_WINDOW)
    return 1;
  if (m_start.onScreen) {
    if (m_start.mode == ClientMode::Trial && InitCommonControls()) {
      WindowCreation bar;
      bar.className = PROGRESS_CLASS;
      bar.style = WS_CHILD | WS_VISIBLE;
      bar.parent = m_window;
      bar.x = 20;
      bar.y = kHeight - 74;
      bar.width = kWidth - 40;
      bar.height = 14;
      m_progressBar = CreateWindow(bar);
      // PBM_SETRANGE takes the minimum in the low word and the maximum in the high word, so this
      // is 0 to 1000: one unit for each tenth of a percent.
      SendMessage(m_progressBar, PBM_SETRANGE, 0, static_cast<LParam>(1000) << 16);
      SendMessage(m_progressBar, PBM_SETBARCOLOR, 0, static_cast<LParam>(RGB(82, 183, 216)));
      SendMessage(m_progressBar, PBM_SETBKCOLOR, 0, static_cast<LParam>(RGB(4, 12, 22)));
    }
    ShowWindow(m_window, SW_SHOW);
  }
  // callerWindow is filled in only for a valid trial start, so there is nobody to register with
  // otherwise.
  if (m_start.check.valid && m_start.mode == ClientMode::Trial)
    Register();
  // The first delay counts from here. The script runs in both modes, and also when the arguments
  // were refused.
  if (!m_start.script.empty())
    SetTimer(m_window, TIMER_SCRIPT, m_start.script.front().delayMs);
  RunMessageLoop();
  // 0 for valid arguments and 2 for refused ones; 1 above means that there was no window.
  return m_start.check.valid ? 0 : 2;
}

// The link: a door for the launcher's notices, then the registration that tells the launcher
// which window it is.
void GameClient::Register() {
  m_endpoint = CopyDataEndpoint::Open(m_window, kClassName);
  // Without the endpoint m_registered stays false, which also keeps End from sending its notice.
  if (!m_endpoint) {
    m_record.Append("link-unavailable");
    return;
  }
  // Only the launcher that started this client may talk to it.
  m_endpoint->AcceptOnlyProcess(ParentProcessId());
  // A type added to this list needs a size from RecordSize, whose answer is dereferenced here.
  for (uint64_t type : {link::DOWNLOAD_STARTED, link::DOWNLOAD_PROGRESS, link::INSTALL_STARTED,
                        link::INSTALL_PROGRESS, link::MAY_PLAY, link::ERROR_BOX}) {
    m_endpoint->SetFrameRule(type, FrameRule::Exact(*link::RecordSize(type)));
  }
  m_endpoint->SetFrameRule(link::PING, FrameRule::Exact(0));
  // Comes after the frame rules because the launcher may start sending as soon as it knows the
  // window.
  m_registered = SendToLauncher(link::REGISTER, link::RegisterRecord(m_window));
  m_record.Append(m_registered ? "registered" : "register-failed");
  InvalidateRect(m_window, nullptr);
}

// True when the send brought back an answer, whatever its value; the answer itself is dropped. An
// empty record travels as a null pointer with size 0.
bool GameClient::SendToLauncher(uint64_t type, const std::vector<uint8_t>& record) {
  const CopyDataStruct data{type, static_cast<uint32_t>(record.size()),
                            record.empty() ? nullptr : record.data()};
  return SendCopyData(m_start.check.callerWindow, m_window, data).has_value();
}

// Returns 1 for a frame that was taken and 0 for an unknown or unreadable one. Procedure relies on
// this to decide whether the script has heard the frame.
LResult GameClient::OnCopyData(const CopyDataStruct& data) {
  const std::span<const uint8_t> record(static_cast<const uint8_t*>(data.lpData), data.cbData);
  switch (data.dwData) {
    case link::PING:
      // Only the first ping gets a line of its own; End writes the total.
      if (++m_pings == 1)
        m_record.Append("ping");
      // Answered once this send has returned, so the launcher never waits inside its own.
      if (!m_silent)
        PostMessage(m_window, WM_CLIENT_ANSWER_PING, 0, 0);
      return 1;
    case link::DOWNLOAD_STARTED:
    case link::DOWNLOAD_PROGRESS:
    case link::INSTALL_STARTED:
    case link::INSTALL_PROGRESS: {
      const auto notice = link::ReadProgressNotice(data.dwData, record);
      if (!notice)
        return 0;
      // Progress repeats often, so it is recorded only when the type changes, while a start notice
      // is recorded each time. One start and three progress frames make two lines.
      if (data.dwData != m_lastNotice || data.dwData == link::DOWNLOAD_STARTED ||
          data.dwData == link::INSTALL_STARTED) {
        m_record.Append("notice:" + std::to_string(data.dwData) + ":" + notice->title);
      }
      m_lastNotice = data.dwData;
      m_notice = *notice;
      // A notice after MAY_PLAY means that work goes on, so the status goes back to showing
      // progress.
      m_mayPlay = false;
      if (m_progressBar != NULL_WINDOW) {
        // Progress is a percentage: 42.5 becomes position 425. A negative one has no figure to
        // show, so the bar stands at 0 and Paint leaves the percentage out.
        const int position = notice->progress < 0 ? 0 : static_cast<int>(notice->progress * 10);
        SendMessage(m_progressBar, PBM_SETPOS, static_cast<WParam>(position), 0);
      }
      InvalidateRect(m_window, nullptr);
      return 1;
    }
    case link::MAY_PLAY:
      m_mayPlay = true;
      m_record.Append("may-play");
      if (m_progressBar != NULL_WINDOW)
        SendMessage(m_progressBar, PBM_SETPOS, 1000, 0);
      InvalidateRect(m_window, nullptr);
      return 1;
    case link::ERROR_BOX: {
      const auto box = link::ReadBoxNotice(record);
      if (!box)
        return 0;
      m_record.Append("error-box:" + box->caption + ":" + box->text);
      m_boxes.push_back(*box);
      // Posted rather than shown here, since the box would hold up the launcher's send until the
      // player closed it.
      PostMessage(m_window, WM_CLIENT_SHOW_BOX, 0, 0);
      return 1;
    }
    default:
      return 0;
  }
}

void GameClient::RunNextStep() {
  // A timer keeps firing until it is killed; this makes each delay count once.
  KillTimer(m_window, TIMER_SCRIPT);
  if (m_nextStep >= m_start.script.size())
    return;
  // The index moves on before the action runs, so ScheduleNextStep, called from here or from
  // Heard, finds the following step.
  const ScriptStep step = m_start.script[m_nextStep++];
  switch (step.action) {
    case ScriptAction::Ready:
      m_record.Append(SendToLauncher(link::READY_TO_PLAY, {}) ? "sent:13" : "send-failed:13");
      break;
    case ScriptAction::Failed:
      m_record.Append(SendToLauncher(link::UPDATE_FAILED, {}) ? "sent:15" : "send-failed:15");
      break;
    case ScriptAction::Errors:
      m_record.Append(SendToLauncher(link::ERROR_CODES, link::ErrorCodesRecord(step.codes))
                          ? "sent:18"
                          : "send-failed:18");
      break;
    case ScriptAction::Silent:
      m_silent = true;
      m_record.Append("silent");
      break;
    case ScriptAction::End:
      // Returns without setting a timer, so steps after "end" do not run.
      PostMessage(m_window, WM_CLOSE, 0, 0);
      return;
    case ScriptAction::Heard:
      // With no such frame so far, the script stops here without a timer, and Heard sets the next
      // one. If the frame has already come, the script goes on as after any other step.
      if (m_heard.count(step.heardType) == 0) {
        m_awaited = step.heardType;
        return;
      }
      break;
  }
  ScheduleNextStep();
}

void GameClient::ScheduleNextStep() {
  if (m_nextStep < m_start.script.size())
    SetTimer(m_window, TIMER_SCRIPT, m_start.script[m_nextStep].delayMs);
}

// Types are remembered for good, for "heard" steps still to come. While nothing is awaited,
// m_awaited is empty and equals no type, so the frame is only noted.
void GameClient::Heard(std::uint64_t type) {
  m_heard.insert(type);
  if (m_awaited == type) {
    m_awaited.reset();
    ScheduleNextStep();
  }
}

// Tells the launcher the client is gone; its window comes back.
void GameClient::End() {
  if (m_ended)
    return;
  // Set before the send, so that a second close handled meanwhile cannot send the notice twice.
  m_ended = true;
  if (m_registered)
    m_record.Append(SendToLauncher(link::CLIENT_END, {}) ? "sent:21" : "send-failed:21");
  m_record.Append("end pings=" + std::to_string(m_pings));
}

// The outer loop over kShown sets the order of the lines; a received key that is not in that table
// gets no line.
std::vector<std::string> GameClient::Lines() const {
  std::vector<std::string> lines;
  for (const auto& shown : kShown) {
    for (const auto& [key, value] : m_start.check.values) {
      if (key == shown.key) {
        std::string text = key == SESSION_ID_KEY ? ShortenedSessionId(value) : value;
        // The comparisons are between texts, where "25" also lies between "1" and "3"; the size
        // test leaves just the single digits that have a name. "2" gives index 1, "North America".
        if (key == "SYS.Region" && value >= "1" && value <= "3" && value.size() == 1)
          text += std::string(" (") + kRegions[value[0] - '1'] + ")";
        if (key == "language" && value.size() == 1 && value >= "0" && value <= "3")
          text += std::string(" (") + kLanguages[value[0] - '0'] + ")";
        lines.push_back(std::string(shown.label) + ":  " + text);
      }
    }
  }
  return lines;
}

void GameClient::Paint() {
  PaintScope paint(m_window);
  const PaintContext cr = paint.context();
  if (cr == nullptr)
    return;
  TextStyle title;
  title.family = "DejaVu Serif";
  title.pixelHeight = 22;
  title.colour = RGB(226, 189, 115);
  title.backgroundMode = TRANSPARENT;
  DrawText(cr, std::string_view("H A L C Y O N"), Rect{20, 14, kWidth - 20, 44}, DT_LEFT, title);
  TextStyle body;
  body.family = "DejaVu Sans";
  body.pixelHeight = 13;
  body.colour = RGB(233, 238, 245);
  body.backgroundMode = TRANSPARENT;
  TextStyle soft = body;
  soft.colour = RGB(169, 183, 200);
  const bool trial = m_start.mode == ClientMode::Trial;
  const std::string kind = std::string(trial ? "Character creation" : "Game client") +
                           " (stand-in) · DirectX " + (m_start.dx11 ? "11" : "9");
  DrawText(cr, std::string_view(kind), Rect{20, 46, kWidth - 20, 64}, DT_LEFT, soft);
  TextStyle state = body;
  state.bold = true;
  state.colour = m_start.check.valid ? RGB(111, 207, 151) : RGB(224, 122, 106);
  const std::string verdict = m_start.check.valid ? "Started with valid arguments"
                                                  : "Arguments refused: " + m_start.check.problem;
  DrawText(cr, std::string_view(verdict), Rect{20, 72, kWidth - 20, 90}, DT_LEFT, state);
  int y = 98;
  for (const auto& line : Lines()) {
    DrawText(cr, std::string_view(line), Rect{20, y, kWidth - 20, y + 17}, DT_LEFT, body);
    y += 17;
  }
  if (!trial)
    return;
  // m_registered stays true after End, so m_ended has to be asked first.
  std::string link = !m_start.check.valid ? "Link: not started"
                     : m_ended            ? "Link: ended"
                     : m_registered       ? "Link: connected to the launcher"
                                          : "Link: the launcher did not answer";
  DrawText(cr, std::string_view(link), Rect{20, kHeight - 112, kWidth - 20, kHeight - 94}, DT_LEFT,
           soft);
  // The last notice is still stored once the game may start, so m_mayPlay takes precedence here
  // and hides the percentage and details below.
  std::string status = m_mayPlay                ? "The update is done: the game may start."
                       : m_notice.title.empty() ? "Waiting for the launcher's update"
                                                : m_notice.title;
  if (!m_mayPlay && m_notice.progress >= 0)
    status += "   " + Percent(m_notice.progress);
  DrawText(cr, std::string_view(status), Rect{20, kHeight - 93, kWidth - 20, kHeight - 76}, DT_LEFT,
           body);
  std::string details = m_notice.time;
  // A size or speed that is empty or a single blank is left out, and the gap is added only when
  // something stands before it.
  for (const auto* part : {&m_notice.size, &m_notice.speed}) {
    if (!part->empty() && *part != " ")
      details += (details.empty() ? "" : "   ") + *part;
  }
  if (!m_mayPlay) {
    DrawText(cr, std::string_view(details), Rect{20, kHeight - 56, kWidth - 20, kHeight - 38},
             DT_LEFT, soft);
  }
}

LResult GameClient::Procedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_COPYDATA: {
      const auto& data = *reinterpret_cast<const CopyDataStruct*>(lParam);
      const LResult taken = OnCopyData(data);
      // A frame that was refused does not release a waiting script.
      if (taken != 0)
        Heard(data.dwData);
      return taken;
    }
    case WM_CLIENT_ANSWER_PING:
      // Asked again because the script may have gone silent, or the client ended, between the
      // posting and now.
      if (m_registered && !m_silent && !m_ended)
        SendToLauncher(link::PING_ANSWER, {});
      return 0;
    case WM_CLIENT_SHOW_BOX:
      while (!m_boxes.empty()) {
        const link::BoxNotice box = m_boxes.front();
        // Taken off the queue before the box opens: MessageBox handles messages while it waits,
        // and another WM_CLIENT_SHOW_BOX would otherwise show the same box again.
        m_boxes.erase(m_boxes.begin());
        MessageBox(window, box.text, box.caption, MB_OK | MB_ICONERROR);
      }
      return 0;
    case WM_TIMER:
      if (wParam == TIMER_SCRIPT)
        RunNextStep();
      return 0;
    case WM_CLOSE:
      // End comes before DestroyWindow because its notice is sent in the name of m_window.
      End();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // The door closes before the window goes.
      m_endpoint.reset();
      // Ends RunMessageLoop, and with it Run.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace orvyn::tools
