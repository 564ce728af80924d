#pragma once
// MacroSheetCache: one noun formatter per noun sheet, made for the manager's language on first
// use. It listens to the manager: a reload or a change of language drops every cached formatter
// (and with it anything taken from the old sheets).
#include <map>
#include <memory>

#include "foundation/text/utf8_string.h"
#include "sheets/library/sheet_listeners.h"
#include "sheets/library/sheet_manager.h"
#include "sheets/macro/noun_formatter.h"

namespace orvyn::sheets {

class MacroSheetCache {
 public:
  explicit MacroSheetCache(SheetManager& manager);
  virtual ~MacroSheetCache();
  MacroSheetCache(const MacroSheetCache&) = delete;
  MacroSheetCache& operator=(const MacroSheetCache&) = delete;

  // Deletes every cached formatter.
  virtual void ClearCache();

  // False when the noun sheet, "Attributive" or a needed row is missing (out is then untouched).
  bool FormatNoun(const NounRequest& request, foundation::Utf8String& out);
  // Whether "Attributive" can be opened.
  bool OpenAttributive();

  size_t CachedFormatterCount() const noexcept { return m_formatters.size(); }

 private:
  class ReloadListener final : public SheetReloadListener {
   public:
    explicit ReloadListener(MacroSheetCache& cache) : m_cache(cache) {}
    void OnReloadStarting() override { m_cache.ClearCache(); }
    void OnReloadRequested() override {}
    void OnReloadFinished() override {}

   private:
    MacroSheetCache& m_cache;
  };

  class LanguageListener final : public SheetLanguageListener {
   public:
    explicit LanguageListener(MacroSheetCache& cache) : m_cache(cache) {}
    void OnLanguageChanging(int, int*) override { m_cache.ClearCache(); }

   private:
    MacroSheetCache& m_cache;
  };

  SheetManager& m_manager;
  std::map<foundation::Utf8String, std::unique_ptr<NounFormatter>> m_formatters;
  ReloadListener m_reloadListener{*this};
  LanguageListener m_languageListener{*this};
};

}  // namespace orvyn::sheets
