#include "platform/core/dialog_language.h"

#include <atomic>

namespace orvyn::platform {
namespace {

// Set by the UI thread, read by whichever thread shows a box.
std::atomic<DialogLanguage> g_language{DialogLanguage::System};

}  // namespace

DialogLanguage DialogLanguageOfIndex(int index) {
  switch (index) {
    case 0:
      return DialogLanguage::Japanese;
    case 2:
      return DialogLanguage::German;
    case 3:
      return DialogLanguage::French;
    default:
      return DialogLanguage::English;
  }
}

void SetDialogLanguage(DialogLanguage language) {
  g_language.store(language);
}

DialogLanguage GetDialogLanguage() {
  return g_language.load();
}

}  // namespace orvyn::platform
