// One table from tag source to compiled bytes to rendered text, through the formatter's
// compiler and evaluator.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "sheets/macro/sheet_text_formatter.h"
#include "sheets/macro/tests/compile_and_render.h"
#include "sheets/macro/tests/sheet_fixture.h"
#include "sheets/macro/tests/test_bytes.h"

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;
using testing::Bytes;
using testing::CompileAndRender;
using testing::FixtureSheet;
using testing::FixtureSheets;
using testing::Hex;
using testing::ToStd;
using testing::ToText;

using Argument = std::variant<int32_t, const char*>;

// One row of the table. The bytes serve twice, as the expected output of the compiler and as the
// input of the formatter, so the two halves are checked against the same encoding.
struct RoundTrip {
  const char* source;
  std::string bytes;
  // These become the local list, read as lnum and lstr. The alternative held in the variant sets
  // the type, so "12" stays a text and lnum1 gives 0 for it.
  std::vector<Argument> arguments;
  // The text expected after formatting, including what was appended before a failure.
  std::string rendered;
  // The result FormatText should return: 1 for success, 0 when a macro fails.
  int result = 1;
};

// Keeps the order of the vector, so its first element is what lnum1 or lstr1 refers to.
MessageArgumentList MakeList(const std::vector<Argument>& arguments) {
  MessageArgumentList list;
  for (const Argument& argument : arguments) {
    if (std::holds_alternative<int32_t>(argument)) {
      list.AppendInt(std::get<int32_t>(argument));
    } else {
      list.AppendText(Utf8String(std::get<const char*>(argument)));
    }
  }
  return list;
}

// "Items": row 2's text uses its own first argument; row 3 pulls row 2 in through a sheet macro.
std::vector<FixtureSheet> ItemSheets() {
  // Column 0 is text, column 1 a 16-bit integer. The macro in row 3 has a payload of 7 + 3 = 10
  // bytes, stored as 0x0B: the sheet name, then 03 for row 2, 01 for column 0 and 0A for an
  // argument of 9. Row 3 therefore shows "[Potion x9]" whatever its caller passes.
  return {{"Items",
           {testing::COLUMN_TEXT, testing::COLUMN_INT16},
           {{2, {Bytes({"Potion x", 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03}), int64_t{-5}}},
            {3,
             {Bytes({"[", 0x02, 0x28, 0x0B, 0xFF, 0x06, "Items", 0x03, 0x01, 0x0A, 0x03, "]"}),
              int64_t{7}}}}}};
}

// The compiled form of the nbsp tag. The English language pass puts it in place of the space
// before a full stop, which is why an expected byte string below needs it without any tag in the
// source.
const std::string NBSP = Bytes({0x02, 0x1D, 0x01, 0x03});

// Covers the compiler and the evaluator together. A compile error replaces the whole output: for
// "x<string(<num(1)" even the leading x is gone. An unknown tag is milder, since its warning is
// written in place and the text around it stays. Both end up as plain text, so formatting them
// succeeds and shows the message unchanged.
TEST(MacroRoundTrip, SourceToBytesToText) {
  // In the first if case the payload is 4 bytes of condition, 8 for "minute" and 9 for "minutes",
  // 21 in total and stored as 0x16. Switch choices count from 1: 2 picks "KB", -4 falls back to
  // the first choice, and 3 out of two fails with 0 while keeping the "x". Layout macros are
  // written again with their arguments worked out, so wait with lnum1 = 70 comes back holding
  // 0x47, and color(5,6) keeps just its first number. Split also counts from 1, but a part past
  // the end is empty and no failure.
  const RoundTrip cases[] = {
      // numbers and arguments
      {"a<num(lnum1)>b", Bytes({'a', 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03, 'b'}), {7}, "a7b"},
      {"a<num(lnum1)>b", Bytes({'a', 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03, 'b'}), {}, "a0b"},
      {"<num(lnum1)>", Bytes({0x02, 0x20, 0x03, 0xE8, 0x02, 0x03}), {"12"}, "0"},
      {"<num(-42)>", Bytes({0x02, 0x20, 0x06, 0xFE, 0xFF, 0xFF, 0xFF, 0xD6, 0x03}), {}, "-42"},
      {"<hex(lnum1)>", Bytes({0x02, 0x21, 0x03, 0xE8, 0x02, 0x03}), {255}, "0x000000FF"},
      {"<kilo(lnum1,\\,)>",
       Bytes({0x02, 0x22, 0x06, 0xE8, 0x02, 0xFF, 0x02, ',', 0x03}),
       {1234567},
       "1,234,567"},
      {"<byte(lnum1)>", Bytes({0x02, 0x23, 0x03, 0xE8, 0x02, 0x03}), {1536}, "1.5K"},
      {"<byte(lnum1)>", Bytes({0x02, 0x23, 0x03, 0xE8, 0x02, 0x03}), {2047}, "2.0K"},
      {"<sec(lnum1)>", Bytes({0x02, 0x24, 0x03, 0xE8, 0x02, 0x03}), {7}, "07"},
      {"<time(lnum1,:)>",
       Bytes({0x02, 0x25, 0x06, 0xE8, 0x02, 0xFF, 0x02, ':', 0x03}),
       {3725},
       "1:02:05"},
      {"<float(lnum1,100,.)>",
       Bytes({0x02, 0x26, 0x07, 0xE8, 0x02, 0x65, 0xFF, 0x02, 0x2E, 0x03}),
       {12345},
       "123.45"},
      {"<float(lnum1,100,.)>",
       Bytes({0x02, 0x26, 0x07, 0xE8, 0x02, 0x65, 0xFF, 0x02, 0x2E, 0x03}),
       {-12345},
       "-123.45"},
      {"<num(gnum1)>", Bytes({0x02, 0x20, 0x03, 0xE9, 0x02, 0x03}), {}, "99"},
      {"<string(gstr2)>", Bytes({0x02, 0x29, 0x03, 0xEB, 0x03, 0x03}), {}, "global"},
      // conditions and choices
      {"<if([lnum1==1],minute,minutes)>",
       Bytes({0x02, 0x08, 0x16, 0xE4, 0xE8, 0x02, 0x02, 0xFF, 0x07, "minute", 0xFF, 0x08, "minutes",
              0x03}),
       {1},
       "minute"},
      {"<if([lnum1==1],minute,minutes)>",
       Bytes({0x02, 0x08, 0x16, 0xE4, 0xE8, 0x02, 0x02, 0xFF, 0x07, "minute", 0xFF, 0x08, "minutes",
              0x03}),
       {2},
       "minutes"},
      {"<if([lstr1==on],<num(lnum2)>,off)>",
       Bytes({0x02, 0x08, 0x15, 0xE4, 0xEA, 0x02, 0xFF, 0x03, "on",  0xFF, 0x07,
              0x02, 0x20, 0x03, 0xE8, 0x03, 0x03, 0xFF, 0x04, "off", 0x03}),
       {"on", 5},
       "5"},
      {"Size: <switch(lnum2,Byte,KB,MB,GB)>",
       Bytes({"Size: ", 0x02, 0x09, 0x15, 0xE8, 0x03, 0xFF, 0x05, "Byte", 0xFF, 0x03, "KB", 0xFF,
              0x03, "MB", 0xFF, 0x03, "GB", 0x03}),
       {0, 2},
       "Size: KB"},
      {"<sw(lnum1,a,b)>",
       Bytes({0x02, 0x09, 0x09, 0xE8, 0x02, 0xFF, 0x02, 'a', 0xFF, 0x02, 'b', 0x03}),
       {-4},
       "a"},
      {"x<sw(lnum1,a,b)>",
       Bytes({'x', 0x02, 0x09, 0x09, 0xE8, 0x02, 0xFF, 0x02, 'a', 0xFF, 0x02, 'b', 0x03}),
       {3},
       "x",
       0},  // past the last case
      // layout macros
      {"A<br>B", Bytes({'A', 0x02, 0x10, 0x01, 0x03, 'B'}), {}, "A\nB"},
      {"A<nbsp>B", Bytes({'A', 0x02, 0x1D, 0x01, 0x03, 'B'}), {}, "A B"},
      {"<wait(lnum1)>",
       Bytes({0x02, 0x11, 0x03, 0xE8, 0x02, 0x03}),
       {70},
       Bytes({0x02, 0x11, 0x02, 0x47, 0x03})},
      {"<icon(300)>",
       Bytes({0x02, 0x12, 0x04, 0xF2, 0x01, 0x2C, 0x03}),
       {},
       Bytes({0x02, 0x12, 0x04, 0xF2, 0x01, 0x2C, 0x03})},
      {"<scale(2)>",
       Bytes({0x02, 0x18, 0x02, 0x03, 0x03}),
       {},
       Bytes({0x02, 0x18, 0x02, 0x03, 0x03})},
      {"<color(5,6)>",
       Bytes({0x02, 0x13, 0x03, 0x06, 0x07, 0x03}),
       {},
       Bytes({0x02, 0x13, 0x02, 0x06, 0x03})},
      {"<color(stackcolor)>",
       Bytes({0x02, 0x13, 0x02, 0xEC, 0x03}),
       {},
       Bytes({0x02, 0x13, 0x02, 0xEC, 0x03})},
      {"<edgecolor(lnum1,1)>",
       Bytes({0x02, 0x14, 0x04, 0xE8, 0x02, 0x02, 0x03}),
       {9},
       Bytes({0x02, 0x14, 0x02, 0x0A, 0x03})},
      {"<shadowcolor(4)>",
       Bytes({0x02, 0x15, 0x02, 0x05, 0x03}),
       {},
       Bytes({0x02, 0x15, 0x02, 0x05, 0x03})},
      {"<icon2(5,300)>",
       Bytes({0x02, 0x1E, 0x05, 0x06, 0xF2, 0x01, 0x2C, 0x03}),
       {},
       Bytes({0x02, 0x1E, 0x05, 0x06, 0xF2, 0x01, 0x2C, 0x03})},
      // macros nobody here handles pass through
      {"<bold(1)>",
       Bytes({0x02, 0x19, 0x02, 0x02, 0x03}),
       {},
       Bytes({0x02, 0x19, 0x02, 0x02, 0x03})},
      {"<key><-><-->",
       Bytes({0x02, 0x17, 0x01, 0x03, 0x02, 0x16, 0x01, 0x03, 0x02, 0x1F, 0x01, 0x03}),
       {},
       Bytes({0x02, 0x17, 0x01, 0x03, 0x02, 0x16, 0x01, 0x03, 0x02, 0x1F, 0x01, 0x03})},
      {"<italic(1)><edge(1,2)><shadow(1,2)>",
       Bytes({0x02, 0x1A, 0x02, 0x02, 0x03, 0x02, 0x1B, 0x03, 0x02, 0x03, 0x03, 0x02, 0x1C, 0x03,
              0x02, 0x03, 0x03}),
       {},
       Bytes({0x02, 0x1A, 0x02, 0x02, 0x03, 0x02, 0x1B, 0x03, 0x02, 0x03, 0x03, 0x02, 0x1C, 0x03,
              0x02, 0x03, 0x03})},
      {"<settime(0)>", Bytes({0x02, 0x07, 0x02, 0x01, 0x03}), {}, "", 0},
      // texts
      {"<string(lstr1)>", Bytes({0x02, 0x29, 0x03, 0xEA, 0x02, 0x03}), {"path/a b"}, "path/a b"},
      {"<caps(lstr1)>",
       Bytes({0x02, 0x2A, 0x03, 0xEA, 0x02, 0x03}),
       {"h\xC3\xA9llo"},
       "H\xC3\x89LLO"},
      {"<head(lstr1)>",
       Bytes({0x02, 0x2B, 0x03, 0xEA, 0x02, 0x03}),
       {"hello world"},
       "Hello world"},
      {"<headall(lstr1)>",
       Bytes({0x02, 0x2D, 0x03, 0xEA, 0x02, 0x03}),
       {"lord of the rings"},
       "Lord of the Rings"},
      {"<lower(lstr1)>",
       Bytes({0x02, 0x2F, 0x03, 0xEA, 0x02, 0x03}),
       {"\xC3\x80"
        "B"},
       "\xC3\xA0"
       "b"},
      {"<split(a;b;c,;,2)>",
       Bytes({0x02, 0x2C, 0x0C, 0xFF, 0x06, "a;b;c", 0xFF, 0x02, ';', 0x03, 0x03}),
       {},
       "b"},
      {"<split(a;b;c,;,9)>",
       Bytes({0x02, 0x2C, 0x0C, 0xFF, 0x06, "a;b;c", 0xFF, 0x02, ';', 0x0A, 0x03}),
       {},
       ""},
      // sheet cells
      {"<sheet(Items,2,0,5)>",
       Bytes({0x02, 0x28, 0x0B, 0xFF, 0x06, "Items", 0x03, 0x01, 0x06, 0x03}),
       {},
       "Potion x5"},
      {"<sheet(Items,3,0,lnum1)>",
       Bytes({0x02, 0x28, 0x0C, 0xFF, 0x06, "Items", 0x04, 0x01, 0xE8, 0x02, 0x03}),
       {4},
       "[Potion x9]"},
      {"<sheet(Items,2,1)>",
       Bytes({0x02, 0x28, 0x0A, 0xFF, 0x06, "Items", 0x03, 0x02, 0x03}),
       {},
       "-5"},
      {"<sheet(Items,8,0)>",
       Bytes({0x02, 0x28, 0x0A, 0xFF, 0x06, "Items", 0x09, 0x01, 0x03}),
       {},
       "",
       0},
      // the language pass of the manager's language (English)
      {"say \"hi\" .",
       "say \xE2\x80\x9Chi\xE2\x80\x9D" + NBSP + ".",
       {},
       "say \xE2\x80\x9Chi\xE2\x80\x9D ."},
      {"a\\<b\r\n", "a<b", {}, "a<b"},
      // compiler errors and warnings: the output is the English text
      {"<num(abc)>",
       "ERROR: mismatch parameter type ('abc' is not numeric)",
       {},
       "ERROR: mismatch parameter type ('abc' is not numeric)"},
      {"<string(12)>",
       "ERROR: mismatch parameter type ('12' is not string)",
       {},
       "ERROR: mismatch parameter type ('12' is not string)"},
      {"<if([==1],a,b)>",
       "ERROR: syntax error (no left param : '==1],a,b)>')",
       {},
       "ERROR: syntax error (no left param : '==1],a,b)>')"},
      {"<if([a==],x,y)>",
       "ERROR: syntax error (no right param : 'a==],x,y)>')",
       {},
       "ERROR: syntax error (no right param : 'a==],x,y)>')"},
      {"<if([a],x,y)>",
       "ERROR: syntax error (no condition : 'a],x,y)>')",
       {},
       "ERROR: syntax error (no condition : 'a],x,y)>')"},
      {"x<string(<num(1)",
       "ERROR: syntax error (not closed : 'num(1)')",
       {},
       "ERROR: syntax error (not closed : 'num(1)')"},
      {"<num(lnum300)>",
       "ERROR: argument index out of range ('lnum300')",
       {},
       "ERROR: argument index out of range ('lnum300')"},
      {"a<foo>b",
       "a<WARNING: unknown macro code ('foo')>b",
       {},
       "a<WARNING: unknown macro code ('foo')>b"},
  };

  // The language matters here: curly quotes, the space before the full stop and the small words in
  // "Lord of the Rings" follow English rules.
  FixtureSheets sheets(ItemSheets(), kSheetLanguageEnglish);
  ASSERT_TRUE(sheets.opened);
  SheetTextFormatter formatter(*sheets.manager);
  // These are the formatter's own arguments, which gnum1 and gstr2 read. They stay in place for
  // the whole table, while the local list is built anew for each row.
  formatter.GetArguments().AppendInt(99);
  formatter.GetArguments().AppendText(Utf8String("global"));
  // One formatter serves the whole table, so a row that fails to compile or render must leave
  // nothing behind that changes the next.
  for (const RoundTrip& c : cases) {
    Utf8String compiled;
    formatter.Compile(compiled, Utf8String(c.source));
    EXPECT_EQ(Hex(ToStd(compiled)), Hex(c.bytes)) << c.source;
    Utf8String rendered;
    // Formats the expected bytes and not the compiled ones, so a compiler mismatch does not also
    // show up as a rendering failure.
    EXPECT_EQ(formatter.FormatText(ToText(c.bytes), MakeList(c.arguments), rendered), c.result)
        << c.source;
    // Compared as hex because rendered text can still hold macro frames with control bytes; the
    // plain text is added to the message for reading.
    EXPECT_EQ(Hex(ToStd(rendered)), Hex(c.rendered)) << c.source << "\n" << ToStd(rendered);
  }
}

TEST(SheetTextFormatter, LetterCasesFollowTheManagersLanguage) {
  // The same source gives different capitals per language. French drops the accent from a raised
  // letter, so "été" starts with a plain E, where English keeps it as É. English leaves "of" and
  // "the" small inside a title, while French and German raise them too.
  const struct {
    int language;
    const char* source;
    const char* text;
    const char* rendered;
  } cases[] = {
      {kSheetLanguageFrench, "<head(lstr1)>", "\xC3\xA9t\xC3\xA9", "Et\xC3\xA9"},
      {kSheetLanguageFrench, "<headall(lstr1)>", "\xC3\xA9t\xC3\xA9 \xC3\xA0 of the",
       "Et\xC3\xA9 A Of The"},
      {kSheetLanguageEnglish, "<head(lstr1)>", "\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
      {kSheetLanguageGerman, "<headall(lstr1)>", "lord of the rings", "Lord Of The Rings"},
  };
  for (const auto& c : cases) {
    // No sheets are needed, since the manager is here just to supply the language. Manager and
    // formatter are built anew for each case, because the language belongs to the manager.
    FixtureSheets sheets({}, c.language);
    SheetTextFormatter formatter(*sheets.manager);
    MessageArgumentList arguments;
    arguments.AppendText(Utf8String(c.text));
    const auto rendered = CompileAndRender(formatter, c.source, arguments);
    EXPECT_EQ(rendered.result, 1);
    EXPECT_EQ(rendered.text, c.rendered) << c.language << " " << c.source;
  }
}

TEST(SheetTextFormatter, FormatCellColumnsAndTypes) {
  FixtureSheets sheets(
      {{"Cells",
        {testing::COLUMN_TEXT, testing::COLUMN_TEXT, testing::COLUMN_INT8, testing::COLUMN_UINT8,
         testing::COLUMN_INT16, testing::COLUMN_UINT16, testing::COLUMN_INT32,
         testing::COLUMN_UINT32, testing::COLUMN_FLOAT},
        {{1,
          {std::string("first"), Bytes({"second ", 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03}),
           int64_t{-3}, int64_t{200}, int64_t{-300}, int64_t{60000}, int64_t{-70000},
           int64_t{4000000000}, int64_t{0x3F800000}}}}}},
      kSheetLanguageEnglish);
  ASSERT_TRUE(sheets.opened);
  // Makes column 1 the one that DEFAULT_COLUMN, GetRowText and FormatNoun read below.
  sheets.manager->GetSheet("Cells")->SetDefaultColumn(1);
  SheetTextFormatter formatter(*sheets.manager);
  // The own list holds 42 and the local one 8, so the number in the text of column 1 shows which
  // list a call used.
  formatter.GetArguments().AppendInt(42);
  MessageArgumentList local;
  local.AppendInt(8);
  // A negative column is the bitwise complement of an index, so -1 means 0 and -2 means 1. Result
  // 0 says that the sheet or row was not found, and -1 that the row exists but the column is
  // absent or has no text form. The unsigned 4000000000 prints as 4000000000 - 4294967296 =
  // -294967296.
  const struct {
    const char* sheet;
    uint32_t row;
    int32_t column;
    int result;
    const char* text;
  } cases[] = {
      {"Cells", 1, 0, 1, "first"},
      {"Cells", 1, -1, 1, "first"},  // ~0
      {"Cells", 1, -2, 1, "second 8"},
      {"Cells", 1, TextFormatter::DEFAULT_COLUMN, 1, "second 8"},
      {"Cells", 1, 2, 1, "-3"},
      {"Cells", 1, 3, 1, "200"},
      {"Cells", 1, 4, 1, "-300"},
      {"Cells", 1, 5, 1, "60000"},
      {"Cells", 1, 6, 1, "-70000"},
      {"Cells", 1, 7, 1, "-294967296"},  // a uint32 cell prints in its signed form
      {"Cells", 1, 8, -1, "kept"},       // a float has no text form
      {"Cells", 1, 9, -1, "kept"},       // no such column
      {"Cells", 1, 1000, -1, "kept"},
      {"Cells", 2, 0, 0, "kept"},    // no such row
      {"Nothing", 1, 0, 0, "kept"},  // no such sheet
  };
  for (const auto& c : cases) {
    // Starting with text in the output shows how a call treats it: appended to, replaced or left
    // alone.
    Utf8String out("kept");
    const int result = formatter.FormatCell(Utf8String(c.sheet), c.row, c.column, local, out);
    EXPECT_EQ(result, c.result) << c.sheet << " " << c.row << " " << c.column;
    // Text cells append to the output, so "kept" stays in front. Integer cells, columns 2 to 7,
    // replace it. On failure the output is untouched, and the table lists "kept" itself.
    const std::string expected = c.result == 1 && c.column >= 2 && c.column <= 7
                                     ? std::string(c.text)
                                     : (c.result == 1 ? "kept" + std::string(c.text) : c.text);
    EXPECT_EQ(ToStd(out), expected) << c.column;
  }
  // Rows through the own arguments.
  Utf8String row;
  EXPECT_EQ(ToStd(formatter.GetRowText(row, Utf8String("Cells"), 1)), "second 42");
  // The row string still holds "second 42" from the call before, so this also shows that a missing
  // row empties the output.
  EXPECT_EQ(ToStd(formatter.GetRowText(row, Utf8String("Cells"), 9)), "");
  Utf8String noun;
  // In English a noun is the plain text of the default column, filled from the own arguments,
  // hence 42.
  EXPECT_TRUE(formatter.FormatNoun(Utf8String("Cells"), 1, noun));
  EXPECT_EQ(ToStd(noun), "second 42");
}

TEST(SheetTextFormatter, TruncateTextKeepsWholeUnits) {
  FixtureSheets sheets({}, kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  // The payload is 3 + 207 = 210 bytes, over the one-byte limit of 206, so its length takes the
  // form F0 D2. The whole macro is 4 + 210 + 1 = 215 bytes.
  const std::string longMacro =
      Bytes({0x02, 0x29, 0xF0, 0xD2, 0xFF, 0xF0, 0xCF}) + std::string(207, 'x') + Bytes({0x03});
  // The limit counts bytes, and a unit that does not fit is dropped whole. "ab" plus a 4-byte
  // frame needs 6, so a limit of 5 keeps 2 bytes. The three-byte character after "a" needs a limit
  // of 4. A stray 0x80 is copied as one byte, whereas a character or macro cut short by the end of
  // the text stops the copy.
  const struct {
    std::string text;
    size_t limit;
    std::string kept;
  } cases[] = {
      {Bytes({"ab", 0x02, 0x10, 0x01, 0x03, "c"}), 5, "ab"},
      {Bytes({"ab", 0x02, 0x10, 0x01, 0x03, "c"}), 6, Bytes({"ab", 0x02, 0x10, 0x01, 0x03})},
      {Bytes({"ab", 0x02, 0x10, 0x01, 0x03, "c"}), 100, Bytes({"ab", 0x02, 0x10, 0x01, 0x03, "c"})},
      {"a\xE3\x81\x82"
       "b",
       3, "a"},
      {"a\xE3\x81\x82"
       "b",
       4, "a\xE3\x81\x82"},
      {"a" + longMacro + "z", 200, "a"},  // the packed length is read, not assumed one byte
      {"a" + longMacro + "z", 1 + longMacro.size(), "a" + longMacro},
      {Bytes({"a", 0x80, "b"}), 3, Bytes({"a", 0x80, "b"})},
      {Bytes({"a", 0x02, 0x10, 0x05, 0x03}), 10, "a"},  // a broken macro ends the copy
      {"a\xE3\x81", 10, "a"},                           // a character cut short
  };
  for (const auto& c : cases) {
    // The old content must be gone afterwards, and the return value is the number of bytes kept.
    Utf8String out("old");
    EXPECT_EQ(formatter.TruncateText(out, ToText(c.text), c.limit), static_cast<int>(c.kept.size()))
        << Hex(c.text);
    EXPECT_EQ(Hex(ToStd(out)), Hex(c.kept));
  }
}

// A small phrase table for the fixed tag: ids 1 and 2 both name the "Items" sheet, and 2 is marked
// as a noun, so the two paths can be compared on the same row.
class TablePhrases : public PhraseProvider {
 public:
  std::optional<Utf8String> Lookup(int32_t phraseId, bool& isNoun) override {
    // Set before the lookup result is decided, so the flag has a defined value for unknown ids as
    // well.
    isNoun = phraseId == 2;
    if (phraseId == 1 || phraseId == 2)
      return Utf8String("Items");
    return std::nullopt;
  }
  // Prefix and suffix go around a phrase that was found; an unknown id shows neither.
  Utf8String Prefix() override { return Utf8String("<<"); }
  Utf8String Suffix() override { return Utf8String(">>"); }
};

TEST(SheetTextFormatter, FixedPhrasesGoThroughTheProvider) {
  FixtureSheets sheets(ItemSheets(), kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  MessageArgumentList local;
  local.AppendInt(3);
  // The first number is the phrase id, the second the row. Phrase 1 passes the local arguments on,
  // so row 2 shows x3. The noun path does not: it uses the formatter's own list, which is empty
  // here, and shows x0. A missing row fails the macro and stops the text before the closing
  // bracket.
  const struct {
    const char* source;
    int result;
    const char* rendered;
  } cases[] = {
      {"[<fixed(1,2)>]", 1, "[<<Potion x3>>]"},
      {"[<fixed(1,9)>]", 0, "["},                // missing row: the macro fails
      {"[<fixed(7,2)>]", 1, "[]"},               // unknown phrase: nothing to show
      {"[<fixed(2,2)>]", 1, "[<<Potion x0>>]"},  // a noun row in English is its cell
  };
  // Runs before a provider is set. The fixed tag then adds nothing and succeeds, even for the row
  // that fails later.
  for (const auto& c : cases) {
    const auto rendered = CompileAndRender(formatter, c.source, local);
    EXPECT_EQ(rendered.result, 1) << "without a provider";
    EXPECT_EQ(rendered.text, "[]");
  }
  TablePhrases phrases;
  // The formatter is handed a pointer, so the provider has to stay alive during the loop that
  // follows.
  formatter.SetPhraseProvider(&phrases);
  for (const auto& c : cases) {
    const auto rendered = CompileAndRender(formatter, c.source, local);
    EXPECT_EQ(rendered.result, c.result) << c.source;
    EXPECT_EQ(rendered.text, c.rendered) << c.source;
  }
}

TEST(SheetTextFormatter, CompileTagUsesNoLanguagePass) {
  FixtureSheets sheets({}, kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  Utf8String out("old");
  // Just the tag is compiled: the quotes and the full stop after it leave no trace, and the old
  // content of the output is replaced.
  formatter.CompileTag(out, Utf8String("<num(lnum1)> \"x\" ."));
  EXPECT_EQ(Hex(ToStd(out)), Hex(Bytes({0x02, 0x20, 0x03, 0xE8, 0x02, 0x03})));
}

TEST(SheetTextFormatter, FormatTextIntoItsOwnText) {
  FixtureSheets sheets({}, kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  // The long tail of 80 letters makes the append add many bytes, so the text is likely to need a
  // larger buffer while its own bytes are still the source.
  Utf8String text =
      ToText(Bytes({"ab", 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03}) + std::string(80, 'c'));
  MessageArgumentList local;
  local.AppendInt(5);
  // Input and output are the same object. The formatter has to read the text as it was at the
  // start, or it would run on into what it has just appended.
  EXPECT_EQ(formatter.FormatText(text, local, text), 1);
  // The output is appended to, so the unrendered original comes first and the rendered copy, with
  // 5 for lnum1, follows it.
  EXPECT_EQ(ToStd(text), Bytes({"ab", 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03}) + std::string(80, 'c') +
                             "ab5" + std::string(80, 'c'));
}

// A cell that pulls itself in fails at the nesting limit instead of overflowing the stack.
TEST(SheetTextFormatter, SelfReferencingCellFails) {
  // The cell's macro asks for row 1, column 0 of "Loop", which is the cell itself. The sheet name
  // takes 6 bytes and the two numbers 2, so the payload of 8 is stored as 0x09.
  FixtureSheets sheets(
      {{"Loop",
        {testing::COLUMN_TEXT},
        {{1, {Bytes({"x", 0x02, 0x28, 0x09, 0xFF, 0x05, "Loop", 0x02, 0x01, 0x03})}}}}},
      kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  Utf8String out;
  // The failure at the deepest level passes up through the enclosing cells, so the outermost call
  // reports 0 as well.
  EXPECT_EQ(formatter.FormatRow(Utf8String("Loop"), 1, out), 0);
}

}  // namespace
}  // namespace orvyn::sheets
