/*
 * Ties a manager to one file source and lets a caller wait for a language change by ticking. The
 * set is registered as a reload listener for its whole life and forwards its other calls to the
 * manager with fixed arguments.
 */
#include "sheets/library/sheet_set.h"

namespace orvyn::sheets {

namespace {
constexpr int kPageCacheSize = 32;
}

bool SetLanguageAndWait(SheetManager& manager, int language, uint32_t maxWaitMs,
                        const platform::Clock& clock, platform::Sleeper& sleeper) {
  const bool accepted = manager.SetLanguage(language);
  if (!accepted)
    return false;
  const uint32_t start = clock.TickCount();
  for (;;) {
    // Ticked before the time is checked, so a wait of 0 still gets one tick.
    manager.Tick();
    if (!manager.IsLoading())
      return accepted;
    // Unsigned difference: correct across a wrap of the tick.
    if (clock.TickCount() - start >= maxWaitMs)
      return false;
    sleeper.SleepMs(1);
  }
}

SheetSet::SheetSet()
    : m_source(std::make_unique<ResourceFileSource>()),
      m_manager(std::make_unique<SheetManager>(nullptr)) {
  m_manager->AddReloadListener(this);
}

SheetSet::~SheetSet() {
  m_manager->RemoveListener(this);
  // The manager was opened with a raw pointer to the source, so it goes first.
  m_manager.reset();
  // A different provider may be installed by now; it is left in place.
  if (GetSheetFileProvider() == m_source.get()) {
    SetSheetFileProvider(nullptr);
  }
  m_source.reset();
}

bool SheetSet::Open(const std::string& listFileName, int language) {
  return m_manager->Open(m_source.get(), &listFileName, true, language, kPageCacheSize);
}

bool SheetSet::UnloadAll() {
  return m_manager->UnloadAll();
}

void SheetSet::Tick() {
  m_manager->Tick();
}

bool SheetSet::SetLanguageAndWait(int language, uint32_t maxWaitMs, const platform::Clock& clock,
                                  platform::Sleeper& sleeper) {
  // Unqualified, the name would find this member instead of the free function.
  return sheets::SetLanguageAndWait(*m_manager, language, maxWaitMs, clock, sleeper);
}

bool SheetSet::Reload() {
  return m_manager->Reload(nullptr, false, true);
}

}  // namespace orvyn::sheets
