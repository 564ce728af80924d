/*
 * Compiles tag text into bytes by recursive descent. CompileAtDepth runs the language pass, then
 * CompileTextLevel copies plain characters and hands each '<' to CompileTagAt, which parses the
 * tag, looks its name up and encodes its parameters. A parameter that is not a number, token or
 * keyword goes back through CompileAtDepth one level deeper. Each stage builds into a local
 * buffer, so a failure discards partial bytes. Codes below MACRO_COMPILE_WARNING abort every
 * level, with the message kept in m_errorText, while an unknown tag name only leaves a warning in
 * the output.
 */
#include "sheets/macro/macro_compiler.h"

#include "sheets/macro/macro_encoding.h"

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;

constexpr size_t ERROR_TEXT_MAX = 255;
constexpr size_t WARNING_TEXT_MAX = 127;

// Cuts to at most maxBytes without splitting a UTF-8 sequence.
void CutToBytes(std::string& text, size_t maxBytes) {
  // A longer text guarantees that text[maxBytes] exists, which the loop below reads.
  if (text.size() <= maxBytes) {
    return;
  }
  size_t end = maxBytes;
  // Bytes of the form 10xxxxxx continue a sequence, so the cut moves back to a sequence start.
  // Cutting the two bytes C3 A9 at 1 finds A9 at the cut and moves to 0, dropping the whole
  // character.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  text.resize(end);
}

std::string_view UpToZero(std::string_view text) {
  const size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// An empty view may carry a null data(), so the empty case never passes that pointer on.
Utf8String ToText(std::string_view bytes) {
  return bytes.empty() ? Utf8String() : Utf8String(bytes.data(), bytes.size());
}

struct NamedMacro {
  const char* name;
  uint8_t code;
  const char* signature;
};

// Signatures type the parameters by position; CompileTagAt does not check how many there are.
// "s..." asks for text first and accepts anything after it, while "sw" and "switch" are two
// spellings of one code.
constexpr NamedMacro NAMED_MACROS[] = {
    {"settime", MACRO_SETTIME, "n"},
    {"if", MACRO_IF, "..."},
    {"sw", MACRO_SWITCH, "..."},
    {"switch", MACRO_SWITCH, "..."},
    {"br", MACRO_BR, ""},
    {"wait", MACRO_WAIT, "n"},
    {"key", MACRO_KEY, ""},
    {"-", MACRO_SOFT_HYPHEN, ""},
    {"icon", MACRO_ICON, "n"},
    {"icon2", MACRO_ICON2, "nn"},
    {"color", MACRO_COLOR, "nn"},
    {"edgecolor", MACRO_EDGECOLOR, "nn"},
    {"shadowcolor", MACRO_SHADOWCOLOR, "nn"},
    {"nbsp", MACRO_NBSP, ""},
    {"--", MACRO_NONBREAKING_HYPHEN, ""},
    {"scale", MACRO_SCALE, "n"},
    {"bold", MACRO_BOLD, "n"},
    {"italic", MACRO_ITALIC, "n"},
    {"edge", MACRO_EDGE, "nn"},
    {"shadow", MACRO_SHADOW, "nn"},
    {"num", MACRO_NUM, "n"},
    {"hex", MACRO_HEX, "n"},
    {"kilo", MACRO_KILO, "ns"},
    {"byte", MACRO_BYTE, "n"},
    {"sec", MACRO_SEC, "n"},
    {"time", MACRO_TIME, "n"},
    {"float", MACRO_FLOAT, "nn"},
    {"sheet", MACRO_SHEET, "s..."},
    {"string", MACRO_STRING, "s"},
    {"caps", MACRO_CAPS, "s"},
    {"head", MACRO_HEAD, "s"},
    {"headall", MACRO_HEADALL, "s"},
    {"split", MACRO_SPLIT, "ssn"},
    {"fixed", MACRO_FIXED, "nn"},
    {"lower", MACRO_LOWER, "s"},
    {"janoun", MACRO_JANOUN, "s.."},
    {"ennoun", MACRO_ENNOUN, "s.."},
    {"denoun", MACRO_DENOUN, "s.."},
    {"frnoun", MACRO_FRNOUN, "s.."},
    {"chnoun", MACRO_CHNOUN, "s.."},
};

struct ComparisonToken {
  std::string_view token;
  uint8_t byte;
};

constexpr ComparisonToken COMPARISON_TOKENS[] = {
    {TOKEN_GTEQ, EXPR_GTEQ}, {TOKEN_GT, EXPR_GT}, {TOKEN_LTEQ, EXPR_LTEQ},
    {TOKEN_LT, EXPR_LT},     {TOKEN_EQ, EXPR_EQ}, {TOKEN_NEQ, EXPR_NEQ},
};

struct ClockKeyword {
  std::string_view keyword;
  uint8_t byte;
};

// Tried in this order, each on its own length of leading characters.
constexpr ClockKeyword CLOCK_KEYWORDS[] = {
    {"t_msec", EXPR_TIME_MSEC}, {"t_sec", EXPR_TIME_SEC},   {"t_min", EXPR_TIME_MIN},
    {"t_hour", EXPR_TIME_HOUR}, {"t_day", EXPR_TIME_DAY},   {"t_wday", EXPR_TIME_WDAY},
    {"t_mon", EXPR_TIME_MON},   {"t_year", EXPR_TIME_YEAR},
};

constexpr std::string_view LEFT_DOUBLE_QUOTE = "\xE2\x80\x9C";   // U+201C
constexpr std::string_view RIGHT_DOUBLE_QUOTE = "\xE2\x80\x9D";  // U+201D
constexpr std::string_view LOW_DOUBLE_QUOTE = "\xE2\x80\x9E";    // U+201E
constexpr std::string_view LEFT_SINGLE_QUOTE = "\xE2\x80\x98";   // U+2018
constexpr std::string_view RIGHT_SINGLE_QUOTE = "\xE2\x80\x99";  // U+2019
constexpr std::string_view NBSP_TAG = "<nbsp>";

// A blank before a single '.' (not an ellipsis) must not break.
bool BlankBeforeLoneDot(std::string_view text, size_t i) {
  return text[i] == ' ' && i + 1 < text.size() && text[i + 1] == '.' &&
         !(i + 2 < text.size() && text[i + 2] == '.');
}

// Keeps the blank before closing punctuation or a closing guillemet, and the one after an opening
// guillemet. In "« mot » !" all three blanks are kept. The guillemets are matched as UTF-8 bytes,
// both as « » and as the signs U+226A and U+226B, hence the looks of two or three bytes back.
bool FrenchBlankKeepsTogether(std::string_view text, size_t i) {
  if (i + 1 < text.size()) {
    const char next = text[i + 1];
    if (next == '!' || next == '.' || next == ':' || next == ';' || next == '?' || next == ',') {
      return true;
    }
  }
  const std::string_view after = text.substr(i + 1);
  if (StartsWith(after, "\xE2\x89\xAB") || StartsWith(after, "\xC2\xBB")) {
    return true;
  }
  if (i >= 3 && text.substr(i - 3, 3) == "\xE2\x89\xAA") {
    return true;
  }
  return i >= 2 && text.substr(i - 2, 2) == "\xC2\xAB";
}

// Whether the blank at text[i] must not break in the language.
bool BlankKeepsTogether(int language, std::string_view text, size_t i) {
  switch (language) {
    case MACRO_LANGUAGE_ENGLISH:
    case MACRO_LANGUAGE_GERMAN:
      return BlankBeforeLoneDot(text, i);
    case MACRO_LANGUAGE_FRENCH:
      return FrenchBlankKeepsTogether(text, i);
    default:
      return false;
  }
}

}  // namespace

MacroCompiler::MacroCompiler() {
  for (const NamedMacro& macro : NAMED_MACROS) {
    MacroDefinition definition;
    definition.code = macro.code;
    definition.signature = macro.signature;
    m_names.emplace(Utf8String(macro.name), definition);
  }
}

// Rewrites source text, not compiled bytes, so it has to run before the tags are parsed. Quotes
// have no nesting: each straight quote flips between opening and closing, starting with opening on
// every call. A language outside 1 to 5 returns the text as it is.
std::string MacroCompiler::ApplyLanguagePass(std::string_view text, int language) {
  if (language < MACRO_LANGUAGE_JAPANESE || language > MACRO_LANGUAGE_CHINESE) {
    return std::string(text);
  }
  const bool german = language == MACRO_LANGUAGE_GERMAN;
  const bool eastAsian = language == MACRO_LANGUAGE_JAPANESE || language == MACRO_LANGUAGE_CHINESE;
  const std::string_view doubleOpening = german ? LOW_DOUBLE_QUOTE : LEFT_DOUBLE_QUOTE;
  // German closes with U+201C, the same character that the other languages open with.
  const std::string_view doubleClosing = german ? LEFT_DOUBLE_QUOTE : RIGHT_DOUBLE_QUOTE;
  std::string out;
  out.reserve(text.size());
  bool doubleOpen = false;
  bool singleOpen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // In German, \" loses its backslash and stays a straight quote. Any other escape is copied
    // whole, so the later text step still sees it and the escaped character is not examined here.
    if (german && c == '\\' && i + 1 < text.size()) {
      if (text[i + 1] != '"') {
        out += c;
      }
      out += text[++i];
    } else if (c == '"') {
      out += doubleOpen ? doubleClosing : doubleOpening;
      doubleOpen = !doubleOpen;
    } else if (eastAsian && c == '\'') {
      out += singleOpen ? RIGHT_SINGLE_QUOTE : LEFT_SINGLE_QUOTE;
      singleOpen = !singleOpen;
    } else if (c == ' ' && BlankKeepsTogether(language, text, i)) {
      // The blank becomes a tag in the source, which CompileTagAt later encodes as MACRO_NBSP: "Hi
      // ." turns into "Hi<nbsp>.".
      out += NBSP_TAG;
    } else {
      out += c;
    }
  }
  return out;
}

// Returns the code it was given so that callers can store the message and leave in one statement.
// Messages quote source text of any length, which is why they are cut. A later success does not
// clear the stored text.
int MacroCompiler::SetError(int code, std::string message) {
  CutToBytes(message, ERROR_TEXT_MAX);
  m_errorText = ToText(message);
  return code;
}

int MacroCompiler::Compile(Utf8String& out, std::string_view text) {
  return CompileAtDepth(out, text, 0);
}

int MacroCompiler::CompileString(Utf8String& out, const Utf8String& text) {
  return Compile(out, std::string_view(text.CStr(), text.ByteLength()));
}

// Depth 0 is the caller's text and each nested text parameter adds one, so depths 0 to 32 compile
// and 33 fails. This bounds the recursion through CompileParameter.
int MacroCompiler::CompileAtDepth(Utf8String& out, std::string_view text, int depth) {
  text = UpToZero(text);
  if (depth > MAX_DEPTH) {
    const int result =
        SetError(MACRO_COMPILE_TOO_DEEP,
                 "ERROR: syntax error (nested too deeply : '" + std::string(text) + "')");
    out = m_errorText;
    return result;
  }
  const std::string passed = ApplyLanguagePass(text, m_language);
  // The view now points into passed, which must stay alive until CompileTextLevel has returned.
  text = passed;
  Utf8String compiled;
  const int result = CompileTextLevel(compiled, text, depth);
  if (result < MACRO_COMPILE_WARNING) {
    // On a nested level out is a local of CompileParameter, so the caller's text is replaced only
    // when the error has travelled back to depth 0.
    out = m_errorText;
  } else {
    out.Append(compiled);
  }
  return result;
}

// Appends to out as it goes, so after an error out holds a partial result that CompileAtDepth
// throws away. One warning makes the whole level return MACRO_COMPILE_WARNING, even if later tags
// succeed.
int MacroCompiler::CompileTextLevel(Utf8String& out, std::string_view text, int depth) {
  int result = MACRO_COMPILE_OK;
  size_t position = 0;
  while (position < text.size()) {
    const char c = text[position];
    // The next byte is copied literally, which lets "\<" stand for a plain '<' and also keeps an
    // escaped line break. A lone backslash at the end yields nothing.
    if (c == '\\') {
      if (position + 1 < text.size()) {
        out.PushBack(text[position + 1]);
      }
      position += 2;
      continue;
    }
    // Raw line breaks in the source are only layout and are dropped; a break in the output comes
    // from <br>.
    if (c == '\r' || c == '\n') {
      ++position;
      continue;
    }
    if (c == '<') {
      // CompileTagAt moves position past the tag on success and on a warning, so the loop resumes
      // behind it without its own increment.
      const int tagResult = CompileTagAt(out, text, position, depth);
      if (tagResult < MACRO_COMPILE_WARNING) {
        return tagResult;
      }
      if (tagResult == MACRO_COMPILE_WARNING) {
        result = MACRO_COMPILE_WARNING;
      }
      continue;
    }
    out.PushBack(c);
    ++position;
  }
  return result;
}

// Text that does not start with '<' gives MACRO_COMPILE_OK and appends nothing. Whatever follows
// the first tag is ignored, since the final position is not used.
int MacroCompiler::CompileTag(Utf8String& out, std::string_view text) {
  text = UpToZero(text);
  if (text.empty() || text[0] != '<') {
    return MACRO_COMPILE_OK;
  }
  Utf8String compiled;
  size_t position = 0;
  const int result = CompileTagAt(compiled, text, position, 0);
  if (result >= MACRO_COMPILE_WARNING) {
    out.Append(compiled);
  }
  return result;
}

// Splits a tag into its name and raw parameter strings and moves position past the closing '>'.
// Parameters may follow '(' or '=': "<scale(50)>" and "<scale=50>" both give "50". In the first
// form ')' stores the parameter, so '>' finds current empty and adds nothing; in the second '>'
// stores it. Text ending inside the list still leaves a complete tag: "<num(5,6" keeps only "5".
int MacroCompiler::ParseTag(std::string_view text, size_t& position, ParsedTag& tag) {
  size_t i = position + 1;  // after '<'
  while (i < text.size() && text[i] != '=' && text[i] != '>' && text[i] != '(') {
    tag.name += text[i];
    ++i;
  }
  if (i >= text.size()) {
    position = text.size();
    return MACRO_COMPILE_OK;
  }
  tag.complete = true;
  if (text[i] == '>') {
    position = i + 1;
    return MACRO_COMPILE_OK;
  }
  ++i;  // '(' or '='
  std::string current;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ',' || c == ')') {
      tag.parameters.push_back(current);
      current.clear();
      ++i;
    } else if (c == '>') {
      if (!current.empty()) {
        tag.parameters.push_back(current);
      }
      position = i + 1;
      return MACRO_COMPILE_OK;
    } else if (c == '\\') {
      // The backslash stays in the parameter because a text parameter is compiled again, and that
      // step removes it. Copying both characters here keeps "a\,b" as one parameter.
      current += c;
      if (i + 1 < text.size()) {
        current += text[i + 1];
      }
      i += 2;
    } else if (c == '<') {
      // A nested tag is copied whole so that its own commas and brackets do not split the outer
      // parameter.
      const int result = CopyNestedTag(text, i, current);
      if (result != MACRO_COMPILE_OK) {
        return result;
      }
    } else if (c == '[') {
      ++i;
      const int result = ParseCondition(text, i, tag.parameters);
      if (result != MACRO_COMPILE_OK) {
        return result;
      }
    } else {
      current += c;
      ++i;
    }
  }
  // The text ended inside the parameter list: the unfinished parameter is dropped.
  position = text.size();
  return MACRO_COMPILE_OK;
}

// Copies from the '<' at position to its matching '>', counting levels, and leaves position just
// behind it. The tag is not interpreted here; that happens when the parameter is compiled.
int MacroCompiler::CopyNestedTag(std::string_view text, size_t& position, std::string& parameter) {
  const size_t start = position;
  int level = 0;
  bool inCondition = false;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;  // an escaped character counts for nothing
      continue;
    }
    // Inside [ ] the signs '<' and '>' are comparison operators, so they must not change the
    // level. In "<if([lnum1>1],a,b)>" only the last '>' closes the tag.
    if (c == '[') {
      inCondition = true;
    } else if (c == ']') {
      inCondition = false;
    } else if (!inCondition && c == '<') {
      ++level;
    } else if (!inCondition && c == '>') {
      if (--level == 0) {
        const size_t end = i + 1;
        parameter.append(text.substr(start, end - start));
        position = end;
        return MACRO_COMPILE_OK;
      }
    }
  }
  return SetError(MACRO_COMPILE_NOT_CLOSED, "ERROR: syntax error (not closed : '" +
                                                std::string(text.substr(start + 1)) + "')");
}

// Turns one comparison into three parameters with the operator first: "lnum1>=5]" adds "[gteq]",
// "lnum1" and "5". It starts behind the '['. Parameters added before an error are left in place,
// which is harmless because the caller then drops the whole tag.
int MacroCompiler::ParseCondition(std::string_view text, size_t& position,
                                  std::vector<std::string>& parameters) {
  const std::string rest(text.substr(position));
  std::string current;
  int added = 0;
  size_t i = position;
  while (i < text.size() && text[i] != ']') {
    const char c = text[i];
    if (c == '\\') {
      current += c;
      if (i + 1 < text.size()) {
        current += text[i + 1];
      }
      i += 2;
      continue;
    }
    // Looking one character ahead makes ">=" one operator rather than '>' followed by text. A
    // single '=' or '!' matches no operator and stays part of the operand.
    const bool nextIsEquals = i + 1 < text.size() && text[i + 1] == '=';
    std::string_view token;
    size_t operatorLength = 1;
    if (c == '>') {
      token = nextIsEquals ? TOKEN_GTEQ : TOKEN_GT;
      operatorLength = nextIsEquals ? 2 : 1;
    } else if (c == '<') {
      token = nextIsEquals ? TOKEN_LTEQ : TOKEN_LT;
      operatorLength = nextIsEquals ? 2 : 1;
    } else if (c == '=' && nextIsEquals) {
      token = TOKEN_EQ;
      operatorLength = 2;
    } else if (c == '!' && nextIsEquals) {
      token = TOKEN_NEQ;
      operatorLength = 2;
    }
    if (token.empty()) {
      current += c;
      ++i;
      continue;
    }
    if (current.empty()) {
      return SetError(MACRO_COMPILE_NO_LEFT_PARAM,
                      "ERROR: syntax error (no left param : '" + rest + "')");
    }
    parameters.emplace_back(token);
    parameters.push_back(current);
    added += 2;
    current.clear();
    i += operatorLength;
  }
  if (current.empty()) {
    return SetError(MACRO_COMPILE_NO_RIGHT_PARAM,
                    "ERROR: syntax error (no right param : '" + rest + "')");
  }
  parameters.push_back(current);
  ++added;
  // One operator adds two entries and the last operand a third. No operator gives 1 and a chain
  // such as "a>b>c" gives 5, so both are rejected.
  if (added != 3) {
    return SetError(MACRO_COMPILE_NO_CONDITION,
                    "ERROR: syntax error (no condition : '" + rest + "')");
  }
  // Skip the ']' and the one character after it, never past the end of the text.
  i = i < text.size() ? i + 1 : text.size();
  // This character is normally the ',' after the condition; left in place, it would make ParseTag
  // store an empty parameter.
  i = i < text.size() ? i + 1 : text.size();
  position = i;
  return MACRO_COMPILE_OK;
}

// Writes a tag as MACRO_START, code, packed payload length, payload and MACRO_END, so "<br>" has a
// length of 0. The payload is built separately because its length goes in front of it, and because
// a bad parameter can then return before out is touched.
int MacroCompiler::CompileTagAt(Utf8String& out, std::string_view text, size_t& position,
                                int depth) {
  ParsedTag tag;
  const int parseResult = ParseTag(text, position, tag);
  if (parseResult != MACRO_COMPILE_OK) {
    return parseResult;
  }
  if (!tag.complete) {
    return MACRO_COMPILE_OK;
  }
  const auto found = m_names.find(ToText(tag.name));
  // The lookup follows the parse, so position is already behind the unknown tag and compiling can
  // go on. The warning is put into the output as visible text.
  if (found == m_names.end()) {
    std::string warning = "<WARNING: unknown macro code ('" + tag.name + "')>";
    CutToBytes(warning, WARNING_TEXT_MAX);
    out.AppendBytes(warning.data(), warning.size());
    return MACRO_COMPILE_WARNING;
  }
  const MacroDefinition& definition = found->second;
  Utf8String payload;
  for (size_t i = 0; i < tag.parameters.size(); ++i) {
    Utf8String compiled;
    const int result =
        CompileParameter(compiled, tag.parameters[i], definition.ParameterType(i), depth);
    if (result < MACRO_COMPILE_WARNING) {
      return result;
    }
    payload.Append(compiled);
  }
  out.PushBack(static_cast<char>(MACRO_START));
  out.PushBack(static_cast<char>(definition.code));
  sheets::AppendPackedInt(out, static_cast<uint32_t>(payload.ByteLength()));
  out.Append(payload);
  out.PushBack(static_cast<char>(MACRO_END));
  return MACRO_COMPILE_OK;
}

// Recognises a parameter by its form, in a fixed order, and uses the type from the signature to
// reject a mismatch. Numbers are tested first and free text last, so text is compiled recursively
// only when no other form fits. An 'n' parameter never reaches that last step.
int MacroCompiler::CompileParameter(Utf8String& out, const std::string& parameter, char type,
                                    int depth) {
  const Utf8String text = ToText(parameter);
  const auto notNumeric = [&] {
    return SetError(MACRO_COMPILE_TYPE_MISMATCH,
                    "ERROR: mismatch parameter type ('" + parameter + "' is not numeric)");
  };
  const auto notString = [&] {
    return SetError(MACRO_COMPILE_TYPE_MISMATCH,
                    "ERROR: mismatch parameter type ('" + parameter + "' is not string)");
  };
  const auto argumentIndex = [&](uint8_t marker) {
    // The index is stored plus one, so 0 to 214 become 1 to 215 and the byte is never zero.
    const int32_t index = text.ToInt(10);
    if (index < 0 || static_cast<uint32_t>(index) > MAX_ARGUMENT_INDEX) {
      return SetError(MACRO_COMPILE_BAD_ARGUMENT_INDEX,
                      "ERROR: argument index out of range ('" + parameter + "')");
    }
    out.PushBack(static_cast<char>(marker));
    out.PushBack(static_cast<char>(index + 1));
    return static_cast<int>(MACRO_COMPILE_OK);
  };

  if (text.IsNumber(false)) {
    if (type == 's') {
      return notString();
    }
    sheets::AppendPackedInt(out, static_cast<uint32_t>(text.ToInt(0)));
    return MACRO_COMPILE_OK;
  }
  // One byte between straight single quotes is encoded as its numeric value: 'A' gives 65.
  if (parameter.size() == 3 && parameter[0] == '\'' && parameter[2] == '\'') {
    sheets::AppendPackedInt(out, static_cast<uint8_t>(parameter[1]));
    return MACRO_COMPILE_OK;
  }
  // ParseTag reads an unescaped '[' as the start of a condition, so a whole parameter equal to one
  // of these tokens comes from an operator, not from typed text.
  for (const ComparisonToken& token : COMPARISON_TOKENS) {
    if (parameter == token.token) {
      out.PushBack(static_cast<char>(token.byte));
      return MACRO_COMPILE_OK;
    }
  }
  // Only the leading characters are compared here and for the keywords below, so an 's' parameter
  // that begins with "gnum" is a type error rather than text.
  if (StartsWith(parameter, "gnum") || StartsWith(parameter, "lnum")) {
    if (type == 's') {
      return notString();
    }
    return argumentIndex(parameter[0] == 'g' ? EXPR_GNUM : EXPR_LNUM);
  }
  if (StartsWith(parameter, "gstr") || StartsWith(parameter, "lstr")) {
    if (type == 'n') {
      return notNumeric();
    }
    return argumentIndex(parameter[0] == 'g' ? EXPR_GSTR : EXPR_LSTR);
  }
  if (StartsWith(parameter, "stackcolor")) {
    if (type == 's') {
      return notString();
    }
    out.PushBack(static_cast<char>(EXPR_STACKCOLOR));
    return MACRO_COMPILE_OK;
  }
  // No keyword is a prefix of another, so at most one can match.
  for (const ClockKeyword& keyword : CLOCK_KEYWORDS) {
    if (StartsWith(parameter, keyword.keyword)) {
      if (type == 's') {
        return notString();
      }
      out.PushBack(static_cast<char>(keyword.byte));
      return MACRO_COMPILE_OK;
    }
  }
  if (type == 'n') {
    return notNumeric();
  }
  Utf8String nested;
  // Plain words take this path too: "a" becomes EXPR_STRING, a packed length of 1 and the byte
  // itself.
  const int result = CompileAtDepth(nested, parameter, depth + 1);
  if (result < MACRO_COMPILE_WARNING) {
    return result;
  }
  // Warnings stay inside the nested text.
  out.PushBack(static_cast<char>(EXPR_STRING));
  sheets::AppendPackedInt(out, static_cast<uint32_t>(nested.ByteLength()));
  out.Append(nested);
  return MACRO_COMPILE_OK;
}

void MacroCompiler::AppendPackedInt(Utf8String& out, uint32_t value) const {
  // The sheets:: qualifier is needed because the bare name would find this member and recurse
  // forever.
  sheets::AppendPackedInt(out, value);
}

void MacroCompiler::AppendNumberText(Utf8String& out, const Utf8String& text) const {
  // The cast wraps a negative number modulo 2^32, so -1 is packed as 0xFFFFFFFF.
  sheets::AppendPackedInt(out, static_cast<uint32_t>(text.ToInt(0)));
}

}  // namespace orvyn::sheets
