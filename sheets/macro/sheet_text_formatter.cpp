/*
 * Renders texts holding embedded macros, and sheet cells holding such texts, into plain output.
 * The constructor binds handlers to macro codes; RenderText hands the bytes to the base
 * evaluator's Render, and the handlers take their parameters from the payload in order through
 * ReadNumber and ReadText. Some handlers append finished text, others write their macro back with
 * its number already evaluated, so the output may still hold macros. Macros that name a sheet go
 * back through FormatCell, which renders the cell it finds, so rendering can nest. Compile and
 * CompileTag produce the macro bytes from tag syntax and share one buffer.
 */
#include "sheets/macro/sheet_text_formatter.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/text_split.h"
#include "foundation/text/utf8_codec.h"
#include "sheets/library/sheet_header_reader.h"
#include "sheets/macro/number_format.h"

namespace orvyn::sheets {

using foundation::Utf8String;

namespace {

// The lengths count the trailing space, so "of " does not match the start of "office". The table
// travels as a bare pointer without a count, and the null entry marks its end; new words go before
// it.
const foundation::KeepLowerWord ENGLISH_KEEP_LOWER[] = {{"of ", 3}, {"the ", 4}, {nullptr, 0}};

// Passes the byte length explicitly, so a zero byte inside the text would not cut the copy short.
std::string ToStdString(const Utf8String& text) {
  return std::string(text.CStr(), text.ByteLength());
}

// Copies the bytes out instead of casting the pointer, because a cell need not be aligned for T
// and a direct read would then be undefined. T must be trivially copyable.
template <typename T>
T ReadCell(const uint8_t* cell) {
  T value;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

}  // namespace

// Forward is instantiated once for each member pointer and casts the evaluator back to
// SheetTextFormatter, so these bindings are valid just for evaluators of this class. The handlers
// are virtual, so a call through the member pointer still reaches an override in a derived class.
// A new macro needs both a handler and a line here.
SheetTextFormatter::SheetTextFormatter(SheetManager& manager)
    : m_manager(manager), m_sheetCache(manager) {
  EmitMacro(m_nbspMacro, MACRO_NBSP);
  BindHandler(MACRO_SETTIME, &Forward<&SheetTextFormatter::HandleSetTime>);
  BindHandler(MACRO_IF, &Forward<&SheetTextFormatter::HandleIf>);
  BindHandler(MACRO_SWITCH, &Forward<&SheetTextFormatter::HandleSwitch>);
  BindHandler(MACRO_BR, &Forward<&SheetTextFormatter::HandleBr>);
  BindHandler(MACRO_WAIT, &Forward<&SheetTextFormatter::HandleWait>);
  BindHandler(MACRO_ICON, &Forward<&SheetTextFormatter::HandleIcon>);
  BindHandler(MACRO_COLOR, &Forward<&SheetTextFormatter::HandleColor>);
  BindHandler(MACRO_EDGECOLOR, &Forward<&SheetTextFormatter::HandleEdgeColor>);
  BindHandler(MACRO_SHADOWCOLOR, &Forward<&SheetTextFormatter::HandleShadowColor>);
  BindHandler(MACRO_SCALE, &Forward<&SheetTextFormatter::HandleScale>);
  BindHandler(MACRO_NBSP, &Forward<&SheetTextFormatter::HandleNbsp>);
  BindHandler(MACRO_ICON2, &Forward<&SheetTextFormatter::HandleIcon2>);
  BindHandler(MACRO_NUM, &Forward<&SheetTextFormatter::HandleNum>);
  BindHandler(MACRO_HEX, &Forward<&SheetTextFormatter::HandleHex>);
  BindHandler(MACRO_KILO, &Forward<&SheetTextFormatter::HandleKilo>);
  BindHandler(MACRO_BYTE, &Forward<&SheetTextFormatter::HandleByte>);
  BindHandler(MACRO_SEC, &Forward<&SheetTextFormatter::HandleSec>);
  BindHandler(MACRO_TIME, &Forward<&SheetTextFormatter::HandleTime>);
  BindHandler(MACRO_FLOAT, &Forward<&SheetTextFormatter::HandleFloat>);
  BindHandler(MACRO_SHEET, &Forward<&SheetTextFormatter::HandleSheet>);
  BindHandler(MACRO_STRING, &Forward<&SheetTextFormatter::HandleString>);
  BindHandler(MACRO_CAPS, &Forward<&SheetTextFormatter::HandleCaps>);
  BindHandler(MACRO_HEAD, &Forward<&SheetTextFormatter::HandleHead>);
  BindHandler(MACRO_SPLIT, &Forward<&SheetTextFormatter::HandleSplit>);
  BindHandler(MACRO_HEADALL, &Forward<&SheetTextFormatter::HandleHeadAll>);
  BindHandler(MACRO_FIXED, &Forward<&SheetTextFormatter::HandleFixed>);
  BindHandler(MACRO_LOWER, &Forward<&SheetTextFormatter::HandleLower>);
  BindHandler(MACRO_JANOUN, &Forward<&SheetTextFormatter::HandleJaNoun>);
  BindHandler(MACRO_ENNOUN, &Forward<&SheetTextFormatter::HandleEnNoun>);
  BindHandler(MACRO_DENOUN, &Forward<&SheetTextFormatter::HandleDeNoun>);
  BindHandler(MACRO_FRNOUN, &Forward<&SheetTextFormatter::HandleFrNoun>);
  BindHandler(MACRO_CHNOUN, &Forward<&SheetTextFormatter::HandleChNoun>);
}

// The phrase provider is held as a raw pointer and is not deleted here; whoever set it must keep
// it alive for as long as texts may be rendered.
SheetTextFormatter::~SheetTextFormatter() = default;

// ---- the formatter interface ------------------------------------------------------------------

int SheetTextFormatter::RenderText(ByteView text, const MessageArgumentList& arguments,
                                   Utf8String& out) {
  return Render(text, arguments, out) ? 1 : 0;
}

// Text and output may be the same object. The rendering is then added behind the source, so a
// plain "ab" passed as both ends up as "abab".
int SheetTextFormatter::FormatText(const Utf8String& text, const MessageArgumentList& arguments,
                                   Utf8String& out) {
  if (&text == &out) {
    // Appending may move the bytes being read.
    const Utf8String copy(text);
    return RenderText(BytesOf(copy), arguments, out);
  }
  return RenderText(BytesOf(text), arguments, out);
}

// Formats into a local text and assigns at the end, so out is replaced rather than extended, holds
// nothing when the row cannot be formatted, and may even be the object passed as sheetName.
Utf8String& SheetTextFormatter::GetRowText(Utf8String& out, const Utf8String& sheetName,
                                           uint32_t rowId) {
  Utf8String text;
  out = FormatRow(sheetName, rowId, text) == 1 ? text : Utf8String();
  return out;
}

// Uses the formatter's own argument list, the one GetArguments lets callers fill beforehand.
int SheetTextFormatter::FormatRow(const Utf8String& sheetName, uint32_t rowId, Utf8String& out) {
  return FormatCell(sheetName, rowId, DEFAULT_COLUMN, OwnArguments(), out);
}

// Finds sheet, row and column in that order, then either renders a text cell or prints an integer
// cell. A missing sheet or row answers 0, while a column that cannot be shown as text answers
// FORMAT_CELL_NO_TEXT_FORM; HandleFixed relies on that difference, since it fails on the first and
// stays silent on the second.
int SheetTextFormatter::FormatCell(const Utf8String& sheetName, uint32_t rowId, int32_t column,
                                   const MessageArgumentList& arguments, Utf8String& out) {
  Sheet* sheet = m_manager.GetSheet(ToStdString(sheetName));
  if (sheet == nullptr) {
    return 0;
  }
  // The handle stays in a local until the function returns, because the row and the cell pointer
  // below are obtained through it.
  const SheetRowHandlePtr handle = sheet->GetRow(rowId);
  SheetRow* row = handle ? handle->GetRow() : nullptr;
  if (row == nullptr || !row->IsLoaded()) {
    return 0;
  }
  int index = column;
  // A negative column carries its number as a bitwise complement, which gives column 0 a negative
  // form too: -1 becomes 0 and -3 becomes 2. That number goes through MapColumn, while a
  // non-negative column is used as the index directly.
  if (column < 0) {
    index = sheet->MapColumn(~column);
  } else if (column == DEFAULT_COLUMN) {
    index = sheet->GetDefaultColumn();
  }
  // The column is looked up first, so CellPointer is not asked about an index the sheet does not
  // have.
  const uint8_t* cell = sheet->GetColumn(index) != nullptr ? row->CellPointer(index) : nullptr;
  if (cell == nullptr) {
    return FORMAT_CELL_NO_TEXT_FORM;
  }
  int32_t value = 0;
  switch (sheet->GetColumnType(index)) {
    case kColumnText: {
      // Copied first: rendering may look up rows of this same sheet.
      const Utf8String text(row->GetText(index));
      return FormatText(text, arguments, out);
    }
    // The signed cast matters for the sign: a cell byte of 0xFF prints as -1 here and as 255 in
    // the unsigned case below.
    case kColumnInt8:
      value = static_cast<int8_t>(cell[0]);
      break;
    case kColumnUInt8:
      value = cell[0];
      break;
    case kColumnInt16:
      value = ReadCell<int16_t>(cell);
      break;
    case kColumnUInt16:
      value = ReadCell<uint16_t>(cell);
      break;
    case kColumnInt32:
    case kColumnUInt32:
      value = ReadCell<int32_t>(cell);
      break;
    default:
      return FORMAT_CELL_NO_TEXT_FORM;
  }
  // This assigns where the text case appends. The macro handlers therefore pass an empty local
  // text and append it themselves; passing their own out would wipe what was rendered before the
  // macro.
  out = FormatNumber(value, 10, NUMBER_STYLE_PLAIN, Utf8String());
  return 1;
}

// The language is set on every call, since the manager's language may have changed since the last
// one. Compiling appends, so the buffer is cleared first, and out is written last, which lets text
// and out be the same object. The compiler's result code is dropped here.
Utf8String& SheetTextFormatter::Compile(Utf8String& out, const Utf8String& text) {
  m_compiler.SetLanguage(m_manager.GetLanguage());
  m_compileBuffer.Clear();
  m_compiler.CompileString(m_compileBuffer, text);
  out = m_compileBuffer;
  return out;
}

// Leaves the compiler's language as it was, because compiling a single tag does not run the
// language pass. When the tag has an error the compiler appends nothing, so out becomes empty and
// the message has to be fetched from GetCompiler().ErrorText().
Utf8String& SheetTextFormatter::CompileTag(Utf8String& out, const Utf8String& text) {
  m_compileBuffer.Clear();
  m_compiler.CompileTag(m_compileBuffer, std::string_view(text.CStr(), text.ByteLength()));
  out = m_compileBuffer;
  return out;
}

// German goes through the noun cache, other languages take the row's default column. The indexes
// in the request are zero-based: caseIndex 0 and extra 0 are what a noun macro reaches by passing
// 1. Both ways of failing in FormatCell, 0 and -1, become false.
bool SheetTextFormatter::FormatNoun(const Utf8String& sheetName, uint32_t rowId, Utf8String& out) {
  if (m_manager.GetLanguage() == kSheetLanguageGerman) {
    NounRequest request;
    request.sheetName = sheetName;
    request.caseIndex = 0;
    request.nounRow = static_cast<int32_t>(rowId);
    request.count = 1;
    request.attributiveRow = 5;
    request.extra = 0;
    return m_sheetCache.FormatNoun(request, out);
  }
  return FormatCell(sheetName, rowId, DEFAULT_COLUMN, OwnArguments(), out) == 1;
}

// Advances by whole units, a macro or a character, and stops before the first one that would cross
// the limit. For "a" followed by a four-byte macro, a limit of 4 keeps just "a" and returns 1,
// while a limit of 5 keeps both and returns 5. A zero byte also ends the copy.
int SheetTextFormatter::TruncateText(Utf8String& out, const Utf8String& text, size_t byteLimit) {
  const ByteView bytes = BytesOf(text);
  size_t position = 0;
  while (position < bytes.size() && bytes[position] != 0) {
    size_t unit = 0;
    if (bytes[position] == MACRO_START) {
      MacroFrame frame;
      // Without a readable frame the macro's size is unknown, so nothing from here on can be
      // copied whole.
      if (!ReadMacroFrame(bytes.subspan(position), frame)) {
        break;
      }
      unit = frame.size;
    } else {
      unit = foundation::Utf8SequenceLength(bytes[position]);
      if (unit == 0) {
        unit = 1;  // a byte that starts no character is taken on its own
      }
    }
    // The first test catches a character or macro that claims more bytes than the text has left;
    // the second applies the caller's limit.
    if (unit > bytes.size() - position || position + unit > byteLimit) {
      break;
    }
    position += unit;
  }
  // The new string is built before the assignment, so out may be the same object as text.
  out = Utf8String(text.CStr(), position);
  return static_cast<int>(position);
}

// ---- payload readers --------------------------------------------------------------------------

bool SheetTextFormatter::ReadNumber(ByteView payload, size_t& position,
                                    const MessageArgumentList& local, int32_t& value) {
  const int size = EvaluateNumber(payload.subspan(position), local, value, true);
  position += static_cast<size_t>(size);
  return size != 0;
}

bool SheetTextFormatter::ReadText(ByteView payload, size_t& position,
                                  const MessageArgumentList& local, Utf8String& text) {
  const int size = EvaluateText(payload.subspan(position), local, text, true);
  position += static_cast<size_t>(size);
  return size != 0;
}

// The change is applied to a local text before appending, so case conversion touches this macro's
// text and not what out already holds. An empty function, which is what passing nullptr makes,
// means no change.
int SheetTextFormatter::AppendText(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out,
                                   const std::function<void(Utf8String&)>& change) {
  size_t position = 0;
  Utf8String text;
  if (!ReadText(payload, position, local, text)) {
    return 0;
  }
  if (change) {
    change(text);
  }
  out.Append(text);
  return 1;
}

// ---- handlers ---------------------------------------------------------------------------------

int SheetTextFormatter::HandleSetTime(ByteView, const MessageArgumentList&, Utf8String&) {
  return 0;
}

// The payload is a condition, the text for nonzero and the text for zero. Both texts must be
// present and must fill the payload exactly. The text not taken is skipped without being rendered.
int SheetTextFormatter::HandleIf(ByteView payload, const MessageArgumentList& local,
                                 Utf8String& out) {
  size_t position = 0;
  int32_t condition = 0;
  if (!ReadNumber(payload, position, local, condition)) {
    return 0;
  }
  for (int branch = 0; branch < 2; ++branch) {
    // With condition 0, branch 0 gives true == false and is skipped, and branch 1 gives false ==
    // false and is rendered. With any other value it is the reverse.
    const bool taken = (branch == 0) == (condition != 0);
    if (taken) {
      Utf8String text;
      if (!ReadText(payload, position, local, text)) {
        return 0;
      }
      out.Append(text);
    } else {
      const int size = SkipExpression(payload.subspan(position), local);
      if (size == 0) {
        return 0;
      }
      position += static_cast<size_t>(size);
    }
  }
  return position == payload.size() ? 1 : 0;
}

// Cases are counted from 1: selector 3 skips two expressions and renders the third. A selector of
// 1 or less skips none and takes the first case. Unlike HandleIf, whatever follows the chosen case
// is not looked at.
int SheetTextFormatter::HandleSwitch(ByteView payload, const MessageArgumentList& local,
                                     Utf8String& out) {
  size_t position = 0;
  int32_t selector = 0;
  if (!ReadNumber(payload, position, local, selector)) {
    return 0;
  }
  // Skipping stops at the end of the payload: a selector past the last case fails.
  for (int64_t skip = static_cast<int64_t>(selector) - 1; skip > 0; --skip) {
    const int size = SkipExpression(payload.subspan(position), local);
    if (size == 0) {
      return 0;
    }
    position += static_cast<size_t>(size);
  }
  Utf8String text;
  if (!ReadText(payload, position, local, text)) {
    return 0;
  }
  out.Append(text);
  return 1;
}

// Resolved into a real line feed, so no macro is left in the output for it.
int SheetTextFormatter::HandleBr(ByteView, const MessageArgumentList&, Utf8String& out) {
  out.PushBack('\n');
  return 1;
}

int SheetTextFormatter::HandleNbsp(ByteView, const MessageArgumentList&, Utf8String& out) {
  out.PushBack(' ');
  return 1;
}

// Stays in the output as a macro, with its parameter reduced to a plain number, so that a reader
// of the rendered text needs no arguments to understand it. The icon, colour and scale handlers
// work the same way.
int SheetTextFormatter::HandleWait(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out) {
  return ReemitFirstNumber(payload, local, out, MACRO_WAIT);
}

int SheetTextFormatter::HandleIcon(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out) {
  return ReemitFirstNumber(payload, local, out, MACRO_ICON);
}

int SheetTextFormatter::HandleScale(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  return ReemitFirstNumber(payload, local, out, MACRO_SCALE);
}

// Reduces the evaluator's answer to the 1 or 0 that handlers return.
int SheetTextFormatter::ReemitFirstNumber(ByteView payload, const MessageArgumentList& local,
                                          Utf8String& out, uint8_t code) {
  return EvaluateAndEmitNumber(payload, local, out, code) != 0 ? 1 : 0;
}

int SheetTextFormatter::HandleColor(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  // The stack colour marker stands in the number's place but has no value to evaluate, so it is
  // written through unchanged. The emptiness test must come first, as payload[0] does not exist in
  // an empty payload.
  if (!payload.empty() && IsStackColorMarker(payload[0])) {
    EmitMacroByte(out, MACRO_COLOR, EXPR_STACKCOLOR);
    return 1;
  }
  return ReemitFirstNumber(payload, local, out, MACRO_COLOR);
}

int SheetTextFormatter::HandleEdgeColor(ByteView payload, const MessageArgumentList& local,
                                        Utf8String& out) {
  return ReemitFirstNumber(payload, local, out, MACRO_EDGECOLOR);
}

int SheetTextFormatter::HandleShadowColor(ByteView payload, const MessageArgumentList& local,
                                          Utf8String& out) {
  return ReemitFirstNumber(payload, local, out, MACRO_SHADOWCOLOR);
}

// Both numbers are read before anything is written, so a missing second number leaves out
// untouched.
int SheetTextFormatter::HandleIcon2(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  size_t position = 0;
  int32_t first = 0;
  int32_t second = 0;
  if (!ReadNumber(payload, position, local, first) ||
      !ReadNumber(payload, position, local, second)) {
    return 0;
  }
  EmitMacroNumbers(out, MACRO_ICON2, static_cast<uint32_t>(first), static_cast<uint32_t>(second));
  return 1;
}

// Reads the value, then the divisor if asked for, then the separator if asked for; the compiled
// parameters must come in that order. A divisor read from the payload overwrites the one passed
// in. Nothing is appended unless all reads succeed.
int SheetTextFormatter::FormatNumberMacro(ByteView payload, const MessageArgumentList& local,
                                          Utf8String& out, int32_t divisor, int style,
                                          bool withSeparator, bool withDivisor) {
  size_t position = 0;
  int32_t value = 0;
  if (!ReadNumber(payload, position, local, value)) {
    return 0;
  }
  if (withDivisor && !ReadNumber(payload, position, local, divisor)) {
    return 0;
  }
  Utf8String separator;
  if (withSeparator && !ReadText(payload, position, local, separator)) {
    return 0;
  }
  out.Append(FormatNumber(value, divisor, style, separator));
  return 1;
}

int SheetTextFormatter::HandleNum(ByteView payload, const MessageArgumentList& local,
                                  Utf8String& out) {
  return FormatNumberMacro(payload, local, out, 10, NUMBER_STYLE_PLAIN, false, false);
}

// Differs from HandleNum just in passing 16 where that passes 10.
int SheetTextFormatter::HandleHex(ByteView payload, const MessageArgumentList& local,
                                  Utf8String& out) {
  return FormatNumberMacro(payload, local, out, 16, NUMBER_STYLE_PLAIN, false, false);
}

// The grouping mark is the macro's second parameter, so each text chooses its own.
int SheetTextFormatter::HandleKilo(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out) {
  return FormatNumberMacro(payload, local, out, 10, NUMBER_STYLE_GROUPED, true, false);
}

int SheetTextFormatter::HandleByte(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out) {
  return FormatNumberMacro(payload, local, out, 10, NUMBER_STYLE_BYTES, false, false);
}

int SheetTextFormatter::HandleSec(ByteView payload, const MessageArgumentList& local,
                                  Utf8String& out) {
  return FormatNumberMacro(payload, local, out, 10, NUMBER_STYLE_TWO_DIGITS, false, false);
}

int SheetTextFormatter::HandleTime(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out) {
  return FormatNumberMacro(payload, local, out, 10, NUMBER_STYLE_TIME, true, false);
}

// The 10 passed here is a placeholder: withDivisor makes the payload's second parameter replace
// it.
int SheetTextFormatter::HandleFloat(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  return FormatNumberMacro(payload, local, out, 10, NUMBER_STYLE_FIXED, true, true);
}

// The parameters are sheet name, row and column, the column in any form FormatCell accepts. What
// remains is evaluated with the current arguments and becomes the argument list of the nested
// text, which therefore sees those values and not the caller's own list. A column without a text
// form fails the macro.
int SheetTextFormatter::HandleSheet(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  size_t position = 0;
  Utf8String sheetName;
  int32_t rowId = 0;
  int32_t column = 0;
  if (!ReadText(payload, position, local, sheetName) ||
      !ReadNumber(payload, position, local, rowId) ||
      !ReadNumber(payload, position, local, column)) {
    return 0;
  }
  MessageArgumentList arguments;
  EvaluateArguments(payload.subspan(position), local, arguments);
  Utf8String text;
  if (FormatCell(sheetName, static_cast<uint32_t>(rowId), column, arguments, text) != 1) {
    return 0;
  }
  out.Append(text);
  return 1;
}

int SheetTextFormatter::HandleString(ByteView payload, const MessageArgumentList& local,
                                     Utf8String& out) {
  return AppendText(payload, local, out, nullptr);
}

int SheetTextFormatter::HandleCaps(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out) {
  return AppendText(payload, local, out,
                    [](Utf8String& text) { text.ToUpperCase(false, false, false, nullptr); });
}

int SheetTextFormatter::HandleHead(ByteView payload, const MessageArgumentList& local,
                                   Utf8String& out) {
  const bool french = m_manager.GetLanguage() == kSheetLanguageFrench;
  return AppendText(payload, local, out,
                    [french](Utf8String& text) { text.ToUpperCase(true, false, french, nullptr); });
}

// The word list applies to English alone; other languages pass null and have no exceptions.
int SheetTextFormatter::HandleHeadAll(ByteView payload, const MessageArgumentList& local,
                                      Utf8String& out) {
  const int language = m_manager.GetLanguage();
  return AppendText(payload, local, out, [language](Utf8String& text) {
    text.ToUpperCase(true, true, language == kSheetLanguageFrench,
                     language == kSheetLanguageEnglish ? ENGLISH_KEEP_LOWER : nullptr);
  });
}

int SheetTextFormatter::HandleLower(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  return AppendText(payload, local, out, [](Utf8String& text) { text.ToLowerCase(); });
}

// Pieces are counted from 1: splitting "a,b,c" at "," with index 2 appends "b". An index outside
// the pieces appends nothing yet succeeds, so the surrounding text still renders.
int SheetTextFormatter::HandleSplit(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  size_t position = 0;
  Utf8String text;
  Utf8String separators;
  int32_t index = 0;
  if (!ReadText(payload, position, local, text) ||
      !ReadText(payload, position, local, separators) ||
      !ReadNumber(payload, position, local, index)) {
    return 0;
  }
  std::vector<Utf8String> pieces;
  foundation::SplitByAnyOf(text, separators, pieces);
  // The test for 1 or more has to come before the cast, which would turn a negative index into a
  // huge one.
  if (index >= 1 && static_cast<size_t>(index) <= pieces.size()) {
    out.Append(pieces[static_cast<size_t>(index) - 1]);
  }
  return 1;
}

// An absent provider or an unknown phrase succeeds with no output, so such a macro simply vanishes
// from the text. The nested cell gets the current arguments, unlike in HandleSheet, where it gets
// a new list.
int SheetTextFormatter::HandleFixed(ByteView payload, const MessageArgumentList& local,
                                    Utf8String& out) {
  if (m_phraseProvider == nullptr) {
    return 1;
  }
  size_t position = 0;
  int32_t phraseId = 0;
  int32_t rowId = 0;
  if (!ReadNumber(payload, position, local, phraseId) ||
      !ReadNumber(payload, position, local, rowId)) {
    return 0;
  }
  bool isNoun = false;
  const std::optional<Utf8String> sheetName = m_phraseProvider->Lookup(phraseId, isNoun);
  if (!sheetName) {
    return 1;
  }
  Utf8String text;
  int result = 0;
  // A noun that cannot be formatted is mapped to -1 and so leaves the macro empty, whereas a cell
  // answering 0 fails it.
  if (isNoun) {
    result = FormatNoun(*sheetName, static_cast<uint32_t>(rowId), text) ? 1 : -1;
  } else {
    result = FormatCell(*sheetName, static_cast<uint32_t>(rowId), DEFAULT_COLUMN, local, text);
  }
  if (result == 0) {
    return 0;
  }
  // Prefix and suffix are added around real text alone, so an empty result leaves no stray pair
  // behind.
  if (result == 1) {
    out.Append(m_phraseProvider->Prefix());
    out.Append(text);
    out.Append(m_phraseProvider->Suffix());
  }
  return 1;
}

// When the macro's language is the manager's, the noun cache builds the noun; otherwise the noun
// row's default column is used and the attributive row, count and case have no effect. The
// parameters are read either way, to reach the arguments behind them.
int SheetTextFormatter::FormatNounMacro(ByteView payload, const MessageArgumentList& arguments,
                                        bool extraNumber, int macroLanguage, Utf8String& out) {
  size_t position = 0;
  NounRequest request;
  int32_t extra = 1;
  int32_t caseNumber = 1;
  if (!ReadText(payload, position, arguments, request.sheetName) ||
      !ReadNumber(payload, position, arguments, request.attributiveRow) ||
      !ReadNumber(payload, position, arguments, request.nounRow) ||
      !ReadNumber(payload, position, arguments, request.count) ||
      (extraNumber && !ReadNumber(payload, position, arguments, extra)) ||
      !ReadNumber(payload, position, arguments, caseNumber)) {
    return 0;
  }
  // Macro numbers count from 1 and the request from 0, so 1 becomes 0. An extra number that was
  // not read keeps its initial 1 and also becomes 0. The subtraction is unsigned so that the
  // smallest int32 wraps around instead of overflowing.
  request.extra = static_cast<int32_t>(static_cast<uint32_t>(extra) - 1u);
  request.caseIndex = static_cast<int32_t>(static_cast<uint32_t>(caseNumber) - 1u);
  MessageArgumentList nounArguments;
  EvaluateArguments(payload.subspan(position), arguments, nounArguments);

  Utf8String text;
  if (macroLanguage == m_manager.GetLanguage()) {
    Utf8String noun;
    // The noun may itself contain macros, so the cache's result is rendered once more with the
    // noun's arguments.
    if (!m_sheetCache.FormatNoun(request, noun) || FormatText(noun, nounArguments, text) != 1) {
      return 0;
    }
  } else if (FormatCell(request.sheetName, static_cast<uint32_t>(request.nounRow), DEFAULT_COLUMN,
                        nounArguments, text) != 1) {
    return 0;
  }
  out.Append(text);
  return 1;
}

int SheetTextFormatter::HandleJaNoun(ByteView payload, const MessageArgumentList& local,
                                     Utf8String& out) {
  return FormatNounMacro(payload, local, false, kSheetLanguageJapanese, out);
}

int SheetTextFormatter::HandleEnNoun(ByteView payload, const MessageArgumentList& local,
                                     Utf8String& out) {
  return FormatNounMacro(payload, local, false, kSheetLanguageEnglish, out);
}

// The one noun macro whose payload carries the extra number, placed between count and case.
int SheetTextFormatter::HandleDeNoun(ByteView payload, const MessageArgumentList& local,
                                     Utf8String& out) {
  return FormatNounMacro(payload, local, true, kSheetLanguageGerman, out);
}

int SheetTextFormatter::HandleFrNoun(ByteView payload, const MessageArgumentList& local,
                                     Utf8String& out) {
  return FormatNounMacro(payload, local, false, kSheetLanguageFrench, out);
}

int SheetTextFormatter::HandleChNoun(ByteView payload, const MessageArgumentList& local,
                                     Utf8String& out) {
  return FormatNounMacro(payload, local, false, kSheetLanguageChineseSimplified, out);
}

}  // namespace orvyn::sheets
