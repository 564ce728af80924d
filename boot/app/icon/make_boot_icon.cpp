// Writes the boot program's icon as a square PNG: make_boot_icon <file> <size>. The Windows build
// wraps it as the program's icon resource.
#include "boot/app/boot_icon.h"
#include "updater/status/tile_icon_file.h"

int main(int argc, char** argv) {
  return orvyn::updater::WriteTileIconFile(argc, argv, orvyn::boot::DrawBootIcon);
}
