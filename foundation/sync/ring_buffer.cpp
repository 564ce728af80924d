/*
 * Moves fixed-size entries between threads through four growing positions. A writer claims a slot
 * by raising write reserved, fills it, then raises write committed; a reader does the same with
 * the two read positions. Writers measure free room against read committed and readers measure
 * what is ready against write committed, so each side gets a slot only after the other has
 * finished with it.
 */
#include "foundation/sync/ring_buffer.h"

#include <cstring>
#include <stdexcept>
#include <thread>

namespace orvyn::foundation {

namespace {

// Moves a committed index from position to position + 1, waiting, yielding, until every
// predecessor has moved it up to position: commits take effect in reservation order.
void AdvanceInOrder(std::atomic<RingBuffer::Position>& index, RingBuffer::Position position) {
  RingBuffer::Position expected = position;
  while (!index.compare_exchange_weak(expected, position + 1, std::memory_order_seq_cst)) {
    // A failed exchange stores the current index in expected; without this reset the next try
    // could match that value and jump the index to position + 1 before its turn.
    expected = position;
    std::this_thread::yield();
  }
}

}  // namespace

RingBuffer::RingBuffer(uint32_t slot_size, uint32_t slot_count, int32_t flag)
    : m_slotSize(slot_size), m_slotCount(slot_count), m_flag(flag) {
  if (slot_count == 0) {
    throw std::invalid_argument("RingBuffer needs a slot");
  }
  const size_t bytes = static_cast<size_t>(slot_size) * slot_count;
  m_buffer = std::make_unique<unsigned char[]>(bytes == 0 ? 1 : bytes);  // value-initialised
}

RingBuffer::~RingBuffer() = default;

unsigned char* RingBuffer::SlotAt(Position position) const {
  return m_buffer.get() + static_cast<size_t>(position % m_slotCount) * m_slotSize;
}

void* RingBuffer::ReserveWrite(Position* position) {
  for (;;) {
    // Read committed is read first: it only grows and never passes write reserved, so the
    // difference below can only overstate the fill, never wrap.
    const Position released = m_readCommitted.load(std::memory_order_seq_cst);
    Position w = m_writeReserved.load(std::memory_order_seq_cst);
    // One slot stays unused: with 4 slots, positions 0 to 2 fit, then 3 - 0 >= 3 refuses the next
    // until a read is committed.
    if (w - released >= m_slotCount - 1u) {
      return nullptr;
    }
    if (m_writeReserved.compare_exchange_strong(w, w + 1, std::memory_order_seq_cst)) {
      *position = w;
      return SlotAt(w);
    }
    std::this_thread::yield();
  }
}

void RingBuffer::CommitWrite(Position position) {
  AdvanceInOrder(m_writeCommitted, position);
}

void* RingBuffer::ReserveRead(Position* position) {
  Position r = m_readReserved.load(std::memory_order_seq_cst);
  // Loaded after r so that it cannot be behind it: with the loads swapped, a stale 5 against an r
  // of 6 would pass as not empty and claim an unpublished slot.
  const Position published = m_writeCommitted.load(std::memory_order_seq_cst);
  if (r == published) {
    return nullptr;
  }
  if (!m_readReserved.compare_exchange_strong(r, r + 1, std::memory_order_seq_cst)) {
    return nullptr;
  }
  *position = r;
  return SlotAt(r);
}

void RingBuffer::CommitRead(Position position) {
  AdvanceInOrder(m_readCommitted, position);
}

bool RingBuffer::Push(const void* entry) {
  Position position = 0;
  void* slot = ReserveWrite(&position);
  if (slot == nullptr) {
    return false;
  }
  if (m_slotSize != 0) {
    std::memcpy(slot, entry, m_slotSize);
  }
  CommitWrite(position);
  return true;
}

void* RingBuffer::Pop(void* out) {
  Position position = 0;
  const void* slot = ReserveRead(&position);
  if (slot == nullptr) {
    return nullptr;
  }
  if (m_slotSize != 0) {
    std::memcpy(out, slot, m_slotSize);
  }
  CommitRead(position);
  return out;
}

int32_t RingBuffer::GetCount() const {
  // Loaded before write committed so the difference cannot go negative; commits between the two
  // loads can only make it too high.
  const Position released = m_readCommitted.load(std::memory_order_seq_cst);
  const Position published = m_writeCommitted.load(std::memory_order_seq_cst);
  return static_cast<int32_t>(published - released);
}

}  // namespace orvyn::foundation
