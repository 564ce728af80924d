/*
 * Tests the sheet build from manifest and source texts to output bytes and error messages. Build
 * parses kManifest and hands BuildSheets a reader that looks names up in a map, so no source files
 * are needed; BuildError runs the same path and returns the message of the thrown fault. The last
 * two tests call the source and manifest parsers directly.
 */
#include "tools/sheetc/sheet_build.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tools/sheetc/sheet_build_error.h"
#include "tools/sheetc/sheet_manifest.h"
#include "tools/sheetc/sheet_source_file.h"

namespace orvyn::tools {
namespace {

// One sheet with ids 10 to 19, two rows and two languages. The exception lets row 12 of the French
// page use other arguments than the English one, which kFrench depends on.
constexpr const char* kManifest =
    "# test sheets\n"
    "list root.exl\n"
    "language en 2\n"
    "language fr 4\n"
    "sheet Notes id=0 columns=1 first=10 span=10 rows=2 header-languages=2,4\n"
    "argument-exception Notes 12 fr\n";

using Sources = std::map<std::string, std::string>;

std::vector<SheetBuildOutput> Build(const Sources& sources, const SheetDefines& defines = {}) {
  const SheetManifest manifest = ParseSheetManifest(kManifest, "test.manifest");
  return BuildSheets(
      manifest,
      [&](const std::string& name) {
        const auto found = sources.find(name);
        // Throws the builder's own error type, so that BuildError catches a missing source like
        // other faults.
        if (found == sources.end())
          throw SheetBuildError("no file " + name);
        return found->second;
      },
      defines);
}

// Returns an empty string when the build succeeds. No expected message is found in that, so a
// fault that goes unnoticed fails its case.
std::string BuildError(const Sources& sources, const SheetDefines& defines = {}) {
  try {
    Build(sources, defines);
  } catch (const SheetBuildError& error) {
    return error.what();
  }
  return "";
}

// Row 12 takes no argument in English but lnum2 in French: without the argument-exception of
// kManifest this pair would not build.
const std::string kEnglish = "10\tSee <num(lnum1)> files.\n12\tDone.\n";
const std::string kFrench = "10\tVoir <num(lnum1)> fichiers.\n12\tFini <num(lnum2)> !\n";

TEST(SheetBuild, WritesTheListTheHeaderAndAPagePerLanguage) {
  // Four outputs: the list, one header and one page for each of the two languages.
  const auto outputs = Build({{"Notes_en.txt", kEnglish}, {"Notes_fr.txt", kFrench}});
  ASSERT_EQ(outputs.size(), 4u);
  EXPECT_EQ(outputs[0].fileName, "root.exl");
  EXPECT_EQ(std::string(outputs[0].bytes.begin(), outputs[0].bytes.end()), "EXLT,2\r\nNotes,0\r\n");
  EXPECT_EQ(outputs[1].fileName, "Notes.exh");
  EXPECT_EQ(outputs[2].fileName, "Notes_10_en.exd");
  EXPECT_EQ(outputs[3].fileName, "Notes_10_fr.exd");
  // The French page went through the French pass: a no-break space before the '!'.
  const std::string french(outputs[3].bytes.begin(), outputs[3].bytes.end());
  // The hex escape \x03 ends at the '!', which is no hex digit, so the bytes need no split
  // literal.
  EXPECT_NE(french.find("\x02\x1D\x01\x03!"), std::string::npos);
  // The same sources give the same bytes.
  const auto again = Build({{"Notes_en.txt", kEnglish}, {"Notes_fr.txt", kFrench}});
  for (size_t i = 0; i < outputs.size(); ++i)
    EXPECT_EQ(again[i].bytes, outputs[i].bytes);
}

TEST(SheetBuild, DefinedPlaceholdersStayPlainText) {
  // The value holds angle brackets, which open and close tags in a source text, and a backslash.
  // They must arrive unchanged, while the tag after the placeholder is still compiled: the 0x02
  // expected after the space is its first byte.
  const auto outputs = Build({{"Notes_en.txt", "10\tGo to @SITE@ <num(lnum1)>\n12\tx\n"},
                              {"Notes_fr.txt", "10\tAllez <num(lnum1)> @SITE@\n12\ty\n"}},
                             {{"SITE", "https://a.invalid/<b>\\"}});
  const std::string english(outputs[2].bytes.begin(), outputs[2].bytes.end());
  EXPECT_NE(english.find("Go to https://a.invalid/<b>\\ \x02"), std::string::npos);
}

TEST(SheetBuild, FaultsFailTheBuildAndNameTheirPlace) {
  // Each case breaks one thing in otherwise good sources, and `expected` need only be part of the
  // message. An empty French text stands for a source that does not exist. In "row outside the
  // page" both languages hold row 20, so the ids agree and only the range is wrong: first=10 and
  // span=10 end at 19.
  const struct {
    const char* name;
    std::string english;
    std::string french;
    const char* expected;
  } cases[] = {
      {"compile error", "10\t<if([==1],a,b)>\n12\tDone.\n", kFrench,
       "Notes_en.txt:1: column 0 of row 10 does not compile cleanly (-6)"},
      {"unknown tag is a warning", kEnglish, "10\tVoir <num(lnum1)> <foo>\n12\tFini.\n",
       "Notes_fr.txt:1: column 0 of row 10 does not compile cleanly (-1)"},
      {"row count", "10\tSee <num(lnum1)>.\n", kFrench,
       "Notes_en.txt: holds 1 rows, the sheet has 2"},
      {"row ids differ", kEnglish, "10\tVoir <num(lnum1)>.\n13\tFini.\n",
       "Notes_fr.txt:2: row 13 where Notes_en.txt has row 12"},
      {"arguments differ", kEnglish, "10\tVoir <string(lstr1)>.\n12\tFini.\n",
       "Notes_fr.txt:1: row 10 uses arguments lstr1, Notes_en.txt uses lnum1"},
      {"row outside the page", "10\tSee <num(lnum1)>.\n20\tDone.\n",
       "10\tVoir <num(lnum1)>.\n20\tFini.\n", "Notes_en.txt:2: row 20 lies outside the page"},
      {"undefined placeholder", "10\tSee <num(lnum1)> @SITE@\n12\tDone.\n", kFrench,
       "Notes_en.txt:1: placeholder @SITE@ is not defined"},
      {"ids must ascend", "12\tDone.\n10\tSee <num(lnum1)>.\n", kFrench,
       "Notes_en.txt:2: row 10 does not follow row 12"},
      {"too many columns", "10\tSee <num(lnum1)>.\tmore\n12\tDone.\n", kFrench,
       "Notes_en.txt:1: row 10 has more than 1 column(s)"},
      {"no id", kEnglish, "x\tVoir.\n", "Notes_fr.txt:1: a row starts with its decimal id"},
      {"missing source", kEnglish, "", "no file Notes_fr.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sources sources = {{"Notes_en.txt", c.english}};
    if (!c.french.empty())
      sources["Notes_fr.txt"] = c.french;
    const std::string error = BuildError(sources);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(SheetSource, ReadsRowsWithCommentsCrLfAndMissingColumns) {
  // Mixes CR LF and LF, and the last line has no line end at all. Row 100 has no tab, so both its
  // cells are empty; row 102 has two in a row, so only its first is.
  const auto rows =
      ParseSheetSource("# note\r\n100\r\n\r\n101\ta\r\n102\t\tb\n103\tc\td", "x.txt", 2);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::vector<std::string>> cells = {{"", ""}, {"a", ""}, {"", "b"}, {"c", "d"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, 100 + i);
    EXPECT_EQ(rows[i].cells, cells[i]);
  }
  EXPECT_EQ(rows[3].line, 6);
  // 0xC3 opens a two-byte sequence, and 0x28 cannot continue it.
  EXPECT_THROW(ParseSheetSource("1\t\xC3\x28\n", "x.txt", 1), SheetBuildError);
}

TEST(SheetManifest, ReadsStatementsAndRefusesMalformedOnes) {
  const SheetManifest manifest = ParseSheetManifest(kManifest, "m");
  EXPECT_EQ(manifest.listFileName, "root.exl");
  ASSERT_EQ(manifest.languages.size(), 2u);
  EXPECT_EQ(manifest.languages[1].suffix, "fr");
  EXPECT_EQ(manifest.languages[1].number, 4);
  ASSERT_EQ(manifest.sheets.size(), 1u);
  EXPECT_EQ(manifest.sheets[0].headerLanguages, (std::vector<uint8_t>{2, 4}));
  EXPECT_TRUE(manifest.IsArgumentException("Notes", 12, "fr"));
  // The exception holds for its own language only.
  EXPECT_FALSE(manifest.IsArgumentException("Notes", 12, "en"));

  // In order: a span of zero, a language number above 7, a missing sixth fact, an id that is no
  // number, no list statement, and an unknown statement after good ones.
  const char* bad[] = {
      "list a\nlanguage en 2\nsheet S id=0 columns=1 first=1 span=0 rows=0 header-languages=2\n",
      "list a\nlanguage en 9\nsheet S id=0 columns=1 first=1 span=1 rows=1 header-languages=2\n",
      "list a\nlanguage en 2\nsheet S id=0 columns=1 first=1 span=1 rows=1\n",
      "list a\nlanguage en 2\nsheet S id=x columns=1 first=1 span=1 rows=1 header-languages=2\n",
      "language en 2\nsheet S id=0 columns=1 first=1 span=1 rows=1 header-languages=2\n",
      ("list a\nlanguage en 2\nsheet S id=0 columns=1 first=1 span=1 rows=1 header-languages=2\n"
       "unknown thing\n"),
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseSheetManifest(text, "m"), SheetBuildError);
  }
}

}  // namespace
}  // namespace orvyn::tools
