#include "platform/mutex/named_mutex.h"

#include <gtest/gtest.h>

#include "platform/mutex/mutex_name.h"
#include "platform/mutex/tests/named_mutex_fixture.h"

#include <windows.h>

#include <string>

namespace orvyn::platform {
namespace {

// Another user's mutex: one whose access list grants this user nothing.
TEST_F(NamedMutexTest, AMutexThisUserMayNotOpenCountsAsPresent) {
  SECURITY_DESCRIPTOR descriptor{};
  ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  // An empty access list (not a missing one) grants no access at all.
  ACL emptyList{};
  ASSERT_TRUE(::InitializeAcl(&emptyList, sizeof emptyList, ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &emptyList, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  const std::string systemName = MutexSystemName(kTestMutexName);
  const std::wstring wideName(systemName.begin(), systemName.end());
  const HANDLE foreign = ::CreateMutexW(&attributes, FALSE, wideName.c_str());
  ASSERT_NE(foreign, nullptr);

  EXPECT_TRUE(NamedMutex::Exists(kTestMutexName));
  NamedMutex mutex;
  EXPECT_FALSE(mutex.Create(kTestMutexName));
  EXPECT_EQ(mutex.LastError(), ERROR_ACCESS_DENIED);
  ::CloseHandle(foreign);
  EXPECT_FALSE(NamedMutex::Exists(kTestMutexName));
}

}  // namespace
}  // namespace orvyn::platform
