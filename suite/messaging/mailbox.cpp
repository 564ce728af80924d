/*
 * Holds a fixed number of slots, each a bounded stack of integers that returns the newest value
 * first. Each slot has its own lock, so threads working on different slots do not wait for each
 * other. A slot number out of range is refused without an error.
 */
#include "suite/messaging/mailbox.h"

namespace orvyn::suite {

Mailbox& Mailbox::Instance() {
  static Mailbox mailbox;
  return mailbox;
}

Mailbox::Slot* Mailbox::Find(int32_t slot) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return nullptr;
  return &m_slots[static_cast<size_t>(slot)];
}

bool Mailbox::Push(int32_t slot, int32_t value) {
  Slot* target = Find(slot);
  if (target == nullptr)
    return false;
  std::lock_guard guard(target->m_lock);
  // A full slot refuses the new value and keeps the old ones.
  if (target->m_count >= SLOT_CAPACITY)
    return false;
  target->m_values[static_cast<size_t>(target->m_count)] = value;
  ++target->m_count;
  return true;
}

bool Mailbox::Pop(int32_t slot, int32_t& value) {
  Slot* target = Find(slot);
  if (target == nullptr)
    return false;
  std::lock_guard guard(target->m_lock);
  if (target->m_count == 0)
    return false;
  // Lowering the count first makes it the index of the newest value: with 3 held, index 2 is read.
  // When Pop fails, value stays untouched.
  --target->m_count;
  value = target->m_values[static_cast<size_t>(target->m_count)];
  return true;
}

void Mailbox::Clear(int32_t slot) {
  if (Slot* target = Find(slot)) {
    std::lock_guard guard(target->m_lock);
    target->m_count = 0;
  }
}

int32_t Mailbox::Count(int32_t slot) {
  Slot* target = Find(slot);
  if (target == nullptr)
    return 0;
  std::lock_guard guard(target->m_lock);
  return target->m_count;
}

}  // namespace orvyn::suite
