#pragma once
// The fixed facts that every program of the suite shares for its encoded argument strings. A
// writer and a reader must agree on all of them, so they live here and nowhere else.
#include <array>
#include <cstdint>

namespace orvyn::foundation::encoded_arguments {

inline constexpr char OPENING_MARKER[] = "//**";
inline constexpr char TAG[] = "brix";
inline constexpr char CLOSING_MARKER[] = "**//";
inline constexpr int32_t CURRENT_VERSION = 3;
inline constexpr char NO_CHECK_CHARACTER = '!';
inline constexpr char STAMP_KEY[] = " T";
inline constexpr uint32_t FRESHNESS_LIMIT_MS = 60000;

// The key is drawn from the tick count rounded down to a period of 2^20 ms (about 17.5 minutes,
// so a slow start still decodes); the four bits above the period form the check index.
inline constexpr uint32_t PERIOD_BITS = 20;
inline constexpr uint32_t PERIOD_MS = 1u << PERIOD_BITS;
inline constexpr uint32_t PERIOD_MASK = ~(PERIOD_MS - 1);
inline constexpr uint32_t CHECK_INDEX_MASK = 0xF;

// Letters, digits, '-' and '_' only: no blank, '!', '"' or '*', so a command line carries the check
// character as it stands and it can never be mistaken for part of the closing marker.
inline constexpr char CHECK_ALPHABET[65] =
    "CaiTL5F3yXqBrIzEmxOj2D1woQGusW9nYVMg78_AH6KSNUhbZPdJ0-fRkpc4evtl";

// Position (i * 37 + 11) mod 64 for entry i: a permutation, so the sixteen check indexes (and with
// them every pair of neighbouring periods) have sixteen different check characters.
inline constexpr std::array<uint32_t, 64> CHECK_POSITIONS = [] {
  std::array<uint32_t, 64> table{};
  for (uint32_t i = 0; i < 64; ++i)
    table[i] = (i * 37 + 11) % 64;
  return table;
}();

}  // namespace orvyn::foundation::encoded_arguments
