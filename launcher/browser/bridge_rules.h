#pragma once
// The rules of the page bridge that need no browser: how the page's arguments become one command
// text, which documents may talk to the program, which keys and menus the page never gets, and
// what a failed navigation reports.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::launcher {

// Each argument as text, joined with "," in the order a script engine hands them to its host:
// the last argument first. No arguments give an empty text.
std::u16string JoinPageArguments(const std::vector<std::u16string>& arguments);

// "scheme://host[:port]" of an absolute http or https address, scheme and host in lower case,
// the port only when it is not the scheme's own; empty for anything else (about:, data:, a
// malformed address, one with user information).
std::string AddressOrigin(std::string_view url);
// Whether a document at the address may call the program and be called: its origin is https
// and one of the allowed.
bool IsPublisherDocument(std::string_view url, const std::vector<std::string>& allowedOrigins);
// The browser's pattern for the documents of an origin ("https://host/*"; the port is checked by
// IsPublisherDocument).
std::string OriginPattern(std::string_view origin);

// Keys the page never sees: with Ctrl held and Alt not, every key but C, V and X; and F5.
// keyval is the key's symbol as the GTK toolkit reports it (a Latin letter is its character's
// code, small or capital as Shift makes it).
inline constexpr unsigned KEY_SYMBOL_F5 = 0xFFC2;
bool IsSwallowedKey(unsigned keyval, bool control, bool alt);
// The same keys as Windows names them: virtualKey is the key's virtual-key code (a letter is its
// capital's code whatever Shift does; 0x63, 0x76 and 0x78 are the number pad's 3, F7 and F9).
inline constexpr unsigned VIRTUAL_KEY_F5 = 0x74;
bool IsSwallowedVirtualKey(unsigned virtualKey, bool control, bool alt);
// The context menu is shown only over an edit field.
inline bool ShowsContextMenu(bool overEditableField) {
  return overEditableField;
}

// Why a top document could not be loaded.
enum class NavigationFailure {
  HostNotFound,
  CannotConnect,
  TimedOut,
  Certificate,
  UnknownProtocol,
  ResourceNotFound,
  Other,
};
// The status a failed navigation reports (the numbers a Windows browser reports for them).
int32_t NavigationFailureStatus(NavigationFailure failure);
// What the error box names: "HTTPS System Error" for an https address (never the address
// itself), else the address.
std::u16string NavigateErrorTarget(std::u16string_view url);

// The scripts that give a publisher's top document window.external.user: one in the page's own
// world that turns a call into an event, one in the bridge's own world that hands the event's
// arguments to the program. Pages of other worlds and frames never see the handler.
//
// Each of the program's calls runs through the page's runner under a token the page cannot guess,
// which the runner notes as begun before it runs the call, on the channel the page's commands
// take. The bridge keeps the token last begun in its document and sends it with every command
// after it, so the program knows, whenever the page answers (inside the call, from a promise or a
// timer, minutes later), which of its calls the page had by then. A page may dispatch the bridge's
// event itself, but only a token it was given makes a command count as sent after that call.
inline constexpr const char* BRIDGE_WORLD = "orvyn-bridge";
inline constexpr const char* BRIDGE_HANDLER = "orvynExternalUser";
// The handler of the requests the program answers with its state as it is when it takes them,
// which tells the bridge when it has taken each (see BridgeWorldScript).
inline constexpr const char* BRIDGE_REQUEST_HANDLER = "orvynExternalRequest";
inline constexpr const char* STATE_REQUESTS[] = {"requestConfig", "requestLoginUrl"};
// The page's own runner of the program's calls, which no page script can replace.
inline constexpr const char* PROGRAM_CALL_RUNNER = "orvynProgramCall";
std::string PageWorldBridgeScript();
std::string BridgeWorldScript();
// The script that runs the program's call (a script to run in the page's world) under `token`
// (letters and digits only).
std::string ProgramCallScript(std::string_view token, std::string_view script);
// The host's own style under every page: a black background until the page paints, no bars.
std::string HostStyleSheet();

}  // namespace orvyn::launcher
