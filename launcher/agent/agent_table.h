#pragma once
// The browser agent texts, kept scrambled: a block of entries {16-bit seed, big-endian; two
// scrambled length bytes; the scrambled UTF-8 text} and an index of 38 rows (text numbers) by 5
// columns (variants) giving each entry's position in the block.
#include <cstdint>
#include <span>

namespace orvyn::launcher {

inline constexpr int AGENT_TABLE_ROWS = 38;
inline constexpr int AGENT_TABLE_COLUMNS = 5;
inline constexpr uint16_t AGENT_TABLE_NO_ENTRY = 0xFFFF;
// The two constants of the table's format.
inline constexpr uint16_t AGENT_STATE_STEP = 0x3C5A;
inline constexpr uint8_t AGENT_BYTE_OFFSET = 0x5D;

inline constexpr int AGENT_TEXT_FORMAT = 4;
inline constexpr int AGENT_TEXT_OTHER_SYSTEM = 14;

std::span<const uint8_t> AgentTableBlock();
// AGENT_TABLE_NO_ENTRY outside the table or for an empty cell.
uint16_t AgentTablePosition(int row, int column);

}  // namespace orvyn::launcher
