/*
 * Feeds damaged fixtures and random bytes to the exerciser. Mutate spoils one part of a valid set
 * and Join puts the parts together again for the exerciser to split. Apart from the intact seeds,
 * no result is checked: a round passes when it neither crashes nor draws a sanitizer report. The
 * generators start from fixed seeds, so a failure comes back on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sheets/library/orphaned_file_targets.h"
#include "sheets/library/tests/sheet_input_exerciser.h"

namespace orvyn::sheets {
namespace {

using testing::Fixture;

// Reverses SplitSheetInput, provided that no part contains the separator itself.
std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      joined.insert(joined.end(), testing::kInputSeparator, testing::kInputSeparator + 4);
    joined.insert(joined.end(), parts[i].begin(), parts[i].end());
  }
  return joined;
}

// Makes one to six edits on its own copy. A cut can empty the bytes, and the loop must then stop,
// since `random() % 0` is undefined.
std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 5);
  const int edits = 1 + static_cast<int>(random() % 6);
  for (int e = 0; e < edits && !bytes.empty(); ++e) {
    const size_t at = random() % bytes.size();
    switch (kind(random)) {
      case 0:
        bytes[at] = static_cast<uint8_t>(random());
        break;
      case 1:
        bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
      case 2:
        // `at` is below the size, so this drops at least one byte and may drop them all.
        bytes.resize(at);
        break;
      case 3:
        bytes.insert(bytes.begin() + at, static_cast<uint8_t>(random()));
        break;
      case 4:
        bytes.erase(bytes.begin() + at);
        break;
      default:
        bytes[at] = (random() % 2) ? 0xFF : 0x00;
        break;
    }
  }
  return bytes;
}

TEST(SheetRandomInputTest, MutatedFilesNeverReadOutOfBounds) {
  const std::vector<std::vector<std::vector<uint8_t>>> seeds = {
      {Fixture("EXL"), Fixture("EXH"), Fixture("EXD_EN")},
      {Fixture("EXL"), Fixture("EXH_ERROR"), Fixture("EXD_EN_ERROR")},
      {testing::Bytes("EXLT,2\nItems,0\n"), Fixture("TEST_ITEMS_EXH"), Fixture("TEST_ITEMS_EXD")},
      {testing::Bytes("EXLT,2\nStats,3\n"), Fixture("TEST_STATS_EXH"), Fixture("TEST_STATS_1_EXD")},
  };
  std::mt19937 random(20261214);
  for (const auto& seed : seeds) {
    // An intact seed must yield something. Otherwise the rounds below would exercise nothing but
    // refusals.
    ASSERT_GT(testing::ExerciseSheetInput(Join(seed).data(), Join(seed).size()), 0u);
    for (int round = 0; round < 400; ++round) {
      std::vector<std::vector<uint8_t>> parts = seed;
      const size_t which = random() % parts.size();
      // Just one part is damaged, so the load gets through the intact ones and reaches the code
      // behind them.
      parts[which] = Mutate(parts[which], random);
      const std::vector<uint8_t> input = Join(parts);
      testing::ExerciseSheetInput(input.data(), input.size());
      // Also the bytes straight, without the split.
      testing::ExerciseSheetInput(parts[which].data(), parts[which].size());
    }
  }
  EXPECT_EQ(GetOrphanedFileTargetCount(), 0u);
}

TEST(SheetRandomInputTest, RandomBytes) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes(random() % 200);
    for (auto& b : bytes)
      b = static_cast<uint8_t>(random());
    static const char* magics[] = {"EXLT", "EXLF", "EXHF", "EXDF"};
    // Four random bytes would hardly ever form one of these marks, and the readers would stop at
    // the start. Shorter inputs, the empty one included, stay purely random.
    if (bytes.size() >= 4)
      std::memcpy(bytes.data(), magics[round % 4], 4);
    testing::ExerciseSheetInput(bytes.data(), bytes.size());
  }
}

}  // namespace
}  // namespace orvyn::sheets
