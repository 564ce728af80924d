// orvynupdater: installs the patches that the boot program or the launcher downloaded (installed
// as orvynupdater.exe and orvynupdater64.exe).
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "platform/process/program_arguments.h"
#include "updater/app/ipc_caller_link.h"
#include "updater/app/updater_main.h"

int main(int argc, char** argv) {
  using namespace orvyn;
  updater::UpdaterPlatform seams;
  seams.boxes = [](const updater::SheetBoxText& box, int textId, int captionId, uint32_t style,
                   platform::WindowHandle owner) {
    return platform::MessageBox(owner, box.text, box.caption, style, {textId, captionId});
  };
  seams.makeLink = [](platform::WindowHandle callerWindow) {
    return std::make_unique<updater::IpcCallerLink>(callerWindow);
  };
  return updater::UpdaterMain(platform::ProgramArguments(argc, argv), seams);
}
