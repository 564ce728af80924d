#pragma once
// The mutex tests' common ground: a lock folder of their own (ORVYN_LOCK_DIR), so the names they
// use never meet those of other tests or of a real suite.
#include <gtest/gtest.h>

#include <string>

#include "platform/mutex/lock_folder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {

inline constexpr const char* kTestMutexName =
    "Global\\6AA83AB5-BAC4-4a36-9F66-A309770760CB_orvyn_test";

class NamedMutexTest : public ::testing::Test {
 protected:
  testsupport::TempFolder m_temp{"mutex-test"};
  std::string m_folder = m_temp.Root();
  testsupport::ScopedEnv m_lockDir{LOCK_DIR_VARIABLE, m_folder};
};

}  // namespace orvyn::platform
