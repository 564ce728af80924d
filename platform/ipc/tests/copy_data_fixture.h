#pragma once
// The copy-data tests' own window ("IpcTestHome", message-only): it answers a frame of type 3
// that carries a 32-bit number with ten times that number.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/ui/window.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {

class CopyDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = RegisterWindowClass({"IpcTestHome", HomeProcedure});
    ASSERT_TRUE(registered);
    WindowCreation creation;
    creation.className = "IpcTestHome";
    creation.parent = HWND_MESSAGE;
    m_home = CreateWindow(creation);
    ASSERT_NE(m_home, NULL_WINDOW);
  }
  void TearDown() override {
    m_endpoint.reset();
    DestroyWindow(m_home);
  }

  static LResult HomeProcedure(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
    if (m == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const CopyDataStruct*>(lp);
      uint32_t value = 0;
      if (data->dwData == 3 && data->cbData == sizeof value) {
        std::memcpy(&value, data->lpData, sizeof value);
        return value * 10;
      }
      return 0;
    }
    return DefWindowProc(w, m, wp, lp);
  }

  // A frame from this process, whose window it names as the sender.
  std::optional<int64_t> Send(WindowHandle to, uint64_t type, const void* bytes, uint32_t size) {
    return SendCopyData(to, m_home, CopyDataStruct{type, size, bytes});
  }

  testsupport::TempFolder m_temp{"orvyn-ipc"};
  std::string m_folder = m_temp.Root();
  // Linux: the windows of each test are found in a folder of its own.
  testsupport::ScopedEnv m_runtimeDir{kRuntimeDirectoryVariable, m_folder};
  WindowHandle m_home = NULL_WINDOW;
  std::unique_ptr<CopyDataEndpoint> m_endpoint;
};

}  // namespace orvyn::platform
