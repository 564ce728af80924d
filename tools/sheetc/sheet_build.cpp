/*
 * Turns a manifest and its text sources into the bytes of all output files, without writing to
 * disk itself. BuildSheets makes the list, then handles one sheet at a time: ReadPage fills,
 * compiles and checks each language's source, CheckLanguagesAgree compares the resulting pages,
 * and the file writer encodes them. All stages add to one shared FaultList, so a single run can
 * report many faults. Only at the end does a non-empty list become an exception, which discards
 * the outputs made so far.
 */
#include "tools/sheetc/sheet_build.h"

#include <set>

#include "foundation/text/utf8_string.h"
#include "sheets/macro/macro_compiler.h"
#include "tools/sheetc/sheet_build_error.h"
#include "tools/sheetc/sheet_file_writer.h"
#include "tools/sheetc/sheet_source_file.h"

namespace orvyn::tools {

namespace {

using foundation::Utf8String;

// Argument references of a text, e.g. {"lnum1", "lstr2"}.
using ArgumentSet = std::set<std::string>;

// One sheet in one language. The vectors rows, arguments and compiled run in parallel: index i
// means the same row in each. The language pointer refers into the manifest, which must outlive
// the page.
struct LanguagePage {
  const ManifestLanguage* language = nullptr;
  std::string sourceName;
  std::vector<SheetSourceRow> rows;
  std::vector<ArgumentSet> arguments;  // by row position
  std::vector<SheetPageRow> compiled;
};

class FaultList {
 public:
  void Add(std::string fault) { m_faults.push_back(std::move(fault)); }
  bool Empty() const { return m_faults.empty(); }
  // Joins the faults in the order they were added, one per line, into a single exception.
  [[noreturn]] void Throw() const {
    std::string all;
    for (const std::string& fault : m_faults)
      all += fault + "\n";
    throw SheetBuildError(all);
  }

 private:
  std::vector<std::string> m_faults;
};

// Values are pasted in before the macro compiler runs, so its special characters need a backslash:
// "a<b" becomes "a\<b".
std::string EscapeValue(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '<' || c == '>' || c == '\\')
      escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

// Digits count only after the first character, so "@A1@" is a placeholder while "@1A@" and "@a@"
// stay ordinary text.
bool IsPlaceholderChar(char c, bool first) {
  return (c >= 'A' && c <= 'Z') || c == '_' || (!first && c >= '0' && c <= '9');
}

// Length of the name of an @NAME@ placeholder whose '@' is at text[at], or 0 when none is there.
size_t PlaceholderNameLength(const std::string& text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && IsPlaceholderChar(text[end], end == at + 1))
    ++end;
  // The name must be non-empty and closed by a second '@'. For "@SITE@" at 0 the scan stops at end
  // 5, and 5 - 0 - 1 gives the length 4.
  if (end == at + 1 || end >= text.size() || text[end] != '@')
    return 0;
  return end - at - 1;
}

// Works in a single pass and does not scan inserted values again, so a value that itself contains
// "@X@" keeps it. An undefined name adds a fault and leaves nothing in its place, and the scan
// goes on to find further ones.
std::string FillPlaceholders(const std::string& text, const SheetDefines& defines,
                             const std::string& where, FaultList& faults) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t length = text[i] == '@' ? PlaceholderNameLength(text, i) : 0;
    if (length == 0) {
      out.push_back(text[i]);
      continue;
    }
    const std::string name = text.substr(i + 1, length);
    const auto defined = defines.find(name);
    if (defined == defines.end()) {
      faults.Add(where + ": placeholder @" + name + "@ is not defined");
    } else {
      out += EscapeValue(defined->second);
    }
    // Skips the name and one '@'; the loop's own increment skips the other. For "@SITE@" at 0, i
    // becomes 5 here and 6 at the next turn.
    i += length + 1;
  }
  return out;
}

// Searches the source text for a kind directly followed by digits. The cells "lnum1 lstr2" and
// "lnum1" together give {"lnum1", "lstr2"}: repeats, order and column make no difference, and a
// kind without digits is ignored.
ArgumentSet ArgumentsOf(const std::vector<std::string>& cells) {
  static const char* const kKinds[] = {"lnum", "lstr", "gnum", "gstr"};
  ArgumentSet arguments;
  for (const std::string& cell : cells) {
    for (const char* kind : kKinds) {
      for (size_t at = cell.find(kind); at != std::string::npos; at = cell.find(kind, at + 1)) {
        size_t end = at + 4;
        while (end < cell.size() && cell[end] >= '0' && cell[end] <= '9')
          ++end;
        if (end > at + 4)
          arguments.insert(cell.substr(at, end - at));
      }
    }
  }
  return arguments;
}

std::string Describe(const ArgumentSet& arguments) {
  if (arguments.empty())
    return "none";
  std::string text;
  for (const std::string& argument : arguments)
    text += (text.empty() ? "" : ",") + argument;
  return text;
}

// Faults in single rows are collected so that the remaining rows are still checked; a source that
// cannot be read at all ends in an exception, which BuildSheets catches.
LanguagePage ReadPage(const ManifestSheet& sheet, const ManifestLanguage& language,
                      const SheetSourceReader& readSource, const SheetDefines& defines,
                      FaultList& faults) {
  LanguagePage page;
  page.language = &language;
  page.sourceName = SheetSourceFileName(sheet.name, language.suffix);
  page.rows = ParseSheetSource(readSource(page.sourceName), page.sourceName, sheet.columns);

  sheets::MacroCompiler compiler;
  compiler.SetLanguage(language.number);
  for (SheetSourceRow& row : page.rows) {
    const std::string where = page.sourceName + ":" + std::to_string(row.line);
    // The first test keeps the subtraction from going below zero. With first row 10 and span 10,
    // ids 10 to 19 pass, while 20 fails because 20 - 10 is not less than 10.
    if (row.id < sheet.firstRowId || row.id - sheet.firstRowId >= sheet.span) {
      faults.Add(where + ": row " + std::to_string(row.id) + " lies outside the page");
    }
    SheetPageRow compiledRow;
    compiledRow.id = row.id;
    for (size_t column = 0; column < row.cells.size(); ++column) {
      // Stored back into the row, so the compiler and ArgumentsOf both work on the filled text.
      row.cells[column] = FillPlaceholders(row.cells[column], defines, where, faults);
      Utf8String out;
      const int result = compiler.Compile(out, row.cells[column]);
      // A warning counts as a fault too. Its description is taken from the output text, that of
      // other failures from the compiler.
      if (result != sheets::MACRO_COMPILE_OK) {
        faults.Add(where + ": column " + std::to_string(column) + " of row " +
                   std::to_string(row.id) + " does not compile cleanly (" + std::to_string(result) +
                   "): " +
                   (result == sheets::MACRO_COMPILE_WARNING ? std::string(out.CStr())
                                                            : compiler.ErrorText().CStr()));
      }
      // The explicit length keeps a zero byte inside the text, which WriteDataPage then rejects
      // instead of the cell being cut short. Failed cells are added as well, so the cell count
      // still matches the columns.
      compiledRow.cells.emplace_back(out.CStr(), out.ByteLength());
    }
    page.arguments.push_back(ArgumentsOf(row.cells));
    page.compiled.push_back(std::move(compiledRow));
  }
  if (page.rows.size() != sheet.rowCount) {
    faults.Add(page.sourceName + ": holds " + std::to_string(page.rows.size()) +
               " rows, the sheet has " + std::to_string(sheet.rowCount));
  }
  return page;
}

// Compares row ids against the first page, then arguments row by row. Needs at least one page.
void CheckLanguagesAgree(const SheetManifest& manifest, const ManifestSheet& sheet,
                         const std::vector<LanguagePage>& pages, FaultList& faults) {
  const LanguagePage& reference = pages.front();
  for (size_t p = 1; p < pages.size(); ++p) {
    const LanguagePage& page = pages[p];
    // ReadPage holds each page against the manifest's row count, so of two differing counts at
    // least one has a fault already.
    if (page.rows.size() != reference.rows.size())
      continue;  // already reported
    for (size_t i = 0; i < page.rows.size(); ++i) {
      if (page.rows[i].id != reference.rows[i].id) {
        faults.Add(page.sourceName + ":" + std::to_string(page.rows[i].line) + ": row " +
                   std::to_string(page.rows[i].id) + " where " + reference.sourceName +
                   " has row " + std::to_string(reference.rows[i].id));
        // One inserted or missing row shifts all that follow, so only the first difference is
        // reported.
        break;
      }
    }
  }
  // Arguments: every language outside a row's exceptions must use the same ones.
  for (size_t i = 0; i < reference.rows.size(); ++i) {
    const uint32_t id = reference.rows[i].id;
    // The first page not excepted for this row sets the arguments the later ones must match. With
    // pages en, de, fr and an exception for en, fr is compared with de.
    const LanguagePage* first = nullptr;
    for (const LanguagePage& page : pages) {
      // Pages whose row at this position is absent or has another id are left out, since their
      // arguments belong to a different row.
      if (i >= page.rows.size() || page.rows[i].id != id)
        continue;
      if (manifest.IsArgumentException(sheet.name, id, page.language->suffix))
        continue;
      if (first == nullptr) {
        first = &page;
      } else if (page.arguments[i] != first->arguments[i]) {
        faults.Add(page.sourceName + ":" + std::to_string(page.rows[i].line) + ": row " +
                   std::to_string(id) + " uses arguments " + Describe(page.arguments[i]) + ", " +
                   first->sourceName + " uses " + Describe(first->arguments[i]));
      }
    }
  }
}

}  // namespace

std::string SheetSourceFileName(const std::string& sheet, const std::string& suffix) {
  return sheet + "_" + suffix + ".txt";
}

std::string SheetPageFileName(const std::string& sheet, uint32_t firstRowId,
                              const std::string& suffix) {
  return sheet + "_" + std::to_string(firstRowId) + "_" + suffix + ".exd";
}

std::vector<SheetBuildOutput> BuildSheets(const SheetManifest& manifest,
                                          const SheetSourceReader& readSource,
                                          const SheetDefines& defines) {
  FaultList faults;
  std::vector<SheetBuildOutput> outputs;
  std::vector<SheetListEntry> entries;
  for (const ManifestSheet& sheet : manifest.sheets) {
    entries.push_back({sheet.name, sheet.id});
  }
  outputs.push_back({manifest.listFileName, WriteTextList(entries)});

  for (const ManifestSheet& sheet : manifest.sheets) {
    // The header is built from the manifest alone; ReadPage makes sure that the sources match
    // these facts.
    SheetHeaderFacts facts;
    facts.columnCount = sheet.columns;
    facts.firstRowId = sheet.firstRowId;
    facts.span = sheet.span;
    facts.rowCount = sheet.rowCount;
    facts.languages = sheet.headerLanguages;
    outputs.push_back({sheet.name + ".exh", WriteSheetHeader(facts)});

    std::vector<LanguagePage> pages;
    for (const ManifestLanguage& language : manifest.languages) {
      // Caught per language, so one unreadable source does not hide the faults in the others.
      try {
        pages.push_back(ReadPage(sheet, language, readSource, defines, faults));
      } catch (const SheetBuildError& error) {
        faults.Add(error.what());
      }
    }
    // A language is missing and its fault is recorded, so this sheet is neither compared nor
    // written.
    if (pages.size() != manifest.languages.size())
      continue;
    CheckLanguagesAgree(manifest, sheet, pages, faults);
    for (const LanguagePage& page : pages) {
      // Catches std::exception because WriteDataPage reports bad rows and oversized data with
      // standard exceptions, not SheetBuildError.
      try {
        outputs.push_back({SheetPageFileName(sheet.name, sheet.firstRowId, page.language->suffix),
                           WriteDataPage(page.compiled, sheet.columns)});
      } catch (const std::exception& error) {
        faults.Add(page.sourceName + ": " + error.what());
      }
    }
  }
  if (!faults.Empty())
    faults.Throw();
  return outputs;
}

}  // namespace orvyn::tools
