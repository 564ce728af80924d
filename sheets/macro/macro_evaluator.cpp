/*
 * Expands macro texts by recursive descent over bounded byte views. Render copies literal runs and
 * passes each framed payload to the handler bound to its code; handlers can call back into the
 * evaluators for the expressions inside. EvaluateNumber and EvaluateText call each other for mixed
 * types, and a nested string goes back through Render with the same local list. Progress is
 * reported as bytes consumed, with 0 as failure, so callers advance by the result. The nested
 * calls share m_depth, which makes one evaluator unsuitable for use by several threads at once.
 */
#include "sheets/macro/macro_evaluator.h"

#include <initializer_list>

#include "sheets/macro/macro_clock.h"
#include "sheets/macro/number_format.h"

namespace orvyn::sheets {

using foundation::Utf8String;

MacroEvaluator::DepthGuard::DepthGuard(const MacroEvaluator& evaluator) noexcept
    : m_evaluator(evaluator) {
  // The count rises even when the level turns out too deep, because the destructor lowers it on
  // every exit. Callers therefore create the guard first and ask TooDeep next; level 64 passes and
  // level 65 fails.
  ++m_evaluator.m_depth;
}

MacroEvaluator::DepthGuard::~DepthGuard() {
  --m_evaluator.m_depth;
}

bool MacroEvaluator::DepthGuard::TooDeep() const noexcept {
  return m_evaluator.m_depth > MAX_DEPTH;
}

// The slots start out null, so until something is bound, Render copies well-formed macros with a
// code below 0x37 through unchanged.
MacroEvaluator::MacroEvaluator() = default;
MacroEvaluator::~MacroEvaluator() = default;

MacroHandler MacroEvaluator::HandlerFor(uint8_t code) const noexcept {
  return code < m_handlers.size() ? m_handlers[code] : nullptr;
}

void MacroEvaluator::BindHandler(uint8_t code, MacroHandler handler) noexcept {
  // A code without a slot is ignored silently. Binding nullptr empties a slot, which returns that
  // macro to being copied through.
  if (code < m_handlers.size()) {
    m_handlers[code] = handler;
  }
}

bool MacroEvaluator::Render(const Utf8String& text, const MessageArgumentList& local,
                            Utf8String& out) {
  // The view points into text's own storage, so text must stay alive and unchanged until Render
  // returns.
  return Render(BytesOf(text), local, out);
}

bool MacroEvaluator::Render(ByteView text, const MessageArgumentList& local, Utf8String& out) {
  DepthGuard guard(*this);
  if (guard.TooDeep()) {
    return false;
  }
  size_t position = 0;
  while (position < text.size()) {
    const uint8_t byte = text[position];
    if (byte == 0) {
      return true;
    }
    if (byte != MACRO_START) {
      size_t end = position + 1;
      while (end < text.size() && text[end] != 0 && text[end] != MACRO_START) {
        ++end;
      }
      out.AppendBytes(reinterpret_cast<const char*>(text.data() + position), end - position);
      position = end;
      continue;
    }
    const ByteView rest = text.subspan(position);
    MacroFrame frame;
    // The code is checked against the slot count before it is used as an index. One bad frame ends
    // the whole expansion, as there is no reliable place to resume.
    if (!ReadMacroFrame(rest, frame) || frame.code >= m_handlers.size()) {
      return false;
    }
    const MacroHandler handler = m_handlers[frame.code];
    if (handler != nullptr) {
      const ByteView payload = frame.Payload(rest);
      // Handlers return their success as non-zero, not as a byte count; the step below uses the
      // frame size whatever they consumed.
      if (handler(*this, payload.data(), payload.size(), local, out) == 0) {
        return false;
      }
    } else {
      // Display code further on still sees macros nobody here handles.
      out.AppendBytes(reinterpret_cast<const char*>(rest.data()), frame.size);
    }
    position += frame.size;
  }
  return true;
}

int MacroEvaluator::EvaluateOperand(ByteView position, const MessageArgumentList& local,
                                    bool& isText, Utf8String& text, int32_t& number) {
  if (position.empty()) {
    return 0;
  }
  // The first byte alone decides the operand's type, so a string argument stays text and can be
  // compared as text instead of being turned into a number.
  isText = IsTextExpressionStart(position[0]);
  return isText ? EvaluateText(position, local, text, true)
                : EvaluateNumber(position, local, number, true);
}

int MacroEvaluator::EvaluateComparison(ByteView position, const MessageArgumentList& local,
                                       int32_t& value) {
  // The caller has already matched this byte to 0xE0-0xE5, so position is not empty and the
  // default case below can only be EXPR_NEQ. E4 02 02 compares 1 with 1, stores 1 and returns 3.
  const uint8_t op = position[0];
  bool leftIsText = false;
  bool rightIsText = false;
  Utf8String leftText;
  Utf8String rightText;
  int32_t leftNumber = 0;
  int32_t rightNumber = 0;
  const int leftSize =
      EvaluateOperand(position.subspan(1), local, leftIsText, leftText, leftNumber);
  if (leftSize == 0) {
    return 0;
  }
  const size_t rightStart = 1 + static_cast<size_t>(leftSize);
  const int rightSize =
      EvaluateOperand(position.subspan(rightStart), local, rightIsText, rightText, rightNumber);
  if (rightSize == 0) {
    return 0;
  }
  int comparison = 0;
  if (leftIsText && rightIsText) {
    comparison = leftText.Compare(rightText);
  } else {
    // With mixed types the text side is converted, so the comparison is numeric unless both
    // operands are text.
    const int32_t left = leftIsText ? leftText.ToInt(0) : leftNumber;
    const int32_t right = rightIsText ? rightText.ToInt(0) : rightNumber;
    comparison = left < right ? -1 : (left > right ? 1 : 0);
  }
  bool result = false;
  switch (op) {
    case EXPR_GTEQ:
      result = comparison >= 0;
      break;
    case EXPR_GT:
      result = comparison > 0;
      break;
    case EXPR_LTEQ:
      result = comparison <= 0;
      break;
    case EXPR_LT:
      result = comparison < 0;
      break;
    case EXPR_EQ:
      result = comparison == 0;
      break;
    default:
      result = comparison != 0;
      break;
  }
  value = result ? 1 : 0;
  return static_cast<int>(rightStart) + rightSize;
}

// Tries the forms by first byte and returns the bytes used. allowText admits a text expression
// converted to a number; bytes that start neither kind, such as 0x00 or 0xE6, give 0.
int MacroEvaluator::EvaluateNumber(ByteView position, const MessageArgumentList& local,
                                   int32_t& value, bool allowText) {
  if (position.empty()) {
    return 0;
  }
  DepthGuard guard(*this);
  if (guard.TooDeep()) {
    return 0;
  }
  const uint8_t byte = position[0];
  if (byte >= EXPR_LITERAL_FIRST && byte <= EXPR_LITERAL_LAST) {
    value = byte - 1;
    return 1;
  }
  if (byte >= EXPR_TIME_MSEC && byte <= EXPR_TIME_YEAR) {
    if (byte == EXPR_TIME_MSEC) {
      value = static_cast<int32_t>(GetUnixTimeMs() % 1000u);
      return 1;
    }
    // The clock is read anew for each time expression, so two of them in one text can fall on
    // either side of a second or a midnight.
    const MacroClockTime clock = GetMacroClock();
    switch (byte) {
      case EXPR_TIME_SEC:
        value = clock.second;
        break;
      case EXPR_TIME_MIN:
        value = clock.minute;
        break;
      case EXPR_TIME_HOUR:
        value = clock.hour;
        break;
      case EXPR_TIME_DAY:
        value = clock.dayOfMonth;
        break;
      case EXPR_TIME_WDAY:
        value = clock.weekday + 1;
        break;
      case EXPR_TIME_MON:
        value = clock.month + 1;
        break;
      default:
        value = clock.yearsSince1900 + 1900;
        break;
    }
    return 1;
  }
  if (byte >= EXPR_GTEQ && byte <= EXPR_NEQ) {
    return EvaluateComparison(position, local, value);
  }
  if (byte == EXPR_LNUM || byte == EXPR_GNUM) {
    // The chosen list also serves the index expression: for E9 E8 02 the inner lnum reads element
    // 1 of the own list, and that value is the index for gnum.
    const MessageArgumentList& list = byte == EXPR_LNUM ? local : m_ownArguments;
    int32_t index = 0;
    const int indexSize = EvaluateNumber(position.subspan(1), list, index, true);
    if (indexSize == 0) {
      return 0;
    }
    value = list.IntArgument(index);
    return 1 + indexSize;
  }
  if (byte == EXPR_STACKCOLOR) {
    value = 0;
    return 1;
  }
  if (byte >= EXPR_PACKED_FIRST && byte <= EXPR_PACKED_LAST) {
    uint32_t packed = 0;
    const int size = ReadPackedInt(position, packed);
    if (size != 0) {
      // The 32 bits are reinterpreted as signed, so FE FF FF FF FF reads as -1.
      value = static_cast<int32_t>(packed);
    }
    return size;
  }
  if (allowText) {
    Utf8String text;
    // Passing false stops the two evaluators from handing an unknown byte back and forth.
    const int size = EvaluateText(position, local, text, false);
    if (size != 0) {
      value = text.ToInt(0);
    }
    return size;
  }
  return 0;
}

int MacroEvaluator::EvaluateText(ByteView position, const MessageArgumentList& local,
                                 Utf8String& out, bool allowNumber) {
  if (position.empty()) {
    return 0;
  }
  DepthGuard guard(*this);
  if (guard.TooDeep()) {
    return 0;
  }
  const uint8_t byte = position[0];
  if (byte == EXPR_LSTR || byte == EXPR_GSTR) {
    const MessageArgumentList& list = byte == EXPR_LSTR ? local : m_ownArguments;
    int32_t index = 0;
    const int indexSize = EvaluateNumber(position.subspan(1), list, index, true);
    if (indexSize == 0) {
      return 0;
    }
    const std::string_view text = list.TextArgument(index);
    if (!text.empty()) {
      out.AppendBytes(text.data(), text.size());
    }
    return 1 + indexSize;
  }
  if (byte == EXPR_STRING) {
    uint32_t length = 0;
    const int lengthSize = ReadStoredLength(position.subspan(1), length);
    if (lengthSize == 0) {
      return 0;
    }
    const size_t start = 1 + static_cast<size_t>(lengthSize);
    // Subtracting start cannot wrap, since the length bytes were read from this same view. FF 03
    // 41 42 has length 2 and start 2, fits exactly and returns 4.
    if (position.size() - start < length) {
      return 0;
    }
    // A failure inside the nested text can leave part of it in out. On success the full declared
    // length is consumed, even if Render stopped early at a zero byte.
    if (!Render(position.subspan(start, length), local, out)) {
      return 0;
    }
    return static_cast<int>(start + length);
  }
  if (allowNumber) {
    int32_t value = 0;
    const int size = EvaluateNumber(position, local, value, false);
    if (size != 0) {
      out.Append(FormatNumber(value, 10, NUMBER_STYLE_PLAIN, Utf8String()));
    }
    return size;
  }
  return 0;
}

int MacroEvaluator::EvaluateArguments(ByteView run, const MessageArgumentList& local,
                                      MessageArgumentList& list) {
  size_t position = 0;
  while (position < run.size()) {
    const ByteView rest = run.subspan(position);
    int32_t number = 0;
    // Text is refused here so that string expressions keep their type and reach the list as text.
    // The run 05 FF 02 41 appends the number 4, then the text "A", and returns 4.
    int size = EvaluateNumber(rest, local, number, false);
    if (size != 0) {
      list.AppendInt(number);
      position += static_cast<size_t>(size);
      continue;
    }
    Utf8String text;
    size = EvaluateText(rest, local, text, false);
    if (size == 0) {
      break;  // a byte that starts no expression ends the run
    }
    list.AppendText(text);
    position += static_cast<size_t>(size);
  }
  return static_cast<int>(position);
}

// Mirrors the evaluators' layout but reads no argument and calls no handler. The result tells only
// how far the expression reaches, not that evaluating it would succeed.
int MacroEvaluator::SkipExpression(ByteView position, const MessageArgumentList& local) const {
  if (position.empty() || position[0] == 0) {
    return 0;
  }
  DepthGuard guard(*this);
  if (guard.TooDeep()) {
    return 0;
  }
  const uint8_t byte = position[0];
  if (byte <= EXPR_TIME_YEAR || (byte >= EXPR_STACKCOLOR && byte < EXPR_PACKED_FIRST)) {
    return 1;
  }
  if (byte >= EXPR_GTEQ && byte <= 0xE7) {
    const int left = SkipExpression(position.subspan(1), local);
    if (left == 0) {
      return 0;
    }
    const int right = SkipExpression(position.subspan(1 + static_cast<size_t>(left)), local);
    return right == 0 ? 0 : 1 + left + right;
  }
  if (byte >= EXPR_LNUM && byte <= EXPR_GSTR) {
    const int index = SkipExpression(position.subspan(1), local);
    return index == 0 ? 0 : 1 + index;
  }
  if (byte >= EXPR_PACKED_FIRST && byte <= EXPR_PACKED_LAST) {
    uint32_t ignored = 0;
    return ReadPackedInt(position, ignored);
  }
  // Only EXPR_STRING (0xFF) gets this far. Its content is stepped over by length, so macros nested
  // in it are not checked.
  uint32_t length = 0;
  const int lengthSize = ReadStoredLength(position.subspan(1), length);
  if (lengthSize == 0) {
    return 0;
  }
  const size_t size = 1 + static_cast<size_t>(lengthSize) + length;
  return size <= position.size() ? static_cast<int>(size) : 0;
}

void MacroEvaluator::EmitMacro(Utf8String& out, uint8_t code) {
  // Lengths are stored plus one: 0x01 means an empty payload here, and 0x02 in EmitMacroByte means
  // one byte. EmitMacroByte writes its byte raw, so a literal 5 has to be passed as 6.
  const char bytes[] = {static_cast<char>(MACRO_START), static_cast<char>(code), 0x01,
                        static_cast<char>(MACRO_END)};
  out.AppendBytes(bytes, sizeof bytes);
}

void MacroEvaluator::EmitMacroByte(Utf8String& out, uint8_t code, uint8_t byte) {
  const char bytes[] = {static_cast<char>(MACRO_START), static_cast<char>(code), 0x02,
                        static_cast<char>(byte), static_cast<char>(MACRO_END)};
  out.AppendBytes(bytes, sizeof bytes);
}

namespace {

// 0x02, code, the one-byte payload length, the packed values, 0x03; returns the packed size.
int EmitPackedNumbers(Utf8String& out, uint8_t code, std::initializer_list<uint32_t> values) {
  // The payload is built apart because its length has to be written before it. The value 300 packs
  // to F2 01 2C, giving the frame 02, code, 04, F2 01 2C, 03.
  Utf8String payload;
  for (const uint32_t value : values) {
    AppendPackedInt(payload, value);
  }
  const int size = static_cast<int>(payload.ByteLength());
  out.PushBack(static_cast<char>(MACRO_START));
  out.PushBack(static_cast<char>(code));
  // One literal byte is enough: two values take at most 10 bytes, so the stored length is at most
  // 11.
  out.PushBack(static_cast<char>(size + 1));
  out.Append(payload);
  out.PushBack(static_cast<char>(MACRO_END));
  return size;
}

}  // namespace

int MacroEvaluator::EmitMacroNumber(Utf8String& out, uint8_t code, uint32_t value) {
  return EmitPackedNumbers(out, code, {value});
}

int MacroEvaluator::EmitMacroNumbers(Utf8String& out, uint8_t code, uint32_t first,
                                     uint32_t second) {
  return EmitPackedNumbers(out, code, {first, second});
}

int MacroEvaluator::EvaluateAndEmitNumber(ByteView payload, const MessageArgumentList& local,
                                          Utf8String& out, uint8_t code) {
  int32_t value = 0;
  const int size = EvaluateNumber(payload, local, value, true);
  // Returns the payload bytes read, not those emitted, and leaves out untouched on failure. A
  // negative number survives the cast, as EvaluateNumber turns the same bits back into it.
  if (size != 0) {
    EmitMacroNumber(out, code, static_cast<uint32_t>(value));
  }
  return size;
}

// Returning 0 makes Render fail, unlike an empty slot, which copies the macro. MacroHandler is a
// plain function pointer, so these virtual methods need a forwarding function to be bound.
#define ORVYN_BASE_HANDLER(name)                                                \
  int MacroEvaluator::name(ByteView, const MessageArgumentList&, Utf8String&) { \
    return 0;                                                                   \
  }
ORVYN_BASE_HANDLER(HandleSetTime)
ORVYN_BASE_HANDLER(HandleIf)
ORVYN_BASE_HANDLER(HandleSwitch)
ORVYN_BASE_HANDLER(HandleBr)
ORVYN_BASE_HANDLER(HandleWait)
ORVYN_BASE_HANDLER(HandleIcon)
ORVYN_BASE_HANDLER(HandleIcon2)
ORVYN_BASE_HANDLER(HandleColor)
ORVYN_BASE_HANDLER(HandleEdgeColor)
ORVYN_BASE_HANDLER(HandleShadowColor)
ORVYN_BASE_HANDLER(HandleScale)
ORVYN_BASE_HANDLER(HandleNbsp)
ORVYN_BASE_HANDLER(HandleNum)
ORVYN_BASE_HANDLER(HandleHex)
ORVYN_BASE_HANDLER(HandleKilo)
ORVYN_BASE_HANDLER(HandleByte)
ORVYN_BASE_HANDLER(HandleSec)
ORVYN_BASE_HANDLER(HandleTime)
ORVYN_BASE_HANDLER(HandleFloat)
ORVYN_BASE_HANDLER(HandleSheet)
ORVYN_BASE_HANDLER(HandleString)
ORVYN_BASE_HANDLER(HandleCaps)
ORVYN_BASE_HANDLER(HandleHead)
ORVYN_BASE_HANDLER(HandleSplit)
ORVYN_BASE_HANDLER(HandleHeadAll)
ORVYN_BASE_HANDLER(HandleFixed)
ORVYN_BASE_HANDLER(HandleLower)
ORVYN_BASE_HANDLER(HandleJaNoun)
ORVYN_BASE_HANDLER(HandleEnNoun)
ORVYN_BASE_HANDLER(HandleDeNoun)
ORVYN_BASE_HANDLER(HandleFrNoun)
ORVYN_BASE_HANDLER(HandleChNoun)
#undef ORVYN_BASE_HANDLER

}  // namespace orvyn::sheets
