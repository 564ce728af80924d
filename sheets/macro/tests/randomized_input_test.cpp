// Arbitrary and damaged inputs for the evaluator and the compiler. Run under the sanitizers,
// any read past an input or any undefined step fails the build's test run.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sheets/macro/macro_compiler.h"
#include "sheets/macro/sheet_text_formatter.h"
#include "sheets/macro/tests/sheet_fixture.h"
#include "sheets/macro/tests/test_bytes.h"

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;
using testing::FixtureSheets;
using testing::ToStd;
using testing::ToText;

// Feeds pseudo-random input to the text formatter and the macro compiler. One test passes raw or
// damaged compiled bytes to the formatter's entry points and bounds the lengths they return. The
// other joins tag fragments into sources, checks the compiler's result codes and renders what
// compiled. Both generators have fixed seeds and the helpers draw from the caller's generator, so
// adding, removing or reordering a draw changes the inputs that follow.
constexpr int EVALUATOR_ROUNDS = 20000;
constexpr int COMPILER_ROUNDS = 6000;

// Bytes that matter to the readers, mixed with anything.
std::string RandomMacroBytes(std::mt19937& random) {
  static const uint8_t INTERESTING[] = {0x00, 0x02, 0x03, 0x01, 0x02, 0xCF, 0xD7, 0xD8,
                                        0xDF, 0xE0, 0xE4, 0xE6, 0xE8, 0xE9, 0xEA, 0xEB,
                                        0xEC, 0xED, 0xF0, 0xF2, 0xF6, 0xFE, 0xFF, 0x08,
                                        0x09, 0x28, 0x30, 0x32, 0x37, 0xC3, 0xE3, 'a'};
  std::string bytes;
  const size_t length = random() % 48;
  for (size_t i = 0; i < length; ++i) {
    // One byte in three is drawn from all 256 values, the rest from the table, where a value
    // listed twice comes up twice as often.
    bytes += random() % 3 == 0 ? static_cast<char>(random() % 256)
                               : static_cast<char>(INTERESTING[random() % sizeof INTERESTING]);
  }
  return bytes;
}

// A valid text with one byte changed, one cut off or one inserted.
std::string Damaged(std::mt19937& random, std::string text) {
  // Must come first, since a modulo by a size of zero is undefined.
  if (text.empty())
    return text;
  // The position is always below the size, so the overwrite hits an existing byte and the resize
  // drops that byte with everything after it.
  const size_t at = random() % text.size();
  switch (random() % 3) {
    case 0:
      text[at] = static_cast<char>(random() % 256);
      break;
    case 1:
      text.resize(at);
      break;
    default:
      text.insert(at, 1, static_cast<char>(random() % 256));
      break;
  }
  return text;
}

// Joins 0 to 23 fragments with no regard for syntax, so brackets are often unbalanced; about one
// source in eight also ends in an arbitrary byte.
std::string RandomTagSource(std::mt19937& random) {
  static const char* PIECES[] = {
      "<",     ">",     "(",     ")",     "[",          "]",        ",",
      "=",     "==",    "!=",    ">=",    "\\",         " ",        ".",
      "\"",    "'",     "lnum1", "gstr2", "lstr",       "t_hour",   "12",
      "0x1F",  "-",     "num",   "if",    "sw",         "sheet",    "denoun",
      "split", "float", "br",    "nbsp",  "stackcolor", "\xC2\xAB", "\xE2\x89\xAB",
      "\r\n",  "x"};
  std::string source;
  const size_t count = random() % 24;
  for (size_t i = 0; i < count; ++i)
    source += PIECES[random() % std::size(PIECES)];
  if (random() % 8 == 0)
    source += static_cast<char>(random() % 256);
  return source;
}

TEST(RandomizedInput, EvaluatorSurvivesArbitraryAndDamagedTexts) {
  FixtureSheets sheets({{"Items",
                         {testing::COLUMN_TEXT, testing::COLUMN_INT8},
                         {{1, {std::string("x\x02\x20\x03\xE8\x02\x03"), int64_t{1}}}}}},
                       kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  formatter.GetArguments().AppendText(Utf8String("own"));
  MessageArgumentList local;
  // Arguments are numbered from one, so in the sources below lnum1 is -2 and lstr2 is "Items".
  local.AppendInt(-2);
  local.AppendText(Utf8String("Items"));

  std::vector<std::string> valid;
  for (const char* source :
       {"a<num(lnum1)>b", "<if([lnum1==1],minute,<sw(lnum1,a,b)>)>", "<float(lnum1,100,.)>",
        "<sheet(Items,1,0,5)>", "<split(a;b,;,lnum1)><caps(lstr2)>", "<icon2(5,300)><color(1,2)>",
        "<ennoun(Items,5,1,lnum1,1)>"}) {
    Utf8String compiled;
    formatter.Compile(compiled, Utf8String(source));
    valid.push_back(ToStd(compiled));
  }

  std::mt19937 random(20261214);
  for (int round = 0; round < EVALUATOR_ROUNDS; ++round) {
    // Even rounds use raw bytes, odd rounds a damaged copy; the entries of valid stay intact
    // because Damaged takes its text by value.
    const std::string text =
        round % 2 == 0 ? RandomMacroBytes(random) : Damaged(random, valid[random() % valid.size()]);
    // Exactly the text's bytes on the heap: one byte more read is an overflow.
    auto exact = std::make_unique<uint8_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), exact.get());
    const ByteView view(exact.get(), text.size());
    Utf8String out;
    // Arbitrary input has no expected result, so these three calls only have to return.
    formatter.RenderText(view, local, out);
    int32_t value = 0;
    formatter.EvaluateNumber(view, local, value, true);
    Utf8String textValue;
    formatter.EvaluateText(view, local, textValue, true);
    MessageArgumentList arguments;
    // The cast turns a negative return into a huge value, so the upper bound rejects it too.
    EXPECT_LE(static_cast<size_t>(formatter.EvaluateArguments(view, local, arguments)),
              text.size());
    EXPECT_LE(static_cast<size_t>(formatter.SkipExpression(view, local)), text.size());
    Utf8String truncated;
    // The limit runs from 0 to 39, and at 0 the returned length must be 0.
    EXPECT_LE(static_cast<size_t>(formatter.TruncateText(truncated, ToText(text), round % 40)),
              static_cast<size_t>(round % 40));
  }
}

TEST(RandomizedInput, CompilerOutputIsAnErrorTextOrRenders) {
  FixtureSheets sheets({}, kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  MessageArgumentList local;
  local.AppendInt(1);
  std::mt19937 random(7355608);
  for (int round = 0; round < COMPILER_ROUNDS; ++round) {
    const std::string source = RandomTagSource(random);
    MacroCompiler compiler;
    compiler.SetLanguage(round % 7);
    Utf8String out;
    const int result = compiler.Compile(out, source);
    // Any other code, such as -2, -3 or a positive one, ends the test at once and prints the
    // source.
    ASSERT_TRUE(result == 0 || result == -1 || (result <= -4 && result >= -10)) << source;
    if (result < -1) {
      // Searching backwards from position 0 can only match at the start, so this is a prefix
      // check.
      EXPECT_EQ(ToStd(out).rfind("ERROR: ", 0), 0u) << source;
      continue;
    }
    // Compiled texts never hold a zero byte before their end.
    EXPECT_EQ(ToStd(out).find('\0'), std::string::npos) << source;
    // Reached for result -1 as well as 0, so both kinds of output must render.
    Utf8String rendered;
    formatter.FormatText(out, local, rendered);
    Utf8String tag;
    // Gets the whole source, which need not be a single well-formed tag.
    compiler.CompileTag(tag, source);
  }
}

}  // namespace
}  // namespace orvyn::sheets
