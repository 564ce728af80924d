/*
 * Requests the files of one row range and hands each arrival to the owning sheet. Request notes
 * the key under a fresh serial, which travels as the file's context; OnFileLoaded finds the key by
 * it, passes the bytes on as a whole page or a row, and then releases the file.
 */
#include "sheets/library/sheet_page.h"

#include "sheets/library/sheet.h"

namespace orvyn::sheets {

const char* SheetLanguageSuffix(int language) {
  switch (language) {
    case 1:
      return "ja";
    case 2:
      return "en";
    case 3:
      return "de";
    case 4:
      return "fr";
    case 5:
      return "chs";
    case 7:
      return "ko";
    default:
      return "";
  }
}

std::string MakeSheetPageFileName(const std::string& sheetName, uint32_t firstRowId, int language) {
  // First row 500 of "Item" in language 2 gives "Item_500_en.exd". Row ids from 0x80000000 up are
  // written as negative numbers.
  std::string name = sheetName + "_" + std::to_string(static_cast<int32_t>(firstRowId));
  if (language != 0) {
    name += "_";
    name += SheetLanguageSuffix(language);
  }
  return name + ".exd";
}

// Provider, name and language are copied so that a detached page can still release its files. The
// end is summed in 64 bits, as 0xFFFFFF00 + 0x100 does not fit in 32.
SheetPage::SheetPage(Sheet* sheet, uint32_t firstRowId, uint32_t span)
    : m_sheet(sheet),
      m_provider(sheet->GetProvider()),
      m_sheetName(sheet->GetName()),
      m_language(sheet->GetLanguageNumber()),
      m_firstRowId(firstRowId),
      m_endRowId(static_cast<uint64_t>(firstRowId) + span),
      m_span(span) {}

std::string SheetPage::GetFileName() const {
  return MakeSheetPageFileName(m_sheetName, m_firstRowId, m_language);
}

bool SheetPage::HasPendingRequest(const SheetRowKey& key) const {
  for (const auto& pending : m_pending) {
    if (pending.key.Matches(key))
      return true;
  }
  return false;
}

void SheetPage::RequestWholePage(bool urgent) {
  Request(SheetRowKey{}, urgent);
}

void SheetPage::RequestRow(const SheetRowKey& key, bool urgent) {
  if (HasPendingRequest(key))
    return;
  Request(key, urgent);
}

void SheetPage::Request(const SheetRowKey& key, bool urgent) {
  if (m_provider == nullptr) {
    m_failed = true;
    return;
  }
  // Requests for different rows share one file name, so only the serial tells their arrivals
  // apart.
  const uintptr_t serial = m_nextSerial++;
  m_pending.push_front(SheetPageRequest{key, serial});
  ++m_loadsInFlight;
  // The file may arrive inside this call; the return value is not ours to keep.
  m_provider->RequestFile(GetFileName(), this, serial, 0, 0, urgent);
}

void SheetPage::OnFileLoaded(SheetLoadedFile& file) {
  const bool failed = file.IsFailed() || file.GetData() == nullptr;
  const uintptr_t serial = file.GetContext();
  SheetRowKey key;
  bool known = false;
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (it->serial == serial) {
      key = it->key;
      known = true;
      // Removed before the sheet is told, so a new request for the same row made from there is not
      // taken for a duplicate.
      m_pending.erase(it);
      break;
    }
  }
  bool ok = !failed;
  if (m_sheet != nullptr && known) {
    if (!key.IsValid()) {
      ok = m_sheet->OnWholePageLoaded(*this, file.GetData(), file.GetSize(), failed);
    } else {
      ok = m_sheet->OnRowPageLoaded(*this, key, file.GetData(), file.GetSize(), failed);
    }
  }
  if (known) {
    // Counted down after the sheet's call, so the page still reports a load in flight while its
    // bytes are in use.
    --m_loadsInFlight;
    if (!ok)
      m_failed = true;
  }
  m_provider->ReleaseFile(&file);
}

}  // namespace orvyn::sheets
