/*
 * Checks the per-thread code stack through its public functions: order, capacity, suppression,
 * throwing, message cutting, raw access and the hand-over between threads. The fixture brings the
 * record back to count 0, no codes and an empty message before each of its tests, because tests
 * that run on one thread share one record. Two tests run tables of lambdas from a known stack and
 * compare what is left or thrown. The tests that start threads do without the fixture and set the
 * state they need themselves.
 */
#include "foundation/errors/error_code_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orvyn::foundation {
namespace {

// The calling thread's codes, oldest first, as a list that one EXPECT_EQ can compare as a whole.
ErrorCodeList Held() {
  ErrorCodeList list;
  ErrorCodeStack::CopyToList(list);
  return list;
}

class ErrorCodeStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count has to be back at 0 before Clear, which does nothing while suppressed. An earlier
    // test can leave the count negative as well, so it is walked back from either side.
    while (ErrorCodeStack::GetSuppression() > 0)
      ErrorCodeStack::DecrementSuppression();
    while (ErrorCodeStack::GetSuppression() < 0)
      ErrorCodeStack::IncrementSuppression();
    ErrorCodeStack::Clear();
    ErrorCodeStack::SetMessage("");
  }
};

// The 33rd push finds all 32 slots taken and shifts code 1 out, so 2 is the oldest left.
TEST_F(ErrorCodeStackTest, FullStackDropsTheOldest) {
  for (int code = 1; code <= 33; ++code)
    ErrorCodeStack::Push(code);
  EXPECT_EQ(ErrorCodeStack::Count(), 32);
  EXPECT_EQ(ErrorCodeStack::First(), 2);
  EXPECT_EQ(ErrorCodeStack::Last(), 33);
  ErrorCodeList newestFirst;
  ErrorCodeStack::CopyToListNewestFirst(newestFirst);
  EXPECT_EQ(newestFirst.front(), 33);
  EXPECT_EQ(newestFirst.back(), 2);
}

TEST_F(ErrorCodeStackTest, SetAndPushVariantsLeaveTheirCodes) {
  struct Case {
    const char* name;
    void (*action)();
    ErrorCodeList expected;  // oldest first, starting from a stack holding 7
  };
  const Case cases[] = {
      {"win32 unmapped", [] { ErrorCodeStack::SetWin32Error(5); }, {5, 19900}},
      {"win32 disk full", [] { ErrorCodeStack::SetWin32Error(112); }, {10711}},
      {"winhttp timeout", [] { ErrorCodeStack::SetWin32Error(12002); }, {10019}},
      {"errno no space", [] { ErrorCodeStack::SetErrno(28); }, {10711}},
      {"errno other", [] { ErrorCodeStack::SetErrno(2); }, {2, 19901}},
      {"pair", [] { ErrorCodeStack::SetPair(30401, 10009); }, {10009, 30401}},
      {"push pair", [] { ErrorCodeStack::PushPair(30401, 10009); }, {7, 10009, 30401}},
      {"push win32", [] { ErrorCodeStack::PushWin32Error(12029); }, {7, 12029, 19900}},
      {"push win32 mapped", [] { ErrorCodeStack::PushWin32Error(12007); }, {7, 10020}},
      {"push errno", [] { ErrorCodeStack::PushErrno(13); }, {7, 13, 19901}},
      {"push errno no space", [] { ErrorCodeStack::PushErrno(28); }, {7, 10711}},
      {"clear and push", [] { ErrorCodeStack::ClearAndPush(4); }, {4}},
      {"push list",
       [] {
         ErrorCodeStack::PushList({1, 2});
       },
       {7, 1, 2}},
      {"replace with list",
       [] {
         ErrorCodeStack::ReplaceWithList({1, 2});
       },
       {1, 2}},
  };
  for (const Case& c : cases) {
    // The 7 shows whether a variant clears: it is gone after the Set kind and still lies below the
    // new codes after the Push kind.
    ErrorCodeStack::ClearAndPush(7);
    c.action();
    EXPECT_EQ(Held(), c.expected) << c.name;
  }
}

TEST_F(ErrorCodeStackTest, ThrowingVariantsThrowTheTopCodeEvenWhileSuppressed) {
  struct Case {
    const char* name;
    void (*action)();
    int thrown;
  };
  const Case cases[] = {
      {"set", [] { ErrorCodeStack::SetAndThrow(11001); }, 11001},
      {"push", [] { ErrorCodeStack::PushAndThrow(11002); }, 11002},
      {"win32", [] { ErrorCodeStack::SetWin32ErrorAndThrow(5); }, 19900},
      {"win32 mapped", [] { ErrorCodeStack::PushWin32ErrorAndThrow(12005); }, 10018},
      {"errno", [] { ErrorCodeStack::SetErrnoAndThrow(2); }, 19901},
      {"errno no space", [] { ErrorCodeStack::PushErrnoAndThrow(28); }, 10711},
      {"pair", [] { ErrorCodeStack::SetPairAndThrow(30401, 10009); }, 30401},
      {"push pair", [] { ErrorCodeStack::PushPairAndThrow(30402, 10009); }, 30402},
  };
  for (bool suppressed : {false, true}) {
    for (const Case& c : cases) {
      ErrorCodeStack::Clear();
      if (suppressed)
        ErrorCodeStack::Suppress(true);
      // No case throws 0, so a variant that returned without throwing would fail the comparison.
      int caught = 0;
      try {
        c.action();
      } catch (int code) {
        caught = code;
      }
      // Lifted before the next case, whose Clear would otherwise do nothing.
      if (suppressed)
        ErrorCodeStack::Suppress(false);
      EXPECT_EQ(caught, c.thrown) << c.name;
      // The stack was emptied before suppression began, so a suppressed variant must leave it
      // empty, and Last gives 0 although the code was thrown.
      EXPECT_EQ(ErrorCodeStack::Last(), suppressed ? 0 : c.thrown) << c.name;
    }
  }
}

TEST_F(ErrorCodeStackTest, SuppressionFreezesTheCodesButNotTheMessageOrPop) {
  ErrorCodeStack::Push(1);
  ErrorCodeStack::Push(2);
  ErrorCodeStack::Suppress(true);
  ErrorCodeStack::Push(3);
  ErrorCodeStack::Clear();
  ErrorCodeStack::ReplaceWithList({9, 9});
  ErrorCodeStack::SetErrno(2);
  EXPECT_EQ(Held(), (ErrorCodeList{1, 2}));
  ErrorCodeStack::SetMessage("still set");
  EXPECT_EQ(ErrorCodeStack::GetMessage(), "still set");
  EXPECT_EQ(ErrorCodeStack::SetMessageIfActive("ignored"), 0);
  EXPECT_EQ(ErrorCodeStack::GetMessage(), "still set");
  // Pop takes the 2 off in spite of the suppression, so the later push of 4 lands on {1}.
  EXPECT_EQ(ErrorCodeStack::Pop(), 2);
  ErrorCodeStack::Suppress(false);
  ErrorCodeStack::Push(4);
  EXPECT_EQ(Held(), (ErrorCodeList{1, 4}));
}

TEST_F(ErrorCodeStackTest, NegativeSuppressionCountBehavesLikeZero) {
  ErrorCodeStack::Suppress(false);
  ErrorCodeStack::Suppress(false);
  ErrorCodeStack::Suppress(true);
  // Two steps down and one up give -1. Only a count above 0 suppresses, so the push that follows
  // is stored.
  EXPECT_EQ(ErrorCodeStack::GetSuppression(), -1);
  ErrorCodeStack::Push(5);
  EXPECT_EQ(ErrorCodeStack::Last(), 5);
}

TEST_F(ErrorCodeStackTest, ReadingAnEmptyStackGivesZero) {
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());
  EXPECT_FALSE(ErrorCodeStack::HasError());
  EXPECT_EQ(ErrorCodeStack::First(), 0);
  EXPECT_EQ(ErrorCodeStack::Last(), 0);
  EXPECT_EQ(ErrorCodeStack::Pop(), 0);
  EXPECT_EQ(ErrorCodeStack::Count(), 0);
  const int wanted[] = {1, 2};
  EXPECT_EQ(ErrorCodeStack::FindFirstOf(wanted, wanted + 2), 0);
}

TEST_F(ErrorCodeStackTest, FindFirstOfAnswersInTheRangesOrder) {
  ErrorCodeStack::PushList({10, 20, 30});
  // 99 is not held and 30 stands before 10 in this range, so 30 is the answer although 10 is the
  // older code on the stack.
  const int wanted[] = {99, 30, 10};
  EXPECT_EQ(ErrorCodeStack::FindFirstOf(wanted, wanted + 3), 30);
  EXPECT_TRUE(ErrorCodeStack::Contains(20));
  EXPECT_FALSE(ErrorCodeStack::Contains(99));
}

TEST_F(ErrorCodeStackTest, ReplaceWithALongListKeepsItsLast32) {
  ErrorCodeList forty;
  for (int i = 1; i <= 40; ++i)
    forty.push_back(i);
  ErrorCodeStack::ReplaceWithList(forty);
  EXPECT_EQ(ErrorCodeStack::Count(), 32);
  // Of the 40 codes the first 8 are pushed out, which leaves 9 to 40.
  EXPECT_EQ(ErrorCodeStack::First(), 9);
  EXPECT_EQ(ErrorCodeStack::Last(), 40);
  EXPECT_EQ(forty.size(), 40u);
}

// Clear resets the top and nothing else, so the text outlives the codes it was set with.
TEST_F(ErrorCodeStackTest, ClearKeepsTheMessage) {
  ErrorCodeStack::SetMessage("/some/path");
  ErrorCodeStack::Push(10701);
  ErrorCodeStack::Clear();
  EXPECT_EQ(ErrorCodeStack::MessageText(), "/some/path");
}

TEST_F(ErrorCodeStackTest, LongMessagesAreCutAtACharacterBoundary) {
  std::string text(1022, 'a');
  text += "\xC3\xA9\xC3\xA9";  // the é at bytes 1022-1023 would be split by a 1,023-byte cut
  ErrorCodeStack::SetMessage(text.c_str());
  const Utf8String kept = ErrorCodeStack::GetMessage();
  EXPECT_EQ(kept.ByteLength(), 1022u);
  EXPECT_TRUE(kept.IsValidUtf8());

  ErrorCodeStack::SetMessage("ab\xC3\xA9");
  // Three bytes fit beside the terminator, but the third would be the first half of the two-byte
  // é, so the copy stops after "ab".
  char small[4];
  EXPECT_STREQ(ErrorCodeStack::CopyMessage(small, sizeof small), "ab");
  // There is room for the terminator alone, which gives an empty string.
  char one[1];
  EXPECT_STREQ(ErrorCodeStack::CopyMessage(one, 1), "");
}

TEST_F(ErrorCodeStackTest, RawAccessStaysInsideTheRecord) {
  // The push clamps 100 to 31, takes the array as full, shifts the codes down and writes its 1
  // into slot 31.
  ErrorCodeStack::SetTop(100);
  ErrorCodeStack::Push(1);  // must not write beyond the codes
  EXPECT_EQ(ErrorCodeStack::Count(), 32);
  EXPECT_EQ(ErrorCodeStack::Last(), 1);
  EXPECT_EQ(ErrorCodeStack::GetCodeAt(40), 0);
  ErrorCodeStack::SetCodeAt(0, 77);
  EXPECT_EQ(ErrorCodeStack::GetCodeAt(0), 77);
  // Clamps to -1, so the stack reads as empty and the next push overwrites the 77 in slot 0.
  ErrorCodeStack::SetTop(-5);
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());
  ErrorCodeStack::Push(2);
  EXPECT_EQ(Held(), (ErrorCodeList{2}));
}

TEST(RemapSystemErrorCode, OnlyTheFourValuesHaveCodes) {
  struct Case {
    int in;
    bool mapped;
    int out;
  };
  // 12029 and 5 cover the unmapped side: the answer is false and the value comes back unchanged.
  const Case cases[] = {{12002, true, 10019}, {12005, true, 10018},  {12007, true, 10020},
                        {112, true, 10711},   {12029, false, 12029}, {5, false, 5}};
  for (const Case& c : cases) {
    int value = c.in;
    EXPECT_EQ(RemapSystemErrorCode(value), c.mapped) << c.in;
    EXPECT_EQ(value, c.out) << c.in;
  }
}

TEST(ErrorCodeHandOver, WorkerCodesReachTheOwnerInOrder) {
  ErrorCodeStack::ClearAndPush(1);  // the owner's own state must not leak into the worker
  ErrorCodeList shared;
  char sharedMessage[ERROR_MESSAGE_SIZE] = {};
  std::thread worker([&] {
    EXPECT_TRUE(ErrorCodeStack::IsEmpty());  // a new thread starts clean
    ErrorCodeStack::SetPair(30401, 10009);
    ErrorCodeStack::Push(11001);
    ErrorCodeStack::SetMessage("worker detail");
    ErrorCodeStack::CopyToList(shared);
    ErrorCodeStack::CopyMessage(sharedMessage, sizeof sharedMessage);
  });
  // The join puts the worker's writes to shared and sharedMessage before the owner's reads, so
  // neither needs a lock.
  worker.join();
  EXPECT_EQ(Held(), (ErrorCodeList{1}));  // nothing crossed over by itself
  ErrorCodeStack::ReplaceWithList(shared);
  // Stores the text because the owner's count is not above 0; under suppression this call and the
  // one before it would change nothing.
  ErrorCodeStack::SetMessageIfActive(sharedMessage);
  EXPECT_EQ(Held(), (ErrorCodeList{10009, 30401, 11001}));
  EXPECT_EQ(ErrorCodeStack::GetMessage(), "worker detail");

  ErrorCodeList gathered{5};
  AppendErrorCodeList(shared, gathered);
  EXPECT_EQ(gathered, (ErrorCodeList{5, 10009, 30401, 11001}));
  // Source and destination are the same list here, so its 4 codes must be doubled to 8.
  AppendErrorCodeList(gathered, gathered);
  EXPECT_EQ(gathered.size(), 8u);
}

TEST(ErrorCodeStackThreads, ManyThreadsKeepTheirOwnCodes) {
  std::vector<std::thread> threads;
  // Each thread writes its own int. Elements of a vector<bool> can share a byte, and such writes
  // would race.
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run; ok
    // outlives them through the joins below.
    threads.emplace_back([t, &ok] {
      bool fine = ErrorCodeStack::IsEmpty();
      for (int i = 0; i < 1000; ++i) {
        // The ranges do not overlap, thread 3 using 3000 to 3999 for instance, so a code from
        // another thread would be noticed.
        ErrorCodeStack::ClearAndPush(t * 1000 + i);
        ErrorCodeStack::SetMessage(std::to_string(t).c_str());
        fine = fine && ErrorCodeStack::Last() == t * 1000 + i && ErrorCodeStack::Count() == 1 &&
               ErrorCodeStack::GetMessage() == std::to_string(t).c_str();
      }
      ok[t] = fine ? 1 : 0;
    });
  }
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(ok[t], 1) << t;
}

}  // namespace
}  // namespace orvyn::foundation
