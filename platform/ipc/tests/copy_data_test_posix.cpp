#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ipc/tests/copy_data_fixture.h"
#include "platform/ipc/tests/peer_process.h"
#include "testsupport/test_files.h"

namespace orvyn::platform {
namespace {

size_t OpenDescriptors(pid_t process) {
  std::error_code error;
  const std::filesystem::directory_iterator entries("/proc/" + std::to_string(process) + "/fd",
                                                    error);
  return error ? 0 : static_cast<size_t>(std::distance(entries, {}));
}

// Another program of the user holds thousands of connections to the peer's window and floods it
// with frames it will refuse: the peer's own sends still go through, every one, and the peer
// keeps few descriptors.
TEST_F(CopyDataTest, AFloodFromAnotherProgramStarvesNeitherTheSenderNorTheDescriptors) {
  Peer peer({"serve", std::to_string(::getpid())});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  Peer flooder({"flood", "4000", m_folder + "/flood.txt"});
  ASSERT_EQ(flooder.ReadLine(), "flooding");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it open what it can

  const uint32_t numbers[2] = {20, 22};
  size_t mostDescriptors = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(Send(peerWindow, 1, numbers, 8), 42) << "send " << i;
    mostDescriptors = std::max(mostDescriptors, OpenDescriptors(peer.Pid()));
  }
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 200);  // each delivered once
  EXPECT_LT(mostDescriptors, 400u);
  flooder.Terminate();
  const std::string flood = testsupport::ReadText(m_folder + "/flood.txt");
  EXPECT_NE(flood.find("connections "), std::string::npos) << flood;
}

TEST_F(CopyDataTest, TheRuntimeFolderIsPrivate) {
  std::optional<std::string> windows = WindowsDirectory();
  ASSERT_TRUE(windows);
  struct stat info {};
  ASSERT_EQ(::stat(windows->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A folder that others may open is taken back to 0700; a file in its place is refused.
  const std::string open = m_folder + "/open";
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  ::chmod(open.c_str(), 0777);
  ::setenv(kRuntimeDirectoryVariable, open.c_str(), 1);
  ASSERT_TRUE(RuntimeDirectory());
  ASSERT_EQ(::stat(open.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::string file = m_folder + "/file";
  ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
  ::setenv(kRuntimeDirectoryVariable, file.c_str(), 1);
  EXPECT_FALSE(RuntimeDirectory());
}

}  // namespace
}  // namespace orvyn::platform
