#pragma once
// The process-wide mailbox: numbered slots in which the UI thread leaves 32-bit values that
// another program sent for a waiting worker (the updater's answer to a version-file write goes
// to slot 101). Each slot has its own lock and holds up to 255 values; Pop takes the newest.
#include <array>
#include <cstdint>
#include <mutex>

namespace orvyn::suite {

class Mailbox {
 public:
  static constexpr int32_t SLOT_COUNT = 112;
  static constexpr int32_t SLOT_CAPACITY = 255;
  static constexpr int32_t SLOT_VERSION_WRITE_RESULT = 101;

  // The one mailbox of the process, made on first use.
  static Mailbox& Instance();

  // False when the slot is full (or not a slot); the count is tested under the slot's lock, so
  // two pushers never overfill it.
  bool Push(int32_t slot, int32_t value);
  // False when the slot is empty (or not a slot); otherwise the newest value.
  bool Pop(int32_t slot, int32_t& value);
  // Empties the slot. A requester does this before each request, so a late answer to an earlier
  // request is never read as the answer to this one.
  void Clear(int32_t slot);
  int32_t Count(int32_t slot);

  Mailbox() = default;
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

 private:
  struct Slot {
    std::mutex m_lock;
    int32_t m_count = 0;
    std::array<int32_t, SLOT_CAPACITY> m_values{};
  };
  Slot* Find(int32_t slot);

  std::array<Slot, SLOT_COUNT> m_slots;
};

}  // namespace orvyn::suite
