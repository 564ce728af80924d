/*
 * Splits a form body at '&', then each field at its first '=', and decodes both halves into a map.
 * Any bad part fails the whole body, so callers do not see a partial result.
 */
#include "tools/publisher/form_fields.h"

namespace orvyn::tools {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view part) {
  // The limit counts encoded bytes, so "%41" uses three of them.
  if (part.size() > MAX_FORM_FIELD_BYTES)
    return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '+') {
      text += ' ';
    } else if (part[i] == '%') {
      // Two digits must follow the percent sign: "%41" passes, "%4" is refused.
      if (i + 2 >= part.size())
        return std::nullopt;
      const int high = HexValue(part[i + 1]);
      const int low = HexValue(part[i + 2]);
      if (high < 0 || low < 0)
        return std::nullopt;
      // For "%41" this is 4 * 16 + 1 = 65, the letter 'A'.
      text += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      text += part[i];
    }
  }
  return text;
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParseFormFields(std::string_view body) {
  std::map<std::string, std::string> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= body.size() && !body.empty()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos)
      end = body.size();
    const std::string_view field = body.substr(start, end - start);
    if (!field.empty()) {
      // Repeated names count each time, though they fill one map entry; empty fields as in
      // "a=1&&b=2" do not.
      if (++count > MAX_FORM_FIELDS)
        return std::nullopt;
      const std::size_t equals = field.find('=');
      auto name = Decode(field.substr(0, equals));
      // A field without '=' is a name with an empty value.
      auto value =
          Decode(equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1));
      if (!name || !value)
        return std::nullopt;
      fields[*name] = *value;
    }
    start = end + 1;
  }
  return fields;
}

}  // namespace orvyn::tools
