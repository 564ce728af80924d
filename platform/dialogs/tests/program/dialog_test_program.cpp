// Shows a Yes/No box, then a save picker, as a program would; prints the picker's choice and
// ends with the box's answer as its exit code.
#include <cstdio>

#include "platform/dialogs/file_picker.h"
#include "platform/dialogs/message_box.h"

using namespace orvyn::platform;

int main() {
  const int answer = MessageBox(0, std::string_view("Exit HALCYON?"),
                                std::string_view("ORVYN Launcher"), MB_YESNO, {410, 413});
  FilePickerRequest request;
  request.kind = FilePickerKind::Save;
  request.title = "Select a folder to store your backup file.";
  request.presetName = "ORVYNconf.fea";
  request.defaultExtension = "fea";
  const std::optional<std::string> chosen = ShowFilePicker(request);
  std::printf("%s\n", chosen.value_or("(none)").c_str());
  return answer;
}
