#pragma once
// The body bytes a request holds between the transfer and its reader: a ring that is allocated on
// the first write and grows only when a write does not fit, so its size follows what is held at
// once, never what has passed through it.

#include <cstddef>
#include <memory>

namespace orvyn::platform {

class ReceiveRing {
 public:
  // Appends `count` bytes.
  void Write(const char* data, std::size_t count);
  // Moves up to `count` of the oldest bytes into `out`; returns how many.
  std::size_t Read(char* out, std::size_t count);

  std::size_t Size() const { return m_size; }
  // Bytes of storage allocated.
  std::size_t Capacity() const { return m_capacity; }

 private:
  void Grow(std::size_t needed);

  std::unique_ptr<char[]> m_storage;
  std::size_t m_capacity = 0;
  std::size_t m_head = 0;  // index of the oldest byte
  std::size_t m_size = 0;
};

}  // namespace orvyn::platform
