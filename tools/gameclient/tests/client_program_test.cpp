// The client as the launcher starts it: copied into a game/ and a trial/ folder, started with
// encoded arguments and no display, its record read back; in trial/ the test plays the launcher
// window at the other end of the link.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/args/encoded_arguments.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/process/process.h"
#include "platform/system/known_folders.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"
#include "tools/gameclient/client_record.h"
#include "tools/gameclient/link_records.h"
#include "tools/gameclient/tests/display_variables.h"

namespace orvyn::tools {
namespace {

using namespace platform;
namespace fs = std::filesystem;
using testsupport::ReadText;
using testsupport::Utf8Path;
using Settings = std::vector<std::pair<std::string, std::string>>;

// The first test looks for this text's digest in the record and fails if the text itself turns up
// there.
constexpr const char* kSessionId = "F5jWjBViMlliZrTqJo7vdQ4t";

// The client is built beside the tests.
std::string ClientProgram() {
  // Without a module file name, self is empty: find_last_of gives npos, npos + 1 wraps to 0, and
  // the result is the bare program name.
  const std::string self = GetModuleFileName().value_or("");
  return self.substr(0, self.find_last_of("/\\") + 1) + ORVYN_GAMECLIENT_PROGRAM;
}

// One run of the client with the settings in its environment; ended if the test ends first.
class ClientProcess {
 public:
  // The child gets its environment when it starts, so every change has to be in place before
  // StartProcess. The guards live only as long as this constructor, which keeps the changes away
  // from the rest of the test.
  ClientProcess(const std::string& program, const std::string& encoded, const Settings& settings) {
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> environment;
    // Without a display the client shows nothing and still runs its link.
    for (const char* name : DisplayVariables())
      environment.push_back(std::make_unique<testsupport::ScopedEnv>(name, nullptr));
    for (const auto& [name, value] : settings)
      environment.push_back(std::make_unique<testsupport::ScopedEnv>(name.c_str(), value));
    m_start = StartProcess({program, encoded});
  }
  // Kills only a client that started and that Wait has not seen end. The object is a local of the
  // test body, so this runs before the fixture's folder, which holds the program file, is removed.
  ~ClientProcess() {
    if (m_start.Started() && !m_ended) {
      m_start.process.Kill();
      m_start.process.Wait(30'000);
    }
  }
  ProcessId Pid() const { return m_start.Started() ? m_start.process.Id() : -1; }
  // The exit code, waited for (bounded) while `serve` runs; -1 when it did not end in time.
  int Wait(
      std::chrono::milliseconds limit, const std::function<void()>& serve = [] {}) {
    // Polls rather than blocks, because serve has to run on this thread between polls: a client in
    // the middle of a send to the launcher window needs that window's messages handled before it
    // can go on to its end. A start that failed gives -1 at once.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_start.Started() && std::chrono::steady_clock::now() < deadline) {
      if (const std::optional<int> code = m_start.process.Wait(0)) {
        // Tells the destructor that nothing is left to kill.
        m_ended = true;
        return *code;
      }
      serve();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  ProcessStart m_start;
  bool m_ended = false;
};

class ClientProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"game", "trial", "runtime", "user folder"})
      fs::create_directories(Utf8Path(m_root + "/" + folder));
    // Replaces the permissions instead of adding to them, so whatever create_directories gave to
    // the group and to others is gone.
    fs::permissions(Utf8Path(m_root + "/runtime"), fs::perms::owner_all, fs::perm_options::replace);
    // Both copies are the same binary. The folder decides between program=game and program=trial
    // in the record, the file name between client=dx9 and client=dx11.
    fs::copy_file(Utf8Path(ClientProgram()), Utf8Path(m_root + "/game/orvyn.exe"));
    fs::copy_file(Utf8Path(ClientProgram()), Utf8Path(m_root + "/trial/orvyn_dx11.exe"));
  }

  // A caller window is written for every trial start, and for a game start only when one is
  // passed. Encoded(false, 4242) thus makes a game start that carries a key it must not have.
  std::string Encoded(bool trial, WindowHandle caller = NULL_WINDOW) {
    foundation::EncodedArguments arguments;
    arguments.SetNumber("DEV.UseArcPack", 1);
    arguments.SetNumber("DEV.DataPathType", 1);
    arguments.SetNumber("DEV.MaxEntitledExpansionID", 1);
    arguments.SetNumber("SYS.Region", 3);
    arguments.SetNumber("language", 1);
    arguments.SetText("ver", "2025.12.01.0000.0000");
    arguments.SetText("DEV.TestSID", kSessionId);
    arguments.SetNumber("resetConfig", 1);
    arguments.SetText("UserPath", m_root + "/user folder");
    if (trial || caller != NULL_WINDOW)
      arguments.SetNumber("CallerWindow", caller);
    return arguments.Encode();
  }

  // The client gets the same runtime directory that m_runtime sets for the test process, so both
  // ends of the link look in one place.
  Settings ClientSettings(const std::string& script) const {
    return {{RECORD_VARIABLE, m_root + "/record.txt"},
            {"ORVYN_GAMECLIENT_SCRIPT", script},
            {kRuntimeDirectoryVariable, m_root + "/runtime"},
            {"ORVYN_BOX_LOG", m_root + "/boxes.log"}};
  }

  // The order of these members matters: m_root is read from m_folder and m_runtime from m_root.
  // Destruction runs the other way round, so the variable is put back before the folder goes.
  testsupport::TempFolder m_folder{"orvyn-gameclient"};
  std::string m_root = m_folder.Root();
  testsupport::ScopedEnv m_runtime{kRuntimeDirectoryVariable, m_root + "/runtime"};
};

TEST_F(ClientProgramTest, TheGameClientRecordsWhatItReceivedWithoutTheSessionId) {
  ClientProcess client(m_root + "/game/orvyn.exe", Encoded(false), ClientSettings("end@50"));
  ASSERT_GT(client.Pid(), 0);
  EXPECT_EQ(client.Wait(std::chrono::seconds(20)), 0);
  const std::string record = ReadText(m_root + "/record.txt");
  // The newline belongs to each match: arg.language=1 could otherwise be satisfied by a value such
  // as 12.
  for (const std::string line :
       {"program=game\n", "client=dx9\n", "valid=1\n", "arg.DEV.MaxEntitledExpansionID=1\n",
        "arg.SYS.Region=3\n", "arg.language=1\n", "arg.ver=2025.12.01.0000.0000\n",
        "arg.resetConfig=1\n"}) {
    EXPECT_NE(record.find(line), std::string::npos) << line << record;
  }
  EXPECT_NE(record.find("arg.UserPath=" + m_root + "/user folder\n"), std::string::npos) << record;
  EXPECT_NE(record.find("arg.DEV.TestSID=" + ClientRecord::SessionIdDigest(kSessionId) + "\n"),
            std::string::npos)
      << record;
  // Searches the whole record, so the id is caught under any key, not just its own.
  EXPECT_EQ(record.find(kSessionId), std::string::npos);
}

TEST_F(ClientProgramTest, AGameStartWithTheCharacterCreationKeysIsRefused) {
  ClientProcess client(m_root + "/game/orvyn.exe", Encoded(false, 4242), ClientSettings("end@50"));
  // The client ends with 2 for a refused start and with 0 for a run that went through; it writes
  // its record in both cases.
  EXPECT_EQ(client.Wait(std::chrono::seconds(20)), 2);
  const std::string record = ReadText(m_root + "/record.txt");
  EXPECT_NE(record.find("valid=0\nproblem=CallerWindow does not belong to this start\n"),
            std::string::npos)
      << record;
  // Where it has a screen, a refused client stays there to tell why until its script ends it.
  ClientProcess nothing(m_root + "/game/orvyn.exe", "not encoded", ClientSettings("end@50"));
  EXPECT_EQ(nothing.Wait(std::chrono::seconds(20)), 2);
}

// An owned copy of one message, since the sender's bytes can be read only while the window
// procedure handles it.
struct Frame {
  uint64_t type;
  std::vector<uint8_t> bytes;
};

// Progress takes bytes 0 to 3 and the title follows as UTF-16 from byte 4, low byte first: a
// leading D (0x44) becomes 44 00 in bytes 4 and 5. The zeros left behind it end the title, so it
// has to be shorter than the rest of the record.
std::vector<uint8_t> NoticeA(float progress, const std::u16string& title) {
  std::vector<uint8_t> record(link::NOTICE_A_SIZE, 0);
  std::memcpy(record.data(), &progress, 4);
  for (std::size_t i = 0; i < title.size(); ++i) {
    record[4 + 2 * i] = static_cast<uint8_t>(title[i] & 0xFF);
    record[5 + 2 * i] = static_cast<uint8_t>(title[i] >> 8);
  }
  return record;
}

TEST_F(ClientProgramTest, TheCharacterCreationClientSpeaksTheLauncherLink) {
  // The window procedure is a lambda without captures, so it reaches the test's frames through
  // this static pointer. It points to a local, which is why the window must not outlive the test
  // body.
  static std::vector<Frame>* received = nullptr;
  std::vector<Frame> frames;
  received = &frames;
  ASSERT_TRUE(RegisterWindowClass(
      {"ORVYNLauncher",
       [](WindowHandle window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
         if (message != WM_COPYDATA)
           return DefWindowProc(window, message, wParam, lParam);
         const auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
         const auto* bytes = static_cast<const uint8_t*>(data->lpData);
         received->push_back({data->dwData, std::vector<uint8_t>(bytes, bytes + data->cbData)});
         // The sender gets this value back as the result of its send.
         return 1;
       }}));
  WindowCreation creation;
  creation.className = "ORVYNLauncher";
  // A message-only window is never shown, yet it can be found and sent to.
  creation.parent = HWND_MESSAGE;
  const WindowHandle launcher = CreateWindow(creation);
  ASSERT_NE(launcher, NULL_WINDOW);
  auto endpoint = CopyDataEndpoint::Open(launcher, "ORVYNLauncher");
  ASSERT_NE(endpoint, nullptr);
  // Holds -1, which matches no peer, until the client has started: its id is not known when the
  // rule is set.
  std::atomic<ProcessId> clientPid{-1};
  endpoint->SetAcceptRule(
      [&](const PeerCredentials& peer) { return peer.pid == clientPid.load(); });
  endpoint->SetFrameRule(link::REGISTER, FrameRule::Exact(link::REGISTER_SIZE));
  // Allows 1 to 32 codes of four bytes; the script's three make 12.
  endpoint->SetFrameRule(link::ERROR_CODES, FrameRule::Between(4, 128));

  // The launcher's handle travels in the arguments, so the window and its endpoint have to exist
  // before this start.
  ClientProcess client(m_root + "/trial/orvyn_dx11.exe", Encoded(true, launcher),
                       ClientSettings("heard:27,ready,errors:11006:30412:5,failed,end@200"));
  clientPid = client.Pid();
  ASSERT_GT(client.Pid(), 0);
  auto until = [&](uint64_t type) {
    // Looks through all frames so far, so a message that came during an earlier wait counts at
    // once. Messages are served while it waits, for 10 seconds at most.
    return WaitWhileServing(
        [&] {
          for (const auto& frame : frames) {
            if (frame.type == type)
              return true;
          }
          return false;
        },
        10000, ServeDuringWait::kEverything);
  };
  ASSERT_TRUE(until(link::REGISTER));
  uint64_t clientWindow = 0;
  // The client's window is the 8-byte number at offset 8 of the registration, which has to be the
  // first frame. Every later send goes to this window.
  std::memcpy(&clientWindow, frames.front().bytes.data() + 8, 8);
  ASSERT_NE(clientWindow, 0u);

  auto send = [&](uint64_t type, const std::vector<uint8_t>& record) {
    // Returns the receiver's answer: 1 for a record it took, 0 for one it dropped. An empty record
    // goes out as a null pointer with size 0.
    return SendCopyData(static_cast<WindowHandle>(clientWindow), launcher,
                        CopyDataStruct{type, static_cast<uint32_t>(record.size()),
                                       record.empty() ? nullptr : record.data()});
  };
  EXPECT_EQ(send(link::PING, {}), 1);
  ASSERT_TRUE(until(link::PING_ANSWER));
  EXPECT_EQ(send(link::DOWNLOAD_STARTED, NoticeA(-1.0f, u"Downloading orvyn - 2025.12.10")), 1);
  EXPECT_EQ(send(link::DOWNLOAD_PROGRESS, NoticeA(40.0f, u"Downloading orvyn - 2025.12.10")), 1);
  // A record of the wrong size is dropped before anything reads it.
  EXPECT_EQ(send(link::DOWNLOAD_PROGRESS, std::vector<uint8_t>(100)), 0);
  // With nothing but zeros the notice has an empty title, so the record shows event=notice:24:
  // with nothing behind the last colon.
  std::vector<uint8_t> install(link::NOTICE_B_SIZE, 0);
  EXPECT_EQ(send(link::INSTALL_STARTED, install), 1);
  EXPECT_EQ(send(link::MAY_PLAY, std::vector<uint8_t>(link::NOTICE_BOX_SIZE, 0)), 1);
  std::vector<uint8_t> box(link::NOTICE_BOX_SIZE, 0);
  // The box holds two texts, the second from byte 512. The first stays empty, hence the two colons
  // in a row in event=error-box::Unable to update patch files. The text is plain ASCII, so the
  // high bytes can stay zero.
  const std::u16string text = u"Unable to update patch files.";
  for (std::size_t i = 0; i < text.size(); ++i)
    box[512 + 2 * i] = static_cast<uint8_t>(text[i]);
  EXPECT_EQ(send(link::ERROR_BOX, box), 1);

  ASSERT_TRUE(until(link::CLIENT_END));
  // Pumps while waiting, so that a message the client still sends on its way out is answered and
  // does not hold it up.
  EXPECT_EQ(client.Wait(std::chrono::seconds(10), [] { PumpPendingMessages(); }), 0);

  std::vector<uint64_t> order;
  for (const auto& frame : frames)
    order.push_back(frame.type);
  // Compares the whole sequence, so a missing, repeated or misplaced message fails the test as
  // well.
  EXPECT_EQ(order, (std::vector<uint64_t>{20, 111, 13, 18, 15, 21}));
  for (const auto& frame : frames) {
    if (frame.type == link::ERROR_CODES) {
      ASSERT_EQ(frame.bytes.size(), 12u);
      uint32_t codes[3];
      std::memcpy(codes, frame.bytes.data(), 12);
      EXPECT_EQ(codes[0], 11006u);
      EXPECT_EQ(codes[1], 30412u);
      EXPECT_EQ(codes[2], 5u);
    }
  }
  const std::string record = ReadText(m_root + "/record.txt");
  // Checks that each line is there, not the order. One ping was sent above, hence pings=1.
  for (const std::string line :
       {"program=trial\n", "client=dx11\n", "valid=1\n", "event=registered\n", "event=ping\n",
        "event=notice:22:Downloading orvyn - 2025.12.10\n",
        "event=notice:23:Downloading orvyn - 2025.12.10\n", "event=notice:24:\n",
        "event=may-play\n", "event=error-box::Unable to update patch files.\n", "event=sent:13\n",
        "event=sent:18\n", "event=sent:15\n", "event=sent:21\n", "event=end pings=1\n"}) {
    EXPECT_NE(record.find(line), std::string::npos) << line << record;
  }
  EXPECT_NE(ReadText(m_root + "/boxes.log").find("Unable to update patch files."),
            std::string::npos);
  // The endpoint was opened on the launcher window, so it is closed while that window still
  // exists.
  endpoint.reset();
  DestroyWindow(launcher);
}

}  // namespace
}  // namespace orvyn::tools
