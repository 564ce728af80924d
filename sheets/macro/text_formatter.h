/*
 * Declares the abstract calls that expand sheet texts, rows, cells and nouns into a string
 * supplied by the caller. FormatText and FormatCell take their arguments with each call, while
 * FormatRow and FormatNoun have no such parameter; GetArguments hands out a list that the caller
 * can change.
 */
#pragma once
// The formatter interface through which callers render sheet texts and cells.
#include <cstdint>

#include "foundation/text/utf8_string.h"
#include "sheets/macro/message_argument.h"
#include "sheets/macro/phrase_provider.h"

namespace orvyn::sheets {

class TextFormatter {
 public:
  // Selects the sheet's default column in FormatCell.
  static constexpr int32_t DEFAULT_COLUMN = 0xFFFF;
  // FormatCell's result for a column whose type has no text form (0xFFFFFFFF).
  static constexpr int FORMAT_CELL_NO_TEXT_FORM = -1;

  // Virtual so that an implementation can be deleted through this interface.
  virtual ~TextFormatter() = default;
  virtual MessageArgumentList& GetArguments() = 0;
  virtual foundation::Utf8String& GetRowText(foundation::Utf8String& out,
                                             const foundation::Utf8String& sheetName,
                                             uint32_t rowId) = 0;
  // BootMessages treats 1 as success and any other result as a text that could not be expanded, so
  // implementations have to keep to that value.
  virtual int FormatText(const foundation::Utf8String& text, const MessageArgumentList& arguments,
                         foundation::Utf8String& out) = 0;
  virtual int FormatRow(const foundation::Utf8String& sheetName, uint32_t rowId,
                        foundation::Utf8String& out) = 0;
  virtual int FormatCell(const foundation::Utf8String& sheetName, uint32_t rowId, int32_t column,
                         const MessageArgumentList& arguments, foundation::Utf8String& out) = 0;
  virtual foundation::Utf8String& Compile(foundation::Utf8String& out,
                                          const foundation::Utf8String& text) = 0;
  virtual foundation::Utf8String& CompileTag(foundation::Utf8String& out,
                                             const foundation::Utf8String& text) = 0;
  virtual bool FormatNoun(const foundation::Utf8String& sheetName, uint32_t rowId,
                          foundation::Utf8String& out) = 0;
  virtual int TruncateText(foundation::Utf8String& out, const foundation::Utf8String& text,
                           size_t byteLimit) = 0;
  virtual void SetPhraseProvider(PhraseProvider* provider) = 0;
};

}  // namespace orvyn::sheets
