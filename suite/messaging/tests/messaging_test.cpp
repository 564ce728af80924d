/*
 * Tests the mailbox's order, limits and locking, and then that a MessageBoxRequest owns copies of
 * what it was given. The mailbox tests use local Mailbox objects, so that no values pass between
 * them through the process-wide instance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "suite/messaging/mailbox.h"
#include "suite/messaging/message_box_request.h"

namespace orvyn::suite {
namespace {

namespace ErrorCodeStack = foundation::ErrorCodeStack;

TEST(Mailbox, PopTakesTheNewestValueAndAFullSlotRefuses) {
  Mailbox mailbox;
  const int32_t slot = Mailbox::SLOT_VERSION_WRITE_RESULT;
  int32_t value = -1;
  EXPECT_FALSE(mailbox.Pop(slot, value));
  // Fills the slot with 0 to 254. The refused 999 must leave no trace, so the next Pop gives 254.
  for (int32_t i = 0; i < Mailbox::SLOT_CAPACITY; ++i)
    ASSERT_TRUE(mailbox.Push(slot, i));
  EXPECT_FALSE(mailbox.Push(slot, 999));
  EXPECT_EQ(mailbox.Count(slot), 255);
  ASSERT_TRUE(mailbox.Pop(slot, value));
  EXPECT_EQ(value, 254);
  // The Pop above freed one place, so the slot takes a value again.
  EXPECT_TRUE(mailbox.Push(slot, 30434));
  ASSERT_TRUE(mailbox.Pop(slot, value));
  EXPECT_EQ(value, 30434);
  EXPECT_EQ(mailbox.Count(slot + 1), 0);  // slots are apart
}

TEST(Mailbox, ClearingBeforeARequestDropsALateAnswer) {
  Mailbox mailbox;
  ASSERT_TRUE(mailbox.Push(101, 30434));  // the answer to an earlier request, come too late
  // Pop takes the newest value, so the first Pop below would give 0 even without this call. The
  // second Pop shows the difference: it would find the old 30434.
  mailbox.Clear(101);
  ASSERT_TRUE(mailbox.Push(101, 0));
  int32_t value = -1;
  ASSERT_TRUE(mailbox.Pop(101, value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(mailbox.Pop(101, value));
}

TEST(Mailbox, SlotsOutsideTheTableAreRefused) {
  Mailbox mailbox;
  int32_t value = 0;
  // Valid slots run from 0 to 111, so -1 and 112 lie just outside either end. Clear returns
  // nothing; the test only asks that it comes back.
  for (const int32_t slot : {-1, 112, 1000}) {
    EXPECT_FALSE(mailbox.Push(slot, 1)) << slot;
    EXPECT_FALSE(mailbox.Pop(slot, value)) << slot;
    mailbox.Clear(slot);
  }
  EXPECT_EQ(&Mailbox::Instance(), &Mailbox::Instance());
}

// Four threads try 200 pushes each, 800 for 255 places. Nobody pops, so exactly 255 must be
// accepted and 545 refused, however the threads interleave.
TEST(Mailbox, PushersAtOnceNeverOverfillASlot) {
  Mailbox mailbox;
  std::atomic<int> accepted{0};
  std::vector<std::thread> pushers;
  for (int t = 0; t < 4; ++t) {
    pushers.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        accepted += mailbox.Push(7, i) ? 1 : 0;
    });
  }
  for (std::thread& pusher : pushers)
    pusher.join();
  EXPECT_EQ(accepted.load(), Mailbox::SLOT_CAPACITY);
  EXPECT_EQ(mailbox.Count(7), Mailbox::SLOT_CAPACITY);
}

TEST(MessageBoxRequest, CarriesTheSendersCodesAndDetailAsTheyWereAtTheRequest) {
  ErrorCodeStack::Clear();
  ErrorCodeStack::Push(20402);
  ErrorCodeStack::Push(30413);
  ErrorCodeStack::SetMessage("C:/a,C:/b");
  // Declared outside the block and filled inside it, so the request outlives the argument list.
  // The checks on TextArguments below therefore read the request's own copy.
  std::optional<MessageBoxRequest> request;
  {
    sheets::MessageArgumentList arguments;
    arguments.AppendInt(503);
    arguments.AppendText(foundation::Utf8String("https"));
    request.emplace(414, 413, &arguments, nullptr, 7u, 0x10u);
  }
  // The thread's codes and detail text are wiped after the request is made, so the values expected
  // below can only come from the record.
  ErrorCodeStack::Clear();
  ErrorCodeStack::SetMessage("");

  EXPECT_EQ(request->m_textId, 414);
  EXPECT_EQ(request->m_captionId, 413);
  EXPECT_EQ(request->m_owner, 7u);
  EXPECT_EQ(request->m_style, 0x10u);
  // No initial result was passed, so this is the constructor's default.
  EXPECT_EQ(request->m_result, 1);
  EXPECT_EQ(request->m_errorCodes, (foundation::ErrorCodeList{20402, 30413}));
  EXPECT_EQ(std::string(request->m_detailText.CStr()), "C:/a,C:/b");
  ASSERT_NE(request->TextArguments(), nullptr);
  EXPECT_EQ(request->TextArguments()->Size(), 2u);
  EXPECT_EQ(request->TextArguments()->At(0)->IntValue(), 503);
  EXPECT_EQ(request->CaptionArguments(), nullptr);
}

}  // namespace
}  // namespace orvyn::suite
