/*
 * Checks the bytes, result codes and messages the macro compiler produces from tag syntax. Tables
 * of CompileCase go through ExpectCompiles, which compiles each source with a fresh compiler,
 * while the remaining tests call the compiler directly to check length limits, single tags, the
 * name map, nesting depth and number packing. Expected macros are spelled out byte by byte, so a
 * change to the encoding shows up here.
 */
#include "sheets/macro/macro_compiler.h"

#include <gtest/gtest.h>

#include "sheets/macro/tests/test_bytes.h"

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;
using testing::Bytes;
using testing::Hex;
using testing::ToStd;

// For a result below -1, output is the error message; otherwise it is the bytes appended,
// including the text of a warning.
struct CompileCase {
  int language;
  std::string source;
  int result;
  std::string output;
};

void ExpectCompiles(const CompileCase& c) {
  MacroCompiler compiler;
  compiler.SetLanguage(c.language);
  // The initial content shows whether Compile appended to the output or replaced it.
  Utf8String out("kept:");
  EXPECT_EQ(compiler.Compile(out, c.source), c.result) << c.source;
  // Below -1 the whole output is replaced by the error text.
  const std::string expected = c.result < -1 ? c.output : "kept:" + c.output;
  // Compared as hex because the output holds control bytes that would be unreadable in a failure
  // message.
  EXPECT_EQ(Hex(ToStd(out)), Hex(expected)) << c.source << "\n" << ToStd(out);
  if (c.result < -1) {
    EXPECT_EQ(ToStd(compiler.ErrorText()), c.output);
  }
}

// The round-trip table holds one case of each error and warning; these are the further ways in.
TEST(MacroCompiler, FurtherErrorsAndWarnings) {
  // A warning is written into the output and compiling goes on, so the tag after <foo> still
  // appears. Lengths are stored plus one: the nested warning has 37 bytes, giving 0x26 (38), and
  // with its two leading bytes the payload has 39, giving 0x28 (40).
  const CompileCase cases[] = {
      {0, "<string(lnum1)>", -8, "ERROR: mismatch parameter type ('lnum1' is not string)"},
      {0, "<num(lstr1)>", -8, "ERROR: mismatch parameter type ('lstr1' is not numeric)"},
      {0, "<string(t_hour)>", -8, "ERROR: mismatch parameter type ('t_hour' is not string)"},
      {0, "<string(stackcolor)>", -8,
       "ERROR: mismatch parameter type ('stackcolor' is not string)"},
      {0, "<if([a==b==c],x,y)>", -4, "ERROR: syntax error (no condition : 'a==b==c],x,y)>')"},
      {0, "<string(<num(1)", -7, "ERROR: syntax error (not closed : 'num(1)')"},
      // '>' inside a condition does not close the nested tag.
      {0, "x<string(<if([a>b]", -7, "ERROR: syntax error (not closed : 'if([a>b]')"},
      {0, "<num(lnum215)>", -9, "ERROR: argument index out of range ('lnum215')"},
      {0, "<num(lnum-1)>", -9, "ERROR: argument index out of range ('lnum-1')"},
      {0, "<foo(1,2)><br>", -1,
       Bytes({"<WARNING: unknown macro code ('foo')>", 0x02, 0x10, 0x01, 0x03})},
      // A warning inside a nested text stays there and does not lower the result.
      {0, "<string(<bar>)>", 0,
       Bytes({0x02, 0x29, 0x28, 0xFF, 0x26, "<WARNING: unknown macro code ('bar')>", 0x03})},
      // An error inside a nested text is the whole compile's error.
      {0, "<string(<num(x)>)>", -8, "ERROR: mismatch parameter type ('x' is not numeric)"},
  };
  for (const CompileCase& c : cases)
    ExpectCompiles(c);
}

TEST(MacroCompiler, LongNamesAndSourcesAreCutOnCharacterBoundaries) {
  MacroCompiler compiler;
  Utf8String out;
  const std::string name(200, 'z');
  EXPECT_EQ(compiler.Compile(out, "<" + name + ">"), -1);
  // The 200-letter name would not fit, so the message is cut, yet the result is still that of a
  // warning.
  EXPECT_EQ(out.ByteLength(), 127u);
  EXPECT_EQ(ToStd(out).substr(0, 34), "<WARNING: unknown macro code ('zzz");

  // Each accented letter takes two bytes, so a cut at an arbitrary byte could split one and leave
  // invalid UTF-8. The length is checked as an upper bound because the cut may have to fall one
  // byte short.
  std::string accents;
  for (int i = 0; i < 200; ++i)
    accents += "\xC3\xA9";
  out.Clear();
  EXPECT_EQ(compiler.Compile(out, "<if([" + accents + "]>"), -4);
  EXPECT_LE(out.ByteLength(), 255u);
  EXPECT_TRUE(out.IsValidUtf8());
}

TEST(MacroCompiler, TextLevelEscapesAndLineBreaks) {
  // Small numbers are stored plus one, like the lengths: 5 is 0x06, 'A' (65) is 0x42, and octal
  // 017 (15) is 0x10. In <num(5 the parameter is dropped, so the length byte is 0x01 for an empty
  // payload. In the nested case the inner macro takes 9 bytes, hence 0x0A, inside a payload of 11,
  // hence 0x0C.
  const CompileCase cases[] = {
      {0, "a\\<b", 0, "a<b"},
      {0, "a\r\nb\n", 0, "ab"},
      {0, "end\\", 0, "end"},
      {0, "<br", 0, ""},                                  // the text ends inside the name
      {0, "<num(5", 0, Bytes({0x02, 0x20, 0x01, 0x03})},  // unfinished parameter dropped
      {0, "<num(5)", 0, Bytes({0x02, 0x20, 0x02, 0x06, 0x03})},
      {0, "<color=7>", 0, Bytes({0x02, 0x13, 0x02, 0x08, 0x03})},
      {0, "<num('A')>", 0, Bytes({0x02, 0x20, 0x02, 0x42, 0x03})},
      {0, "<num(0x1F)><num(017)><num(0b101)>", 0,
       Bytes({0x02, 0x20, 0x02, 0x20, 0x03, 0x02, 0x20, 0x02, 0x10, 0x03, 0x02, 0x20, 0x02, 0x06,
              0x03})},
      {0, "<num(t_hour12)><num(stackcolor)><num(gnum3)>", 0,
       Bytes({0x02, 0x20, 0x02, 0xDB, 0x03, 0x02, 0x20, 0x02, 0xEC, 0x03, 0x02, 0x20, 0x03, 0xE9,
              0x04, 0x03})},
      {0, "<string(gstr2)><string(lnum)>", -8,
       "ERROR: mismatch parameter type ('lnum' is not string)"},
      // An escaped '>' inside a nested tag does not close it.
      {0, "<string(<string(a\\>b)>)>", 0,
       Bytes({0x02, 0x29, 0x0C, 0xFF, 0x0A, 0x02, 0x29, 0x06, 0xFF, 0x04, "a>b", 0x03, 0x03})},
      // A '<' inside a condition is an operator, not a nested tag.
      {0, "<if([lnum1<2],a,b)>", 0,
       Bytes({0x02, 0x08, 0x0B, 0xE3, 0xE8, 0x02, 0x03, 0xFF, 0x02, 'a', 0xFF, 0x02, 'b', 0x03})},
      // A condition without ']' ends with the text, never past it.
      {0, "<if([lnum1>=2", 0, Bytes({0x02, 0x08, 0x05, 0xE0, 0xE8, 0x02, 0x03, 0x03})},
  };
  for (const CompileCase& c : cases)
    ExpectCompiles(c);
}

TEST(MacroCompiler, LanguagePasses) {
  // A macro with an empty payload, which the language passes put in place of certain spaces.
  const std::string nbsp = Bytes({0x02, 0x1D, 0x01, 0x03});
  // The same quotes turn into different marks by language, and languages 0 and 7 leave the text
  // alone. An escaped quote stays straight, and the spaces before "..." and inside ordinary
  // phrases are kept.
  const CompileCase cases[] = {
      {2, "say \"hi\" .", 0, "say \xE2\x80\x9Chi\xE2\x80\x9D" + nbsp + "."},
      {2, "wait ...", 0, "wait ..."},
      {2, "it's", 0, "it's"},
      {1, "\"a\" 'b'", 0,
       "\xE2\x80\x9C"
       "a\xE2\x80\x9D \xE2\x80\x98"
       "b\xE2\x80\x99"},
      {5, "'x'", 0, "\xE2\x80\x98x\xE2\x80\x99"},
      {3, "\"Ja\" .", 0, "\xE2\x80\x9EJa\xE2\x80\x9C" + nbsp + "."},
      {3, "\\\"x", 0, "\"x"},
      {3, "a\\<b", 0, "a<b"},
      {4, "Oui ! Non ? a:b c ;", 0, "Oui" + nbsp + "! Non" + nbsp + "? a:b c" + nbsp + ";"},
      {4, "\xC2\xAB mot \xC2\xBB", 0, "\xC2\xAB" + nbsp + "mot" + nbsp + "\xC2\xBB"},
      {4, "\xE2\x89\xAA x \xE2\x89\xAB", 0, "\xE2\x89\xAA" + nbsp + "x" + nbsp + "\xE2\x89\xAB"},
      {0, "say \"hi\" .", 0, "say \"hi\" ."},
      {7, "say \"hi\" .", 0, "say \"hi\" ."},
  };
  for (const CompileCase& c : cases)
    ExpectCompiles(c);
}

TEST(MacroCompiler, CompileTagCompilesOneTagWithoutThePass) {
  MacroCompiler compiler;
  // A language with a pass is chosen on purpose: the quotes and the space before the full stop
  // would show if the pass ran.
  compiler.SetLanguage(2);
  Utf8String out;
  EXPECT_EQ(compiler.CompileTag(out, "<br> \"rest\" ."), 0);
  EXPECT_EQ(Hex(ToStd(out)), Hex(Bytes({0x02, 0x10, 0x01, 0x03})));
  out.Clear();
  EXPECT_EQ(compiler.CompileTag(out, "<num(x)>"), -8);
  // Unlike Compile, an error leaves the output as it was; the message is available from ErrorText
  // alone.
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(ToStd(compiler.ErrorText()), "ERROR: mismatch parameter type ('x' is not numeric)");
  EXPECT_EQ(compiler.CompileTag(out, "no tag"), 0);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(MacroCompiler, NameMapHoldsEveryTag) {
  MacroCompiler compiler;
  // Aliases count as entries of their own, so adding a tag or an alias changes this number.
  EXPECT_EQ(compiler.NameMap().size(), 40u);
  const auto& sw = compiler.NameMap().at(Utf8String("sw"));
  EXPECT_EQ(sw.code, compiler.NameMap().at(Utf8String("switch")).code);
  // Two texts and a number, the order in which HandleSplit reads its payload.
  EXPECT_EQ(compiler.NameMap().at(Utf8String("split")).signature, "ssn");
  EXPECT_EQ(compiler.NameMap().at(Utf8String("--")).code, 0x1F);
  EXPECT_EQ(compiler.GetLanguage(), MACRO_LANGUAGE_NONE);
}

TEST(MacroCompiler, DeepNestingFailsCleanly) {
  // 2000 properly closed levels, so depth is the sole reason to refuse the source.
  std::string source;
  for (int i = 0; i < 2000; ++i)
    source += "<string(";
  for (int i = 0; i < 2000; ++i)
    source += ")>";
  MacroCompiler compiler;
  Utf8String out;
  EXPECT_EQ(compiler.Compile(out, source), MACRO_COMPILE_TOO_DEEP);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test; the quoted source after it is not compared.
  EXPECT_EQ(ToStd(out).rfind("ERROR: syntax error (nested too deeply : '", 0), 0u);
}

TEST(MacroCompiler, PackedHelpers) {
  MacroCompiler compiler;
  Utf8String out;
  // 300 is 0x012C and too large for the one-byte form, so a marker precedes its two bytes, high
  // byte first. The text "0x10" is 16 and fits in one byte as 0x11.
  compiler.AppendPackedInt(out, 300);
  compiler.AppendNumberText(out, Utf8String("0x10"));
  EXPECT_EQ(Hex(ToStd(out)), Hex(Bytes({0xF2, 0x01, 0x2C, 0x11})));
}

}  // namespace
}  // namespace orvyn::sheets
