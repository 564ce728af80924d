// Copies the text of the file its first argument names to the clipboard and ends at once, as a
// tool that copies and quits. (The text travels in a file: a program's arguments on Windows come
// in the ANSI code page, which cannot hold every text.)
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/clipboard/clipboard.h"

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  const std::string path = argv[1];
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                   std::ios::binary);
  if (!in)
    return 3;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return orvyn::platform::SetClipboardText(std::string_view(text)) ? 0 : 1;
}
