/*
 * Takes messages in through OnCopyData, which assigns the type to one peer, checks size and sender
 * for that peer and only then dispatches. Handlers turn a record into a window message, a worker
 * signal, pushed error codes, a mailbox value or new ping state; ping state is shared through
 * m_seams.links under one spin lock per peer. Outgoing boxes are sent at once, or their type is
 * parked until DeliverPendingNotice finds a client window. A box's text is also kept until
 * ShowPendingNotice takes it.
 */
#include "launcher/links/copy_data_link.h"

#include <atomic>
#include <mutex>

#include "foundation/errors/error_code_stack.h"
#include "launcher/clientlink/client_link_records.h"
#include "launcher/core/worker_control.h"
#include "platform/dialogs/message_box.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

// Not owned: whoever sets the link keeps it alive until the pointer is replaced or set to null.
std::atomic<CopyDataLink*> g_link{nullptr};

// These two lists decide which peer's checks a message gets. A type in neither is dropped before
// the switch, so a new type needs an entry here, a case in OnCopyData and a rule in
// ApplyLinkFrameRules.
constexpr uint64_t UPDATER_TYPES[] = {
    updater::UPDATER_LINK_READY,
    updater::UPDATER_LINK_PROGRESS,
    updater::UPDATER_LINK_DONE,
    updater::UPDATER_LINK_CANCELLED,
    updater::UPDATER_LINK_ERROR,
    updater::UPDATER_LINK_WRITE_VERSION_RESULT,
    updater::UPDATER_LINK_HEARTBEAT_REPLY,
    updater::UPDATER_LINK_HELLO,
};
constexpr uint64_t CLIENT_TYPES[] = {
    CLIENT_LINK_READY_TO_PLAY, CLIENT_LINK_UPDATE_FAILED, CLIENT_LINK_ERROR_CODES,
    CLIENT_LINK_REGISTER,      CLIENT_LINK_END,           CLIENT_LINK_PING_REPLY,
};

template <size_t N>
bool Contains(const uint64_t (&types)[N], uint64_t type) {
  for (uint64_t t : types) {
    if (t == type)
      return true;
  }
  return false;
}

// Reads little-endian byte by byte, so the offset needs no alignment: bytes 10 27 00 00 (hex) give
// 0x2710, or 10000. There is no bounds check; the caller must have made sure that offset + 4 lies
// within the record.
uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// As GetU32, over eight bytes. Each byte is widened before the shift, because shifting a 32-bit
// value by 32 or more is undefined.
uint64_t GetU64(std::span<const uint8_t> bytes, size_t offset) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i)
    value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// Stops at the first zero or at the slot's end, so a completely filled slot without a terminator
// yields all of its characters and nothing beyond.
std::u16string SlotText(const char16_t* slot, size_t chars) {
  size_t length = 0;
  while (length < chars && slot[length] != 0)
    ++length;
  return std::u16string(slot, length);
}

// The updater's error report: its codes (the count clamped to the record's 16 slots) and its
// detail text, which must end inside the record.
struct ErrorReport {
  std::vector<int32_t> codes;
  std::string detail;
};

// Sixteen codes of 4 bytes fill offsets 8 to 71; the text begins at 76, and the four bytes between
// are not read here.
constexpr size_t ERROR_REPORT_CODES_OFFSET = 8;
constexpr size_t ERROR_REPORT_TEXT_OFFSET = 76;

std::optional<ErrorReport> ReadErrorReport(std::span<const uint8_t> record) {
  // The exact size is what makes the fixed offsets below valid.
  if (record.size() != updater::InstallErrorRecord::SIZE)
    return std::nullopt;
  ErrorReport report;
  // The count comes from the peer, so it is limited before it drives the loop: 200 becomes 16,
  // while 3 stays 3.
  const uint32_t count = std::min<uint32_t>(
      GetU32(record, 4), static_cast<uint32_t>(updater::InstallErrorRecord::MAX_CODES));
  for (uint32_t i = 0; i < count; ++i)
    report.codes.push_back(static_cast<int32_t>(GetU32(record, ERROR_REPORT_CODES_OFFSET + 4 * i)));
  const auto* text = reinterpret_cast<const char*>(record.data() + ERROR_REPORT_TEXT_OFFSET);
  const size_t room = record.size() - ERROR_REPORT_TEXT_OFFSET;
  size_t length = 0;
  while (length < room && text[length] != '\0')
    ++length;
  // No terminator was found. The whole report is refused, its codes included, so the caller pushes
  // nothing from it.
  if (length == room)
    return std::nullopt;
  report.detail.assign(text, length);
  return report;
}

}  // namespace

CopyDataLink* CopyDataLink::Instance() {
  return g_link.load();
}

void CopyDataLink::SetInstance(CopyDataLink* link) {
  g_link = link;
}

void CopyDataLink::Send(platform::WindowHandle target, uint64_t type,
                        std::span<const uint8_t> record) {
  // A bounded send: a client that hangs costs the launcher a few seconds, never its life.
  m_seams.peers.SendCopyData(target, 0, type, record);
}

// The result is 0 on each path, so the sender cannot tell a refused message from a handled one.
platform::LResult CopyDataLink::OnCopyData(platform::WindowHandle window, uint32_t,
                                           platform::WParam wParam,
                                           const platform::CopyDataStruct* data) {
  if (data == nullptr)
    return 0;
  const uint64_t type = data->dwData;
  // A null pointer or a zero count becomes an empty span, so the checks and handlers below see a
  // size of 0 rather than a bad pointer.
  const std::span<const uint8_t> record =
      data->lpData != nullptr && data->cbData > 0
          ? std::span<const uint8_t>(static_cast<const uint8_t*>(data->lpData), data->cbData)
          : std::span<const uint8_t>();
  // The size is tested before the sender, so a wrongly sized message is dropped without looking up
  // the process behind it.
  if (Contains(UPDATER_TYPES, type)) {
    if (!updater::IsAcceptedUpdaterReport(type, record.size()) || !m_seams.senders.IsFromUpdater())
      return 0;
  } else if (Contains(CLIENT_TYPES, type)) {
    if (!IsAcceptedClientReport(type, record.size()) || !m_seams.senders.IsFromGameClient())
      return 0;
  } else {
    return 0;
  }
  // May be null when no worker exists; the cases that use it test for that and otherwise do
  // nothing.
  WorkerControl* worker = GetWorkerControl();
  switch (type) {
    case updater::UPDATER_LINK_READY:
      // The only case that uses wParam: it is passed on as the updater's window.
      m_seams.messenger.Send(window, WM_LAUNCHER_SET_UPDATER_WINDOW, wParam, 0);
      break;
    case updater::UPDATER_LINK_PROGRESS:
      OnUpdaterProgressSample(window, record);
      break;
    case CLIENT_LINK_READY_TO_PLAY:
      m_seams.messenger.Send(window, WM_LAUNCHER_WAIT_PLAY, 0, 0);
      break;
    case CLIENT_LINK_UPDATE_FAILED:
      m_seams.messenger.Send(window, WM_LAUNCHER_UPDATER_FAILED, 0, 0);
      break;
    case updater::UPDATER_LINK_DONE:
      if (worker != nullptr)
        worker->Signal();
      break;
    case updater::UPDATER_LINK_CANCELLED:
      if (worker != nullptr)
        worker->SignalStop();
      break;
    case CLIENT_LINK_ERROR_CODES:
      OnUpdaterErrorCodes(record);
      break;
    case updater::UPDATER_LINK_ERROR:
      OnUpdaterErrorReport(window, record);
      break;
    case CLIENT_LINK_REGISTER:
      // The window it names is pinged from now on: only one of the client's own is taken.
      if (const auto registration = ClientRegisterRecord::Decode(record);
          registration && !m_seams.senders.IsGameClientWindow(
                              static_cast<platform::WindowHandle>(registration->clientWindow)))
        break;
      // A record that fails to decode also gets here; the handler then renews the ping state but
      // leaves the window and phase alone.
      OnGameWindowRegistered(record);
      break;
    // Window and phase change under the same lock that registration takes, so the two cannot
    // interleave and leave a cleared window with a connected phase. The braces are needed because
    // later case labels may not jump past the lock's initialization.
    case CLIENT_LINK_END: {
      const std::lock_guard<SpinLock> lock(m_seams.links.gameLock);
      m_seams.links.gameWindow = platform::NULL_WINDOW;
      if (worker != nullptr)
        worker->SetSessionPhase(CLIENT_AVAILABLE);
      break;
    }
    case updater::UPDATER_LINK_WRITE_VERSION_RESULT:
      OnMailboxMessage(record);
      break;
    case updater::UPDATER_LINK_HEARTBEAT_REPLY:
      OnUpdaterHeartbeat();
      break;
    case updater::UPDATER_LINK_HELLO:
      // Likewise only a window of the updater's own.
      if (record.size() >= updater::UpdaterHelloRecord::SIZE &&
          !m_seams.senders.IsUpdaterWindow(static_cast<platform::WindowHandle>(GetU64(record, 8))))
        break;
      OnUpdaterWindowRegistered(record);
      break;
    case CLIENT_LINK_PING_REPLY:
      OnGameHeartbeat();
      break;
    default:
      break;
  }
  return 0;
}

// The reply time starts at the registration itself, so the silence of an earlier updater is not
// counted against this one. All three values change under one lock.
void CopyDataLink::OnUpdaterWindowRegistered(std::span<const uint8_t> record) {
  const std::lock_guard<SpinLock> lock(m_seams.links.updaterLock);
  m_seams.links.updaterLastReply = m_seams.clock.TickCount();
  // A ping left unanswered by an updater that went away is no reason to leave this one unpinged.
  m_seams.links.updaterPings = 0;
  if (record.size() >= updater::UpdaterHelloRecord::SIZE)
    m_seams.links.updaterWindow = static_cast<platform::WindowHandle>(GetU64(record, 8));
}

// Takes one ping off the outstanding count and stamps the time under the same lock, so a reader
// holding it sees the two together.
void CopyDataLink::OnUpdaterHeartbeat() {
  const std::lock_guard<SpinLock> lock(m_seams.links.updaterLock);
  --m_seams.links.updaterPings;
  m_seams.links.updaterLastReply = m_seams.clock.TickCount();
}

// Time and ping count are renewed before the decode, so they change even when the record then
// proves unreadable; the window and the session phase need a decoded record.
void CopyDataLink::OnGameWindowRegistered(std::span<const uint8_t> record) {
  const std::lock_guard<SpinLock> lock(m_seams.links.gameLock);
  m_seams.links.gameLastReply = m_seams.clock.TickCount();
  m_seams.links.gamePings = 0;
  const auto registration = ClientRegisterRecord::Decode(record);
  if (!registration)
    return;
  m_seams.links.gameWindow = static_cast<platform::WindowHandle>(registration->clientWindow);
  if (WorkerControl* worker = GetWorkerControl())
    worker->SetSessionPhase(CLIENT_CONNECTED);
}

void CopyDataLink::OnGameHeartbeat() {
  const std::lock_guard<SpinLock> lock(m_seams.links.gameLock);
  --m_seams.links.gamePings;
  m_seams.links.gameLastReply = m_seams.clock.TickCount();
}

// Retries while the slot is full, blocking the calling thread. With 50 ms steps and a limit of
// 5100 ms that is at most 102 sleeps and 103 attempts, as the limit is tested only after a failed
// push.
void CopyDataLink::OnMailboxMessage(std::span<const uint8_t> record) {
  const auto result = updater::VersionWriteResult::Decode(record);
  if (!result)
    return;
  const auto value = static_cast<int32_t>(result->resultCode);
  // The worker takes values every 100 ms while it waits; once it stopped waiting nobody would
  // ever make room, so the answer is given up then, and at once when the launcher closes.
  uint32_t waited = 0;
  while (!m_seams.mailbox.Push(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, value)) {
    // Tested on each round, so a closing launcher waits at most one more step.
    if (IsClosing() || waited >= MAILBOX_RETRY_LIMIT_MS)
      return;
    m_seams.sleeper.SleepMs(MAILBOX_RETRY_MS);
    waited += MAILBOX_RETRY_MS;
  }
}

// Pushes in the record's own order, unlike the updater's report below, which is pushed from the
// back.
void CopyDataLink::OnUpdaterErrorCodes(std::span<const uint8_t> record) {
  const auto codes = ErrorCodesRecord::Decode(record);
  if (!codes)
    return;
  for (int32_t code : codes->codes)
    ecs::Push(code);
}

// A report listing 30, 20, 10 is pushed as 10, 20, 30, leaving 30 on top. The detail text is
// stored before the message goes out, so whoever handles that message finds it in place.
void CopyDataLink::OnUpdaterErrorReport(platform::WindowHandle window,
                                        std::span<const uint8_t> record) {
  const auto report = ReadErrorReport(record);
  if (!report)
    return;
  // The record lists the updater's codes newest first; they go on the stack in the updater's own
  // order, so the error box's composer sees the failure as the updater had it. The launcher's own
  // code follows.
  for (auto code = report->codes.rbegin(); code != report->codes.rend(); ++code)
    ecs::Push(*code);
  m_seams.pending.SetUpdaterErrorText(report->detail);
  m_seams.messenger.Send(window, WM_LAUNCHER_UPDATER_ERROR, 0, 0);
}

void CopyDataLink::OnUpdaterProgressSample(platform::WindowHandle window,
                                           std::span<const uint8_t> record) {
  const auto progress = updater::InstallProgressRecord::Decode(record);
  if (!progress)
    return;
  InstallSample sample{progress->bytesDone, progress->bytesTotal};
  // The message carries the address of a local, so the receiver must finish with the sample before
  // Send returns and must not keep the pointer.
  m_seams.messenger.Send(window, WM_LAUNCHER_INSTALL_SAMPLE,
                         reinterpret_cast<platform::WParam>(&sample), 0);
}

// With a null text an empty box goes out and the held text stays as it was. Just one type can
// wait: a newer one replaces it, and a send to a known window clears it.
void CopyDataLink::SendGameNotice(platform::WindowHandle gameWindow, uint32_t type,
                                  const std::u16string* text, const std::u16string& caption) {
  NoticeBoxRecord box;
  if (text != nullptr) {
    box.caption = caption;
    box.text = *text;
    // Cut to one character less than the slot, leaving room for the terminator; a shorter string
    // is kept whole.
    m_caption = caption.substr(0, NoticeBoxRecord::CAPTION_CHARS - 1);
    m_text = text->substr(0, NoticeBoxRecord::TEXT_CHARS - 1);
    // True while a text still waits to be shown, not once it has been.
    m_shown = true;
  }
  if (gameWindow != platform::NULL_WINDOW) {
    const LinkRecordBytes bytes = box.Encode();
    Send(gameWindow, type, bytes);
    m_pendingType = 0;
  } else {
    m_pendingType = type;
  }
}

// Unlike a box, this notice is dropped when there is no window, not parked. The order of texts is
// fixed: title, time, size, speed.
void CopyDataLink::SendNoticeA(platform::WindowHandle gameWindow, uint32_t type,
                               const GameNoticeA& notice) {
  if (gameWindow == platform::NULL_WINDOW)
    return;
  DownloadNoticeRecord record;
  record.progress = notice.progress;
  record.title = SlotText(notice.texts[0], GAME_NOTICE_TEXT_CHARS);
  record.time = SlotText(notice.texts[1], GAME_NOTICE_TEXT_CHARS);
  record.size = SlotText(notice.texts[2], GAME_NOTICE_TEXT_CHARS);
  record.speed = SlotText(notice.texts[3], GAME_NOTICE_TEXT_CHARS);
  // The encoded temporary lives until the end of this statement, so the span over it stays valid
  // throughout the call.
  Send(gameWindow, type, record.Encode());
}

// Sends only the first two texts, and like SendNoticeA drops the notice without a window.
void CopyDataLink::SendNoticeB(platform::WindowHandle gameWindow, uint32_t type,
                               const GameNoticeB& notice) {
  if (gameWindow == platform::NULL_WINDOW)
    return;
  InstallNoticeRecord record;
  record.progress = notice.progress;
  record.title = SlotText(notice.texts[0], GAME_NOTICE_TEXT_CHARS);
  record.time = SlotText(notice.texts[1], GAME_NOTICE_TEXT_CHARS);
  Send(gameWindow, type, record.Encode());
}

void CopyDataLink::DeliverPendingNotice() {
  // Loaded once, so the window tested is also the one sent to, even if another thread changes it
  // in between.
  const platform::WindowHandle gameWindow = m_seams.links.gameWindow.load();
  if (m_pendingType == 0 || gameWindow == platform::NULL_WINDOW)
    return;
  const LinkRecordBytes bytes = NoticeBoxRecord{m_caption, m_text}.Encode();
  const uint32_t type = m_pendingType;
  // Cleared before the send, so a call that arrives during it finds nothing waiting and cannot
  // deliver the box twice. The text and m_shown stay, so the launcher can still show the box
  // itself.
  m_pendingType = 0;
  Send(gameWindow, type, bytes);
}

void CopyDataLink::ShowPendingNotice(platform::WindowHandle owner) {
  if (!m_shown)
    return;
  // Cleared first: the box's own loop may run this again meanwhile.
  const std::u16string text = std::move(m_text);
  const std::u16string caption = std::move(m_caption);
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  m_text.clear();
  m_caption.clear();
  m_shown = false;
  platform::MessageBox(owner, platform::Utf16View(text), platform::Utf16View(caption),
                       platform::MB_OK);
}

// True means the box was taken over, even with no client window yet, since SendGameNotice then
// parks the type. False leaves the showing to the caller.
bool CopyDataLink::DivertErrorBox(const std::u16string& text, const std::u16string& caption) {
  WorkerControl* worker = GetWorkerControl();
  if (worker == nullptr || !worker->IsGameSessionActive(true))
    return false;
  SendGameNotice(m_seams.links.gameWindow.load(), CLIENT_LINK_ERROR_BOX, &text, caption);
  return true;
}

// Each type in the two lists above gets a rule: an exact record size, an exact 0 for bare signals,
// or a range for the list of codes.
void ApplyLinkFrameRules(platform::CopyDataEndpoint& endpoint) {
  using platform::FrameRule;
  endpoint.SetFrameRule(updater::UPDATER_LINK_READY, FrameRule::Exact(updater::ReadyRecord::SIZE));
  endpoint.SetFrameRule(updater::UPDATER_LINK_PROGRESS,
                        FrameRule::Exact(updater::InstallProgressRecord::SIZE));
  endpoint.SetFrameRule(updater::UPDATER_LINK_ERROR,
                        FrameRule::Exact(updater::InstallErrorRecord::SIZE));
  endpoint.SetFrameRule(updater::UPDATER_LINK_WRITE_VERSION_RESULT,
                        FrameRule::Exact(updater::VersionWriteResult::SIZE));
  endpoint.SetFrameRule(updater::UPDATER_LINK_HELLO,
                        FrameRule::Exact(updater::UpdaterHelloRecord::SIZE));
  // The casts bring constants of both links to one type, which a braced list in a range-for needs.
  for (uint64_t type :
       {static_cast<uint64_t>(updater::UPDATER_LINK_DONE),
        static_cast<uint64_t>(updater::UPDATER_LINK_CANCELLED),
        static_cast<uint64_t>(updater::UPDATER_LINK_HEARTBEAT_REPLY),
        static_cast<uint64_t>(CLIENT_LINK_READY_TO_PLAY),
        static_cast<uint64_t>(CLIENT_LINK_UPDATE_FAILED), static_cast<uint64_t>(CLIENT_LINK_END),
        static_cast<uint64_t>(CLIENT_LINK_PING_REPLY)}) {
    endpoint.SetFrameRule(type, FrameRule::Exact(0));
  }
  endpoint.SetFrameRule(CLIENT_LINK_REGISTER, FrameRule::Exact(ClientRegisterRecord::SIZE));
  // One code at least and whole codes only: 8 bytes carry two, while 6 are refused because 6 % 4
  // is 2.
  endpoint.SetFrameRule(CLIENT_LINK_ERROR_CODES,
                        FrameRule::Between(4, 4 * ErrorCodesRecord::MAX_CODES)
                            .Checked([](std::span<const uint8_t> r) { return r.size() % 4 == 0; }));
}

}  // namespace orvyn::launcher
