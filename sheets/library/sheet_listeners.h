#pragma once

#include <cstdint>
#include <string>

#include "sheets/library/sheet_name_key.h"

namespace orvyn::sheets {

class Sheet;
class SheetManager;

// Listeners are owned by the caller. Each leaves its manager's list when it is destroyed, and a
// manager that goes first lets go of the listeners still in its lists.

class SheetLanguageListener {
 public:
  SheetLanguageListener() = default;
  virtual ~SheetLanguageListener();
  SheetLanguageListener(const SheetLanguageListener&) = delete;
  SheetLanguageListener& operator=(const SheetLanguageListener&) = delete;

  // The manager is about to change to `newLanguage`; the listener may write another language
  // into `languageToUse`.
  virtual void OnLanguageChanging(int newLanguage, int* languageToUse) = 0;

 private:
  friend class SheetManager;
  SheetManager* m_manager = nullptr;
};

class SheetReloadListener {
 public:
  SheetReloadListener() = default;
  virtual ~SheetReloadListener();
  SheetReloadListener(const SheetReloadListener&) = delete;
  SheetReloadListener& operator=(const SheetReloadListener&) = delete;

  virtual void OnReloadStarting() = 0;
  virtual void OnReloadRequested() = 0;
  virtual void OnReloadFinished() = 0;

 private:
  friend class SheetManager;
  SheetManager* m_manager = nullptr;
};

// Waits for one sheet to be built; told once, then taken out of the manager's list.
class SheetLoadWaiter {
 public:
  explicit SheetLoadWaiter(std::string sheetName, uintptr_t userValue = 0)
      : m_name(std::move(sheetName)), m_userValue(userValue) {}
  virtual ~SheetLoadWaiter();
  SheetLoadWaiter(const SheetLoadWaiter&) = delete;
  SheetLoadWaiter& operator=(const SheetLoadWaiter&) = delete;

  virtual void OnSheetLoaded(Sheet* sheet, uintptr_t userValue) = 0;

  const SheetNameKey& GetNameKey() const { return m_name; }
  uintptr_t GetUserValue() const { return m_userValue; }
  bool IsWaiting() const { return m_manager != nullptr; }

 private:
  friend class SheetManager;
  SheetNameKey m_name;
  uintptr_t m_userValue;
  SheetManager* m_manager = nullptr;
};

}  // namespace orvyn::sheets
