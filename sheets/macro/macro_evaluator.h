#pragma once
// MacroEvaluator: expands macro texts into plain text. It copies literal text, evaluates payload
// expressions against a local and an own argument list and hands each macro to the handler bound
// to its code. It binds no handler itself; the sheet text formatter derives from it.
//
// Every reader works on a bounded view: a frame cut short, a length past the end or a missing end
// byte fails instead of reading on, nested texts are rendered from a sub-view (the input is never
// written to) and nesting is limited to MAX_DEPTH levels.
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/text/utf8_string.h"
#include "sheets/macro/macro_encoding.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::sheets {

class MacroEvaluator;

// Non-zero means success. A handler appends its result to out.
using MacroHandler = int (*)(MacroEvaluator& evaluator, const uint8_t* payload, size_t length,
                             const MessageArgumentList& local, foundation::Utf8String& out);

class MacroEvaluator {
 public:
  static constexpr int MAX_DEPTH = 64;

  MacroEvaluator();
  virtual ~MacroEvaluator();
  MacroEvaluator(const MacroEvaluator&) = delete;
  MacroEvaluator& operator=(const MacroEvaluator&) = delete;

  // Expands text up to its first zero byte or the end of the view, appending to out. False when a
  // handler failed or a macro is malformed or has a code without a slot (0x37 and above); what was
  // appended so far stays.
  bool Render(ByteView text, const MessageArgumentList& local, foundation::Utf8String& out);
  bool Render(const foundation::Utf8String& text, const MessageArgumentList& local,
              foundation::Utf8String& out);

  // Each returns the bytes consumed from the start of position, 0 when no expression of the kind
  // starts there (value / out are then not to be used).
  int EvaluateNumber(ByteView position, const MessageArgumentList& local, int32_t& value,
                     bool allowText);
  // Appends the text to out (callers pass a fresh text).
  int EvaluateText(ByteView position, const MessageArgumentList& local, foundation::Utf8String& out,
                   bool allowNumber);
  // Turns the expressions of run into elements appended to list; stops at a byte that starts no
  // expression. Returns the bytes consumed.
  int EvaluateArguments(ByteView run, const MessageArgumentList& local, MessageArgumentList& list);
  // Size of the expression at position without evaluating it; 0 when none can be read there.
  int SkipExpression(ByteView position, const MessageArgumentList& local) const;

  static void EmitMacro(foundation::Utf8String& out, uint8_t code);
  static void EmitMacroByte(foundation::Utf8String& out, uint8_t code, uint8_t byte);
  static int EmitMacroNumber(foundation::Utf8String& out, uint8_t code, uint32_t value);
  static int EmitMacroNumbers(foundation::Utf8String& out, uint8_t code, uint32_t first,
                              uint32_t second);
  // Evaluates one number expression and, when it could be read, re-emits it as a macro of code.
  int EvaluateAndEmitNumber(ByteView payload, const MessageArgumentList& local,
                            foundation::Utf8String& out, uint8_t code);

  // The own list read by gnum and gstr.
  MessageArgumentList& OwnArguments() noexcept { return m_ownArguments; }
  const MessageArgumentList& OwnArguments() const noexcept { return m_ownArguments; }

  // The handler bound to code (nullptr for an empty slot or a code without a slot).
  MacroHandler HandlerFor(uint8_t code) const noexcept;

 protected:
  void BindHandler(uint8_t code, MacroHandler handler) noexcept;

  // Handler bodies a derived formatter overrides and binds; here each fails.
  virtual int HandleSetTime(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleIf(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleSwitch(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleBr(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleWait(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleIcon(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleIcon2(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleColor(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleEdgeColor(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleShadowColor(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleScale(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleNbsp(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleNum(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleHex(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleKilo(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleByte(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleSec(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleTime(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleFloat(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleSheet(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleString(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleCaps(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleHead(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleSplit(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleHeadAll(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleFixed(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleLower(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleJaNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleEnNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleDeNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleFrNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&);
  virtual int HandleChNoun(ByteView, const MessageArgumentList&, foundation::Utf8String&);

  // Counts one level of nesting for as long as it lives.
  class DepthGuard {
   public:
    explicit DepthGuard(const MacroEvaluator& evaluator) noexcept;
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool TooDeep() const noexcept;

   private:
    const MacroEvaluator& m_evaluator;
  };

 private:
  int EvaluateComparison(ByteView position, const MessageArgumentList& local, int32_t& value);
  int EvaluateOperand(ByteView position, const MessageArgumentList& local, bool& isText,
                      foundation::Utf8String& text, int32_t& number);

  std::array<MacroHandler, MACRO_HANDLER_SLOTS> m_handlers{};
  MessageArgumentList m_ownArguments;
  mutable int m_depth = 0;
};

}  // namespace orvyn::sheets
