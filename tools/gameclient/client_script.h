#pragma once
// What the client does by itself, for tests and the headless demo (ORVYN_GAMECLIENT_SCRIPT):
// steps separated by ',', each "<action>[@<ms>]" run that many milliseconds after the step
// before it. Actions: "ready" (tell the launcher the game may start), "failed" (the update
// failed), "errors:<code>[:<code>...]" (error codes for the launcher's next box), "silent" (stop
// answering heartbeats), "end" (leave the link and quit), "heard:<type>" (hold the steps after it
// until the launcher has sent a frame of that link type, one that came earlier included; their
// delays count from then), so that a test orders the client's reports after its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::tools {

inline constexpr const char* SCRIPT_VARIABLE = "ORVYN_GAMECLIENT_SCRIPT";

enum class ScriptAction { Ready, Failed, Errors, Silent, End, Heard };

struct ScriptStep {
  ScriptAction action = ScriptAction::End;
  std::vector<std::uint32_t> codes;  // Errors only: 1 to 32 of them
  std::uint32_t heardType = 0;       // Heard only
  std::uint32_t delayMs = 0;         // at most ten minutes
};

// None when a step is malformed; an empty text is an empty script.
std::optional<std::vector<ScriptStep>> ParseClientScript(std::string_view text);

}  // namespace orvyn::tools
