#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "sheets/library/orphaned_file_targets.h"
#include "sheets/library/sheet_row_key.h"

namespace orvyn::sheets {

class Sheet;

// One page file requested and not yet delivered: an invalid key for the whole page, a row key
// for one row, an all-sub-rows key for every sub-row of one row.
struct SheetPageRequest {
  SheetRowKey key;
  uintptr_t serial = 0;
};

// Page language suffixes: 1 "ja", 2 "en", 3 "de", 4 "fr", 5 "chs", 7 "ko"; others none.
const char* SheetLanguageSuffix(int language);
// "<name>_<first id>.exd" for language 0, else "<name>_<first id>_<suffix>.exd".
std::string MakeSheetPageFileName(const std::string& sheetName, uint32_t firstRowId, int language);

// One row range of a sheet and the completion target of its page files.
class SheetPage : public OrphanableFileTarget {
 public:
  SheetPage(Sheet* sheet, uint32_t firstRowId, uint32_t span);

  uint32_t GetFirstRowId() const { return m_firstRowId; }
  uint64_t GetEndRowId() const { return m_endRowId; }
  uint32_t GetSpan() const { return m_span; }
  bool Covers(uint32_t rowId) const { return rowId >= m_firstRowId && rowId < m_endRowId; }
  bool IsFailed() const { return m_failed; }
  int GetLoadsInFlight() const { return m_loadsInFlight; }
  size_t GetPendingRequestCount() const { return m_pending.size(); }
  bool HasPendingRequest(const SheetRowKey& key) const;
  std::string GetFileName() const;

  void RequestWholePage(bool urgent);
  void RequestRow(const SheetRowKey& key, bool urgent);

  void OnFileLoaded(SheetLoadedFile& file) override;
  bool HasLoadsInFlight() const override { return m_loadsInFlight > 0; }
  // The sheet is going while files are still on their way: they are released on arrival.
  void Detach() { m_sheet = nullptr; }

 private:
  void Request(const SheetRowKey& key, bool urgent);

  Sheet* m_sheet;
  SheetFileProvider* m_provider;
  std::string m_sheetName;
  int m_language;
  uint32_t m_firstRowId;
  uint64_t m_endRowId;
  uint32_t m_span;
  int m_loadsInFlight = 0;
  bool m_failed = false;
  std::list<SheetPageRequest> m_pending;  // newest first
  uintptr_t m_nextSerial = 1;
};

}  // namespace orvyn::sheets
