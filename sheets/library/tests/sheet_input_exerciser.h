/*
 * Turns one byte string into many reads. ExerciseSheetInput first hands the whole input to each
 * reader by itself, then splits it into three parts and serves them through a fake provider, once
 * answering at once and once deferred. TouchSheet and TouchRow walk the sheets that come out of
 * the load. What they read is added to a sum that travels back to the caller, which gives the
 * reads a visible result.
 */
#pragma once

// Runs arbitrary bytes through the three readers and through a whole manager load, touching every
// byte the library hands out, so that the sanitizers see any read out of bounds. Shared by the
// randomized unit test and the fuzz target.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/library/sheet_header_reader.h"
#include "sheets/library/sheet_list_reader.h"
#include "sheets/library/sheet_manager.h"
#include "sheets/library/sheet_page_reader.h"
#include "sheets/library/tests/fake_sheet_provider.h"

namespace orvyn::sheets::testing {

// Separates the list, header and page parts of one input.
inline constexpr char kInputSeparator[] = "\xFF\xFE\xFD\xFC";

// Returns exactly three parts: missing ones are empty, and separators after the second stay inside
// the last part. "A", separator, "B" gives {A, B, empty}.
inline std::vector<std::vector<uint8_t>> SplitSheetInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> parts(1);
  const std::string_view separator(kInputSeparator, 4);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (parts.size() < 3) {
    const size_t at = input.find(separator, start);
    if (at == std::string_view::npos)
      break;
    parts.back().assign(data + start, data + at);
    parts.emplace_back();
    start = at + separator.size();
  }
  parts.back().assign(data + start, data + size);
  parts.resize(3);
  return parts;
}

inline unsigned TouchRow(Sheet& sheet, SheetRow& row) {
  unsigned sum = 0;
  for (int column = 0; column < sheet.GetColumnCount(); ++column) {
    // Text is asked of each column whatever its type, so GetText must give a terminated string for
    // number columns too.
    const char* text = row.GetText(column);
    sum += static_cast<unsigned>(std::strlen(text));
    const uint8_t* cell = row.CellPointer(column);
    if (cell == nullptr)
      continue;
    const uint16_t type = sheet.GetColumnType(column);
    // The size of a cell in memory depends on the version as well as the type. The wrong one of
    // the two widths would read past the cell or stop short of its end.
    const size_t width =
        sheet.GetVersion() < 3 ? SheetVersion2MemoryWidth(type) : SheetCellWidth(type);
    for (size_t i = 0; i < width; ++i)
      sum += cell[i];
  }
  return sum;
}

inline unsigned TouchSheet(Sheet& sheet) {
  unsigned sum = 0;
  sheet.ForEachRow([&](const SheetRowKey&, SheetRow& row) {
    sum += TouchRow(sheet, row);
    return true;
  });
  // Lookups by key take another way to a row than the walk above. The limits of four pages and
  // four ids keep large inputs quick.
  for (size_t p = 0; p < sheet.GetPageCount() && p < 4; ++p) {
    const uint32_t first = sheet.GetPage(p).GetFirstRowId();
    for (uint32_t id = first; id < first + 4; ++id) {
      uint16_t subKeys[4] = {0, 7, 0, 0};
      SheetRowKey key;
      key.Set(id, subKeys, sheet.GetSubKeyCount());
      if (SheetRowHandlePtr row = sheet.GetRowByKey(key))
        sum += TouchRow(sheet, *row->GetRow());
    }
  }
  // The result is ignored; the search is run for the reads it makes.
  for (int column = 0; column < sheet.GetColumnCount(); ++column) {
    sheet.FindRowByText(column, "a3", nullptr);
  }
  return sum;
}

inline unsigned ExerciseSheetInput(const uint8_t* data, size_t size) {
  unsigned sum = 0;
  // Each reader on the whole input, with exact-size copies so overreads are caught.
  const std::vector<uint8_t> whole(data, data + size);
  SheetList list;
  if (ReadSheetList(whole.data(), whole.size(), list))
    sum += list.entries.size();
  SheetHeader header;
  if (ReadSheetHeader(whole.data(), whole.size(), header))
    sum += header.columns.size();
  // Sub-key count and fixed row size normally come from a header. Here there is none, so several
  // pairs are tried on the same bytes, among them an odd size and one without fixed cells.
  const struct {
    uint16_t subKeys;
    uint16_t fixed;
  } layouts[] = {{0, 4}, {0, 8}, {1, 16}, {0, 7}, {4, 0}};
  for (const auto& layout : layouts) {
    SheetPageFile file;
    if (!file.Open(whole.data(), whole.size(), layout.subKeys, layout.fixed))
      continue;
    for (size_t i = 0; i < file.GetRowCount() && i < 64; ++i) {
      SheetPageRowView row;
      if (!file.GetRow(i, row))
        continue;
      std::string_view text;
      // Offsets 0, 3, 6 up to 15 reach texts at odd as well as even positions.
      for (uint32_t offset = 0; offset < 16; offset += 3) {
        if (row.GetTextAt(offset, text))
          sum += text.size();
      }
      if (row.GetTextByOrdinal(1, text))
        sum += text.size();
    }
  }

  // The whole load: list, every header and every page come from the input's parts.
  const std::vector<std::vector<uint8_t>> parts = SplitSheetInput(data, size);
  for (FakeSheetProvider::Mode mode :
       {FakeSheetProvider::Mode::kImmediate, FakeSheetProvider::Mode::kDeferred}) {
    FakeSheetProvider provider(mode);
    provider.AddFile("root.exl", parts[0]);
    provider.AddFallback(".exh", parts[1]);
    provider.AddFallback(".exd", parts[2]);
    {
      // The inner scope destroys the manager while its provider still exists.
      SheetManager manager;
      const std::string root = "root.exl";
      const bool synchronous = mode == FakeSheetProvider::Mode::kImmediate;
      manager.Open(&provider, &root, synchronous, kSheetLanguageEnglish, 32);
      provider.DeliverAll();
      for (int n = 0; n < manager.GetSheetCount() && n < 8; ++n) {
        if (Sheet* sheet = manager.GetSheetByOrdinal(n))
          sum += TouchSheet(*sheet);
      }
      // Whatever the first pass requested arrives here, and the second pass walks the sheets again
      // with it in place.
      provider.DeliverAll();
      for (int n = 0; n < manager.GetSheetCount() && n < 8; ++n) {
        if (Sheet* sheet = manager.GetSheetByOrdinal(n))
          sum += TouchSheet(*sheet);
      }
    }
    // The manager is gone by now, so files still queued arrive for an owner that no longer exists.
    provider.DeliverAll();
  }
  // The providers of the loop no longer exist, so the library must not keep a pointer to one.
  SetSheetFileProvider(nullptr);
  return sum;
}

}  // namespace orvyn::sheets::testing
