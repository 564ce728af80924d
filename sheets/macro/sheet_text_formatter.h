#pragma once
// SheetTextFormatter: the suite's formatter of sheet texts. A MacroEvaluator with handlers bound
// for the macro codes, tied to one SheetManager so that texts can pull cells of other sheets,
// with a MacroCompiler for tag syntax and a MacroSheetCache of noun formatters.
//
// Formatter operations answer 1 or 0 (FormatCell also -1 for a column without a text form).
// One formatter serves one thread at a time.
#include <cstdint>
#include <functional>

#include "foundation/text/utf8_string.h"
#include "sheets/library/sheet_manager.h"
#include "sheets/macro/macro_compiler.h"
#include "sheets/macro/macro_evaluator.h"
#include "sheets/macro/macro_sheet_cache.h"
#include "sheets/macro/message_argument.h"
#include "sheets/macro/phrase_provider.h"
#include "sheets/macro/text_formatter.h"

namespace orvyn::sheets {

class SheetTextFormatter : public MacroEvaluator, public TextFormatter {
 public:
  explicit SheetTextFormatter(SheetManager& manager);
  ~SheetTextFormatter() override;

  MessageArgumentList& GetArguments() override { return OwnArguments(); }
  foundation::Utf8String& GetRowText(foundation::Utf8String& out,
                                     const foundation::Utf8String& sheetName,
                                     uint32_t rowId) override;
  // Renders text with the arguments, appending to out.
  int FormatText(const foundation::Utf8String& text, const MessageArgumentList& arguments,
                 foundation::Utf8String& out) override;
  // FormatCell with the default column and the own arguments.
  int FormatRow(const foundation::Utf8String& sheetName, uint32_t rowId,
                foundation::Utf8String& out) override;
  // Column: DEFAULT_COLUMN, a negative c for column ~c, or the column index. A text cell is
  // rendered and appended; an integer cell replaces out with its decimal form. 0 when the sheet
  // or row is missing or rendering failed, -1 when the column does not exist or has no text form.
  int FormatCell(const foundation::Utf8String& sheetName, uint32_t rowId, int32_t column,
                 const MessageArgumentList& arguments, foundation::Utf8String& out) override;
  // Compiles with the manager's language; after an error out holds the error text.
  foundation::Utf8String& Compile(foundation::Utf8String& out,
                                  const foundation::Utf8String& text) override;
  foundation::Utf8String& CompileTag(foundation::Utf8String& out,
                                     const foundation::Utf8String& text) override;
  bool FormatNoun(const foundation::Utf8String& sheetName, uint32_t rowId,
                  foundation::Utf8String& out) override;
  // Copies whole characters and whole macros while they end within byteLimit; out is replaced.
  // Returns the bytes copied.
  int TruncateText(foundation::Utf8String& out, const foundation::Utf8String& text,
                   size_t byteLimit) override;
  void SetPhraseProvider(PhraseProvider* provider) override { m_phraseProvider = provider; }

  int RenderText(ByteView text, const MessageArgumentList& arguments, foundation::Utf8String& out);
  // The noun macros: payload = noun sheet, Attributive row, noun row, count, [extra,] case,
  // then arguments for the noun text.
  int FormatNounMacro(ByteView payload, const MessageArgumentList& arguments, bool extraNumber,
                      int macroLanguage, foundation::Utf8String& out);

  MacroSheetCache& GetSheetCache() noexcept { return m_sheetCache; }
  MacroCompiler& GetCompiler() noexcept { return m_compiler; }

 protected:
  int HandleSetTime(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleIf(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleSwitch(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleBr(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleWait(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleIcon(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleIcon2(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleColor(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleEdgeColor(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleShadowColor(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleScale(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleNbsp(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleNum(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleHex(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleKilo(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleByte(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleSec(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleTime(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleFloat(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleSheet(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleString(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleCaps(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleHead(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleSplit(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleHeadAll(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleFixed(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleLower(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleJaNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleEnNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleDeNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleFrNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;
  int HandleChNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&) override;

 private:
  using Body = int (SheetTextFormatter::*)(ByteView, const MessageArgumentList&,
                                           foundation::Utf8String&);
  template <Body body>
  static int Forward(MacroEvaluator& evaluator, const uint8_t* payload, size_t length,
                     const MessageArgumentList& local, foundation::Utf8String& out) {
    return (static_cast<SheetTextFormatter&>(evaluator).*body)(ByteView(payload, length), local,
                                                               out);
  }

  // Payload readers: each advances position past what it read; false when nothing could be read.
  bool ReadNumber(ByteView payload, size_t& position, const MessageArgumentList& local,
                  int32_t& value);
  bool ReadText(ByteView payload, size_t& position, const MessageArgumentList& local,
                foundation::Utf8String& text);
  int FormatNumberMacro(ByteView payload, const MessageArgumentList& local,
                        foundation::Utf8String& out, int32_t divisor, int style, bool withSeparator,
                        bool withDivisor);
  // Reads the payload's text and appends it, changed in place by `change` when one is given.
  int AppendText(ByteView payload, const MessageArgumentList& local, foundation::Utf8String& out,
                 const std::function<void(foundation::Utf8String&)>& change);
  int ReemitFirstNumber(ByteView payload, const MessageArgumentList& local,
                        foundation::Utf8String& out, uint8_t code);

  SheetManager& m_manager;
  MacroSheetCache m_sheetCache;
  MacroCompiler m_compiler;
  foundation::Utf8String m_nbspMacro;
  foundation::Utf8String m_compileBuffer;
  PhraseProvider* m_phraseProvider = nullptr;
};

}  // namespace orvyn::sheets
