/*
 * Turns sheet page files into in-memory rows and hands them out by key, position or text. Create
 * builds columns and pages from the header and picks a store: a table whose pages are requested at
 * once, or a cache whose rows load when asked for. Pages deliver their bytes to OnWholePageLoaded
 * or OnRowPageLoaded, which decode the big-endian cells and put pooled rows in the store. After a
 * delivery for a key, the registered row requests are told. Row holders are detached before the
 * store is cleared or destroyed.
 */
#include "sheets/library/sheet.h"

#include <algorithm>
#include <cstring>

#include "sheets/library/big_endian.h"
#include "sheets/library/half_float.h"
#include "sheets/library/sheet_page_reader.h"
#include "sheets/library/sheet_row_cache.h"
#include "sheets/library/sheet_row_pool.h"
#include "sheets/library/sheet_row_table.h"

namespace orvyn::sheets {
namespace {

// Version-2 in-memory rows group the cells by type in this order.
constexpr uint16_t kVersion2TypeOrder[] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
// A version-3 text cell keeps its distance in the low 24 bits and a hash byte in the top 8, so a
// larger distance would run into the hash.
constexpr uint32_t kMaxTextDistance = 0xFFFFFFu;

// Turns one cell to the machine's byte order in place, reading the whole value before writing it.
// A half float takes two bytes and leaves four, so its cell needs room for the wider value. Types
// without a case, text among them, stay as they are.
void SwapCell(uint16_t type, uint8_t* cell) {
  switch (type) {
    case kColumnInt16:
    case kColumnUInt16:
      StoreUnaligned<uint16_t>(cell, ReadBe16(cell));
      break;
    case kColumnInt32:
    case kColumnUInt32:
    case kColumnFloat:
      StoreUnaligned<uint32_t>(cell, ReadBe32(cell));
      break;
    case kColumnInt64:
    case kColumnUInt64:
      StoreUnaligned<uint64_t>(cell, ReadBe64(cell));
      break;
    case kColumnHalfFloat:
      StoreUnaligned<float>(cell, HalfToFloat(ReadBe16(cell)));
      break;
    default:
      break;
  }
}

// The row with this id in the page. False when the page is malformed there; `found` tells whether
// the page holds the row at all.
bool LocateRow(const SheetPageFile& file, uint32_t rowId, SheetPageRowView& view, bool& found) {
  const int64_t index = file.FindRow(rowId);
  found = index >= 0;
  // An absent row is no error and leaves the view unfilled, so callers must test `found` before
  // using it.
  return !found || file.GetRow(static_cast<size_t>(index), view);
}

}  // namespace

// Defined only here, so code elsewhere cannot make one and has to go through Create.
struct Sheet::ConstructionKey {};

// Paging needs three things at once: a cache count and a paging mode in the header, and a non-zero
// pageCacheSize. If one is missing, the cache count stays 0 and SetPageCache is asked for a table.
// A header without columns gives a sheet with neither pages nor a store.
std::unique_ptr<Sheet> Sheet::Create(int language, const SheetHeader& header,
                                     const std::string& headerFileName,
                                     const std::string& /*definition*/, int pageCacheSize,
                                     bool urgent, std::function<void()> onPageFailed) {
  auto sheet =
      std::make_unique<Sheet>(ConstructionKey{}, language, header, headerFileName, pageCacheSize);
  // Set before SetPageCache, since a synchronous provider can already report a failed page inside
  // that call.
  sheet->m_onPageFailed = std::move(onPageFailed);
  if (!sheet->m_columns.empty()) {
    int cacheCount = 0;
    if (header.GetPageCacheCount() != 0 && header.GetPagingMode() != 0 && pageCacheSize != 0) {
      // Header mode 1 stays 1, and every other non-zero mode is treated as 2.
      sheet->m_pagingMode = header.GetPagingMode() == 1 ? 1 : 2;
      cacheCount = header.GetPageCacheCount();
    }
    sheet->SetPageCache(cacheCount, urgent, false);
    for (const auto& page : sheet->m_pages) {
      if (page->IsFailed())
        sheet->m_failedPage = true;
    }
  }
  return sheet;
}

// The name is the file name up to its first dot, so "BootupError.exh" gives "BootupError"; without
// a dot it is the whole name. With no columns the constructor stops early and leaves the sheet
// without pages.
Sheet::Sheet(const ConstructionKey&, int language, const SheetHeader& header,
             const std::string& headerFileName, int pageCacheSize)
    : m_provider(GetSheetFileProvider()),
      m_language(language),
      m_name(headerFileName.substr(0, headerFileName.find('.'))),
      m_rowCount(header.rowCount),
      m_pageCacheSize(pageCacheSize),
      m_version(header.version) {
  if (header.columns.empty()) {
    return;
  }
  m_subKeyCount = header.GetSubKeyCount();
  m_fixedRowSize = header.fixedRowSize;
  m_columns.resize(header.columns.size());
  for (size_t i = 0; i < header.columns.size(); ++i) {
    m_columns[i].type = header.columns[i].type;
    m_columns[i].index = static_cast<uint16_t>(i);
    m_columns[i].fileOffset = header.columns[i].offset;
    m_columns[i].offset = header.columns[i].offset;
  }
  // In this layout the memory offsets differ from the file's: fileOffset goes on naming the place
  // in the file, while offset is reassigned here. Otherwise both stay equal and a row is as large
  // as its fixed part.
  if (header.UsesVersion2Layout()) {
    uint32_t offset = 0;
    // The outer loop runs over types, so cells of one type lie together, and within a type they
    // keep the header's column order.
    for (uint16_t type : kVersion2TypeOrder) {
      for (Column& column : m_columns) {
        if (column.type != type)
          continue;
        column.offset = static_cast<uint16_t>(offset);
        offset += SheetVersion2MemoryWidth(type);
      }
    }
    m_rowSize = offset;
  } else {
    m_rowSize = m_fixedRowSize;
  }
  for (const SheetHeaderPage& page : header.pages) {
    // Inserting at the front reverses the header's order, so FindPageFor tries the header's last
    // page first.
    m_pages.insert(m_pages.begin(), std::make_unique<SheetPage>(this, page.firstRowId, page.span));
  }
}

// The order matters: holders let go of their rows while the store still exists, and only then is
// the store destroyed. A page with loads in flight cannot die yet, because the provider will still
// deliver to it. It is detached from this sheet and handed to the orphan list, while the other
// pages die with m_pages.
Sheet::~Sheet() {
  DetachRowHolders();
  m_rowRequests.clear();
  m_store.reset();
  for (auto& page : m_pages) {
    if (page->HasLoadsInFlight()) {
      page->Detach();
      AdoptOrphanedFileTarget(std::move(page));
    }
  }
}

void Sheet::TrimCache() {
  if (m_cache != nullptr) {
    m_cache->Check();
    m_cache->Trim();
  }
}

const Sheet::Column* Sheet::GetColumn(int column) const {
  if (column < 0 || static_cast<size_t>(column) >= m_columns.size())
    return nullptr;
  return &m_columns[column];
}

bool Sheet::HasColumn(int column) const {
  const Column* c = GetColumn(column);
  // Index 0xFFFF marks a column that counts as absent here, although GetColumn still returns it.
  return c != nullptr && c->index != 0xFFFF;
}

bool Sheet::IsLoading() const {
  return std::any_of(m_pages.begin(), m_pages.end(),
                     [](const auto& page) { return page->GetLoadsInFlight() > 0; });
}

uint16_t Sheet::GetColumnType(int column) const {
  const Column* c = GetColumn(column);
  return c == nullptr ? kInvalidColumnType : c->type;
}

uint16_t Sheet::GetColumnOffset(int column) const {
  const Column* c = GetColumn(column);
  return c == nullptr ? 0xFFFF : c->offset;
}

// Replaces the store. An unchanged count does nothing unless force is set. A count of 0 always
// means the table, which requests every page now; otherwise the paging mode already set decides,
// so it has to be set before this call.
void Sheet::SetPageCache(int count, bool urgent, bool force) {
  if (!force && count == m_cacheCount) {
    return;
  }
  m_cacheCount = count;
  if (m_store) {
    // Holders are detached before their rows are cleared. m_table and m_cache are plain pointers
    // into m_store, so they are nulled together with it.
    DetachRowHolders();
    m_store->Clear();
    m_store.reset();
    m_table = nullptr;
    m_cache = nullptr;
  }
  if (m_columns.empty()) {
    return;
  }
  if (count == 0) {
    m_pagingMode = 0;
  }
  if (m_pagingMode == 0) {
    auto table = std::make_unique<SheetRowTable>(m_pages.size());
    // Must be set before the requests below, because OnWholePageLoaded decodes only when m_table
    // is there.
    m_table = table.get();
    m_store = std::move(table);
    // A synchronous provider delivers inside the request; the list itself does not change.
    for (size_t i = 0; i < m_pages.size(); ++i) {
      m_pages[i]->RequestWholePage(urgent);
    }
  } else {
    auto cache = std::make_unique<SheetRowCache>(count);
    m_cache = cache.get();
    m_store = std::move(cache);
  }
}

// For a cache this is the configured limit, not the rows now held; for a table it is the number of
// rows in it.
int Sheet::GetRowCapacity() const {
  if (m_cache != nullptr)
    return m_cacheCount;
  return m_store ? m_store->GetRowCount() : 0;
}

// Does nothing for a table, whose pages are requested only by SetPageCache and would not come back
// on demand.
void Sheet::ClearCache() {
  if (m_cache != nullptr) {
    DetachRowHolders();
    m_cache->Clear();
  }
}

SheetPage* Sheet::FindPageFor(uint32_t rowId) {
  for (auto& page : m_pages) {
    if (page->Covers(rowId))
      return page.get();
  }
  return nullptr;
}

// Finds a row in the store and reports why there is none. A row held without data gives
// kSheetRowNotLoaded and no handle. A valid key missing from a cache gives kSheetRowLoading if
// some page covers its id, and startLoad decides whether the load is really started. Everything
// else is kSheetRowAbsent.
SheetRowHandlePtr Sheet::LookUp(const SheetRowKey& key, int* status, bool startLoad) {
  int result = kSheetRowAbsent;
  SheetRowHandlePtr handle;
  if (m_store) {
    handle = m_store->FindRow(key);
    if (handle) {
      if (handle->GetRow() != nullptr && handle->GetRow()->IsLoaded()) {
        result = kSheetRowFound;
      } else {
        handle.reset();
        result = kSheetRowNotLoaded;
      }
    } else if (m_cache != nullptr && key.IsValid()) {
      if (SheetPage* page = FindPageFor(key.GetRowId())) {
        // Fixed before the request goes out, so even if the provider delivers at once this call
        // answers null and kSheetRowLoading; the row is found by the next call.
        result = kSheetRowLoading;
        if (startLoad)
          page->RequestRow(key, false);
      }
    }
  }
  if (status != nullptr)
    *status = result;
  return handle;
}

SheetRowHandlePtr Sheet::GetRow(uint32_t rowId, int* status) {
  return LookUp(SheetRowKey(rowId), status, true);
}

SheetRowHandlePtr Sheet::GetRowByKey(const SheetRowKey& key, int* status) {
  return LookUp(key, status, true);
}

// Unlike LookUp, this starts no load and may return a row whose data is not loaded.
SheetRowHandlePtr Sheet::FindHeldRow(const SheetRowKey& key) {
  return m_store ? m_store->FindRow(key) : nullptr;
}

// Searches a table-backed sheet in position order and returns the first match; a cached sheet or a
// column that is not text gives null. The stored hash rules out most rows before any text is
// compared.
SheetRowHandlePtr Sheet::FindRowByText(int column, std::string_view text, SheetRowKey* keyOut) {
  const Column* c = GetColumn(column);
  if (m_table == nullptr || c == nullptr || c->type != kColumnText) {
    return nullptr;
  }
  const uint16_t hash = SheetNameHash(text);
  for (int position = 0;; ++position) {
    SheetRowKey key;
    SheetRowHandlePtr handle = m_table->GetRowByPosition(position, &key);
    if (!handle)
      return nullptr;
    const SheetRow* row = handle->GetRow();
    if (row == nullptr || !row->IsLoaded())
      continue;
    const uint8_t* cell = row->GetData() + c->offset;
    if (m_version >= 3) {
      // Version 3 keeps only the low hash byte, in the cell's top byte: for hash 0x1234 the cell
      // must hold 0x34 there.
      if ((LoadUnaligned<uint32_t>(cell) >> 24) != (hash & 0xFFu))
        continue;
    } else {
      // Below version 3 the cell holds a pointer to a block that starts with the hash as a 32-bit
      // number.
      const uint8_t* block = LoadUnaligned<const uint8_t*>(cell);
      if (block == nullptr || LoadUnaligned<uint32_t>(block) != hash)
        continue;
    }
    // Different texts can share a hash, so the text itself decides.
    if (std::string_view(row->GetText(column)) == text) {
      if (keyOut != nullptr)
        *keyOut = key;
      return handle;
    }
  }
}

SheetRowHandlePtr Sheet::FindRowIdByText(int column, std::string_view text, uint32_t* rowId) {
  SheetRowKey key;
  SheetRowHandlePtr handle = FindRowByText(column, text, &key);
  if (handle && rowId != nullptr)
    *rowId = key.GetRowId();
  return handle;
}

const std::string* Sheet::GetProperty(std::string_view name) const {
  for (const auto& property : m_properties) {
    if (property.first == name)
      return &property.second;
  }
  return nullptr;
}

// The 64-bit result has room for every 32-bit row id as well as -1, which means no row.
SheetRowHandlePtr Sheet::GetRowByPosition(int position, int64_t* rowId) {
  SheetRowKey key;
  SheetRowHandlePtr handle = GetRowByPositionWithKey(position, &key);
  if (rowId != nullptr)
    *rowId = handle ? static_cast<int64_t>(key.GetRowId()) : -1;
  return handle;
}

SheetRowHandlePtr Sheet::GetRowByPositionWithKey(int position, SheetRowKey* keyOut) {
  if (m_table == nullptr)
    return nullptr;
  SheetRowKey key;
  SheetRowHandlePtr handle = m_table->GetRowByPosition(position, &key);
  if (!handle || handle->GetRow() == nullptr || !handle->GetRow()->IsLoaded())
    return nullptr;
  if (keyOut != nullptr)
    *keyOut = key;
  return handle;
}

void Sheet::ForEachRow(const SheetRowVisitor& visitor) {
  if (m_store)
    m_store->ForEachRow(visitor);
}

// ---- page deliveries and decoding ----

bool Sheet::OnWholePageLoaded(SheetPage& page, const uint8_t* data, size_t size, bool failed) {
  bool ok = !failed;
  // Without a table the bytes are not decoded, and that does not count as a failure.
  if (ok && m_table != nullptr) {
    SheetPageFile file;
    ok = file.Open(data, size, static_cast<uint16_t>(m_subKeyCount), m_fixedRowSize) &&
         DecodeWholePage(page, file);
  }
  if (!ok)
    MarkPageFailed();
  return ok;
}

void Sheet::MarkPageFailed() {
  m_failedPage = true;
  if (m_onPageFailed)
    m_onPageFailed();
}

// Handles a page that was loaded for one key. On failure, or when no store is left, the key is
// still announced so that no request waits for it forever; the decoding paths below announce it
// themselves.
bool Sheet::OnRowPageLoaded(SheetPage& /*page*/, const SheetRowKey& key, const uint8_t* data,
                            size_t size, bool failed) {
  bool ok = !failed;
  SheetPageFile file;
  if (ok) {
    ok = file.Open(data, size, static_cast<uint16_t>(m_subKeyCount), m_fixedRowSize);
  }
  if (!ok || !m_store) {
    if (!ok)
      MarkPageFailed();
    // Requests waiting for this key still hear that it will not come.
    TellKey(key);
    return ok;
  }
  ok = key.IsAllSubRows() ? DecodeAllSubRows(file, key) : DecodeOneRow(file, key);
  if (!ok)
    MarkPageFailed();
  return ok;
}

// Works in two passes: the first checks every row and counts the sub-rows, since StartPageEntry
// needs the total, and the second decodes and adds them.
bool Sheet::DecodeWholePage(const SheetPage& page, const SheetPageFile& file) {
  size_t total = 0;
  size_t subRowBytes = 0;
  // Each sub-row takes its fixed part plus two bytes per sub-key: 12 fixed bytes and 2 sub-keys
  // make 16, so 100 sub-rows need 1,600 bytes of row area.
  const size_t stride = m_fixedRowSize + 2u * static_cast<size_t>(m_subKeyCount);
  SheetPageRowView view;
  for (size_t i = 0; i < file.GetRowCount(); ++i) {
    if (!file.GetRow(i, view))
      return false;
    total += view.GetSubRowCount();
    subRowBytes += stride * view.GetSubRowCount();
  }
  // Rows never share bytes, so together their sub-rows fit in the row area; an index whose
  // entries name one row many times would otherwise make the table far larger than the file.
  if (subRowBytes > file.GetRowAreaSize())
    return false;
  if (!m_table->StartPageEntry(total, page.GetFirstRowId(), page.GetEndRowId())) {
    return false;
  }
  for (size_t i = 0; i < file.GetRowCount(); ++i) {
    // The result needs no test, because the first pass has already read this row successfully.
    file.GetRow(i, view);
    for (uint16_t s = 0; s < view.GetSubRowCount(); ++s) {
      SheetRow* row = DecodeSubRow(view, s);
      if (row == nullptr)
        return false;
      if (!m_table->AddRow(MakeSubRowKey(view, s), row)) {
        // A refused row still belongs to the caller and goes back to the pool.
        ReleasePooledRow(row);
        return false;
      }
    }
  }
  return true;
}

bool Sheet::DecodeOneRow(const SheetPageFile& file, const SheetRowKey& key) {
  // The requests hear about the key whatever became of it.
  const bool ok = FindHeldRow(key) || StoreMatchingSubRow(file, key);
  TellKey(key);
  return ok;
}

// Stores the first sub-row that matches the key. False means malformed or undecodable data; a row
// or sub-row that is simply not there gives true, so the page is not marked as failed.
bool Sheet::StoreMatchingSubRow(const SheetPageFile& file, const SheetRowKey& key) {
  SheetPageRowView view;
  bool found = false;
  if (!LocateRow(file, key.GetRowId(), view, found))
    return false;
  const int wanted = key.GetSubKeyCount();
  if (!found || wanted > m_subKeyCount)
    return true;
  for (uint16_t s = 0; s < view.GetSubRowCount(); ++s) {
    bool match = true;
    for (int k = 0; match && k < wanted; ++k) {
      // Only the sub-keys given in the key are compared: with sub-key 2 alone, sub-rows (1,0),
      // (2,0), (2,1) give (2,0), and a key without sub-keys takes the first sub-row.
      match = view.GetSubKey(s, static_cast<uint16_t>(k)) == key.GetSubKey(k);
    }
    if (!match)
      continue;
    SheetRow* row = DecodeSubRow(view, s);
    if (row == nullptr)
      return false;
    // Stored under the sub-row's complete key, which may have more sub-keys than the one asked
    // for.
    m_store->AddRow(MakeSubRowKey(view, s), row);
    return true;
  }
  return true;
}

// Stores every sub-row of one row and tells the requests in a fixed order: the number of sub-rows,
// then each key, then the end of the row. If the row is missing or unreadable, they hear only the
// key itself.
bool Sheet::DecodeAllSubRows(const SheetPageFile& file, const SheetRowKey& key) {
  const uint32_t rowId = key.GetRowId();
  SheetPageRowView view;
  bool found = false;
  const bool readable = LocateRow(file, rowId, view, found);
  if (!readable || !found) {
    TellKey(key);
    return readable;
  }
  bool ok = true;
  TellResize(rowId, view.GetSubRowCount());
  for (uint16_t s = 0; s < view.GetSubRowCount(); ++s) {
    const SheetRowKey subKey = MakeSubRowKey(view, s);
    if (!FindHeldRow(subKey)) {
      SheetRow* row = DecodeSubRow(view, s);
      if (row == nullptr) {
        // One undecodable sub-row does not stop the others; its key is still passed on and the
        // result becomes false.
        ok = false;
      } else if (!m_store->AddRow(subKey, row)) {
        ReleasePooledRow(row);
      }
    }
    TellCollect(subKey);
  }
  TellRowComplete(rowId);
  return ok;
}

// The array holds kMaxSubKeys entries, so m_subKeyCount must not be larger than that.
SheetRowKey Sheet::MakeSubRowKey(const SheetPageRowView& row, uint16_t subRow) const {
  uint16_t subKeys[SheetRowKey::kMaxSubKeys] = {};
  for (int k = 0; k < m_subKeyCount; ++k) {
    subKeys[k] = row.GetSubKey(subRow, static_cast<uint16_t>(k));
  }
  SheetRowKey key;
  key.Set(row.GetRowId(), subKeys, m_subKeyCount);
  return key;
}

// The data is decoded before a pooled row is taken, so a failure leaves nothing to give back to
// the pool.
SheetRow* Sheet::DecodeSubRow(const SheetPageRowView& row, uint16_t subRow) {
  uint8_t* data = m_version >= 3 ? DecodeVersion3(row, subRow) : DecodeVersion2(row, subRow);
  if (data == nullptr)
    return nullptr;
  SheetRow* result = SheetRowPool::Instance().Take();
  result->Assign(this, data);
  return result;
}

// Builds one block holding the fixed part followed by all texts, each ending in a zero byte. The
// first loop finds and measures the texts, so a bad text is noticed before anything is allocated.
// With 12 fixed bytes and the texts "abc" and "de" the block has 12 + 4 + 3 = 19 bytes.
uint8_t* Sheet::DecodeVersion3(const SheetPageRowView& row, uint16_t subRow) {
  const uint8_t* fixed = row.GetFixedPart(subRow);
  std::vector<std::string_view> texts;
  size_t total = m_fixedRowSize;
  for (const Column& column : m_columns) {
    if (column.type != kColumnText)
      continue;
    std::string_view text;
    if (!row.GetTextAt(ReadBe32(fixed + column.fileOffset), text))
      return nullptr;
    texts.push_back(text);
    total += text.size() + 1;
  }
  if (m_provider == nullptr)
    return nullptr;
  auto* data = static_cast<uint8_t*>(m_provider->Allocate(std::max<size_t>(total, 1), 8));
  if (data == nullptr)
    return nullptr;
  if (m_fixedRowSize > 0)
    std::memcpy(data, fixed, m_fixedRowSize);
  // Numbers first, texts last: a numeric cell that overlaps a text cell must not spoil the
  // distance the text cell ends up holding.
  for (const Column& column : m_columns) {
    if (column.type != kColumnText)
      SwapCell(column.type, data + column.offset);
  }
  size_t position = m_fixedRowSize;
  size_t textIndex = 0;
  for (const Column& column : m_columns) {
    if (column.type != kColumnText)
      continue;
    const std::string_view text = texts[textIndex++];
    std::memcpy(data + position, text.data(), text.size());
    data[position + text.size()] = 0;
    // The distance counts from the text cell itself, not from the row's start: a text at 16 whose
    // cell is at 4 gets 12.
    const size_t distance = position - column.offset;
    if (distance > kMaxTextDistance) {
      FreeBlock(data);
      return nullptr;
    }
    const uint32_t hashByte = SheetNameHash(text) & 0xFFu;
    // Replaces the file's text position, which the first loop has already used, with the distance
    // and the hash byte that FindRowByText compares.
    StoreUnaligned<uint32_t>(data + column.offset,
                             static_cast<uint32_t>(distance) | (hashByte << 24));
    position += text.size() + 1;
  }
  return data;
}

// Builds a row block of m_rowSize bytes and a separate block for each text, with the text cell
// holding a pointer to it. The file's text cell is a 16-bit number that picks one of the row's
// texts.
uint8_t* Sheet::DecodeVersion2(const SheetPageRowView& row, uint16_t subRow) {
  if (m_provider == nullptr)
    return nullptr;
  auto* data = static_cast<uint8_t*>(m_provider->Allocate(std::max<uint32_t>(m_rowSize, 1), 8));
  if (data == nullptr)
    return nullptr;
  // Zeroing makes text cells that are not yet filled null, so FreeRowData can release a half-built
  // row when a later text fails.
  std::memset(data, 0, std::max<uint32_t>(m_rowSize, 1));
  const uint8_t* fixed = row.GetFixedPart(subRow);
  for (const Column& column : m_columns) {
    const uint8_t* source = fixed + column.fileOffset;
    uint8_t* cell = data + column.offset;
    if (column.type != kColumnText) {
      // The file's big-endian cell becomes the memory cell, turned and widened in place.
      std::memcpy(cell, source, SheetVersion2FileWidth(column.type));
      SwapCell(column.type, cell);
      continue;
    }
    std::string_view text;
    // The block holds a 4-byte hash, the text and a zero byte, so "abc" takes 8 bytes. A text that
    // cannot be found and a failed allocation both end up as null.
    auto* block = row.GetTextByOrdinal(ReadBe16(source), text)
                      ? static_cast<uint8_t*>(m_provider->Allocate(4 + text.size() + 1, 8))
                      : nullptr;
    if (block == nullptr) {
      FreeRowData(data);
      return nullptr;
    }
    StoreUnaligned<uint32_t>(block, SheetNameHash(text));
    std::memcpy(block + 4, text.data(), text.size());
    block[4 + text.size()] = 0;
    StoreUnaligned<uint8_t*>(cell, block);
  }
  return data;
}

void Sheet::FreeBlock(void* block) {
  if (block != nullptr && m_provider != nullptr)
    m_provider->Free(block);
}

// Below version 3 the text blocks go first, because their pointers are stored inside the row
// block. From version 3 on the texts are part of that block and need no step of their own.
void Sheet::FreeRowData(uint8_t* data) {
  if (data == nullptr)
    return;
  if (m_version < 3) {
    for (const Column& column : m_columns) {
      if (column.type == kColumnText) {
        FreeBlock(LoadUnaligned<uint8_t*>(data + column.offset));
      }
    }
  }
  FreeBlock(data);
}

// ---- row requests ----

void Sheet::Register(SheetRowRequest& request) {
  for (RequestNode& node : m_rowRequests) {
    if (node.request == &request) {
      // A request has one node however often it is registered; after two registrations it takes
      // two Unreference calls to remove it.
      ++node.references;
      return;
    }
  }
  m_rowRequests.push_front(RequestNode{&request, 1});
}

bool Sheet::IsRegistered(const SheetRowRequest* request) const {
  return std::any_of(m_rowRequests.begin(), m_rowRequests.end(),
                     [request](const RequestNode& node) { return node.request == request; });
}

void Sheet::Unreference(SheetRowRequest* request) {
  for (auto it = m_rowRequests.begin(); it != m_rowRequests.end(); ++it) {
    if (it->request != request)
      continue;
    if (--it->references <= 0)
      m_rowRequests.erase(it);
    return;
  }
}

void Sheet::AddRowHolder(SheetRowRequest* request) {
  if (std::find(m_rowHolders.begin(), m_rowHolders.end(), request) == m_rowHolders.end()) {
    m_rowHolders.push_back(request);
  }
}

void Sheet::ForgetRowHolder(SheetRowRequest* request) {
  m_rowHolders.erase(std::remove(m_rowHolders.begin(), m_rowHolders.end(), request),
                     m_rowHolders.end());
}

// The list is swapped out first, so a holder that calls back into AddRowHolder or ForgetRowHolder
// while detaching does not change the list being walked.
void Sheet::DetachRowHolders() {
  std::vector<SheetRowRequest*> holders;
  holders.swap(m_rowHolders);
  for (SheetRowRequest* request : holders)
    request->DetachFromSheet();
}

void Sheet::RemoveRowRequest(SheetRowRequest& request) {
  Unreference(&request);
}

// The Tell methods walk this copy because a request's callback may add or remove nodes in
// m_rowRequests.
std::vector<SheetRowRequest*> Sheet::SnapshotRequests() const {
  std::vector<SheetRowRequest*> requests;
  for (const RequestNode& node : m_rowRequests)
    requests.push_back(node.request);
  return requests;
}

void Sheet::TellKey(const SheetRowKey& key) {
  for (SheetRowRequest* request : SnapshotRequests()) {
    // An earlier callback may have removed this request, so its pointer is looked up in the list
    // before it is used. CompleteOnKey answering true gives up one reference.
    if (IsRegistered(request) && request->CompleteOnKey(*this, key))
      Unreference(request);
  }
}

void Sheet::TellResize(uint32_t rowId, uint32_t count) {
  for (SheetRowRequest* request : SnapshotRequests()) {
    if (IsRegistered(request))
      request->Resize(rowId, count);
  }
}

void Sheet::TellCollect(const SheetRowKey& key) {
  for (SheetRowRequest* request : SnapshotRequests()) {
    if (IsRegistered(request))
      request->Collect(*this, key);
  }
}

// Ends a delivery of all sub-rows; a request that CompleteOnRow reports as complete gives up one
// reference.
void Sheet::TellRowComplete(uint32_t rowId) {
  for (SheetRowRequest* request : SnapshotRequests()) {
    if (IsRegistered(request) && request->CompleteOnRow(rowId))
      Unreference(request);
  }
}

// Asks for all sub-rows of one row. True means the request is now registered and will be told
// later. If no page can supply the row, the request is notified at once with one missing row and
// is not registered.
bool Sheet::AddRowRequestById(SheetRowRequest& request, uint32_t rowId) {
  request.SetRowId(rowId);
  SheetRowKey key;
  key.SetAllSubRows(rowId);
  int status = kSheetRowAbsent;
  // Looks without starting a load, since the request is not registered yet and would miss an
  // immediate delivery.
  if (LookUp(key, &status, false)) {
    return false;
  }
  if (status == kSheetRowAbsent) {
    request.SetMissingCount(1);
    request.NotifyReady();
    return false;
  }
  // Registered before the load starts, so a provider that delivers at once still reaches it.
  Register(request);
  if (status == kSheetRowLoading) {
    if (SheetPage* page = FindPageFor(rowId))
      page->RequestRow(key, false);
  }
  return true;
}

bool Sheet::AddRowRequest(SheetRowRequest& request) {
  request.SetMissingCount(0);
  int lastStatus = kSheetRowAbsent;
  // Loads are only collected in this loop and started after Register, so an immediate delivery
  // finds the request in the list.
  std::vector<SheetRowKey> toLoad;
  uint32_t pending = 0;
  for (uint32_t i = 0; i < request.GetKeyCount(); ++i) {
    const SheetRowKey key = request.GetKey(i);
    int status = kSheetRowAbsent;
    SheetRowHandlePtr handle = LookUp(key, &status, false);
    lastStatus = status;
    if (handle) {
      // Lets go of this lookup's hold on the row before the request is called.
      handle.reset();
      // A request completed by rows already held ends here, without being registered and without
      // starting the loads collected so far.
      if (request.CompleteOnKey(*this, key))
        return true;
      continue;
    }
    if (status == kSheetRowAbsent) {
      request.AddMissing();
    } else {
      // A row held without data also counts as pending, but no new load is started for it.
      ++pending;
      if (status == kSheetRowLoading)
        toLoad.push_back(key);
    }
  }
  if (request.GetKeyCount() == 0 || lastStatus == kSheetRowAbsent) {
    request.SetMissingCount(1);
    request.NotifyReady();
    return false;
  }
  if (pending == 0) {
    return false;
  }
  Register(request);
  for (const SheetRowKey& key : toLoad) {
    if (SheetPage* page = FindPageFor(key.GetRowId()))
      page->RequestRow(key, false);
  }
  return true;
}

}  // namespace orvyn::sheets
