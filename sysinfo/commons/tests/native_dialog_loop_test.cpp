/*
 * Drives RunNativeDialogLoop with a scripted wrapper and a manual clock, so that no real dialog or
 * waiting is needed. The wrapper logs each display and process call as text, and the tests compare
 * the whole log, which pins the order of the calls as well as their arguments. Three endings are
 * covered: a button press, a dialog that vanishes, and one that never appears.
 */
#include "sysinfo/commons/native_dialog_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvyn::sysinfo {
namespace {

// A wrapper whose dialog presses a button on a given poll, or disappears.
class ScriptedDialog : public platform::WrapperEntryPoints {
 public:
  int32_t displayResult = 1;
  // The poll numbers start at 0, so -1 matches none of them. A test that sets this to 0 or more
  // must also set doneFlag, which is written through without a null check.
  int pollsBeforePress = -1;  // -1: never
  int pollsBeforeGone = -1;
  bool* doneFlag = nullptr;
  std::vector<std::string> calls;

  int32_t TGDlgDisplay(platform::WrapperItem dialog, uint32_t mode) override {
    calls.push_back("display " + std::to_string(dialog) + " " + std::to_string(mode));
    return displayResult;
  }
  int32_t TGDlgProcess(platform::WrapperItem dialog, int32_t) override {
    calls.push_back("process " + std::to_string(dialog));
    int poll = m_polls++;
    // Being gone is tested before the press, so if both are set to the same poll the flag stays
    // untouched.
    if (poll == pollsBeforeGone)
      return 0;
    if (poll == pollsBeforePress)
      *doneFlag = true;  // what the OK button's callback does
    return 1;
  }

 private:
  int m_polls = 0;
};

TEST(RunNativeDialogLoop, PollsEveryFiftyMillisecondsUntilDoneThenHides) {
  ScriptedDialog wrapper;
  bool done = false;
  wrapper.doneFlag = &done;
  // Polls 0 and 1 find nothing and poll 2 sets the flag, hence three process calls.
  wrapper.pollsBeforePress = 2;
  platform::ManualClock clock;
  RunNativeDialogLoop(wrapper, 7, done, clock);
  EXPECT_TRUE(done);
  EXPECT_EQ(wrapper.calls, (std::vector<std::string>{"display 7 2147483649", "process 7",
                                                     "process 7", "process 7", "display 7 2"}));
  // Three polls at 50 ms each: the wait also follows the poll that set the flag.
  EXPECT_EQ(clock.TickCount(), 150u);
}

TEST(RunNativeDialogLoop, ADialogThatIsGoneEndsTheLoop) {
  ScriptedDialog wrapper;
  bool done = false;
  wrapper.pollsBeforeGone = 1;
  platform::ManualClock clock;
  RunNativeDialogLoop(wrapper, 3, done, clock);
  // doneFlag is null here, so it is the loop itself that sets done when the second poll returns 0.
  // The closing display call is still made.
  EXPECT_TRUE(done);
  EXPECT_EQ(wrapper.calls, (std::vector<std::string>{"display 3 2147483649", "process 3",
                                                     "process 3", "display 3 2"}));
}

TEST(RunNativeDialogLoop, ADialogThatCannotBeShownIsNotPolled) {
  ScriptedDialog wrapper;
  wrapper.displayResult = 0;
  bool done = false;
  platform::ManualClock clock;
  RunNativeDialogLoop(wrapper, 3, done, clock);
  EXPECT_FALSE(done);
  EXPECT_EQ(wrapper.calls, (std::vector<std::string>{"display 3 2147483649"}));
}

}  // namespace
}  // namespace orvyn::sysinfo
