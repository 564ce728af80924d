// Sheet list, header and page readers, alone and as one load through the manager. An input is
// up to three parts (list, header, page) separated by FF FE FD FC.
#include <cstddef>
#include <cstdint>

#include "sheets/library/tests/sheet_input_exerciser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvyn::sheets::testing::ExerciseSheetInput(data, size);
  return 0;
}
