// Copies its first argument to the clipboard and ends at once, as a tool that copies and quits.
#include "platform/clipboard/clipboard.h"

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  return orvyn::platform::SetClipboardText(std::string_view(argv[1])) ? 0 : 1;
}
