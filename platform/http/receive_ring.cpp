/*
 * Stores bytes in a circular buffer: a write or read that crosses the end of the storage is split
 * into two copies, and growing straightens the content out.
 */
#include "platform/http/receive_ring.h"

#include <algorithm>
#include <cstring>

namespace orvyn::platform {

namespace {
constexpr std::size_t kFirstCapacity = 64 * 1024;
}

void ReceiveRing::Write(const char* data, std::size_t count) {
  if (count == 0)
    return;
  // Must come first: it also makes the initial allocation, without which the modulo below would
  // divide by zero.
  if (m_capacity - m_size < count)
    Grow(m_size + count);
  std::size_t tail = (m_head + m_size) % m_capacity;
  // With a capacity of 65536 and the tail at 65530, 10 bytes go in as 6 at the end and 4 at the
  // front.
  const std::size_t first = std::min(count, m_capacity - tail);
  std::memcpy(m_storage.get() + tail, data, first);
  std::memcpy(m_storage.get(), data + first, count - first);
  m_size += count;
}

std::size_t ReceiveRing::Read(char* out, std::size_t count) {
  const std::size_t take = std::min(count, m_size);
  if (take == 0)
    return 0;
  const std::size_t first = std::min(take, m_capacity - m_head);
  std::memcpy(out, m_storage.get() + m_head, first);
  std::memcpy(out + first, m_storage.get(), take - first);
  m_head = (m_head + take) % m_capacity;
  m_size -= take;
  if (m_size == 0)
    m_head = 0;  // the next writes start at the front, in one piece
  return take;
}

void ReceiveRing::Grow(std::size_t needed) {
  std::size_t capacity = std::max(m_capacity, kFirstCapacity);
  while (capacity < needed)
    capacity *= 2;
  auto storage = std::make_unique_for_overwrite<char[]>(capacity);
  // Read empties the ring as it copies, so the size is saved here and restored below.
  const std::size_t held = m_size;
  if (held > 0)
    Read(storage.get(), held);
  m_storage = std::move(storage);
  m_capacity = capacity;
  m_head = 0;
  m_size = held;
}

}  // namespace orvyn::platform
