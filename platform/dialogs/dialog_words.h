#pragma once
// The words the platform puts on boxes and pickers itself where the system would give them in
// its own language rather than the suite's: the buttons and a picker's questions, with the
// toolkit's mark '_' before the access key.
#include <string>

#include "platform/core/dialog_language.h"

namespace orvyn::platform {

enum class DialogWord { Ok, Cancel, Yes, No, Abort, Retry, Ignore, Save, Open, FileMissing };

// The word in the language; System reads English (the system's own words are the caller's
// choice).
const char* DialogWordText(DialogLanguage language, DialogWord word);
// The button of a box answer (IDOK...); an unknown answer is Ignore.
DialogWord BoxButtonWord(int answer);
// The question before a file of that name is replaced.
std::string ReplaceFileQuestion(DialogLanguage language, const std::string& fileName);

}  // namespace orvyn::platform
