/*
 * Computes a CRC-32 register over long runs by folding 128-bit lanes with carry-less
 * multiplication. Four lanes advance 64 bytes at a time, are merged into one, take the remaining
 * 16-byte blocks, and are then reduced to 32 bits. CarrylessFold hands out this routine only when
 * cpuid reports the needed instructions, and gives null otherwise, including on other
 * architectures.
 */
#include "foundation/codec/crc32_fold.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orvyn::foundation::crc32_detail {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Folding constants for the reflected polynomial 0xEDB88320: x^(4*128+32) and x^(4*128-32) mod P
// for four lanes at once, the same for one lane (128 +- 32), x^64 mod P for the last 64 bits, and
// P with its Barrett quotient for the final reduction (each bit-reflected and shifted by one).
constexpr uint64_t FOLD_FOUR[2] = {0x154442bd4, 0x1c6e41596};
// The second value is used again on its own when 128 bits shrink to 64.
constexpr uint64_t FOLD_ONE[2] = {0x1751997d0, 0x0ccaa009e};
constexpr uint64_t FOLD_LAST = 0x163cd6124;
constexpr uint64_t BARRETT[2] = {0x1db710641, 0x1f7011641};

// Multiplies each 64-bit half of the lane by its own constant, which moves the lane forward by the
// distance the constants encode while keeping its remainder, then adds the data found there by
// xor.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i lane, __m128i next,
                                                             __m128i constants) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t FoldPclmul(uint32_t reg, const uint8_t* bytes,
                                                             size_t length) {
  const auto* blocks = reinterpret_cast<const __m128i*>(bytes);
  // Xoring the register into the first four bytes has the same effect as starting the CRC from it.
  __m128i a = _mm_xor_si128(_mm_loadu_si128(blocks), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i b = _mm_loadu_si128(blocks + 1);
  __m128i c = _mm_loadu_si128(blocks + 2);
  __m128i d = _mm_loadu_si128(blocks + 3);
  blocks += 4;
  // From here length counts the bytes not yet loaded, so fewer than 64 at entry would wrap around.
  // For 112 bytes, 48 remain: the four-lane loop is skipped and the single-lane loop runs three
  // times.
  length -= 64;

  const __m128i four =
      _mm_set_epi64x(static_cast<long long>(FOLD_FOUR[1]), static_cast<long long>(FOLD_FOUR[0]));
  for (; length >= 64; length -= 64, blocks += 4) {
    a = Fold(a, _mm_loadu_si128(blocks), four);
    b = Fold(b, _mm_loadu_si128(blocks + 1), four);
    c = Fold(c, _mm_loadu_si128(blocks + 2), four);
    d = Fold(d, _mm_loadu_si128(blocks + 3), four);
  }

  const __m128i one =
      _mm_set_epi64x(static_cast<long long>(FOLD_ONE[1]), static_cast<long long>(FOLD_ONE[0]));
  // Lane a holds the earliest bytes, so the later lanes must be folded in their stream order.
  a = Fold(a, b, one);
  a = Fold(a, c, one);
  a = Fold(a, d, one);
  for (; length >= 16; length -= 16, ++blocks)
    a = Fold(a, _mm_loadu_si128(blocks), one);

  // 128 bits to 64, then to 32 with Barrett's reduction.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  // Selector 0x10 multiplies the low half of a by the high constant; the high half is shifted down
  // and added.
  __m128i x = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, one, 0x10));
  const __m128i last = _mm_set_epi64x(0, static_cast<long long>(FOLD_LAST));
  x = _mm_xor_si128(_mm_srli_si128(x, 4),
                    _mm_clmulepi64_si128(_mm_and_si128(x, low32), last, 0x00));
  const __m128i barrett =
      _mm_set_epi64x(static_cast<long long>(BARRETT[1]), static_cast<long long>(BARRETT[0]));
  // The low 32 bits times the quotient constant tell which multiple of P to add; that clears the
  // low word and leaves the remainder in the second one.
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, q), 1));
}

bool ProcessorHasCarrylessMultiply() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    return false;
  const bool pclmul = (ecx & (1u << 1)) != 0;
  const bool sse41 = (ecx & (1u << 19)) != 0;
  return pclmul && sse41;
}

}  // namespace

FoldFunction CarrylessFold() {
  // The cpuid query runs once, on the first call, and its answer is reused.
  static const bool available = ProcessorHasCarrylessMultiply();
  return available ? FoldPclmul : nullptr;
}

#else

FoldFunction CarrylessFold() {
  return nullptr;
}

#endif

}  // namespace orvyn::foundation::crc32_detail
