#pragma once
// What the launcher hands the game client: one encoded argument string with the keys of the game
// start (game/ folder) or of the character-creation start (trial/ folder). The check refuses
// anything the launcher would not send: a stale or undecodable string, a missing or malformed
// key, a key that belongs to the other start, or a key nobody sends.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/args/encoded_arguments.h"

namespace orvyn::tools {

enum class ClientMode { Game, Trial };

struct ArgumentCheck {
  bool valid = false;
  std::string problem;  // why not valid; names a key, never a value
  // Every key received with its value, in key order.
  std::vector<std::pair<std::string, std::string>> values;
  std::uint32_t callerWindow = 0;  // the launcher window of a character-creation start
};

inline constexpr const char* SESSION_ID_KEY = "DEV.TestSID";

// `decoded` is what EncodedArguments::Decode answered for the text.
ArgumentCheck CheckClientArguments(const foundation::EncodedArguments& arguments, bool decoded,
                                   ClientMode mode);

// The session id as the client may show it: its first four characters and its length.
std::string ShortenedSessionId(const std::string& sessionId);

}  // namespace orvyn::tools
