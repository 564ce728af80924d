#pragma once
// The texts the launcher places in page calls. A value never becomes script: it is written as the
// body of a script string literal (backslash, both quotes, control characters, line and paragraph
// separators and lone surrogate halves escaped), after its line breaks became "<br/>". The object
// texts of the worker's page calls are built from fields of that form.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvyn::launcher {

// Appends the value escaped for use between either kind of quote.
void AppendScriptString(std::u16string& out, std::u16string_view value);
std::u16string ScriptString(std::u16string_view value);

// Every "\r\n", then every remaining "\n", turned into "<br/>".
std::u16string ToPageLineBreaks(std::u16string_view text);

// key:'value' with the value's line breaks as "<br/>", escaped; a "," after it when asked.
void AppendPageField(std::u16string& out, std::u16string_view key, std::u16string_view value,
                     bool comma);
// key:['text','text',...] in the same form; nothing at all for an empty list.
void AppendPageList(std::u16string& out, std::u16string_view key, const std::u16string* texts,
                    size_t count, bool comma);
// Drops a last "," and appends "}".
void ClosePageObject(std::u16string& out);

}  // namespace orvyn::launcher
