// Writes the updater's icon as a square PNG: make_updater_icon <file> <size>. The Windows build
// wraps it as the program's icon resource.
#include "updater/app/updater_icon.h"
#include "updater/status/tile_icon_file.h"

int main(int argc, char** argv) {
  return orvyn::updater::WriteTileIconFile(argc, argv, orvyn::updater::DrawUpdaterIcon);
}
