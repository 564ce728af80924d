/*
 * Supplies dialog words from constant tables, one per language. A box answer becomes a DialogWord
 * through BoxButtonWord, and DialogWordText uses that word's numeric value as an index into the
 * table WordsOf picks. The order of the strings must therefore match the order of the enumerators.
 */
#include "platform/dialogs/dialog_words.h"

#include "platform/dialogs/box_styles.h"

namespace orvyn::platform {
namespace {

// Counts up to FileMissing, so that must stay the last enumerator, or this line has to name the
// new last one.
constexpr int WORD_COUNT = static_cast<int>(DialogWord::FileMissing) + 1;

struct LanguageWords {
  // A table with too few strings still compiles and leaves null pointers at the end, so a new word
  // needs an entry in each language.
  const char* words[WORD_COUNT];
  // Before and after the file's name.
  const char* replaceBefore;
  const char* replaceAfter;
};

// Ok, Cancel, Yes, No, Abort, Retry, Ignore, Save, Open, FileMissing.
constexpr LanguageWords JAPANESE = {
    {"OK", "キャンセル", "はい(_Y)", "いいえ(_N)", "中止(_A)", "再試行(_R)", "無視(_I)", "保存(_S)",
     "開く(_O)", "ファイルが見つかりません。"},
    "",
    " は既に存在します。\n上書きしますか?"};
constexpr LanguageWords ENGLISH = {{"_OK", "_Cancel", "_Yes", "_No", "_Abort", "_Retry", "_Ignore",
                                    "_Save", "_Open", "The file does not exist."},
                                   "A file named “",
                                   "” already exists.\nDo you want to replace it?"};
// Cancel and Abort share one word here; no button set from BoxButtons holds both, so a box never
// shows it twice.
constexpr LanguageWords GERMAN = {
    {"_OK", "_Abbrechen", "_Ja", "_Nein", "_Abbrechen", "_Wiederholen", "_Ignorieren", "_Speichern",
     "_Öffnen", "Die Datei existiert nicht."},
    "Eine Datei namens „",
    "“ existiert bereits.\nMöchtest du sie ersetzen?"};
constexpr LanguageWords FRENCH = {
    {"_OK", "_Annuler", "_Oui", "_Non", "_Abandonner", "_Réessayer", "_Ignorer", "_Enregistrer",
     "_Ouvrir", "Le fichier n’existe pas."},
    "Un fichier nommé « ",
    " » existe déjà.\nVoulez-vous le remplacer ?"};

const LanguageWords& WordsOf(DialogLanguage language) {
  switch (language) {
    case DialogLanguage::Japanese:
      return JAPANESE;
    case DialogLanguage::German:
      return GERMAN;
    case DialogLanguage::French:
      return FRENCH;
    // System lands here along with English.
    default:
      return ENGLISH;
  }
}

}  // namespace

// The result points to a string literal, so the caller has nothing to free.
const char* DialogWordText(DialogLanguage language, DialogWord word) {
  return WordsOf(language).words[static_cast<int>(word)];
}

DialogWord BoxButtonWord(int answer) {
  switch (answer) {
    case IDOK:
      return DialogWord::Ok;
    case IDCANCEL:
      return DialogWord::Cancel;
    case IDYES:
      return DialogWord::Yes;
    case IDNO:
      return DialogWord::No;
    case IDABORT:
      return DialogWord::Abort;
    case IDRETRY:
      return DialogWord::Retry;
    default:
      return DialogWord::Ignore;
  }
}

std::string ReplaceFileQuestion(DialogLanguage language, const std::string& fileName) {
  const LanguageWords& words = WordsOf(language);
  // With English and "a.txt" this gives: A file named “a.txt” already exists, then the question on
  // a second line. The Japanese first half is empty, so there the name comes first.
  return words.replaceBefore + fileName + words.replaceAfter;
}

}  // namespace orvyn::platform
