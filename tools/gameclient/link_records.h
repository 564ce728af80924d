#pragma once
// The records of the character-creation link as the client sees them: what the launcher sends
// (progress notices, the may-play notice, error boxes, heartbeat pings) and what the client sends
// back (registration, heartbeat answer, ready, update failure, error codes, end). Little-endian,
// packed; texts are UTF-16 in fixed slots, ending at the first zero or the slot's end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvyn::tools::link {

// Launcher to client.
inline constexpr std::uint64_t DOWNLOAD_STARTED = 22;
inline constexpr std::uint64_t DOWNLOAD_PROGRESS = 23;
inline constexpr std::uint64_t INSTALL_STARTED = 24;
inline constexpr std::uint64_t INSTALL_PROGRESS = 25;
inline constexpr std::uint64_t MAY_PLAY = 26;
inline constexpr std::uint64_t ERROR_BOX = 27;
inline constexpr std::uint64_t PING = 110;
// Client to launcher.
inline constexpr std::uint64_t READY_TO_PLAY = 13;
inline constexpr std::uint64_t UPDATE_FAILED = 15;
inline constexpr std::uint64_t ERROR_CODES = 18;
inline constexpr std::uint64_t REGISTER = 20;
inline constexpr std::uint64_t CLIENT_END = 21;
inline constexpr std::uint64_t PING_ANSWER = 111;

inline constexpr std::uint32_t NOTICE_A_SIZE = 1028;    // float + 4 texts of 128 characters
inline constexpr std::uint32_t NOTICE_B_SIZE = 516;     // float + 2 texts of 128 characters
inline constexpr std::uint32_t NOTICE_BOX_SIZE = 2560;  // caption 256 at 0, text 1,024 at 512
inline constexpr std::uint32_t REGISTER_SIZE = 16;
inline constexpr std::size_t MAX_ERROR_CODES = 32;

struct ProgressNotice {
  float progress = -1.0f;  // percent; -1 when the step starts
  std::string title;       // UTF-8
  std::string time;
  std::string size;  // downloads only
  std::string speed;
};

struct BoxNotice {
  std::string caption;
  std::string text;
};

// The exact size a launcher record of this type has; none for types the client does not take.
std::optional<std::uint32_t> RecordSize(std::uint64_t type);

// None when the record's size is not its type's.
std::optional<ProgressNotice> ReadProgressNotice(std::uint64_t type,
                                                 std::span<const std::uint8_t> record);
std::optional<BoxNotice> ReadBoxNotice(std::span<const std::uint8_t> record);

std::vector<std::uint8_t> RegisterRecord(std::uint32_t clientWindow);
std::vector<std::uint8_t> ErrorCodesRecord(const std::vector<std::uint32_t>& codes);

}  // namespace orvyn::tools::link
