// The stand-in game client, installed as orvyn.exe and orvyn_dx11.exe in the install tree's game/
// and trial/ folders. Started as "<exe>" "<encoded arguments>"; the folder it lies in decides
// whether it is the game (game/) or the character-creation client (trial/), its name whether it
// stands for the DirectX 11 build. Exit code 0 after valid arguments, 2 after refused ones.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/args/encoded_arguments.h"
#include "platform/ui/native_window.h"
#include "suite/timeline/timeline.h"
#include "tools/gameclient/game_client.h"

namespace {

std::filesystem::path OwnPath(const char* argv0) {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(argv0) : path;
}

// What the client received, for the suite's timeline: every value but the session id.
void RecordStartOnTimeline(const orvyn::tools::GameClientStart& start) {
  using orvyn::suite::TimelineDetail;
  std::string details =
      TimelineDetail("program", start.mode == orvyn::tools::ClientMode::Trial ? "trial" : "game") +
      " " + TimelineDetail("client", start.dx11 ? "dx11" : "dx9") + " " +
      TimelineDetail("valid", start.check.valid ? "1" : "0");
  for (const auto& [key, value] : start.check.values) {
    if (key != orvyn::tools::SESSION_ID_KEY)
      details += " " + TimelineDetail(key, value);
  }
  orvyn::suite::RecordTimelineEvent(orvyn::suite::TIMELINE_GAME_CLIENT, "start", details);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvyn::tools;
  const std::filesystem::path self = OwnPath(argv[0]);
  GameClientStart start;
  start.mode = self.parent_path().filename() == "trial" ? ClientMode::Trial : ClientMode::Game;
  start.dx11 = self.filename().string().find("_dx11") != std::string::npos;

  orvyn::foundation::EncodedArguments arguments;
  const std::string text = orvyn::foundation::GatherEncodedArguments(argc, argv);
  const bool decoded = !text.empty() && arguments.Decode(text);
  start.check = CheckClientArguments(arguments, decoded, start.mode);
  RecordStartOnTimeline(start);

  if (const char* record = std::getenv(RECORD_VARIABLE))
    start.recordPath = record;
  if (const char* script = std::getenv(SCRIPT_VARIABLE)) {
    const auto steps = ParseClientScript(script);
    if (!steps) {
      std::fprintf(stderr, "%s: %s is malformed\n", argv[0], SCRIPT_VARIABLE);
      return 2;
    }
    start.script = *steps;
  }
  start.onScreen = orvyn::platform::InitializeUi();
  // The values themselves are never written out; the window shows them.
  std::fprintf(stderr, "%s: %s client (%s), arguments %s%s%s\n", argv[0],
               start.mode == ClientMode::Trial ? "character-creation" : "game",
               start.dx11 ? "DirectX 11" : "DirectX 9", start.check.valid ? "valid" : "refused",
               start.check.valid ? "" : ": ", start.check.problem.c_str());
  if (!start.check.valid && !start.onScreen) {
    ClientRecord(start.recordPath).WriteStart(start.mode, start.dx11, start.check);
    return 2;
  }
  GameClient client(std::move(start));
  return client.Run();
}
