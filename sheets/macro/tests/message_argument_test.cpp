#include "sheets/macro/message_argument.h"

#include <gtest/gtest.h>

#include <thread>

#include "sheets/macro/tests/test_bytes.h"

namespace orvyn::sheets {
namespace {

using testing::ToStd;

TEST(MessageArgument, CopiedTextBlocksOutliveTheirFirstList) {
  auto first = std::make_unique<MessageArgumentList>();
  first->AppendText("path/to/file");
  MessageArgumentList second;
  MessageArgumentList third;
  second.Append(*first->At(0));
  third.Append(*first->At(0));
  EXPECT_EQ(first->At(0)->TextShareCount(), 3);
  first.reset();
  EXPECT_EQ(second.At(0)->TextShareCount(), 2);
  EXPECT_EQ(second.TextArgument(1), "path/to/file");
  second.Clear();
  EXPECT_EQ(third.At(0)->TextShareCount(), 1);
  EXPECT_EQ(ToStd(third.At(0)->Text()), "path/to/file");
}

TEST(MessageArgument, ElementsChangeKindCleanly) {
  MessageArgument number = MessageArgument::FromInt(42);
  EXPECT_EQ(number.Tag(), MessageArgument::TAG_INT);
  number.Clear();
  EXPECT_EQ(number.Tag(), MessageArgument::TAG_EMPTY);
  EXPECT_FALSE(number.HasValue());
  EXPECT_EQ(number.IntValue(), 0);

  // SetText on an element that shared a block leaves the other element's text alone.
  MessageArgument original = MessageArgument::FromText("old");
  MessageArgument shared;
  shared.ShareText(original);
  EXPECT_EQ(original.TextShareCount(), 2);
  shared.SetText(foundation::Utf8String("new"));
  EXPECT_EQ(original.TextShareCount(), 1);
  EXPECT_EQ(original.TextView(), "old");
  EXPECT_EQ(shared.TextView(), "new");

  // Sharing or copying an element with itself keeps its value.
  shared.ShareText(shared);
  EXPECT_EQ(shared.TextView(), "new");
  const MessageArgument& same = shared;
  shared = same;  // self-assignment on purpose
  EXPECT_EQ(shared.TextView(), "new");
}

TEST(MessageArgumentList, LooksUpArgumentsByOneBasedNumber) {
  MessageArgumentList list;
  list.AppendInt(7);
  list.AppendText("seven");
  list.Append(MessageArgument());  // an empty element stays empty
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_EQ(list.At(2)->Tag(), MessageArgument::TAG_EMPTY);
  const struct {
    int64_t n;
    int32_t number;
    const char* text;
  } cases[] = {{1, 7, ""}, {2, 0, "seven"}, {3, 0, ""}, {0, 0, ""}, {-1, 0, ""}, {4, 0, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(list.IntArgument(c.n), c.number) << c.n;
    EXPECT_EQ(list.TextArgument(c.n), c.text) << c.n;
  }
}

// A list built on a worker is handed over and dropped on another thread while the worker still
// holds copies of the same blocks.
TEST(MessageArgumentList, SharedTextsCrossThreads) {
  MessageArgumentList worker;
  worker.AppendText("shared text");
  for (int round = 0; round < 200; ++round) {
    MessageArgumentList handed;
    handed.Append(*worker.At(0));
    std::thread ui([list = std::move(handed)]() mutable {
      MessageArgumentList copy = list;
      list.Clear();
      EXPECT_EQ(copy.TextArgument(1), "shared text");
    });
    MessageArgumentList local = worker;
    ui.join();
  }
  EXPECT_EQ(worker.At(0)->TextShareCount(), 1);
}

}  // namespace
}  // namespace orvyn::sheets
