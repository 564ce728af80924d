// The record holds what the client was given, so it is made for this user alone, whatever the
// umask the client was started with would allow.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testsupport/temp_folder.h"
#include "tools/gameclient/client_record.h"

namespace orvyn::tools {
namespace {

class Umask {
 public:
  explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
  ~Umask() { ::umask(m_old); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t m_old;
};

TEST(ClientRecordFileTest, TheRecordIsTheUsersAlone) {
  testsupport::TempFolder folder("orvyn-gameclient");
  const std::string path = folder.Path("record.txt");
  const Umask open(0);
  ArgumentCheck check;
  check.values = {{"ver", "2025.12.01.0000.0000"}};
  ClientRecord record(path);
  ASSERT_TRUE(record.WriteStart(ClientMode::Game, false, check));
  ASSERT_TRUE(record.Append("ping"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace orvyn::tools
