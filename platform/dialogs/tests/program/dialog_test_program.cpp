// Shows a Yes/No box (or as many as asked for), then a save picker, as a program would; prints
// the picker's choice and ends with the last box's answer as its exit code.
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs/file_picker.h"
#include "platform/dialogs/message_box.h"

using namespace orvyn::platform;

int main(int argc, char** argv) {
  // As many boxes as the first argument asks for (one when there is none).
  const int boxes = argc > 1 ? std::atoi(argv[1]) : 1;
  int answer = 0;
  for (int i = 0; i < boxes; ++i) {
    answer = MessageBox(0, std::string_view("Exit HALCYON?"), std::string_view("ORVYN Launcher"),
                        MB_YESNO, {410, 413});
  }
  FilePickerRequest request;
  request.kind = FilePickerKind::Save;
  request.title = "Select a folder to store your backup file.";
  request.presetName = "ORVYNconf.fea";
  request.defaultExtension = "fea";
  const std::optional<std::string> chosen = ShowFilePicker(request);
  std::printf("%s\n", chosen.value_or("(none)").c_str());
  return answer;
}
