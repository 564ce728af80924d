#include "sheets/library/sheet_set.h"

namespace orvyn::sheets {

namespace {
constexpr int kPageCacheSize = 32;
}

SheetSet::SheetSet()
    : m_source(std::make_unique<ResourceFileSource>()),
      m_manager(std::make_unique<SheetManager>(nullptr)) {
  m_manager->AddReloadListener(this);
}

SheetSet::~SheetSet() {
  m_manager->RemoveListener(this);
  m_manager.reset();
  if (GetSheetFileProvider() == m_source.get()) {
    SetSheetFileProvider(nullptr);
  }
  m_source.reset();
}

bool SheetSet::Open(const std::string& listFileName, int language) {
  return m_manager->Open(m_source.get(), &listFileName, true, language, kPageCacheSize);
}

bool SheetSet::UnloadAll() { return m_manager->UnloadAll(); }

void SheetSet::Tick() { m_manager->Tick(); }

}  // namespace orvyn::sheets
