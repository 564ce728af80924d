/*
 * Builds the text of script objects handed to the page. Fields and lists are appended one after
 * another, each with an optional trailing comma, and ClosePageObject ends the object; the opening
 * brace is the caller's. Values have their line breaks turned into markup and are then escaped for
 * a quoted string.
 */
#include "launcher/core/page_text.h"

namespace orvyn::launcher {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

void AppendUnicodeEscape(std::u16string& out, char16_t unit) {
  out += u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += kHexDigits[(unit >> shift) & 0xF];
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void AppendScriptString(std::u16string& out, std::u16string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t unit = value[i];
    switch (unit) {
      // Each continue moves on to the next character, so an escaped one does not reach the tests
      // below the switch.
      case u'\\':
        out += u"\\\\";
        continue;
      case u'\'':
        out += u"\\'";
        continue;
      case u'"':
        out += u"\\\"";
        continue;
      case u'\n':
        out += u"\\n";
        continue;
      case u'\r':
        out += u"\\r";
        continue;
      default:
        break;
    }
    // U+2028 and U+2029 are here because script can treat them as line ends, which would break a
    // quoted string.
    if (unit < 0x20 || unit == 0x7F || unit == 0x2028 || unit == 0x2029) {
      AppendUnicodeEscape(out, unit);
    } else if (IsHighSurrogate(unit) && i + 1 < value.size() && IsLowSurrogate(value[i + 1])) {
      // A valid pair is copied whole and its second half skipped. A lone half is escaped below,
      // which keeps the output well-formed UTF-16.
      out += unit;
      out += value[++i];
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUnicodeEscape(out, unit);
    } else {
      out += unit;
    }
  }
}

std::u16string ScriptString(std::u16string_view value) {
  std::u16string out;
  AppendScriptString(out, value);
  return out;
}

std::u16string ToPageLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair yields one break, not two: "a\r\nb\nc" becomes "a<br/>b<br/>c". A lone CR
    // passes through unchanged.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += u"<br/>";
      ++i;
    } else if (text[i] == u'\n') {
      out += u"<br/>";
    } else {
      out += text[i];
    }
  }
  return out;
}

void AppendPageField(std::u16string& out, std::u16string_view key, std::u16string_view value,
                     bool comma) {
  out += key;
  out += u":'";
  // Breaks must be replaced before escaping; the other way round, a newline would already be "\n"
  // text and produce no <br/>. The key is written as given, without escaping.
  AppendScriptString(out, ToPageLineBreaks(value));
  out += u'\'';
  if (comma)
    out += u',';
}

void AppendPageList(std::u16string& out, std::u16string_view key, const std::u16string* texts,
                    size_t count, bool comma) {
  // An empty list leaves out its key and comma as well, so the object has no such member.
  if (count == 0 || texts == nullptr)
    return;
  out += key;
  out += u":[";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0)
      out += u',';
    out += u'\'';
    AppendScriptString(out, ToPageLineBreaks(texts[i]));
    out += u'\'';
  }
  out += u']';
  if (comma)
    out += u',';
}

void ClosePageObject(std::u16string& out) {
  // Drops one trailing comma, so "{a:'1'," becomes "{a:'1'}" and callers need not know which field
  // comes last.
  if (!out.empty() && out.back() == u',')
    out.pop_back();
  out += u'}';
}

}  // namespace orvyn::launcher
