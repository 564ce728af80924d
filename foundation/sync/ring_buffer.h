#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace orvyn::foundation {

// Lock-free queue of fixed-size slots for any number of writers and readers. Entries are
// copied by value, slot size bytes each; at most slot count - 1 entries are held at once.
//
// The four positions only ever grow (64-bit, never wrapping in practice); a slot is the
// position modulo the slot count. A writer or reader that stalls between reading the
// positions and reserving can therefore never win a reservation that a whole wrap of the
// ring has made stale.
//
// Reservation is one compare-and-exchange per attempt; publishing and releasing wait,
// yielding, until the predecessors have committed, so entries become visible in reservation
// order. A caller that reserves must commit the same position, or the ring stops there.
class RingBuffer {
 public:
  using Position = uint64_t;

  // Throws std::invalid_argument for a slot count of 0, which has no slot to index. A ring of
  // one slot is full from the start and accepts nothing.
  RingBuffer(uint32_t slot_size, uint32_t slot_count, int32_t flag);
  virtual ~RingBuffer();

  RingBuffer(const RingBuffer&) = delete;
  RingBuffer& operator=(const RingBuffer&) = delete;

  // Copies slot size bytes from entry; false (and nothing changed) when the ring is full.
  bool Push(const void* entry);
  // Copies the oldest entry into out and returns out; null when the ring is empty or
  // another reader won the slot (no retry).
  void* Pop(void* out);

  // A slot to fill in place, its position in *position; null when the ring is full.
  void* ReserveWrite(Position* position);
  void CommitWrite(Position position);
  // The oldest complete slot to read in place; null when empty or another reader won it.
  void* ReserveRead(Position* position);
  void CommitRead(Position position);

  // Complete entries not yet released, those being read included.
  int32_t GetCount() const;

  uint32_t GetSlotSize() const { return m_slotSize; }
  uint32_t GetSlotCount() const { return m_slotCount; }
  int32_t GetFlag() const { return m_flag; }

 private:
  unsigned char* SlotAt(Position position) const;

  const uint32_t m_slotSize;
  const uint32_t m_slotCount;
  const int32_t m_flag;
  std::atomic<Position> m_writeCommitted{0};
  std::atomic<Position> m_writeReserved{0};
  std::atomic<Position> m_readReserved{0};
  std::atomic<Position> m_readCommitted{0};
  std::unique_ptr<unsigned char[]> m_buffer;
};

}  // namespace orvyn::foundation
