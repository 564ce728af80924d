/*
 * Finds the UI language and holds it in one process-wide atomic. SelectUiLanguage gathers the user
 * folder and the system's language id and hands them to ChooseUiLanguage, which reads the boot
 * configuration and turns to the id when that yields nothing. The result goes through
 * SetUiLanguage, which also switches the dialog buttons.
 */
#include "sysinfo/commons/ui_language.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include "foundation/text/utf8_string.h"
#include "platform/core/dialog_language.h"
#include "platform/system/locale.h"
#include "sysinfo/commons/file_handle.h"
#include "sysinfo/commons/game_user_folder.h"

namespace orvyn::sysinfo {
namespace {

constexpr std::string_view kLanguageKey = "Language";
constexpr char kBootConfigName[] = "ORVYN_BOOT.cfg";

std::atomic<int32_t> g_uiLanguage{UI_LANG_ENGLISH};

// Only a key at the start of a line counts: a value or another key that merely contains the word
// must not choose the language.
size_t FindKeyAtLineStart(std::string_view text) {
  // In "CutsceneLanguage\t2\r\nLanguage\t3" the hit at 8 follows an 'e' and is passed over; the
  // one at 20 follows '\n' and is returned.
  for (size_t at = text.find(kLanguageKey); at != std::string_view::npos;
       at = text.find(kLanguageKey, at + 1)) {
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r')
      return at;
  }
  return std::string_view::npos;
}

// Nothing when the file cannot be opened or its size cannot be allocated; an empty file gives an
// empty string.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  FileHandle file =
      FileHandle::Open(path, platform::fs::Access::Read, platform::fs::Disposition::OpenExisting);
  if (!file.IsValid())
    return std::nullopt;
  std::string bytes;
  try {
    bytes.resize(file.GetSize());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  size_t filled = 0;
  // A read may deliver less than was asked, so the loop goes on from where it stopped, in pieces
  // of at most 1 MiB.
  while (filled < bytes.size()) {
    uint32_t piece = static_cast<uint32_t>(std::min<size_t>(bytes.size() - filled, 1u << 20));
    uint32_t done = file.Read(bytes.data() + filled, piece);
    if (done == 0)
      break;
    filled += done;
  }
  // Cuts off the zero bytes left by the first resize if the file ended early.
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::optional<UiLanguage> UiLanguageFromBootConfigText(std::string_view text) {
  size_t key = FindKeyAtLineStart(text);
  if (key == std::string_view::npos)
    return std::nullopt;
  for (size_t at = key + kLanguageKey.size(); at < text.size(); ++at) {
    char c = text[at];
    if (c == '\0' || c == '\n' || c == '\r')
      return std::nullopt;
    // The digits equal the enum's values, so '3' - '0' is UI_LANG_FRENCH. The scan stops at the
    // first match: "15" gives 1, English.
    if (c >= '0' && c <= '4')
      return static_cast<UiLanguage>(c - '0');
  }
  return std::nullopt;
}

UiLanguage UiLanguageForLangId(uint16_t langId) {
  switch (langId) {
    case 0x0411:
      return UI_LANG_JAPANESE;
    case 0x0404:
    case 0x0804:
    case 0x0C04:
    case 0x1004:
    case 0x1404:
      return UI_LANG_CHINESE;
    case 0x0407:
    case 0x0807:
    case 0x0C07:
    case 0x1007:
    case 0x1407:
      return UI_LANG_GERMAN;
    case 0x040C:
    case 0x080C:
    case 0x0C0C:
    case 0x100C:
    case 0x140C:
    case 0x180C:
      return UI_LANG_FRENCH;
    default:
      return UI_LANG_ENGLISH;
  }
}

UiLanguage ChooseUiLanguage(const std::optional<std::string>& userFolder,
                            uint16_t systemDefaultLangId) {
  if (userFolder) {
    std::string path = *userFolder;
    if (!path.empty() && path.back() != '/')
      path += '/';
    path += kBootConfigName;
    // A file that cannot be read and one without a usable digit both fall through to the system's
    // id.
    if (auto text = ReadWholeFile(path)) {
      if (auto language = UiLanguageFromBootConfigText(*text))
        return *language;
    }
  }
  return UiLanguageForLangId(systemDefaultLangId);
}

UiLanguage SelectUiLanguage() {
  std::optional<std::string> userFolder;
  std::u16string folder;
  // Without a game user folder the optional stays empty, and no file is tried.
  if (GetGameUserFolder(folder))
    userFolder = foundation::Utf8String(folder).CStr();
  // The language id is the low word of the locale id.
  uint16_t langId = static_cast<uint16_t>(platform::GetSystemDefaultLcid() & 0xFFFF);
  UiLanguage language = ChooseUiLanguage(userFolder, langId);
  SetUiLanguage(language);
  return language;
}

UiLanguage GetUiLanguage() {
  return static_cast<UiLanguage>(g_uiLanguage.load());
}

void SetUiLanguage(UiLanguage language) {
  g_uiLanguage.store(language);
  // The boxes' and pickers' buttons speak the texts' language (Chinese reads English).
  platform::SetDialogLanguage(platform::DialogLanguageOfIndex(language));
}

}  // namespace orvyn::sysinfo
