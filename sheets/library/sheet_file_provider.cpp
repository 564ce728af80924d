/*
 * Keeps the process-wide provider pointer, null until one is set; replacing it releases nothing.
 */
#include "sheets/library/sheet_file_provider.h"

namespace orvyn::sheets {
namespace {
SheetFileProvider* g_provider = nullptr;
}

SheetFileProvider* GetSheetFileProvider() {
  return g_provider;
}

void SetSheetFileProvider(SheetFileProvider* provider) {
  g_provider = provider;
}

}  // namespace orvyn::sheets
