/*
 * Drives the evaluator on hand-written bytes, first whole texts through Render and then single
 * expressions through EvaluateNumber, EvaluateText, SkipExpression and EvaluateArguments. Those
 * four return the number of bytes they consumed, with 0 meaning that nothing valid was read, while
 * Render returns false on failure and keeps what it had appended. Arguments come from two lists,
 * the local one passed with the call and the one the evaluator owns. The clock tests at the end
 * set a process-wide time first and then read it back through one-byte expressions.
 */
#include "sheets/macro/macro_evaluator.h"

#include <gtest/gtest.h>

#include <vector>

#include "sheets/macro/macro_clock.h"
#include "sheets/macro/tests/test_bytes.h"
#include "testsupport/scoped_env.h"

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;
using testing::Bytes;
using testing::Hex;
using testing::ToStd;

// An evaluator with a decimal handler on 0x20 and, on request, a handler on 0x21 that appends
// "abc" and fails.
class TestEvaluator : public MacroEvaluator {
 public:
  // Without the decimal handler code 0x20 stays unbound, which lets a test watch the frame pass
  // through. The failing handler on 0x21 is bound either way.
  explicit TestEvaluator(bool bindDecimal = true) {
    if (bindDecimal) {
      BindHandler(0x20, [](MacroEvaluator& self, const uint8_t* payload, size_t length,
                           const MessageArgumentList& local, Utf8String& out) {
        int32_t value = 0;
        // Zero consumed bytes means the payload held no readable number, and returning 0 here
        // makes the whole render fail. This is how a cut index inside a well-formed frame reaches
        // the caller.
        if (self.EvaluateNumber(ByteView(payload, length), local, value, true) == 0)
          return 0;
        out.Append(Utf8String(std::to_string(value).c_str()));
        return 1;
      });
    }
    BindHandler(0x21, [](MacroEvaluator&, const uint8_t*, size_t, const MessageArgumentList&,
                         Utf8String& out) {
      // Text is appended before the failure on purpose, so that a test can see whether partial
      // output survives.
      out.AppendText("abc");
      return 0;
    });
  }
};

// Renders from a buffer of exactly the text's size, so an over-read shows under ASan.
bool RenderExact(MacroEvaluator& evaluator, const std::string& text,
                 const MessageArgumentList& local, Utf8String& out) {
  std::vector<uint8_t> exact(text.begin(), text.end());
  return evaluator.Render(ByteView(exact.data(), exact.size()), local, out);
}

// The order of the values fixes their index: the first becomes argument 1, which the expression E8
// 02 reads, since the index is itself stored as a packed number.
MessageArgumentList Ints(std::initializer_list<int32_t> values) {
  MessageArgumentList list;
  for (int32_t v : values)
    list.AppendInt(v);
  return list;
}

TEST(MacroEvaluator, RendersBoundAndPassesUnboundMacros) {
  const std::string text = Bytes({'a', 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03, 'b'});
  TestEvaluator evaluator;
  Utf8String out;
  EXPECT_TRUE(RenderExact(evaluator, text, Ints({7}), out));
  EXPECT_EQ(ToStd(out), "a7b");
  out.Clear();
  // A missing argument reads as 0 and does not fail the render.
  EXPECT_TRUE(RenderExact(evaluator, text, Ints({}), out));
  EXPECT_EQ(ToStd(out), "a0b");

  // An unbound code is copied to the output as its whole frame, byte for byte, so a later stage
  // can still act on it.
  TestEvaluator unbound(false);
  out.Clear();
  EXPECT_TRUE(RenderExact(unbound, text, Ints({7}), out));
  EXPECT_EQ(Hex(ToStd(out)), Hex(text));
}

TEST(MacroEvaluator, AFailedHandlerStopsAndKeepsWhatWasAppended) {
  TestEvaluator evaluator;
  Utf8String out;
  // Rendering ends at the failed macro, so the 'y' after it is not reached.
  EXPECT_FALSE(RenderExact(evaluator, Bytes({'x', 0x02, 0x21, 0x01, 0x03, 'y'}), {}, out));
  EXPECT_EQ(ToStd(out), "xabc");
}

// Broken input fails without reading past the end of the view.
TEST(MacroEvaluator, MalformedTextsFail) {
  // Some cases break the frame itself, others have a sound frame whose payload is broken. In the
  // nested string, FF 05 announces 4 bytes of text while the payload has 1 left. A length of F2 01
  // 00 means 256 bytes.
  const std::string cases[] = {
      Bytes({'a', 0x02}),
      Bytes({'a', 0x02, 0x20}),
      Bytes({'a', 0x02, 0x20, 0x03, 0xE8}),
      Bytes({'a', 0x02, 0x20, 0x03, 0xE8, 0x02}),
      Bytes({'a', 0x02, 0x20, 0x03, 0xE8, 0x02, 0x04}),  // wrong end byte
      Bytes({'a', 0x02, 0x20, 0xF2, 0x01}),              // packed length cut short
      Bytes({'a', 0x02, 0x20, 0xF2, 0x01, 0x00, 0x03}),  // length far past the end
      Bytes({'a', 0x02, 0x37, 0x01, 0x03}),              // code without a handler slot
      Bytes({'a', 0x02, 0xFF, 0x01, 0x03}),
      Bytes({0x02, 0x20, 0x04, 0xFF, 0x05, 'a', 0x03}),  // nested string past the payload
      Bytes({0x02, 0x20, 0x03, 0xE8, 0xF3, 0x03}),       // index cut short
  };
  for (const std::string& text : cases) {
    TestEvaluator evaluator;
    Utf8String out;
    EXPECT_FALSE(RenderExact(evaluator, text, Ints({1}), out)) << Hex(text);
  }
}

TEST(MacroEvaluator, StopsAtTheFirstZeroByte) {
  TestEvaluator evaluator;
  Utf8String out;
  // A zero byte counts as a normal end, so the result is true and the 'c' behind it is dropped.
  EXPECT_TRUE(RenderExact(evaluator, Bytes({'a', 'b'}) + std::string(1, '\0') + "c", {}, out));
  EXPECT_EQ(ToStd(out), "ab");
}

TEST(MacroEvaluator, NumberExpressions) {
  // Argument 1 is 5, argument 2 is -3 and argument 3 is a text, so the index bytes 02, 03 and 04
  // reach them in turn.
  MessageArgumentList local = Ints({5, -3});
  local.AppendText("0x10");
  // An argument that is missing or of the wrong type gives 0 but still consumes its bytes, so the
  // expression after it stays in step. Operators come before their operands: E1 03 02 asks whether
  // 2 > 1. For the signed text compare, 0xC3 counts as -61 and 'a' as 97, so the accented letter
  // is not greater.
  const struct {
    std::string expression;
    int32_t value;
    int consumed;
  } cases[] = {
      {Bytes({0x01}), 0, 1},
      {Bytes({0xD7}), 214, 1},
      {Bytes({0xF2, 0x01, 0x2C}), 300, 3},
      {Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF}), -1, 5},
      {Bytes({0xEC}), 0, 1},
      {Bytes({0xE8, 0x02}), 5, 2},
      {Bytes({0xE8, 0x03}), -3, 2},
      {Bytes({0xE8, 0x01}), 0, 2},        // index 0 is outside the list
      {Bytes({0xE8, 0x04}), 0, 2},        // a text argument is no integer
      {Bytes({0xE8, 0x05}), 0, 2},        // past the end
      {Bytes({0xE8, 0xE8, 0x02}), 0, 3},  // index from an argument (5): outside
      {Bytes({0xE4, 0xFF, 0x02, '1', 0xFF, 0x02, '1'}), 1, 7},  // two texts
      {Bytes({0xE4, 0xFF, 0x02, '1', 0x02}), 1, 5},             // text against number
      {Bytes({0xE1, 0x03, 0x02}), 1, 3},                        // 2 > 1
      {Bytes({0xE3, 0x03, 0x02}), 0, 3},
      {Bytes({0xE0, 0x02, 0x02}), 1, 3},
      {Bytes({0xE2, 0x03, 0x02}), 0, 3},
      {Bytes({0xE5, 0x03, 0x02}), 1, 3},
      {Bytes({0xE3, 0xE8, 0x03, 0x01}), 1, 4},  // -3 < 0 compares signed
      {Bytes({0xE3, 0xFF, 0x02, 'a', 0xFF, 0x02, 'b'}), 1, 7},
      {Bytes({0xE1, 0xFF, 0x03, 0xC3, 0xA9, 0xFF, 0x02, 'a'}), 0, 8},  // bytes compare signed
      {Bytes({0xFF, 0x03, '4', '2'}), 42, 4},                          // a text in number context
  };
  for (const auto& c : cases) {
    TestEvaluator evaluator;
    std::vector<uint8_t> exact(c.expression.begin(), c.expression.end());
    // -999 is expected by no case, so it tells a written result of 0 from an output left alone.
    int32_t value = -999;
    EXPECT_EQ(evaluator.EvaluateNumber(ByteView(exact.data(), exact.size()), local, value, true),
              c.consumed)
        << Hex(c.expression);
    EXPECT_EQ(value, c.value) << Hex(c.expression);
  }
}

TEST(MacroEvaluator, NothingIsReadWhereNoExpressionStarts) {
  TestEvaluator evaluator;
  // Covers an operator code that gives no number, missing operands, a text longer than the view, a
  // zero byte and an empty view. The output keeps its old value in these cases.
  for (const std::string& expression :
       {Bytes({0xE6, 0x02, 0x02}), Bytes({0xED}), Bytes({0xE4, 0x02}), Bytes({0xE4}),
        Bytes({0xFF, 0x05, 'a'}), std::string(1, '\0'), std::string()}) {
    std::vector<uint8_t> exact(expression.begin(), expression.end());
    int32_t value = -999;
    EXPECT_EQ(evaluator.EvaluateNumber(ByteView(exact.data(), exact.size()), {}, value, true), 0)
        << Hex(expression);
    EXPECT_EQ(value, -999);
  }
  // Without allowText a text expression is no number.
  int32_t value = 0;
  EXPECT_EQ(evaluator.EvaluateNumber(BytesOf(Bytes({0xFF, 0x02, '1'})), {}, value, false), 0);
}

TEST(MacroEvaluator, TextExpressions) {
  TestEvaluator evaluator;
  // The two lists hold different texts under the same index, which shows which list an expression
  // reads: EA takes the local one, EB the evaluator's own.
  evaluator.OwnArguments().AppendText("own");
  evaluator.OwnArguments().AppendInt(1);
  MessageArgumentList local;
  local.AppendText("local");
  // A nested text is rendered in full: FF 08 covers 7 bytes, 'a' and a 6-byte frame. That frame
  // asks for local argument 1 as a number, which is a text and so gives 0, hence "a0" with 1 + 1 +
  // 7 = 9 bytes consumed.
  const struct {
    std::string expression;
    bool allowNumber;
    const char* text;
    int consumed;
  } cases[] = {
      {Bytes({0xEA, 0x02}), false, "local", 2},
      {Bytes({0xEB, 0x02}), false, "own", 2},
      // gstr's index is read from the own list: own argument 2 is 1.
      {Bytes({0xEB, 0xE8, 0x03}), false, "own", 3},
      {Bytes({0xEA, 0x03}), false, "", 2},
      {Bytes({0xFF, 0x04, 'a', 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03}), false, "",
       0},  // len 3 cuts the frame
      {Bytes({0xFF, 0x08, 'a', 0x02, 0x20, 0x03, 0xE8, 0x02, 0x03}), false, "a0", 9},
      {Bytes({0xFF, 0x04, "abc", 'd'}), false, "abc", 5},
      {Bytes({0xF2, 0x01, 0x2C}), true, "300", 3},
      {Bytes({0xF2, 0x01, 0x2C}), false, "", 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> exact(c.expression.begin(), c.expression.end());
    Utf8String out;
    EXPECT_EQ(
        evaluator.EvaluateText(ByteView(exact.data(), exact.size()), local, out, c.allowNumber),
        c.consumed)
        << Hex(c.expression);
    // When nothing was consumed the output text is left unchecked, because a nested text may have
    // appended part of itself before it failed.
    if (c.consumed != 0) {
      EXPECT_EQ(ToStd(out), c.text) << Hex(c.expression);
    }
  }
}

TEST(MacroEvaluator, SkipExpressionSizes) {
  TestEvaluator evaluator;
  // Sizes come from the structure of the bytes. Marker 0xFA has mask 11, three bits set, so three
  // bytes follow and the size is 4. E6 can be skipped with its two operands, 1 + 2 + 2 = 5,
  // although EvaluateNumber does not accept it.
  const struct {
    std::string expression;
    int size;
  } cases[] = {
      {Bytes({0xE4, 0x02, 0x03}), 3},
      {Bytes({0xFF, 0x04, "abc"}), 5},
      {Bytes({0xE8, 0x02}), 2},
      {Bytes({0xE6, 0xE8, 0x02, 0xF1, 0x01}), 5},
      {Bytes({0xFE, 1, 2, 3, 4}), 5},
      {Bytes({0xFA, 1, 2, 3}), 4},
      {Bytes({0xDF}), 1},
      {Bytes({0xEF}), 1},
      {Bytes({0xFF, 0x09, "abc"}), 0},  // longer than the view
      {Bytes({0xFE, 1, 2}), 0},         // packed integer cut short
      {Bytes({0xE4, 0x02}), 0},         // right operand missing
      {std::string(1, '\0'), 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> exact(c.expression.begin(), c.expression.end());
    EXPECT_EQ(evaluator.SkipExpression(ByteView(exact.data(), exact.size()), {}), c.size)
        << Hex(c.expression);
  }
}

TEST(MacroEvaluator, EvaluateArgumentsBuildsAList) {
  TestEvaluator evaluator;
  MessageArgumentList list;
  // The first four bytes hold two expressions, the number 1 and the text "x". The 0xED behind them
  // starts none, so the 0x05 after it must not be picked up as a third.
  const std::string run = Bytes({0x02, 0xFF, 0x02, 'x', 0xED, 0x05});
  EXPECT_EQ(evaluator.EvaluateArguments(BytesOf(std::string_view(run).substr(0, 4)), {}, list), 4);
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.IntArgument(1), 1);
  EXPECT_EQ(list.TextArgument(2), "x");
  EXPECT_EQ(list.At(1)->TextShareCount(), 1);
  // A byte that starts no expression ends the run.
  MessageArgumentList stopped;
  EXPECT_EQ(evaluator.EvaluateArguments(BytesOf(run), {}, stopped), 4);
  EXPECT_EQ(stopped.Size(), 2u);
}

// Nesting deeper than the limit fails instead of exhausting the stack.
TEST(MacroEvaluator, DeepNestingFails) {
  TestEvaluator evaluator;
  std::string text = Bytes({0x02});
  const int depth = 5000;
  std::string expression = Bytes({0x02});  // number 1
  // Each round puts an operator in front and a right operand behind, so the nesting grows through
  // the left operand. The result is 2 * 5000 + 1 = 10001 bytes, which needs a packed length of F2
  // 27 11.
  for (int i = 0; i < depth; ++i)
    expression = Bytes({0xE4}) + expression + Bytes({0x02});
  uint8_t length[PACKED_INT_MAX_SIZE];
  const int lengthSize = WritePackedInt(length, static_cast<uint32_t>(expression.size()));
  text = Bytes({0x02, 0x20}) +
         std::string(reinterpret_cast<const char*>(length), static_cast<size_t>(lengthSize)) +
         expression + Bytes({0x03});
  Utf8String out;
  // The frame and its expression are well formed, so depth is the sole cause of failure.
  EXPECT_FALSE(RenderExact(evaluator, text, {}, out));
  int32_t value = 0;
  EXPECT_EQ(evaluator.EvaluateNumber(BytesOf(expression), {}, value, true), 0);
  EXPECT_EQ(evaluator.SkipExpression(BytesOf(expression), {}), 0);
  // A shallow one still works afterwards.
  EXPECT_EQ(evaluator.EvaluateNumber(BytesOf(Bytes({0xE4, 0x02, 0x02})), {}, value, true), 3);
  EXPECT_EQ(value, 1);
}

TEST(MacroClock, ClockBytesReadTheStoredLocalTime) {
  // POSIX zone strings count west as positive, so "JST-9" lies nine hours ahead of UTC. It has to
  // be set before SetMacroTime so that the local time falls in this zone.
  const testsupport::ScopedEnv zone("TZ", "JST-9");
  // 2021-03-04 15:16:17 UTC is 2021-03-05 00:16:17 in a zone nine hours ahead (a Friday).
  ASSERT_TRUE(SetMacroTime(1614870977));
  TestEvaluator evaluator;
  // Month and weekday count from 1, unlike the C library's tm: March is 3 and, with Sunday as 1,
  // Friday is 6. The year is given in full.
  const struct {
    uint8_t byte;
    int32_t value;
  } cases[] = {{0xD9, 17}, {0xDA, 16}, {0xDB, 0}, {0xDC, 5}, {0xDD, 6}, {0xDE, 3}, {0xDF, 2021}};
  for (const auto& c : cases) {
    int32_t value = -1;
    const uint8_t byte = c.byte;
    EXPECT_EQ(evaluator.EvaluateNumber(ByteView(&byte, 1), {}, value, false), 1);
    EXPECT_EQ(value, c.value) << int(c.byte);
  }
  // The stored time has whole seconds, so milliseconds can just be checked for their range.
  int32_t msec = -1;
  const uint8_t msecByte = 0xD8;
  EXPECT_EQ(evaluator.EvaluateNumber(ByteView(&msecByte, 1), {}, msec, false), 1);
  EXPECT_GE(msec, 0);
  EXPECT_LT(msec, 1000);
  // A refused time leaves the clock as it was: 1900 + 121 is still 2021.
  EXPECT_FALSE(SetMacroTime(-5));
  EXPECT_EQ(GetMacroClock().yearsSince1900, 121);
}

TEST(MacroClock, UnixTimeIsCurrent) {
  const uint64_t now = GetUnixTimeMs();
  EXPECT_GT(now, 1600000000000ull);  // after September 2020
  // The second reading is taken later and may fall in the same millisecond, hence less or equal.
  EXPECT_LE(now, GetUnixTimeMs());
}

}  // namespace
}  // namespace orvyn::sheets
