#pragma once
// The launcher's message sheets and the process's BootMessages over them. The worker formats
// progress texts on its own thread while the UI thread composes boxes and may switch the language,
// so every use of the sheets goes through one lock: take LockMessages() around any direct use of
// BootMessages.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sheets/library/sheet_set.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::launcher {

class LauncherSheets {
 public:
  LauncherSheets() = default;
  ~LauncherSheets();
  LauncherSheets(const LauncherSheets&) = delete;
  LauncherSheets& operator=(const LauncherSheets&) = delete;

  // Opens the embedded sheets on "root.exl" in the language (0-3; any other: English) and creates
  // the process's BootMessages over them.
  void Load(int language);
  // Destroys BootMessages and releases the sheets.
  void Unload();
  sheets::SheetSet* GetSheetSet() { return m_sheets.get(); }

 private:
  std::unique_ptr<sheets::SheetSet> m_sheets;
};

std::unique_lock<std::recursive_mutex> LockMessages();

// The BootupMessage text of the id with the arguments (empty when there is none), cut to
// maxChars - 1 characters as the fixed buffers of the page objects were.
std::u16string FormatSheetMessage(int32_t messageId,
                                  const sheets::MessageArgumentList* arguments = nullptr,
                                  size_t maxChars = 1024);
// Switches the texts to a language index 0-3.
void SetMessageLanguage(int language);

}  // namespace orvyn::launcher
