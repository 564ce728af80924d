/*
 * Checks the translation of errno values into Win32 error numbers, for the values listed and for
 * ones it does not know.
 */
#include "platform/core/win32_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orvyn::platform {
namespace {

TEST(Win32ErrorFromErrno, MapsTheNumbersCallersTest) {
  struct Case {
    int errnoValue;
    int expected;
  };
  // Several values share a number: EACCES, EPERM and EISDIR all give 5, so the errno cannot be
  // told from the result.
  const Case cases[] = {
      {0, 0},      {ENOENT, 2},   {ENOTDIR, 3},        {EACCES, 5},      {EPERM, 5},
      {EBUSY, 32}, {EEXIST, 183}, {ENOSPC, 112},       {ENOTEMPTY, 145}, {EISDIR, 5},
      {EROFS, 19}, {EINVAL, 87},  {ENAMETOOLONG, 206}, {EXDEV, 17},      {EMFILE, 4},
      {ENOMEM, 8}, {EBADF, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Win32ErrorFromErrno(c.errnoValue), c.expected) << "errno " << c.errnoValue;
  }
}

// Zero means success, so a value without a mapping must not end up as 0. EHOSTUNREACH is a real
// errno without an entry of its own; -1 and 99999 are not errno values.
TEST(Win32ErrorFromErrno, UnknownValuesBecomeAGeneralFailureNeverSuccess) {
  EXPECT_EQ(Win32ErrorFromErrno(EHOSTUNREACH), ERROR_GEN_FAILURE);
  EXPECT_EQ(Win32ErrorFromErrno(-1), ERROR_GEN_FAILURE);
  EXPECT_EQ(Win32ErrorFromErrno(99999), ERROR_GEN_FAILURE);
}

}  // namespace
}  // namespace orvyn::platform
