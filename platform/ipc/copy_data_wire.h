#pragma once
// What travels on a copy-data socket. One connection carries one send: the sender writes one
// frame {u64 type (dwData), u64 wParam, u32 size, size bytes} as one packet; the receiver
// answers with packets {u32 kind, u32 0, i64 value}: kReplyStarted once its window's thread
// begins handling the frame, then kReplyResult with the procedure's answer. A receiver that
// closes without a result has not handled the frame. Little-endian, packed. Internal to
// platform/ipc.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvyn::platform::detail {

inline constexpr size_t kFrameHeaderSize = 20;
inline constexpr uint32_t kReplyStarted = 1;
inline constexpr uint32_t kReplyResult = 2;
inline constexpr size_t kReplySize = 16;

struct FrameHeader {
  uint64_t type;
  uint64_t wParam;
  uint32_t size;
};

inline void EncodeFrameHeader(const FrameHeader& header, uint8_t* out) {
  std::memcpy(out, &header.type, 8);
  std::memcpy(out + 8, &header.wParam, 8);
  std::memcpy(out + 16, &header.size, 4);
}

inline FrameHeader DecodeFrameHeader(const uint8_t* in) {
  FrameHeader header{};
  std::memcpy(&header.type, in, 8);
  std::memcpy(&header.wParam, in + 8, 8);
  std::memcpy(&header.size, in + 16, 4);
  return header;
}

inline void EncodeReply(uint32_t kind, int64_t value, uint8_t* out) {
  const uint32_t zero = 0;
  std::memcpy(out, &kind, 4);
  std::memcpy(out + 4, &zero, 4);
  std::memcpy(out + 8, &value, 8);
}

}  // namespace orvyn::platform::detail
