#pragma once
// For tests of whole programs on both systems: what a look at a program's window found.

namespace orvyn::testsupport {

struct WindowPixels {
  double whiteShare = 0;
  int darkPixels = 0;
  // Pixels of a colour (neither white nor black nor grey), such as a progress bar's.
  int colouredPixels = 0;
};

}  // namespace orvyn::testsupport
