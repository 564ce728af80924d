// Hostile WM_COPYDATA records from the launcher's peers: the first byte picks the type, the rest
// is the record. The link reads each only at its type's size; the client-link decoders refuse
// what does not fit and never read past the record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/clientlink/client_link_records.h"
#include "launcher/links/copy_data_link.h"
#include "launcher/links/tests/link_fakes.h"

namespace {

constexpr uint64_t TYPES[] = {11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 101, 103, 104, 111, 22, 27};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvyn;
  using namespace orvyn::launcher;
  if (size == 0)
    return 0;
  const uint64_t type = TYPES[data[0] % (sizeof(TYPES) / sizeof(TYPES[0]))];
  const std::vector<uint8_t> record(data + 1, data + size);
  const LinkRecordView view(record.data(), record.size());
  ClientRegisterRecord::Decode(view);
  ErrorCodesRecord::Decode(view);
  DownloadNoticeRecord::Decode(view);
  InstallNoticeRecord::Decode(view);
  NoticeBoxRecord::Decode(view);

  static testing::FakePeerSender peers;
  static testing::FakeMessenger messenger;
  static PeerLinkState links;
  static testing::FakePeerCheck senders;
  static suite::Mailbox mailbox;
  static PendingErrorState pending;
  static platform::ManualClock clock;
  static CopyDataLink link({peers, messenger, links, senders, mailbox, pending, clock, clock});
  static testing::FakeWorker worker;
  static testing::ScopedWorker scoped(worker);
  const platform::CopyDataStruct copy{type, static_cast<uint32_t>(record.size()),
                                      record.empty() ? nullptr : record.data()};
  link.OnCopyData(0x1001, 0x4A, 0, &copy);
  foundation::ErrorCodeStack::Clear();
  int32_t value = 0;
  while (mailbox.Pop(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, value)) {
  }
  peers.sent.clear();
  messenger.sent.clear();
  return 0;
}
