/*
 * Keeps one noun formatter per sheet name and passes requests to it. FormatNoun builds a formatter
 * on a miss, while the reload and language listeners empty the map through ClearCache. The manager
 * must outlive the cache, which holds it by reference.
 */
#include "sheets/macro/macro_sheet_cache.h"

#include <string>

#include "sheets/macro/noun_formatters_by_language.h"

namespace orvyn::sheets {

using foundation::Utf8String;

MacroSheetCache::MacroSheetCache(SheetManager& manager) : m_manager(manager) {
  m_manager.AddReloadListener(&m_reloadListener);
  m_manager.AddLanguageListener(&m_languageListener);
}

// The listeners leave the manager's lists in their own destructors.
MacroSheetCache::~MacroSheetCache() = default;

void MacroSheetCache::ClearCache() {
  m_formatters.clear();
}

bool MacroSheetCache::OpenAttributive() {
  return m_manager.GetSheet(ATTRIBUTIVE_SHEET_NAME) != nullptr;
}

bool MacroSheetCache::FormatNoun(const NounRequest& request, Utf8String& out) {
  auto found = m_formatters.find(request.sheetName);
  if (found == m_formatters.end()) {
    const std::string name(request.sheetName.CStr(), request.sheetName.ByteLength());
    // A failed check stores nothing, so a later call tries again; a hit skips both sheet checks.
    if (m_manager.GetSheet(name) == nullptr || !OpenAttributive()) {
      return false;
    }
    found =
        m_formatters
            .emplace(request.sheetName, MakeNounFormatter(m_manager.GetLanguage(), m_manager, name))
            .first;
  }
  return found->second->Format(request, out);
}

}  // namespace orvyn::sheets
