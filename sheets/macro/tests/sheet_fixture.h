/*
 * Packs rows given as plain values into the big-endian bytes of a list, a header and one page per
 * sheet, and keeps them in a map by file name. The manager's requests are answered from that map
 * before the call returns, and a name that was not added comes back as a failed file. Files
 * therefore have to be added before the manager opens, the order that the FixtureSheets
 * constructor follows.
 */
#pragma once
// Builds small language-neutral sheets in memory and serves them to a SheetManager through a
// provider that completes every request at once. Used by the tests and the fuzz targets.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "sheets/library/sheet_file_provider.h"
#include "sheets/library/sheet_manager.h"

namespace orvyn::sheets::testing {

// Column types as stored in a header.
enum FixtureColumn : uint16_t {
  COLUMN_TEXT = 0,
  COLUMN_INT8 = 2,
  COLUMN_UINT8 = 3,
  COLUMN_INT16 = 4,
  COLUMN_UINT16 = 5,
  COLUMN_INT32 = 6,
  COLUMN_UINT32 = 7,
  COLUMN_FLOAT = 9,
};

using FixtureCell = std::variant<std::string, int64_t>;

struct FixtureRow {
  uint32_t id;
  // Matched to the columns by position. A missing cell, or one of the other kind, becomes 0 in a
  // number column and an empty text in a text column; surplus cells are ignored.
  std::vector<FixtureCell> cells;
};

struct FixtureSheet {
  std::string name;
  std::vector<uint16_t> columns;
  std::vector<FixtureRow> rows;  // ascending ids
};

class FixtureProvider : public SheetFileProvider {
 public:
  void AddFile(const std::string& name, std::string bytes) { m_files[name] = std::move(bytes); }

  // Adds the header and the one page of a sheet.
  void AddSheet(const FixtureSheet& sheet) {
    // Cells are packed in column order without alignment: TEXT, INT8, INT16 give the offsets 0, 4
    // and 5 and a fixed size of 7.
    std::vector<uint16_t> offsets;
    uint16_t fixedSize = 0;
    for (uint16_t type : sheet.columns) {
      offsets.push_back(fixedSize);
      fixedSize = static_cast<uint16_t>(fixedSize + CellWidth(type));
    }
    const uint32_t first = sheet.rows.empty() ? 0 : sheet.rows.front().id;
    const uint32_t last = sheet.rows.empty() ? 0 : sheet.rows.back().id;

    std::string header = "EXHF";
    Put16(header, 3);
    Put16(header, fixedSize);
    Put16(header, static_cast<uint16_t>(sheet.columns.size()));
    Put16(header, 1);  // pages
    Put16(header, 1);  // languages
    Put16(header, 0);  // paging word
    Put16(header, 1);  // key count
    Put16(header, 0);
    Put32(header, static_cast<uint32_t>(sheet.rows.size()));
    header.append(8, '\0');
    for (size_t i = 0; i < sheet.columns.size(); ++i) {
      Put16(header, sheet.columns[i]);
      Put16(header, offsets[i]);
    }
    Put32(header, first);
    // The span of ids with gaps included: rows 5 and 9 give 5. The subtraction is unsigned, so
    // descending ids would wrap. A sheet without rows gets first id 0 and span 1.
    Put32(header, last - first + 1);
    header += '\0';  // language 0
    header += '\0';  // empty definition
    AddFile(sheet.name + ".exh", header);

    std::string rows;
    std::vector<std::pair<uint32_t, uint32_t>> index;
    // Index offsets count from the start of the page, past 32 header bytes and 8 index bytes per
    // row; with two rows the first one starts at 48.
    const uint32_t dataStart = 32 + 8 * static_cast<uint32_t>(sheet.rows.size());
    for (const FixtureRow& row : sheet.rows) {
      std::string fixed(fixedSize, '\0');
      std::string strings;
      for (size_t i = 0; i < sheet.columns.size(); ++i) {
        const FixtureCell cell = i < row.cells.size() ? row.cells[i] : FixtureCell(int64_t{0});
        std::string value;
        if (sheet.columns[i] == COLUMN_TEXT) {
          // The fixed part holds only where the text begins among the row's strings: "Hi" then
          // "Yo" give 0 and 3, as the terminating zero counts.
          Put32(value, static_cast<uint32_t>(strings.size()));
          strings += std::holds_alternative<std::string>(cell) ? std::get<std::string>(cell) : "";
          strings += '\0';
        } else {
          const uint64_t number = static_cast<uint64_t>(
              std::holds_alternative<int64_t>(cell) ? std::get<int64_t>(cell) : 0);
          // High byte first, keeping only the low bytes that fit: in an INT16 column 258 gives 01
          // 02 and -2 gives FF FE. A FLOAT column takes the cell as raw bits, so 1.0 has to be
          // given as 0x3F800000.
          for (size_t b = CellWidth(sheet.columns[i]); b-- > 0;) {
            value += static_cast<char>(number >> (8 * b));
          }
        }
        fixed.replace(offsets[i], value.size(), value);
      }
      std::string body;
      body += fixed;
      body += strings;
      // The 6-byte row head counts toward the alignment to 4: a lone text "Hi" has a body of 4 + 3
      // bytes, padded to 10 so that the row takes 16. The size in the head includes the padding.
      while ((6 + body.size()) % 4 != 0)
        body += '\0';
      index.emplace_back(row.id, dataStart + static_cast<uint32_t>(rows.size()));
      std::string head;
      Put32(head, static_cast<uint32_t>(body.size()));
      Put16(head, 1);
      rows += head + body;
    }
    std::string page = "EXDF";
    Put16(page, 2);
    Put16(page, 0);
    Put32(page, 8 * static_cast<uint32_t>(sheet.rows.size()));
    Put32(page, static_cast<uint32_t>(rows.size()));
    page.append(16, '\0');
    for (const auto& [id, offset] : index) {
      Put32(page, id);
      Put32(page, offset);
    }
    page += rows;
    AddFile(sheet.name + "_" + std::to_string(first) + ".exd", page);
  }

  // A text list of the given sheets (ids by position) under "root.exl".
  void AddList(const std::vector<std::string>& names) {
    std::string list = "EXLT,2\r\n";
    for (size_t i = 0; i < names.size(); ++i)
      list += names[i] + "," + std::to_string(i) + "\r\n";
    AddFile("root.exl", list);
  }

  // malloc may return null for size 0, hence at least one byte.
  void* Allocate(size_t size, size_t) override { return std::malloc(size == 0 ? 1 : size); }
  void Free(void* block) override { std::free(block); }
  // With empty locks nothing guards m_files and m_open, so a fixture belongs to one thread.
  void Lock() override {}
  void Unlock() override {}

  SheetLoadedFile* RequestFile(const std::string& name, SheetFileCompletionTarget* target,
                               uintptr_t context, uintptr_t, uintptr_t, bool) override {
    auto file = std::make_unique<File>(name, context);
    const auto found = m_files.find(name);
    if (found != m_files.end())
      file->bytes = &found->second;
    File* raw = file.get();
    // Stored before the callback runs, so that the target can already release the file from inside
    // it.
    m_open.push_back(std::move(file));
    if (target == nullptr)
      return raw;
    target->OnFileLoaded(*raw);
    return nullptr;
  }

  void ReleaseFile(SheetLoadedFile* file) override {
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
      if (it->get() == file) {
        m_open.erase(it);
        return;
      }
    }
  }

 private:
  struct File : SheetLoadedFile {
    File(std::string fileName, uintptr_t fileContext)
        : name(std::move(fileName)), context(fileContext) {}
    const std::string& GetName() const override { return name; }
    bool IsCompleted() const override { return true; }
    bool IsFailed() const override { return bytes == nullptr; }
    const uint8_t* GetData() const override {
      return bytes ? reinterpret_cast<const uint8_t*>(bytes->data()) : nullptr;
    }
    size_t GetSize() const override { return bytes ? bytes->size() : 0; }
    uintptr_t GetContext() const override { return context; }
    std::string name;
    uintptr_t context;
    // Points into m_files, whose nodes stay put when other names are added; null marks a name that
    // was not found.
    const std::string* bytes = nullptr;
  };

  static size_t CellWidth(uint16_t type) {
    switch (type) {
      case COLUMN_INT8:
      case COLUMN_UINT8:
        return 1;
      case COLUMN_INT16:
      case COLUMN_UINT16:
        return 2;
      // A text cell is 4 bytes wide because it stores an offset.
      default:
        return 4;
    }
  }
  static void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
  }
  static void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value >> 16));
    Put16(out, static_cast<uint16_t>(value));
  }

  std::map<std::string, std::string> m_files;
  std::vector<std::unique_ptr<File>> m_open;
};

// A manager opened synchronously over a fixture provider. The provider is process-wide while the
// manager lives.
struct FixtureSheets {
  explicit FixtureSheets(const std::vector<FixtureSheet>& sheets, int language) {
    std::vector<std::string> names;
    for (const FixtureSheet& sheet : sheets) {
      provider.AddSheet(sheet);
      names.push_back(sheet.name);
    }
    provider.AddList(names);
    manager = std::make_unique<SheetManager>(&provider);
    const std::string list = "root.exl";
    opened = manager->Open(&provider, &list, true, language, 0);
  }
  ~FixtureSheets() {
    // The manager goes first, while the provider it was opened over is still set and alive.
    manager.reset();
    SetSheetFileProvider(nullptr);
  }
  FixtureProvider provider;
  std::unique_ptr<SheetManager> manager;
  bool opened = false;
};

}  // namespace orvyn::sheets::testing
