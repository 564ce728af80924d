/*
 * Checks the mutex's dealings with its lock files: one that may not be opened, a symbolic link in
 * the place of one, and the file names made from mutex names. The fixture tests first put a file
 * or link where MutexLockFileName says the lock file belongs, then try the mutex of that name.
 */
#include "platform/mutex/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/win32_error.h"
#include "platform/mutex/lock_folder.h"
#include "platform/mutex/tests/named_mutex_fixture.h"

namespace orvyn::platform {
namespace {

constexpr const char* kName = kTestMutexName;

TEST_F(NamedMutexTest, ALockFileThisUserMayNotOpenCountsAsPresent) {
  // Another user's mutex: a lock file that this user may not open.
  const std::string path = m_folder + "/" + *MutexLockFileName(kName);
  ASSERT_EQ(std::system(("touch '" + path + "' && chmod 0 '" + path + "'").c_str()), 0);
  ASSERT_EQ(::chmod(m_folder.c_str(), 01777), 0);  // as the shared folder is
  // The child can give up its user for good without affecting later tests. It answers by exit
  // code: 0 for the expected refusal, 1 for another outcome, 10 when it could not become nobody.
  // The group changes first, since setuid gives up the right to do so.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // File modes do not bind the superuser, so the probe runs as nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(10);
    NamedMutex mutex;
    const bool refused = !mutex.Create(kName) && mutex.LastError() == ERROR_ACCESS_DENIED;
    ::_exit(NamedMutex::Exists(kName) && refused ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(NamedMutexTest, ALinkPlantedInTheLockFolderIsNeverFollowed) {
  // The target does not exist, so a create that followed the link would make it, and the last
  // check would show that.
  const std::string target = m_folder + "/victim";
  const std::string path = m_folder + "/" + *MutexLockFileName(kName);
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  NamedMutex mutex;
  EXPECT_FALSE(mutex.Create(kName));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(MutexLockFileName, KeepsPlainCharactersAndEscapesTheRest) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"Global\\6AA83AB5-BAC4_orvyn_boot", "Global%5C6AA83AB5-BAC4_orvyn_boot.lock"},
      {"..", "%2E%2E.lock"},
      {"a/b", "a%2Fb.lock"},
      {"\xC3\xA9", "%C3%A9.lock"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MutexLockFileName(c.name), c.file) << c.name;
  EXPECT_FALSE(MutexLockFileName(""));
  // Escaped as %5C, 100 backslashes would take 300 characters, more than the 255 bytes that Linux
  // file systems commonly allow a name.
  EXPECT_FALSE(MutexLockFileName(std::string(100, '\\')));
}

}  // namespace
}  // namespace orvyn::platform
