#include "foundation/codec/processor_features.h"
#include "foundation/codec/sha1_compress.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "foundation/codec/sha1_rounds.h"
#endif

namespace orvyn::foundation::sha1_detail {

#if defined(__x86_64__) || defined(__i386__)

namespace {

#define ORVYN_AVX2 __attribute__((target("avx2,bmi,bmi2")))

// The message schedules of two blocks at once, four words of each per register: the low 128 bits
// hold the first block's, the high 128 bits the second's, and every step below keeps to its own
// half. Group g is W[4g] to W[4g + 3]; both blocks' group g, plus its round constant, is stored
// as eight words from out + 8g, the first block's four first.
struct PairWindow {
  __m256i group[8];  // the last eight groups, group g in slot g % 8

  template <int kGroup>
  ORVYN_AVX2 ORVYN_SHA1_INLINE void Next(const uint8_t* first, const uint8_t* second,
                                         uint32_t* out) {
    __m256i x;
    if constexpr (kGroup < 4) {
      const __m256i byte_swap =
          _mm256_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3,  //
                          12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first) + kGroup);
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second) + kGroup);
      x = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1),
                              byte_swap);
    } else if constexpr (kGroup < 8) {
      // As in the SSSE3 path: the last word's share of the first is added afterwards.
      const __m256i minus16 = At<kGroup - 4>();
      const __m256i minus14 = _mm256_alignr_epi8(At<kGroup - 3>(), minus16, 8);
      const __m256i minus3 = _mm256_srli_si256(At<kGroup - 1>(), 4);
      const __m256i sum = _mm256_xor_si256(_mm256_xor_si256(minus16, minus14),
                                           _mm256_xor_si256(At<kGroup - 2>(), minus3));
      x = _mm256_xor_si256(Rotl<1>(sum), Rotl<2>(_mm256_slli_si256(sum, 12)));
    } else {
      // W[t] = rotl2(W[t-6] ^ W[t-16] ^ W[t-28] ^ W[t-32]).
      const __m256i minus6 = _mm256_alignr_epi8(At<kGroup - 1>(), At<kGroup - 2>(), 8);
      x = Rotl<2>(_mm256_xor_si256(_mm256_xor_si256(minus6, At<kGroup - 4>()),
                                   _mm256_xor_si256(At<kGroup - 7>(), At<kGroup - 8>())));
    }
    group[kGroup % 8] = x;
    const __m256i constant = _mm256_set1_epi32(static_cast<int>(kRoundConstants[kGroup / 5]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * kGroup),
                        _mm256_add_epi32(x, constant));
  }

  template <int kGroup>
  ORVYN_AVX2 ORVYN_SHA1_INLINE __m256i At() const {
    return group[kGroup % 8];
  }

  template <int kBits>
  ORVYN_AVX2 ORVYN_SHA1_INLINE static __m256i Rotl(__m256i x) {
    return _mm256_or_si256(_mm256_slli_epi32(x, kBits), _mm256_srli_epi32(x, 32 - kBits));
  }
};

// One block's W[t] + K[t] in a pair's stored schedule: words from 0 for the first block, from 4
// for the second.
struct StoredHalf {
  const uint32_t* words;

  template <int kRound>
  ORVYN_SHA1_INLINE uint32_t WordPlusConstant() const {
    return words[kRound / 4 * 8 + kRound % 4];
  }
};

// Where a pair's blocks are; a lone last block is both.
struct Pair {
  const uint8_t* first;
  const uint8_t* second;
};

template <int... kGroups>
ORVYN_AVX2 ORVYN_SHA1_INLINE void SchedulePair(Pair pair, uint32_t* out,
                                               std::integer_sequence<int, kGroups...>) {
  PairWindow window;
  (window.Next<kGroups>(pair.first, pair.second, out), ...);
}

// Four rounds of a block, and on every other call one group of half of the next pair's schedule:
// a group per eight rounds, worked out where the rounds leave the vector unit idle.
template <int kFirstGroup, int kQuad>
ORVYN_AVX2 ORVYN_SHA1_INLINE void QuadBesideSchedule(WorkingWords& words, StoredHalf block,
                                                     PairWindow& window, Pair next, uint32_t* out) {
  RunRounds<4 * kQuad, 4>(words, block);
  if constexpr (kQuad % 2 == 0) {
    window.Next<kFirstGroup + kQuad / 2>(next.first, next.second, out);
  }
}

template <int kFirstGroup, int... kQuads>
ORVYN_AVX2 ORVYN_SHA1_INLINE void RoundsBesideSchedule(WorkingWords& words, StoredHalf block,
                                                       PairWindow& window, Pair next, uint32_t* out,
                                                       std::integer_sequence<int, kQuads...>) {
  (QuadBesideSchedule<kFirstGroup, kQuads>(words, block, window, next, out), ...);
}

ORVYN_AVX2 void CompressAvx2(uint32_t state[5], const uint8_t* blocks, size_t count) {
  if (count == 0) {
    return;  // there is no first block to work out a schedule from
  }
  alignas(32) uint32_t schedules[2][160];
  constexpr auto kQuads = std::make_integer_sequence<int, 20>{};
  const auto pair_at = [blocks, count](size_t first) {
    return Pair{blocks + 64 * first, blocks + 64 * (first + 1 < count ? first + 1 : first)};
  };
  SchedulePair(pair_at(0), schedules[0], kQuads);
  for (size_t first = 0, pair = 0; first < count; first += 2, ++pair) {
    const uint32_t* current = schedules[pair & 1];
    uint32_t* out = schedules[(pair + 1) & 1];
    // The last pair works out its own schedule again rather than branch inside the rounds.
    const Pair next = pair_at(first + 2 < count ? first + 2 : first);
    PairWindow window;
    WorkingWords words = LoadWorkingWords(state);
    RoundsBesideSchedule<0>(words, StoredHalf{current}, window, next, out, kQuads);
    AddWorkingWords(state, words);
    if (first + 1 < count) {
      words = LoadWorkingWords(state);
      RoundsBesideSchedule<10>(words, StoredHalf{current + 4}, window, next, out, kQuads);
      AddWorkingWords(state, words);
    }
  }
}

#undef ORVYN_AVX2

}  // namespace

CompressFunction Avx2Compress() {
  const ProcessorFeatures& features = RunningProcessorFeatures();
  return features.avx2 && features.bmi1 && features.bmi2 ? CompressAvx2 : nullptr;
}

#else

CompressFunction Avx2Compress() {
  return nullptr;
}

#endif

}  // namespace orvyn::foundation::sha1_detail
