/*
 * Encodes the sheet list, sheet headers and data pages as byte vectors; saving them is left to the
 * caller. The list is plain text with CRLF line ends, while the other two are binary with the high
 * byte first. Sizes and offsets that are not known in advance are written as zeros and patched
 * once the data behind them is in place. Input that the format cannot hold raises a standard
 * exception.
 */
#include "tools/sheetc/sheet_file_writer.h"

#include <stdexcept>

namespace orvyn::tools {

namespace {

constexpr size_t kFileHeadSize = 32;
constexpr size_t kIndexEntrySize = 8;
// A 32-bit row size followed by a 16-bit sub-row count.
constexpr size_t kRowHeadSize = 6;
constexpr size_t kTextCellSize = 4;

// Keeps only the low 16 bits, high byte first: 0x1234 becomes 0x12, 0x34. Callers must keep the
// value in range.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Overwrites four bytes that must already exist; the vector does not grow.
void PatchU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 24);
  out[at + 1] = static_cast<uint8_t>(value >> 16);
  out[at + 2] = static_cast<uint8_t>(value >> 8);
  out[at + 3] = static_cast<uint8_t>(value);
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

uint32_t Checked32(size_t value, const char* what) {
  if (value > UINT32_MAX) {
    throw std::length_error(std::string(what) + " does not fit in 32 bits");
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

std::vector<uint8_t> WriteTextList(const std::vector<SheetListEntry>& entries) {
  std::vector<uint8_t> out;
  PutText(out, "EXLT,2\r\n");
  for (const SheetListEntry& entry : entries) {
    PutText(out, entry.name + "," + std::to_string(entry.id) + "\r\n");
  }
  return out;
}

std::vector<uint8_t> WriteSheetHeader(const SheetHeaderFacts& facts) {
  // The limit keeps the fixed row size within 16 bits: 16383 * 4 is 65532, whereas 16384 * 4 would
  // be 65536 and be stored as 0.
  if (facts.columnCount == 0 || facts.columnCount > 0x3FFF) {
    throw std::invalid_argument("a sheet needs between 1 and 16383 text columns");
  }
  std::vector<uint8_t> out;
  PutText(out, "EXHF");
  PutU16(out, 3);                                  // version
  PutU16(out, facts.columnCount * kTextCellSize);  // fixed row size
  PutU16(out, facts.columnCount);
  PutU16(out, 1);  // page count
  PutU16(out, static_cast<uint32_t>(facts.languages.size()));
  PutU16(out, 0);  // paging word: no paging
  PutU16(out, 1);  // key count: no sub-keys
  PutU16(out, 0);
  PutU32(out, facts.rowCount);
  PutU32(out, 0);
  PutU32(out, 0);
  for (uint16_t column = 0; column < facts.columnCount; ++column) {
    PutU16(out, 0);  // text
    // Offset of the cell within the fixed part of a row; column 2 lies at 8.
    PutU16(out, column * kTextCellSize);
  }
  PutU32(out, facts.firstRowId);
  PutU32(out, facts.span);
  for (uint8_t language : facts.languages) {
    out.push_back(language);
    out.push_back(0);  // empty definition text
  }
  return out;
}

// Lays out a 32-byte head, an index of id and offset pairs, then the rows. Each row has its own
// head, one text offset per column and the zero-terminated texts.
std::vector<uint8_t> WriteDataPage(const std::vector<SheetPageRow>& rows, uint16_t columnCount) {
  std::vector<uint8_t> out;
  PutText(out, "EXDF");
  PutU16(out, 2);  // version
  PutU16(out, 0);
  const uint32_t indexSize = Checked32(rows.size() * kIndexEntrySize, "index size");
  PutU32(out, indexSize);
  const size_t dataSizeAt = out.size();
  PutU32(out, 0);
  out.resize(kFileHeadSize, 0);
  const size_t indexAt = out.size();
  // Room for the whole index is made first, so that row offsets, counted from the start of the
  // file, are final when taken. With one row, the row starts at 32 + 8 = 40.
  out.resize(indexAt + indexSize, 0);

  for (size_t i = 0; i < rows.size(); ++i) {
    const SheetPageRow& row = rows[i];
    if (row.cells.size() != columnCount) {
      throw std::invalid_argument("row " + std::to_string(row.id) + " has " +
                                  std::to_string(row.cells.size()) + " cells, the sheet " +
                                  std::to_string(columnCount) + " columns");
    }
    const size_t rowAt = out.size();
    PatchU32(out, indexAt + i * kIndexEntrySize, row.id);
    PatchU32(out, indexAt + i * kIndexEntrySize + 4, Checked32(rowAt, "row offset"));
    PutU32(out, 0);  // row size, patched below
    PutU16(out, 1);  // one sub-row
    // Text offsets count from the end of the row's fixed cells. The cells "ab" and "c" get 0 and
    // 3, the terminating zero of "ab" included.
    uint32_t textOffset = 0;
    for (const std::string& cell : row.cells) {
      // A zero byte ends a text in the page, so one inside a cell would cut it short for a reader.
      if (cell.find('\0') != std::string::npos) {
        throw std::invalid_argument("row " + std::to_string(row.id) + " holds a zero byte");
      }
      PutU32(out, textOffset);
      textOffset = Checked32(textOffset + cell.size() + 1, "string area");
    }
    for (const std::string& cell : row.cells) {
      PutText(out, cell);
      out.push_back(0);
    }
    // Pads to a multiple of 4. A single row with the one cell "ok" starts at 40, its text ends at
    // 40 + 6 + 4 + 3 = 53, and padding brings it to 56.
    while (out.size() % 4 != 0) {
      out.push_back(0);
    }
    // The size leaves out the row head but includes the padding; in that example it is 56 - 40 - 6
    // = 10.
    PatchU32(out, rowAt, Checked32(out.size() - rowAt - kRowHeadSize, "row size"));
  }
  // Covers the rows with their heads and padding, without file head and index: 56 - 32 - 8 = 16
  // for the same page.
  PatchU32(out, dataSizeAt, Checked32(out.size() - kFileHeadSize - indexSize, "data size"));
  return out;
}

}  // namespace orvyn::tools
