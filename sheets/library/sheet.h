#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheets/library/sheet_file_provider.h"
#include "sheets/library/sheet_header_reader.h"
#include "sheets/library/sheet_name_key.h"
#include "sheets/library/sheet_page.h"
#include "sheets/library/sheet_row.h"
#include "sheets/library/sheet_row_key.h"
#include "sheets/library/sheet_row_request.h"
#include "sheets/library/sheet_row_store.h"

namespace orvyn::sheets {

class SheetPageFile;
class SheetPageRowView;
class SheetRowTable;
class SheetRowCache;

// Status of a row look-up.
enum SheetRowStatus : int {
  kSheetRowFound = 0,      // held and loaded
  kSheetRowLoading = 1,    // not held; the load of its page was started
  kSheetRowNotLoaded = 2,  // held but without data
  kSheetRowAbsent = 3,     // not held and not loadable
};

inline constexpr uint16_t kInvalidColumnType = 0xFFFF;

// One sheet in one language, built from its header. It requests its page files through the
// process-wide provider (all at once without a page cache, one row at a time with one) and
// answers row look-ups. Used on one thread.
class Sheet {
 public:
  struct Column {
    uint16_t type = 0;
    uint16_t index = 0;
    uint16_t offset = 0;      // in the in-memory row
    uint16_t fileOffset = 0;  // in the sub-row's fixed part of the page file
  };

  // Builds the sheet and requests its pages (which may arrive inside this call).
  // `onPageFailed` runs whenever a page file of the sheet fails to load or decode.
  static std::unique_ptr<Sheet> Create(int language, const SheetHeader& header,
                                       const std::string& headerFileName,
                                       const std::string& definition, int pageCacheSize,
                                       bool urgent, std::function<void()> onPageFailed = {});
  ~Sheet();
  struct ConstructionKey;
  Sheet(const ConstructionKey&, int language, const SheetHeader& header,
        const std::string& headerFileName, int pageCacheSize);
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  void TrimCache();
  bool HasColumn(int column) const;

  bool IsLoading() const;
  uint16_t GetColumnType(int column) const;
  uint16_t GetColumnOffset(int column) const;
  void SetPageCache(int count, bool urgent, bool force);
  int GetRowCapacity() const;
  void ClearCache();
  SheetRowHandlePtr FindRowIdByText(int column, std::string_view text, uint32_t* rowId);
  SheetRowHandlePtr FindRowByText(int column, std::string_view text, SheetRowKey* keyOut);
  SheetRowHandlePtr GetRow(uint32_t rowId, int* status = nullptr);
  SheetRowHandlePtr GetRowByKey(const SheetRowKey& key, int* status = nullptr);
  uint16_t GetDefaultColumn() const { return m_defaultColumn; }
  void SetDefaultColumn(uint16_t column) { m_defaultColumn = column; }
  int MapColumn(int column) const { return column; }
  const std::string* GetProperty(std::string_view name) const;
  int GetSubKeyCount() const { return m_subKeyCount; }
  uint16_t GetColumnCount() const { return static_cast<uint16_t>(m_columns.size()); }
  uint32_t GetRowCount() const { return m_rowCount; }
  bool AddRowRequestById(SheetRowRequest& request, uint32_t rowId);
  bool AddRowRequest(SheetRowRequest& request);
  void RemoveRowRequest(SheetRowRequest& request);
  int GetRowRequestCount() const { return static_cast<int>(m_rowRequests.size()); }
  // Without a page cache only; the id becomes -1 when there is no such row.
  SheetRowHandlePtr GetRowByPosition(int position, int64_t* rowId);
  SheetRowHandlePtr GetRowByPositionWithKey(int position, SheetRowKey* keyOut);
  void ForEachRow(const SheetRowVisitor& visitor);
  uint16_t GetVersion() const { return m_version; }
  const SheetNameKey& GetNameKey() const { return m_name; }
  const std::string& GetName() const { return m_name.GetText(); }
  void SetLanguageNumber(int language) { m_language = language; }
  int GetLanguageNumber() const { return m_language; }

  uint16_t GetId() const { return m_id; }
  void SetId(uint16_t id) { m_id = id; }
  bool HasFailedPage() const { return m_failedPage; }
  int GetCacheCount() const { return m_cacheCount; }
  // Page-cache size the manager passed in when it built the sheet.
  int GetPageCacheSize() const { return m_pageCacheSize; }
  uint8_t GetPagingMode() const { return m_pagingMode; }
  size_t GetPageCount() const { return m_pages.size(); }
  const SheetPage& GetPage(size_t index) const { return *m_pages[index]; }
  uint16_t GetFixedRowSize() const { return m_fixedRowSize; }
  uint32_t GetRowSize() const { return m_rowSize; }
  const Column* GetColumn(int column) const;

  // A held row without starting any load (used by row requests).
  SheetRowHandlePtr FindHeldRow(const SheetRowKey& key);
  // Requests holding handles into this sheet's store, told before the store is emptied.
  void AddRowHolder(SheetRowRequest* request);
  void ForgetRowHolder(SheetRowRequest* request);

  // Page deliveries (from SheetPage).
  // Each answers false when the file failed or is malformed (the page is then marked failed).
  bool OnWholePageLoaded(SheetPage& page, const uint8_t* data, size_t size, bool failed);
  bool OnRowPageLoaded(SheetPage& page, const SheetRowKey& key, const uint8_t* data, size_t size,
                       bool failed);
  // Frees a row's in-memory data (called by SheetRow::Release).
  void FreeRowData(uint8_t* data);
  SheetFileProvider* GetProvider() const { return m_provider; }

 private:
  void MarkPageFailed();
  SheetRowHandlePtr LookUp(const SheetRowKey& key, int* status, bool startLoad);
  SheetPage* FindPageFor(uint32_t rowId);
  bool DecodeWholePage(const SheetPage& page, const SheetPageFile& file);
  bool DecodeOneRow(const SheetPageFile& file, const SheetRowKey& key);
  // Decodes into the store the first sub-row of the key's row whose sub-keys equal the key's.
  // False only when the page is malformed there.
  bool StoreMatchingSubRow(const SheetPageFile& file, const SheetRowKey& key);
  bool DecodeAllSubRows(const SheetPageFile& file, const SheetRowKey& key);
  SheetRow* DecodeSubRow(const SheetPageRowView& row, uint16_t subRow);
  uint8_t* DecodeVersion3(const SheetPageRowView& row, uint16_t subRow);
  uint8_t* DecodeVersion2(const SheetPageRowView& row, uint16_t subRow);
  SheetRowKey MakeSubRowKey(const SheetPageRowView& row, uint16_t subRow) const;
  void FreeBlock(void* block);

  // Row-request list handling.
  struct RequestNode {
    SheetRowRequest* request;
    int references;
  };
  void Register(SheetRowRequest& request);
  bool IsRegistered(const SheetRowRequest* request) const;
  void Unreference(SheetRowRequest* request);
  void TellKey(const SheetRowKey& key);
  void TellResize(uint32_t rowId, uint32_t count);
  void TellCollect(const SheetRowKey& key);
  void TellRowComplete(uint32_t rowId);
  std::vector<SheetRowRequest*> SnapshotRequests() const;
  void DetachRowHolders();

  SheetFileProvider* m_provider;
  int m_language;
  SheetNameKey m_name;
  uint32_t m_rowCount = 0;
  std::vector<Column> m_columns;
  uint16_t m_fixedRowSize = 0;
  uint32_t m_rowSize = 0;
  int m_pageCacheSize = 0;
  std::vector<std::pair<std::string, std::string>> m_properties;
  std::vector<std::unique_ptr<SheetPage>> m_pages;  // reverse order of the header's page table
  int m_cacheCount = -1;
  std::unique_ptr<SheetRowStore> m_store;
  SheetRowTable* m_table = nullptr;
  SheetRowCache* m_cache = nullptr;
  int m_subKeyCount = 0;
  uint16_t m_defaultColumn = 0;
  uint16_t m_version = 0;
  uint16_t m_id = 0;
  uint8_t m_pagingMode = 0;
  bool m_failedPage = false;
  std::function<void()> m_onPageFailed;
  std::list<RequestNode> m_rowRequests;  // newest first
  std::vector<SheetRowRequest*> m_rowHolders;
};

}  // namespace orvyn::sheets
