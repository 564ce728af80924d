#pragma once
// The language of the words the platform puts on the system's boxes and pickers itself (their
// buttons, a picker's own questions) where the system does not give them in the program's
// language: the suite's language, which each program sets where it chooses its texts' language.
// Until a program sets one, the system's own words are used.

namespace orvyn::platform {

enum class DialogLanguage { System, Japanese, English, German, French };

// The suite's language index (0 Japanese, 1 English, 2 German, 3 French) as the texts read it:
// any other index is English.
DialogLanguage DialogLanguageOfIndex(int index);

void SetDialogLanguage(DialogLanguage language);
DialogLanguage GetDialogLanguage();

}  // namespace orvyn::platform
