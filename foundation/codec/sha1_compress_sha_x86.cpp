/*
 * Compresses SHA-1 blocks with the processor's SHA instructions, four rounds per macro step and
 * twenty steps per block. The state stays in registers across all blocks and is written back once
 * at the end. ShaExtensionsCompress must be asked first, because the routine may run only where it
 * returns non-null.
 */
#include "foundation/codec/processor_features.h"
#include "foundation/codec/sha1_compress.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvyn::foundation::sha1_detail {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Four rounds i*4 .. i*4+3 with the SHA instructions. The message words are kept in four
// registers, m0 holding the words of these rounds; the schedule for later rounds is worked
// out alongside (msg1 from round group 1 to 16, the xor from 2 to 17, msg2 from 3 to 18).
#define ORVYN_SHA1_QUAD(i, e_now, e_next, m0, m1, m2, m3) \
  do {                                                    \
    if ((i) == 0) {                                       \
      e_now = _mm_add_epi32(e_now, m0);                   \
    } else {                                              \
      e_now = _mm_sha1nexte_epu32(e_now, m0);             \
    }                                                     \
    e_next = abcd;                                        \
    if ((i) >= 3 && (i) <= 18)                            \
      m1 = _mm_sha1msg2_epu32(m1, m0);                    \
    abcd = _mm_sha1rnds4_epu32(abcd, e_now, (i) / 5);     \
    if ((i) >= 1 && (i) <= 16)                            \
      m3 = _mm_sha1msg1_epu32(m3, m0);                    \
    if ((i) >= 2 && (i) <= 17)                            \
      m2 = _mm_xor_si128(m2, m0);                         \
  } while (0)

__attribute__((target("sha,sse4.1"))) void CompressShaExtensions(uint32_t state[5],
                                                                 const uint8_t* blocks,
                                                                 size_t count) {
  // Reverses all 16 bytes, which turns the big-endian words into native ones and also puts the
  // first word in the top lane, where the SHA instructions expect it.
  const __m128i byte_swap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  // Reverses the four lanes so that state[0] is on top.
  abcd = _mm_shuffle_epi32(abcd, 0x1B);
  // The fifth word sits in the top lane and the others must be zero, because the first step of a
  // block adds the message words to this register directly.
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  __m128i e1;

  for (; count != 0; --count, blocks += 64) {
    // Both values are needed after the rounds, when the block's result is added to the state it
    // started from.
    const __m128i abcd_saved = abcd;
    const __m128i e0_saved = e0;
    const auto* words = reinterpret_cast<const __m128i*>(blocks);
    __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(words + 0), byte_swap);
    __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(words + 1), byte_swap);
    __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(words + 2), byte_swap);
    __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(words + 3), byte_swap);

    // The roles rotate from step to step: e0 and e1 swap, and the message registers move on by
    // one. The third argument receives the current abcd, from whose top word the next step derives
    // its fifth state word.
    ORVYN_SHA1_QUAD(0, e0, e1, w0, w1, w2, w3);
    ORVYN_SHA1_QUAD(1, e1, e0, w1, w2, w3, w0);
    ORVYN_SHA1_QUAD(2, e0, e1, w2, w3, w0, w1);
    ORVYN_SHA1_QUAD(3, e1, e0, w3, w0, w1, w2);
    // By now w0 holds words 16 to 19 instead of 0 to 3: step 1 applied msg1 to it, step 2 the xor
    // with w2, and step 3 msg2 with w3. The step number divided by 5 selects the round function
    // and constant, so steps 0 to 4 use 0 and steps 5 to 9 use 1.
    ORVYN_SHA1_QUAD(4, e0, e1, w0, w1, w2, w3);
    ORVYN_SHA1_QUAD(5, e1, e0, w1, w2, w3, w0);
    ORVYN_SHA1_QUAD(6, e0, e1, w2, w3, w0, w1);
    ORVYN_SHA1_QUAD(7, e1, e0, w3, w0, w1, w2);
    ORVYN_SHA1_QUAD(8, e0, e1, w0, w1, w2, w3);
    ORVYN_SHA1_QUAD(9, e1, e0, w1, w2, w3, w0);
    ORVYN_SHA1_QUAD(10, e0, e1, w2, w3, w0, w1);
    ORVYN_SHA1_QUAD(11, e1, e0, w3, w0, w1, w2);
    ORVYN_SHA1_QUAD(12, e0, e1, w0, w1, w2, w3);
    ORVYN_SHA1_QUAD(13, e1, e0, w1, w2, w3, w0);
    ORVYN_SHA1_QUAD(14, e0, e1, w2, w3, w0, w1);
    ORVYN_SHA1_QUAD(15, e1, e0, w3, w0, w1, w2);
    ORVYN_SHA1_QUAD(16, e0, e1, w0, w1, w2, w3);
    ORVYN_SHA1_QUAD(17, e1, e0, w1, w2, w3, w0);
    ORVYN_SHA1_QUAD(18, e0, e1, w2, w3, w0, w1);
    ORVYN_SHA1_QUAD(19, e1, e0, w3, w0, w1, w2);

    // Step 19 left in e0 the abcd from before the last four rounds. This instruction rotates its
    // top word by 30 bits and adds it to the saved fifth word; the lower lanes come from e0_saved
    // and so stay zero for the next block.
    e0 = _mm_sha1nexte_epu32(e0, e0_saved);
    abcd = _mm_add_epi32(abcd, abcd_saved);
  }

  // Restores the memory order of the words; with a count of zero this simply undoes the first
  // shuffle and the state is unchanged.
  abcd = _mm_shuffle_epi32(abcd, 0x1B);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), abcd);
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#undef ORVYN_SHA1_QUAD

}  // namespace

CompressFunction ShaExtensionsCompress() {
  const ProcessorFeatures& features = RunningProcessorFeatures();
  // The byte shuffle needs SSSE3 and the final extract SSE4.1, so the SHA flag alone is not
  // enough.
  return features.ssse3 && features.sse41 && features.sha ? CompressShaExtensions : nullptr;
}

#else

CompressFunction ShaExtensionsCompress() {
  return nullptr;
}

#endif

}  // namespace orvyn::foundation::sha1_detail
