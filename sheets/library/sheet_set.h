#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "sheets/library/resource_file_source.h"
#include "sheets/library/sheet_listeners.h"
#include "sheets/library/sheet_manager.h"

namespace orvyn::sheets {

inline constexpr uint32_t SET_LANGUAGE_WAIT_MS = 10000;

// SheetManager::SetLanguage; when it accepted the change, ticks the manager until no load is
// pending, sleeping 1 ms between ticks, for at most maxWaitMs. Returns the language change's
// result, or false when loads were still pending at the end of the wait.
bool SetLanguageAndWait(SheetManager& manager, int language,
                        uint32_t maxWaitMs = SET_LANGUAGE_WAIT_MS,
                        const platform::Clock& clock = platform::DefaultSystemClock(),
                        platform::Sleeper& sleeper = platform::DefaultSystemSleeper());

// A program's message sheets: a ResourceFileSource over its embedded resources and the
// SheetManager that reads them. One per program, on the UI thread.
class SheetSet : public SheetReloadListener {
 public:
  SheetSet();
  ~SheetSet() override;

  // Opens the list synchronously in the given sheet language; true when the list, every header
  // and every page loaded.
  bool Open(const std::string& listFileName, int language);
  bool UnloadAll();
  void Tick();
  // The manager's language change, waiting (bounded) until its loads are done.
  bool SetLanguageAndWait(int language, uint32_t maxWaitMs = SET_LANGUAGE_WAIT_MS,
                          const platform::Clock& clock = platform::DefaultSystemClock(),
                          platform::Sleeper& sleeper = platform::DefaultSystemSleeper());
  // Requests the list and every sheet again.
  bool Reload();

  SheetManager& GetManager() { return *m_manager; }
  ResourceFileSource& GetSource() { return *m_source; }

  void OnReloadStarting() override {}
  void OnReloadRequested() override {}
  void OnReloadFinished() override {}

 private:
  std::unique_ptr<ResourceFileSource> m_source;
  std::unique_ptr<SheetManager> m_manager;
};

}  // namespace orvyn::sheets
