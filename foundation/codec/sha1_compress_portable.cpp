#include "foundation/codec/sha1_compress.h"
#include "foundation/codec/sha1_rounds.h"

namespace orvyn::foundation::sha1_detail {

namespace {

ORVYN_SHA1_INLINE uint32_t LoadBig(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// The message schedule as a rolling window of 16 words, each word read or worked out as its round
// takes it.
struct RollingSchedule {
  const uint8_t* block;
  uint32_t w[16];

  template <int kRound>
  ORVYN_SHA1_INLINE uint32_t WordPlusConstant() {
    if constexpr (kRound < 16) {
      w[kRound] = LoadBig(block + 4 * kRound);
    } else {
      w[kRound & 15] = Rotl(
          w[(kRound - 3) & 15] ^ w[(kRound - 8) & 15] ^ w[(kRound - 14) & 15] ^ w[kRound & 15], 1);
    }
    return w[kRound & 15] + kRoundConstants[kRound / 20];
  }
};

}  // namespace

void CompressPortable(uint32_t state[5], const uint8_t* blocks, size_t count) {
  for (; count != 0; --count, blocks += 64) {
    RollingSchedule schedule{blocks, {}};
    WorkingWords words = LoadWorkingWords(state);
    RunRounds<0, 80>(words, schedule);
    AddWorkingWords(state, words);
  }
}

}  // namespace orvyn::foundation::sha1_detail
