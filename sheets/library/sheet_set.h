#pragma once

#include <memory>
#include <string>

#include "sheets/library/resource_file_source.h"
#include "sheets/library/sheet_listeners.h"
#include "sheets/library/sheet_manager.h"

namespace orvyn::sheets {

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
