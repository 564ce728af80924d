#pragma once
// The launcher's receiver of both of its peer links, the updater's and the character-creation
// client's, and the sender of the notices that keep the client informed while the launcher's
// window is hidden. It runs on the UI thread inside WM_COPYDATA. Every record is read only at its
// type's size and only from the peer that type belongs to.
#include <cstdint>
#include <span>
#include <string>

#include "launcher/boxes/launcher_boxes.h"
#include "launcher/boxes/pending_error_state.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/core/peer_sender.h"
#include "launcher/core/window_messenger.h"
#include "launcher/links/peer_identity.h"
#include "platform/core/clock.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "suite/messaging/mailbox.h"

namespace orvyn::launcher {

// How long an answer for the mailbox may wait for room: as long as the worker waits for it.
inline constexpr uint32_t MAILBOX_RETRY_MS = 50;
inline constexpr uint32_t MAILBOX_RETRY_LIMIT_MS = 5100;

struct CopyDataLinkSeams {
  PeerSender& peers;
  WindowMessenger& messenger;
  PeerLinkState& links;
  PeerCheck& senders;
  suite::Mailbox& mailbox;
  PendingErrorState& pending;
  platform::Clock& clock;
  platform::Sleeper& sleeper;
};

class CopyDataLink : public ErrorBoxDiversion {
 public:
  explicit CopyDataLink(const CopyDataLinkSeams& seams) : m_seams(seams) {}
  ~CopyDataLink() override = default;
  CopyDataLink(const CopyDataLink&) = delete;
  CopyDataLink& operator=(const CopyDataLink&) = delete;

  // The process's link between WM_CREATE and WM_DESTROY, else null.
  static CopyDataLink* Instance();
  static void SetInstance(CopyDataLink* link);

  // Dispatches one message by its type (wParam: what the sender gave, its window); 0.
  virtual platform::LResult OnCopyData(platform::WindowHandle window, uint32_t message,
                                       platform::WParam wParam,
                                       const platform::CopyDataStruct* data);

  // A box for the client (types 26 and 27): with a text, the caption and text also wait to be
  // shown by the launcher itself; without a client window the type waits for its registration.
  void SendGameNotice(platform::WindowHandle gameWindow, uint32_t type, const std::u16string* text,
                      const std::u16string& caption);
  void SendNoticeA(platform::WindowHandle gameWindow, uint32_t type, const GameNoticeA& notice);
  void SendNoticeB(platform::WindowHandle gameWindow, uint32_t type, const GameNoticeB& notice);
  // The held box to the client, once it is known.
  void DeliverPendingNotice();
  // The held box shown by the launcher itself, once.
  void ShowPendingNotice(platform::WindowHandle owner);

  // While the client is in front, error boxes go to it as type 27.
  bool DivertErrorBox(const std::u16string& text, const std::u16string& caption) override;

  // The handlers.
  void OnUpdaterWindowRegistered(std::span<const uint8_t> record);
  void OnUpdaterHeartbeat();
  void OnGameWindowRegistered(std::span<const uint8_t> record);
  void OnGameHeartbeat();
  void OnMailboxMessage(std::span<const uint8_t> record);
  void OnUpdaterErrorCodes(std::span<const uint8_t> record);
  void OnUpdaterErrorReport(platform::WindowHandle window, std::span<const uint8_t> record);
  void OnUpdaterProgressSample(platform::WindowHandle window, std::span<const uint8_t> record);

  // What waits to be shown or delivered.
  uint32_t PendingType() const { return m_pendingType; }
  bool HasNoticeToShow() const { return m_shown; }
  const std::u16string& PendingText() const { return m_text; }
  const std::u16string& PendingCaption() const { return m_caption; }

 private:
  void Send(platform::WindowHandle target, uint64_t type, std::span<const uint8_t> record);

  CopyDataLinkSeams m_seams;
  bool m_shown = false;
  std::u16string m_text;
  std::u16string m_caption;
  uint32_t m_pendingType = 0;
};

// The sizes each type of both links may have, checked by the window's endpoint before a byte is
// read.
void ApplyLinkFrameRules(platform::CopyDataEndpoint& endpoint);

}  // namespace orvyn::launcher
