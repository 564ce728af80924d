#pragma once
// The values a page's script reads from the program's calls and from the publisher's answers: an
// object literal of plain values ({key:value,...} with quoted or bare keys, and JSON alike), a
// string literal, or a bare word or number. Nested objects and lists are kept as their items'
// texts joined by ','.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::launcher {

struct ScriptObject {
  std::map<std::u16string, std::u16string> fields;

  bool Has(std::u16string_view key) const { return fields.count(std::u16string(key)) != 0; }
  // The value's text; empty when the key is missing.
  std::u16string Text(std::u16string_view key) const;
  // The value as a whole number; `fallback` when it is missing or not a number.
  int64_t Number(std::u16string_view key, int64_t fallback) const;
};

// One call of the program into the page: `name( argument );`.
struct PageCall {
  std::u16string function;
  // The argument when it is an object.
  ScriptObject object;
  // The argument when it is a string or a bare value.
  std::u16string text;
  bool hasObject = false;
};

std::optional<PageCall> ParsePageCall(std::u16string_view script);
// The object literal that begins at `text` (after blanks).
std::optional<ScriptObject> ParseScriptObject(std::u16string_view text);

}  // namespace orvyn::launcher
