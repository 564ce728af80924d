#pragma once
// The scalar rounds every compression path shares. Plain C++ forced inline: inside a path built
// for a wider instruction set they compile with that set (rotations become rorx there), and no
// out-of-line copy carries instructions another processor may lack.
#include <cstdint>
#include <utility>

#define ORVYN_SHA1_INLINE inline __attribute__((always_inline))

namespace orvyn::foundation::sha1_detail {

inline constexpr uint32_t kRoundConstants[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};

ORVYN_SHA1_INLINE uint32_t Rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

// The five working words. Round t finds its a in slot (5 - t % 5) % 5 and b to e in the slots
// after it, so a round renames the words instead of moving them.
struct WorkingWords {
  uint32_t slot[5];
};

template <int kRound>
ORVYN_SHA1_INLINE void Round(WorkingWords& words, uint32_t word_plus_constant) {
  constexpr int kA = (5 - kRound % 5) % 5;
  const uint32_t a = words.slot[kA];
  uint32_t& b = words.slot[(kA + 1) % 5];
  const uint32_t c = words.slot[(kA + 2) % 5];
  const uint32_t d = words.slot[(kA + 3) % 5];
  uint32_t& e = words.slot[(kA + 4) % 5];
  uint32_t f;
  if constexpr (kRound < 20) {
    f = d ^ (b & (c ^ d));
  } else if constexpr (kRound >= 40 && kRound < 60) {
    // The two terms share no bit, so they may be added apart, off the path through a.
    f = (b & c) + (d & (b ^ c));
  } else {
    f = b ^ c ^ d;
  }
  // a is the newest word: added last, it is the only one the next round waits for.
  e += word_plus_constant + f + Rotl(a, 5);
  b = Rotl(b, 30);
}

template <int kFirst, typename Source, int... kOffsets>
ORVYN_SHA1_INLINE void RunRounds(WorkingWords& words, Source& source,
                                 std::integer_sequence<int, kOffsets...>) {
  (Round<kFirst + kOffsets>(words, source.template WordPlusConstant<kFirst + kOffsets>()), ...);
}

// Rounds kFirst to kFirst + kCount - 1, each taking W[t] + K[t] from
// source.WordPlusConstant<t>().
template <int kFirst, int kCount, typename Source>
ORVYN_SHA1_INLINE void RunRounds(WorkingWords& words, Source& source) {
  RunRounds<kFirst>(words, source, std::make_integer_sequence<int, kCount>{});
}

ORVYN_SHA1_INLINE WorkingWords LoadWorkingWords(const uint32_t state[5]) {
  return WorkingWords{{state[0], state[1], state[2], state[3], state[4]}};
}

// After all 80 rounds the words are back in their first slots. Written out rather than looped, so
// that the words stay in registers wherever the compiler would not unroll a loop.
ORVYN_SHA1_INLINE void AddWorkingWords(uint32_t state[5], const WorkingWords& words) {
  state[0] += words.slot[0];
  state[1] += words.slot[1];
  state[2] += words.slot[2];
  state[3] += words.slot[3];
  state[4] += words.slot[4];
}

}  // namespace orvyn::foundation::sha1_detail
