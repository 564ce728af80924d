/*
 * Reads the small script subset used in page calls: a function name with at most one argument, and
 * object literals. Reader is a recursive-descent parser moving one position through text it does
 * not own, and an empty optional from any level makes the whole parse fail. Values end up as plain
 * strings; ScriptObject turns them into numbers only on request.
 */
#include "launcher/scripted/script_values.h"

namespace orvyn::launcher {
namespace {

class Reader {
 public:
  explicit Reader(std::u16string_view text) : m_text(text) {}

  void SkipBlanks() {
    while (m_at < m_text.size() && (m_text[m_at] == u' ' || m_text[m_at] == u'\t' ||
                                    m_text[m_at] == u'\r' || m_text[m_at] == u'\n'))
      ++m_at;
  }
  bool AtEnd() const { return m_at >= m_text.size(); }
  // Gives NUL at the end of the text, so Take fails there without a bounds check of its own.
  char16_t Peek() const { return AtEnd() ? u'\0' : m_text[m_at]; }
  // Blanks are skipped even when the expected character is missing; otherwise a failed Take leaves
  // the position alone, which lets callers try another one.
  bool Take(char16_t expected) {
    SkipBlanks();
    if (Peek() != expected)
      return false;
    ++m_at;
    return true;
  }

  // A word, a number or a quoted string.
  std::optional<std::u16string> Word() {
    SkipBlanks();
    if (Peek() == u'\'' || Peek() == u'"')
      return Quoted();
    const size_t start = m_at;
    while (!AtEnd() && Peek() != u',' && Peek() != u':' && Peek() != u'}' && Peek() != u']' &&
           Peek() != u')' && Peek() != u'(' && Peek() != u' ' && Peek() != u';')
      ++m_at;
    // An empty unquoted word is a failure, whereas an empty quoted string is a valid value. This
    // is what rejects "[,1]".
    if (m_at == start)
      return std::nullopt;
    return std::u16string(m_text.substr(start, m_at - start));
  }

  // Flattens nested values into one comma-joined string: [1,[2,3]] gives "1,2,3". Keys of a nested
  // object are dropped and only its values kept.
  std::optional<std::u16string> Value() {
    SkipBlanks();
    if (Peek() == u'{') {
      const auto object = Object();
      if (!object)
        return std::nullopt;
      std::u16string joined;
      for (const auto& [key, value] : object->fields)
        joined += (joined.empty() ? u"" : u",") + value;
      return joined;
    }
    if (Peek() == u'[') {
      ++m_at;
      std::u16string joined;
      bool first = true;
      while (!Take(u']')) {
        if (!first && !Take(u','))
          return std::nullopt;
        SkipBlanks();
        // After a trailing comma, as in [1,], the loop condition takes the bracket and ends the
        // array.
        if (Peek() == u']')
          continue;
        const auto item = Value();
        if (!item)
          return std::nullopt;
        joined += (first ? u"" : u",") + *item;
        // Tests the flag and not whether the joined text is empty, so an empty first item keeps
        // its place: ['',2] gives ",2".
        first = false;
      }
      return joined;
    }
    return Word();
  }

  std::optional<ScriptObject> Object() {
    if (!Take(u'{'))
      return std::nullopt;
    ScriptObject object;
    bool first = true;
    while (!Take(u'}')) {
      if (!first && !Take(u','))
        return std::nullopt;
      first = false;
      SkipBlanks();
      if (Peek() == u'}')
        continue;
      const auto key = Word();
      if (!key || !Take(u':'))
        return std::nullopt;
      const auto value = Value();
      if (!value)
        return std::nullopt;
      // A repeated key keeps its last value.
      object.fields[*key] = *value;
    }
    return object;
  }

  size_t Position() const { return m_at; }

 private:
  // Expects the position on the opening quote, and only the same kind of quote closes the string.
  // Text that ends before that is a failure.
  std::optional<std::u16string> Quoted() {
    const char16_t quote = m_text[m_at++];
    std::u16string out;
    while (!AtEnd()) {
      const char16_t unit = m_text[m_at++];
      if (unit == quote)
        return out;
      if (unit != u'\\') {
        out += unit;
        continue;
      }
      if (AtEnd())
        return std::nullopt;
      const char16_t escaped = m_text[m_at++];
      switch (escaped) {
        case u'n':
          out += u'\n';
          break;
        case u'r':
          out += u'\r';
          break;
        case u't':
          out += u'\t';
          break;
        case u'u': {
          // All four digits must be there before any is read, which keeps the loop inside the
          // text.
          if (m_text.size() - m_at < 4)
            return std::nullopt;
          char16_t code = 0;
          for (int i = 0; i < 4; ++i) {
            const char16_t digit = m_text[m_at++];
            int value = -1;
            if (digit >= u'0' && digit <= u'9')
              value = digit - u'0';
            else if (digit >= u'a' && digit <= u'f')
              value = digit - u'a' + 10;
            else if (digit >= u'A' && digit <= u'F')
              value = digit - u'A' + 10;
            if (value < 0)
              return std::nullopt;
            code = static_cast<char16_t>(code * 16 + value);
          }
          out += code;
          break;
        }
        // Other escaped characters, such as quotes and backslashes, stand for themselves.
        default:
          out += escaped;
      }
    }
    return std::nullopt;
  }

  std::u16string_view m_text;
  size_t m_at = 0;
};

}  // namespace

std::u16string ScriptObject::Text(std::u16string_view key) const {
  const auto found = fields.find(std::u16string(key));
  return found == fields.end() ? std::u16string() : found->second;
}

int64_t ScriptObject::Number(std::u16string_view key, int64_t fallback) const {
  const std::u16string text = Text(key);
  // At most 18 characters, sign included, keeps the sum below 10^18, so int64_t cannot overflow. A
  // missing key reads as empty text and also gets the fallback.
  if (text.empty() || text.size() > 18)
    return fallback;
  int64_t value = 0;
  size_t at = text[0] == u'-' ? 1 : 0;
  // A lone minus sign has no digits.
  if (at == text.size())
    return fallback;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9')
      return fallback;
    value = value * 10 + (text[at] - u'0');
  }
  return text[0] == u'-' ? -value : value;
}

// Accepts name(argument) with an optional semicolon. An object argument fills call.object and sets
// hasObject; other values go to call.text, so f([1,2]) gives the text "1,2".
std::optional<PageCall> ParsePageCall(std::u16string_view script) {
  Reader reader(script);
  PageCall call;
  const auto name = reader.Word();
  if (!name || !reader.Take(u'('))
    return std::nullopt;
  call.function = *name;
  reader.SkipBlanks();
  if (reader.Peek() == u'{') {
    auto object = reader.Object();
    if (!object)
      return std::nullopt;
    call.object = std::move(*object);
    call.hasObject = true;
  } else if (reader.Peek() != u')') {
    auto value = reader.Value();
    if (!value)
      return std::nullopt;
    call.text = std::move(*value);
  }
  if (!reader.Take(u')'))
    return std::nullopt;
  reader.Take(u';');
  reader.SkipBlanks();
  // Anything after the call, such as a second statement, rejects the whole script.
  if (!reader.AtEnd())
    return std::nullopt;
  return call;
}

// Reading stops at the matching closing brace; text after it is not examined.
std::optional<ScriptObject> ParseScriptObject(std::u16string_view text) {
  Reader reader(text);
  return reader.Object();
}

}  // namespace orvyn::launcher
