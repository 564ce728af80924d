#pragma once
// Compiles a tag-syntax source with a formatter and renders the bytes with the given arguments.
#include <string>

#include "sheets/macro/sheet_text_formatter.h"

namespace orvyn::sheets::testing {

struct Rendered {
  int result = 0;    // FormatText's answer
  std::string text;  // what it appended to an empty text
};

inline Rendered CompileAndRender(SheetTextFormatter& formatter, const char* source,
                                 const MessageArgumentList& arguments) {
  foundation::Utf8String compiled;
  formatter.Compile(compiled, foundation::Utf8String(source));
  foundation::Utf8String out;
  Rendered rendered;
  rendered.result = formatter.FormatText(compiled, arguments, out);
  rendered.text.assign(out.CStr(), out.ByteLength());
  return rendered;
}

}  // namespace orvyn::sheets::testing
