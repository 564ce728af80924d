// Feeds arbitrary bytes to the formatter as a macro text, with a few small sheets behind it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sheets/macro/sheet_text_formatter.h"
#include "sheets/macro/tests/sheet_fixture.h"

namespace {

using orvyn::foundation::Utf8String;
using namespace orvyn::sheets;

// One World serves every input, so the sheets are built once and whatever a call leaves in the
// formatter carries over to the next input.
struct World {
  World()
      : sheets(
            {{"Items",
              {testing::COLUMN_TEXT, testing::COLUMN_INT8, testing::COLUMN_TEXT,
               testing::COLUMN_INT8, testing::COLUMN_INT8, testing::COLUMN_INT8,
               testing::COLUMN_INT8, testing::COLUMN_INT8},
              {{1,
                {std::string("x\x02\x20\x03\xE8\x02\x03"), int64_t{1}, std::string("xs"),
                 int64_t{2}, int64_t{1}, int64_t{1}, int64_t{0}, int64_t{0}}},
               {2,
                {std::string("loop\x02\x28\x09\xFF\x06Items\x03\x01\x03"), int64_t{-1},
                 std::string(""), int64_t{100}, int64_t{-7}, int64_t{3}, int64_t{1}, int64_t{0}}}}},
             {"Attributive",
              std::vector<uint16_t>(41, testing::COLUMN_TEXT),
              {{1, {std::string("[n] "), std::string("[p][pa][a]")}},
               {5, {std::string("a "), std::string("[n] ")}},
               {24, {std::string("e")}},
               {25, {std::string("f")}},
               {26, {std::string("g")}},
               {27, {std::string("h")}}}}},
            kSheetLanguageGerman),
        formatter(*sheets.manager) {
    // The two argument lists differ in length and values: the formatter's own holds 3 and "own",
    // while local holds -2, "Items" and 1. "Items" is also the name of a sheet above, so a text
    // argument can match a real sheet.
    formatter.GetArguments().AppendInt(3);
    formatter.GetArguments().AppendText(Utf8String("own"));
    local.AppendInt(-2);
    local.AppendText(Utf8String("Items"));
    local.AppendInt(1);
  }
  // The order of these members matters: the formatter is constructed from sheets.manager, and
  // members are initialised in the order they are declared.
  testing::FixtureSheets sheets;
  SheetTextFormatter formatter;
  MessageArgumentList local;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  // Exactly the input's bytes, so any read past them is caught.
  const auto copy = std::make_unique<uint8_t[]>(size);
  std::copy(data, data + size, copy.get());
  const ByteView text(copy.get(), size);
  Utf8String out;
  // The same view and local arguments go through rendering, argument evaluation and skipping. No
  // result is compared, so an input fails only by a crash or a sanitizer report.
  world.formatter.RenderText(text, world.local, out);
  MessageArgumentList arguments;
  world.formatter.EvaluateArguments(text, world.local, arguments);
  world.formatter.SkipExpression(text, world.local);
  Utf8String truncated;
  // The last argument is half the input's size, 4 for 9 bytes and 0 for a single byte, so it is
  // below the input's length for every input that isn't empty.
  world.formatter.TruncateText(truncated, Utf8String(reinterpret_cast<const char*>(data), size),
                               size / 2);
  size_t unitSize = 0;
  uint8_t character = 0;
  ClassifyTextUnit(text, unitSize, character, " ,");
  return 0;
}
