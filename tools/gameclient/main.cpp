// The stand-in game client, installed as orvyn.exe and orvyn_dx11.exe in the install tree's game/
// and trial/ folders. Started as "<exe>" "<encoded arguments>"; the folder it lies in decides
// whether it is the game (game/) or the character-creation client (trial/), its name whether it
// stands for the DirectX 11 build. Exit code 0 after valid arguments, 2 after refused ones.

#include <cstdio>
#include <string>

#include "foundation/args/encoded_arguments.h"
#include "platform/core/environment.h"
#include "platform/system/known_folders.h"
#include "platform/ui/native_window.h"
#include "tools/gameclient/client_paths.h"
#include "tools/gameclient/game_client.h"
#include "tools/gameclient/start_timeline.h"

int main(int argc, char** argv) {
  using namespace orvyn::tools;
  using orvyn::platform::GetEnvironmentValue;
  const std::string self = orvyn::platform::GetModuleFileName().value_or(argv[0]);
  GameClientStart start;
  start.mode = ParentFolderName(self) == "trial" ? ClientMode::Trial : ClientMode::Game;
  start.dx11 = FileName(self).find("_dx11") != std::string::npos;

  orvyn::foundation::EncodedArguments arguments;
  const std::string text = orvyn::foundation::GatherEncodedArguments(argc, argv);
  const bool decoded = !text.empty() && arguments.Decode(text);
  start.check = CheckClientArguments(arguments, decoded, start.mode);
  RecordStartOnTimeline(start);

  start.recordPath = GetEnvironmentValue(RECORD_VARIABLE).value_or("");
  if (const auto script = GetEnvironmentValue(SCRIPT_VARIABLE)) {
    const auto steps = ParseClientScript(*script);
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
