#pragma once
// MacroCompiler: turns tag syntax ("<num(lnum1)>", "<if([lnum1>1],a,b)>") into the macro byte form.
// A language pass first swaps straight quotes for the language's typographic ones and marks
// blanks that must not break. Results: 0, -1 for warnings (unknown tag names), or a negative
// error code with an English error text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::sheets {

enum MacroCompileError : int {
  MACRO_COMPILE_OK = 0,
  MACRO_COMPILE_WARNING = -1,
  MACRO_COMPILE_NO_CONDITION = -4,
  MACRO_COMPILE_NO_RIGHT_PARAM = -5,
  MACRO_COMPILE_NO_LEFT_PARAM = -6,
  MACRO_COMPILE_NOT_CLOSED = -7,
  MACRO_COMPILE_TYPE_MISMATCH = -8,
  // An lnum/gnum/lstr/gstr index outside 0-214, which one literal byte cannot carry.
  MACRO_COMPILE_BAD_ARGUMENT_INDEX = -9,
  // Tags nested in parameters deeper than MacroCompiler::MAX_DEPTH.
  MACRO_COMPILE_TOO_DEEP = -10,
};

// Languages of the language pass (sheet language numbers); any other value means no pass.
enum MacroLanguage : int {
  MACRO_LANGUAGE_NONE = 0,
  MACRO_LANGUAGE_JAPANESE = 1,
  MACRO_LANGUAGE_ENGLISH = 2,
  MACRO_LANGUAGE_GERMAN = 3,
  MACRO_LANGUAGE_FRENCH = 4,
  MACRO_LANGUAGE_CHINESE = 5,
};

struct MacroDefinition {
  uint8_t code = 0;
  // One character per parameter: 'n' number, 's' text, '.' anything. Parameters past the end
  // count as '.'.
  std::string signature;
  int SignatureLength() const noexcept { return static_cast<int>(signature.size()); }
  char ParameterType(size_t index) const noexcept {
    return index < signature.size() ? signature[index] : '.';
  }
};

// The comparison tokens a condition turns its operators into.
inline constexpr std::string_view TOKEN_GTEQ = "[gteq]";
inline constexpr std::string_view TOKEN_GT = "[gt]";
inline constexpr std::string_view TOKEN_LTEQ = "[lteq]";
inline constexpr std::string_view TOKEN_LT = "[lt]";
inline constexpr std::string_view TOKEN_EQ = "[eq]";
inline constexpr std::string_view TOKEN_NEQ = "[neq]";

class MacroCompiler {
 public:
  static constexpr int MAX_DEPTH = 32;
  static constexpr uint32_t MAX_ARGUMENT_INDEX = 214;

  using MacroNameMap = std::map<foundation::Utf8String, MacroDefinition>;

  MacroCompiler();

  // Starts as MACRO_LANGUAGE_NONE.
  void SetLanguage(int language) noexcept { m_language = language; }
  int GetLanguage() const noexcept { return m_language; }

  // Language pass, then the text, appended to out. Below -1 out is replaced by the error text.
  // The source ends at its first zero byte.
  int Compile(foundation::Utf8String& out, std::string_view text);
  int CompileString(foundation::Utf8String& out, const foundation::Utf8String& text);
  // Compiles only the tag whose '<' starts text (no language pass) and appends its bytes. After
  // an error nothing is appended and ErrorText() holds the message.
  int CompileTag(foundation::Utf8String& out, std::string_view text);

  void AppendPackedInt(foundation::Utf8String& out, uint32_t value) const;
  void AppendNumberText(foundation::Utf8String& out, const foundation::Utf8String& text) const;

  // Text of the last error.
  const foundation::Utf8String& ErrorText() const noexcept { return m_errorText; }
  const MacroNameMap& NameMap() const noexcept { return m_names; }

  // The language pass alone.
  static std::string ApplyLanguagePass(std::string_view text, int language);

 private:
  struct ParsedTag {
    std::string name;
    std::vector<std::string> parameters;
    bool complete = false;  // false: the text ended inside the name; the tag yields nothing
  };

  int CompileAtDepth(foundation::Utf8String& out, std::string_view text, int depth);
  int CompileTextLevel(foundation::Utf8String& out, std::string_view text, int depth);
  int CompileTagAt(foundation::Utf8String& out, std::string_view text, size_t& position, int depth);
  int ParseTag(std::string_view text, size_t& position, ParsedTag& tag);
  int CopyNestedTag(std::string_view text, size_t& position, std::string& parameter);
  int ParseCondition(std::string_view text, size_t& position, std::vector<std::string>& parameters);
  int CompileParameter(foundation::Utf8String& out, const std::string& parameter, char type,
                       int depth);
  int SetError(int code, std::string message);

  MacroNameMap m_names;
  int m_language = MACRO_LANGUAGE_NONE;
  foundation::Utf8String m_errorText;
};

}  // namespace orvyn::sheets
