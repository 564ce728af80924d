// orvynboot: the program the player starts. It keeps the boot programs current through the
// updater, then starts the launcher (installed as orvynboot.exe and orvynboot64.exe).
#include <string>
#include <vector>

#include "boot/app/boot_main.h"
#include "platform/dialogs/message_box.h"
#include "platform/process/program_arguments.h"
#include "platform/process/start_show_state.h"
#include "platform/ui/text_drawing.h"

int main(int argc, char** argv) {
  using namespace orvyn;
  const boot::BootBoxPresenter boxes = [](const std::u16string& text, const std::u16string& caption,
                                          uint32_t style, platform::WindowHandle owner,
                                          int32_t textId, int32_t captionId) {
    return platform::MessageBox(owner, platform::Utf8FromUtf16(text),
                                platform::Utf8FromUtf16(caption), style, {textId, captionId});
  };
  return boot::BootMain(platform::ProgramArguments(argc, argv), boxes, platform::StartShowState());
}
