#include "foundation/codec/processor_features.h"
#include "foundation/codec/sha1_compress.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "foundation/codec/sha1_rounds.h"
#endif

namespace orvyn::foundation::sha1_detail {

#if defined(__x86_64__) || defined(__i386__)

namespace {

#define ORVYN_SSSE3 __attribute__((target("ssse3")))

// A block's message schedule four words at a time, in groups: group g is W[4g] to W[4g + 3].
struct Window {
  __m128i group[8];  // the last eight groups, group g in slot g % 8

  // Works out group kGroup (in order from 0) and stores it with its round constant added.
  template <int kGroup>
  ORVYN_SSSE3 ORVYN_SHA1_INLINE void Next(const uint8_t* block, uint32_t* out) {
    __m128i x;
    if constexpr (kGroup < 4) {
      const __m128i byte_swap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
      x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block) + kGroup),
                           byte_swap);
    } else if constexpr (kGroup < 8) {
      // W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]). The last word's W[t-3] is this
      // group's first word: it is left out, then its share, rotl1(W[t]) = rotl2 of the first
      // word before rotation, is added afterwards.
      const __m128i minus16 = At<kGroup - 4>();
      const __m128i minus14 = _mm_alignr_epi8(At<kGroup - 3>(), minus16, 8);
      const __m128i minus3 = _mm_srli_si128(At<kGroup - 1>(), 4);
      const __m128i sum =
          _mm_xor_si128(_mm_xor_si128(minus16, minus14), _mm_xor_si128(At<kGroup - 2>(), minus3));
      x = _mm_xor_si128(Rotl<1>(sum), Rotl<2>(_mm_slli_si128(sum, 12)));
    } else {
      // From W[32] on, W[t] = rotl2(W[t-6] ^ W[t-16] ^ W[t-28] ^ W[t-32]), which takes no word
      // of its own group.
      const __m128i minus6 = _mm_alignr_epi8(At<kGroup - 1>(), At<kGroup - 2>(), 8);
      x = Rotl<2>(_mm_xor_si128(_mm_xor_si128(minus6, At<kGroup - 4>()),
                                _mm_xor_si128(At<kGroup - 7>(), At<kGroup - 8>())));
    }
    group[kGroup % 8] = x;
    const __m128i constant = _mm_set1_epi32(static_cast<int>(kRoundConstants[kGroup / 5]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * kGroup), _mm_add_epi32(x, constant));
  }

  template <int kGroup>
  ORVYN_SSSE3 ORVYN_SHA1_INLINE __m128i At() const {
    return group[kGroup % 8];
  }

  template <int kBits>
  ORVYN_SSSE3 ORVYN_SHA1_INLINE static __m128i Rotl(__m128i x) {
    return _mm_or_si128(_mm_slli_epi32(x, kBits), _mm_srli_epi32(x, 32 - kBits));
  }
};

// One block's W[t] + K[t], read by its rounds.
struct StoredBlock {
  const uint32_t* words;

  template <int kRound>
  ORVYN_SHA1_INLINE uint32_t WordPlusConstant() const {
    return words[kRound];
  }
};

template <int... kGroups>
ORVYN_SSSE3 ORVYN_SHA1_INLINE void ScheduleBlock(const uint8_t* block, uint32_t* out,
                                                 std::integer_sequence<int, kGroups...>) {
  Window window;
  (window.Next<kGroups>(block, out), ...);
}

// The rounds of one block, with the next block's schedule worked out beside them a group per
// four rounds, where the rounds leave the vector unit idle.
template <int... kGroups>
ORVYN_SSSE3 ORVYN_SHA1_INLINE void RoundsBesideNextSchedule(
    WorkingWords& words, const uint32_t* current, const uint8_t* following, uint32_t* next,
    std::integer_sequence<int, kGroups...>) {
  Window window;
  StoredBlock block{current};
  ((RunRounds<4 * kGroups, 4>(words, block), window.Next<kGroups>(following, next)), ...);
}

ORVYN_SSSE3 void CompressSsse3(uint32_t state[5], const uint8_t* blocks, size_t count) {
  if (count == 0) {
    return;  // there is no first block to work out a schedule from
  }
  alignas(16) uint32_t schedules[2][80];
  constexpr auto kGroups = std::make_integer_sequence<int, 20>{};
  ScheduleBlock(blocks, schedules[0], kGroups);
  for (size_t i = 0; i < count; ++i, blocks += 64) {
    // The last block works out its own schedule again rather than branch inside the rounds.
    const uint8_t* following = i + 1 < count ? blocks + 64 : blocks;
    WorkingWords words = LoadWorkingWords(state);
    RoundsBesideNextSchedule(words, schedules[i & 1], following, schedules[(i + 1) & 1], kGroups);
    AddWorkingWords(state, words);
  }
}

#undef ORVYN_SSSE3

}  // namespace

CompressFunction Ssse3Compress() {
  return RunningProcessorFeatures().ssse3 ? CompressSsse3 : nullptr;
}

#else

CompressFunction Ssse3Compress() {
  return nullptr;
}

#endif

}  // namespace orvyn::foundation::sha1_detail
