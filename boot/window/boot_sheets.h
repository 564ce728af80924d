#pragma once
// The boot program's message sheets and the process's BootMessages over them. The boot thread
// formats its progress lines while the window thread composes boxes, so every use of the texts
// goes through one lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sheets/library/sheet_set.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::boot {

inline constexpr size_t LABEL_TEXT_FIELD = 2048;

class BootSheets {
 public:
  BootSheets() = default;
  ~BootSheets();
  BootSheets(const BootSheets&) = delete;
  BootSheets& operator=(const BootSheets&) = delete;

  // Opens the embedded sheets on "root.exl" in the language (0-3; any other: English) and makes
  // the process's BootMessages over them.
  void Load(int language);
  // Destroys BootMessages and releases the sheets.
  void Unload();
  sheets::SheetSet* GetSheetSet() { return m_sheets.get(); }

 private:
  std::unique_ptr<sheets::SheetSet> m_sheets;
};

std::unique_lock<std::recursive_mutex> LockBootMessages();

// The BootupMessage row with its arguments, at most capacity - 1 units; empty without it.
std::u16string FormatBootMessage(int32_t messageId,
                                 const sheets::MessageArgumentList* arguments = nullptr,
                                 size_t capacity = LABEL_TEXT_FIELD);
// Switches the texts to a language index 0-3.
void SetBootMessageLanguage(int language);

}  // namespace orvyn::boot
