#pragma once
// The local publisher program run as a process for a test, driven through its control channel
// (publisher_control.h). Tests on Linux and under Wine use it alike: a Windows test starts the
// Linux program of the host build, which is stopped through the channel and also ends by itself
// when the test's end closes it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sockets/system_socket_api.h"
#include "testsupport/started_program.h"
#include "tools/publisher/publisher_data.h"
#include "tools/publisher/publisher_faults.h"
#include "tools/testserver/test_server.h"

namespace orvyn::tools {

class ControlLine;

struct PublisherProcessOptions {
  std::string program;     // the orvynpublisher program
  std::string dataFolder;  // as this program names it
  std::string bootProgramsFolder;
  std::string bootVersion;
  // The publisher's pages from this folder (none without one), acting on their own as this demo
  // account when one is named, pausing so long before each act, and declining each expansion's
  // licence when asked to.
  std::string siteFolder;
  std::string autoAccount;
  int autoPauseMs = 0;
  bool autoDeclinesLicences = false;
};

class PublisherProcess {
 public:
  explicit PublisherProcess(PublisherProcessOptions options);
  // Stops the program.
  ~PublisherProcess();
  PublisherProcess(const PublisherProcess&) = delete;
  PublisherProcess& operator=(const PublisherProcess&) = delete;

  // Starts the program and waits (at most `limit`) until its servers and channel are up.
  bool Start(std::string& error, std::chrono::seconds limit = std::chrono::seconds(60));
  void Stop();

  std::uint16_t HttpsPort() const { return m_httpsPort; }
  std::uint16_t HttpPort() const { return m_httpPort; }
  const std::string& FilesBaseUrl() const { return m_filesBaseUrl; }

  // Each returns whether the program took the fault.
  bool SetCheckFault(CheckFault fault);
  bool SetTokenStatus(int status);                       // 0: normal answers
  bool SetTokenAnswerSuffix(const std::string& suffix);  // "" or "\r\n"
  bool SetTokenDelay(std::chrono::milliseconds delay);
  // The token answer's connection is reset right after its head.
  bool SetTokenReset(bool reset);
  bool SetDownloadFault(const std::string& relativePath, DownloadFault fault,
                        std::uint64_t offset = 0);
  // Stalled downloads go on, and no later one stalls (PublisherServer::ReleaseDownloadStalls).
  bool ReleaseDownloadStalls();

  std::vector<RecordedRequest> CheckRequests();
  std::vector<RecordedRequest> FileRequests();
  std::uint64_t CheckRequestCount();
  std::uint64_t FileRequestCount();
  std::vector<PublishedPatch> Patches();

 private:
  bool Fault(const std::string& text);
  std::string Ask(const std::string& line);

  PublisherProcessOptions m_options;
  platform::SystemSocketApi m_api;
  std::unique_ptr<testsupport::StartedProgram> m_program;
  std::unique_ptr<ControlLine> m_control;
  std::uint16_t m_httpsPort = 0;
  std::uint16_t m_httpPort = 0;
  std::uint16_t m_controlPort = 0;
  std::string m_filesBaseUrl;
};

}  // namespace orvyn::tools
