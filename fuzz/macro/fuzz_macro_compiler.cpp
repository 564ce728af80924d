// Feeds arbitrary bytes to the macro compiler in every language, then renders what it produced.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "sheets/macro/macro_compiler.h"
#include "sheets/macro/sheet_text_formatter.h"
#include "sheets/macro/tests/sheet_fixture.h"

namespace {

using orvyn::foundation::Utf8String;
using namespace orvyn::sheets;

struct World {
  World() : sheets({}, kSheetLanguageEnglish), formatter(*sheets.manager) {
    local.AppendInt(7);
    local.AppendText(Utf8String("text"));
  }
  testing::FixtureSheets sheets;
  SheetTextFormatter formatter;
  MessageArgumentList local;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size == 0) {
    return 0;
  }
  // The first byte picks the language; the source is exactly the remaining bytes.
  const int language = data[0] % 8;
  const auto copy = std::make_unique<char[]>(size - 1);
  std::copy(data + 1, data + size, copy.get());
  const std::string_view source(copy.get(), size - 1);

  MacroCompiler compiler;
  compiler.SetLanguage(language);
  Utf8String out;
  const int result = compiler.Compile(out, source);
  if (result >= MACRO_COMPILE_WARNING) {
    Utf8String rendered;
    world.formatter.FormatText(out, world.local, rendered);
  }
  Utf8String tag;
  compiler.CompileTag(tag, source);
  return 0;
}
