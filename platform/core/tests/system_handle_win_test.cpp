/*
 * Checks the holders that own system handles and COM references. Most handle tests use made-up
 * values and a close function that records them in a shared list, so that the number and order of
 * closes can be compared. One test closes a real event, and the COM test reads the reference
 * counts of objects on the stack.
 */
#include "platform/core/system_handle_win.h"

#include <gtest/gtest.h>

#include <unknwn.h>

#include <utility>
#include <vector>

#include "platform/core/com_ref_win.h"

namespace orvyn::platform {
namespace {

// The handles closed, in order; a close of the handle 13 fails.
std::vector<HANDLE> g_closed;
bool RecordClose(HANDLE handle) {
  g_closed.push_back(handle);
  return handle != reinterpret_cast<HANDLE>(13);
}
using Recorded = SystemHandle<HANDLE, RecordClose>;

HANDLE Fake(intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

class SystemHandleTest : public ::testing::Test {
 protected:
  // The list outlives each test, so it is emptied before the next one.
  void SetUp() override { g_closed.clear(); }
};

TEST_F(SystemHandleTest, EachHandleIsClosedOnceByItsLastHolder) {
  {
    Recorded first(Fake(1));
    Recorded second(std::move(first));
    Recorded third(Fake(2));
    third = std::move(second);  // closes 2, takes 1
    EXPECT_EQ(g_closed, std::vector<HANDLE>{Fake(2)});
    // Moving out leaves a null handle behind, so the emptied holder can still be asked and closes
    // nothing later.
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(third.Get(), Fake(1));
  }
  // The holders go in reverse order: third closes 1, then second and first hold nothing.
  EXPECT_EQ(g_closed, (std::vector<HANDLE>{Fake(2), Fake(1)}));
}

TEST_F(SystemHandleTest, NoneAndTheInvalidValueAreNeverClosed) {
  for (HANDLE none : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
    Recorded holder(none);
    EXPECT_FALSE(holder.Valid());
    // With nothing to close, Reset() counts as a success.
    EXPECT_TRUE(holder.Reset());
  }
  EXPECT_TRUE(g_closed.empty());
}

TEST_F(SystemHandleTest, ReleasedHandlesStayOpenAndResetTellsAFailedClose) {
  Recorded held(Fake(5));
  EXPECT_EQ(held.Release(), Fake(5));
  EXPECT_FALSE(held.Valid());
  *held.Out() = Fake(13);
  // The close of 13 fails and is reported, yet the holder takes 6 all the same.
  EXPECT_FALSE(held.Reset(Fake(6)));
  EXPECT_EQ(held.Get(), Fake(6));
  held.Release();
  // 5 and 6 were released rather than closed, so 13 stands alone in the list.
  EXPECT_EQ(g_closed, std::vector<HANDLE>{Fake(13)});
}

TEST(OwnedHandleTest, ClosesTheKernelObject) {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  // A second handle to the same event lets the test show that the holder closes its own handle and
  // leaves the other one open.
  HANDLE copy = nullptr;
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), event, ::GetCurrentProcess(), &copy, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
  { const OwnedHandle holder(copy); }
  DWORD flags = 0;
  // Asking about a closed handle fails, which shows that the holder closed it.
  EXPECT_FALSE(::GetHandleInformation(copy, &flags));
  EXPECT_TRUE(::GetHandleInformation(event, &flags));
  ::CloseHandle(event);
}

// A COM object that counts its references.
class Counted : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  // Does not delete at zero: the objects live on the stack, and the tests read the count
  // afterwards.
  ULONG STDMETHODCALLTYPE Release() override { return --m_references; }
  ULONG References() const { return m_references; }

 private:
  // This first reference is the one that ComRef takes over; the count is still 1 after a holder
  // was made and moved.
  ULONG m_references = 1;
};

TEST(ComRefTest, EachReferenceIsReleasedOnceByItsLastHolder) {
  Counted first;
  Counted second;
  {
    ComRef<Counted> held(&first);
    ComRef<Counted> moved(std::move(held));
    EXPECT_FALSE(held);
    EXPECT_EQ(first.References(), 1u);
    *moved.Out() = &second;  // lets the first go
    EXPECT_EQ(first.References(), 0u);
    EXPECT_EQ(moved.Get(), &second);
  }
  EXPECT_EQ(second.References(), 0u);
}

}  // namespace
}  // namespace orvyn::platform
