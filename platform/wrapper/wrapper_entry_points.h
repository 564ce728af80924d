#pragma once
// The entry points of the compatibility wrapper that runs the suite on macOS: its presence test,
// its native dialogs, its file picker and its system texts. The programs look them up by name at
// run time; where the wrapper is absent (always, on this system) each does nothing and answers 0,
// which is what this base class does. Tests put a scripted wrapper in its place.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/utf16.h"

namespace orvyn::platform {

// A native dialog or one of its items; 0 is none (every failed call answers 0).
using WrapperItem = int32_t;
// Runs inside TGDlgProcess when a button of the dialog is pressed, with the button's item.
using WrapperButtonCallback = std::function<void(WrapperItem button)>;

// What TGGetSystemInfo reports; its fields are printed unchanged.
struct WrapperSystemInfo {
  std::string model;    // the 64-byte text
  int32_t major = 0;    // first number
  int32_t minor = 0;    // second number
  std::string release;  // the 128-byte text
  std::string build;    // the 1,024-byte text
  int32_t bits = 0;     // third number
};

class WrapperEntryPoints {
 public:
  virtual ~WrapperEntryPoints() = default;

  virtual int32_t IsTransgaming() { return 0; }

  virtual WrapperItem TGDlgCreate(int32_t /*width*/, int32_t /*kind*/, int32_t /*flags*/) {
    return 0;
  }
  virtual WrapperItem TGDlgAddTextA(WrapperItem /*dialog*/, int32_t /*kind*/,
                                    const std::string& /*text*/, int32_t /*flags*/) {
    return 0;
  }
  virtual WrapperItem TGDlgAddTextW(WrapperItem /*dialog*/, int32_t /*kind*/,
                                    const Utf16String& /*text*/, int32_t /*flags*/) {
    return 0;
  }
  virtual WrapperItem TGDlgAddEditBox(WrapperItem /*dialog*/, int32_t /*width*/,
                                      int32_t /*height*/) {
    return 0;
  }
  virtual WrapperItem TGDlgAddButtonW(WrapperItem /*dialog*/, int32_t /*kind*/,
                                      const Utf16String& /*text*/,
                                      WrapperButtonCallback /*onPress*/, int32_t /*flags*/) {
    return 0;
  }
  virtual int32_t TGDlgAddBreak(WrapperItem /*dialog*/, int32_t /*flags*/) { return 0; }
  virtual int32_t TGDlgAddSeparator(WrapperItem /*dialog*/, int32_t /*flags*/) { return 0; }
  virtual WrapperItem TGDlgAddProgressBar(WrapperItem /*dialog*/, int32_t /*kind*/,
                                          int32_t /*flags*/) {
    return 0;
  }
  virtual int32_t TGDlgUpdateTextW(WrapperItem /*item*/, const Utf16String& /*text*/,
                                   int32_t /*flags*/) {
    return 0;
  }
  virtual int32_t TGDlgSetProgressBarValue(WrapperItem /*item*/, int32_t /*value*/) { return 0; }
  virtual int32_t TGDlgSetItemVisibility(WrapperItem /*item*/, int32_t /*visible*/) { return 0; }
  virtual int32_t TGDlgGetButtonCheckedState(WrapperItem /*item*/) { return 0; }
  virtual int32_t TGDlgDisplay(WrapperItem /*dialog*/, uint32_t /*mode*/) { return 0; }
  // 0 once the dialog is gone.
  virtual int32_t TGDlgProcess(WrapperItem /*dialog*/, int32_t /*flags*/) { return 0; }
  virtual int32_t TGDlgDestroy(WrapperItem /*dialog*/) { return 0; }

  // mode 0 open, 1 save; 2 when the player chose a path (written to `path`).
  virtual int32_t TGShowFilePickerDialogW(const Utf16String& /*title*/, int32_t /*mode*/,
                                          const Utf16String& /*pattern*/,
                                          const Utf16String& /*presetName*/, int32_t /*flags*/,
                                          Utf16String& /*path*/) {
    return 0;
  }

  virtual std::optional<WrapperSystemInfo> TGGetSystemInfo() { return std::nullopt; }
  virtual std::optional<std::string> TGGetVersion() { return std::nullopt; }
  virtual int32_t TGGetMTGL() { return 0; }
  // The wrapper's own status report, as it gives it.
  virtual std::optional<std::string> TGGenerateSystemStatusReport() { return std::nullopt; }
};

// The wrapper the programs talk to: the absent one unless a test put another in place.
WrapperEntryPoints& CurrentWrapper();

// Puts a wrapper in place for the life of the object.
class ScopedWrapper {
 public:
  explicit ScopedWrapper(WrapperEntryPoints& replacement);
  ~ScopedWrapper();
  ScopedWrapper(const ScopedWrapper&) = delete;
  ScopedWrapper& operator=(const ScopedWrapper&) = delete;

 private:
  WrapperEntryPoints* m_previous;
};

}  // namespace orvyn::platform
