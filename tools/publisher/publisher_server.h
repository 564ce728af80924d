#pragma once
// The local publisher: plays the boot and game version-check servers, the token server and the
// patch-file server from a data folder (publisher_data.h), on 127.0.0.1, over https with the
// build's test certificate authority and over plain http. Each case a client must survive can be
// switched on as a fault.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tools/publisher/demo_accounts.h"
#include "tools/publisher/publisher_data.h"
#include "tools/publisher/publisher_faults.h"
#include "tools/publisher/publisher_site.h"
#include "tools/testserver/test_server.h"

namespace orvyn::tools {

struct PublisherOptions {
  std::string dataFolder;
  std::uint16_t httpsPort = 0;  // version checks and tokens over TLS
  std::uint16_t httpPort = 0;   // the same over plain http
  std::uint16_t filesPort = 0;  // patch files (TLS unless filesOverHttp)
  bool filesOverHttp = false;
  // When set, the game check's first body line must be "<bootVersion>=" and the six boot
  // programs' hash entries of this folder, or the check is answered 400.
  std::string bootProgramsFolder;
  std::string bootVersion;
  // The pages (publisher_site.h), served over https only; none when the folder is empty.
  SiteOptions site;
};

class PublisherServer {
 public:
  static constexpr int ERROR_CODE_FAULT = 1234;
  static constexpr int ERROR_CODE_HASH_MISMATCH = 1001;

  explicit PublisherServer(PublisherOptions options);
  ~PublisherServer();
  PublisherServer(const PublisherServer&) = delete;
  PublisherServer& operator=(const PublisherServer&) = delete;

  bool Start(std::string& error);
  void Stop();

  std::uint16_t HttpsPort() const;
  std::uint16_t HttpPort() const;
  std::uint16_t FilesPort() const;
  std::string FilesBaseUrl() const;
  const PublisherData& Data() const { return m_data; }

  void SetCheckFault(CheckFault fault);
  void SetTokenStatus(int status);  // 0: normal answers
  // Appended to every token answer (a stray line end, say), and a wait before each token answer.
  void SetTokenAnswerSuffix(const std::string& suffix);
  void SetTokenDelay(std::chrono::milliseconds delay);
  // The token answer's connection is reset right after its head.
  void SetTokenReset(bool reset);
  void SetDownloadFault(const std::string& relativePath, DownloadFault fault,
                        std::uint64_t offset = 0);
  // Stalled downloads go on, and no later one stalls: a test holds a download with the stall
  // fault until what must happen while it runs has happened.
  void ReleaseDownloadStalls();

  // The latest requests each server logged (both check ports and the token service; the files
  // port), and how many they logged since the start.
  std::vector<RecordedRequest> CheckRequests() const;
  std::vector<RecordedRequest> FileRequests() const;
  std::uint64_t CheckRequestCount() const;
  std::uint64_t FileRequestCount() const;
  // The https check server, the http check server and the files server, as far as started.
  std::vector<const TestServer*> Servers() const;

  const DemoAccounts& Accounts() const { return m_accounts; }

  // The patch list body lines for patches, as the version check sends them.
  std::string PatchListLines(const std::vector<PublishedPatch>& patches) const;

 private:
  TestResponse Answer(const RecordedRequest& request);
  TestResponse AnswerSecure(const RecordedRequest& request);
  TestResponse AnswerCheck(const RecordedRequest& request,
                           const std::vector<std::string>& segments);
  TestResponse AnswerToken(const RecordedRequest& request);
  std::string ExpectedHashLine() const;
  std::string NewUniqueId();
  std::string m_expectedHashLine;  // of the boot programs as published at start

  PublisherOptions m_options;
  PublisherData m_data;
  DemoAccounts m_accounts;
  std::unique_ptr<PublisherSite> m_site;
  std::unique_ptr<TestServer> m_https;
  std::unique_ptr<TestServer> m_http;
  std::unique_ptr<TestServer> m_files;
  mutable std::mutex m_mutex;
  CheckFault m_checkFault = CheckFault::None;
  int m_tokenStatus = 0;
  std::string m_tokenSuffix;
  std::chrono::milliseconds m_tokenDelay{0};
  bool m_tokenReset = false;
  std::atomic<bool> m_stopping{false};
  std::set<std::string> m_uniqueIds;
  std::uint64_t m_counter = 0;
};

// "--fault" names of the program: check:400, check:404, check:410, check:500, check:503,
// check:302, check:quoted, check:type, check:stall, check:none, token:<status> (token:0 answers
// normally), token:crlf, token:plain (no suffix), token:delay@<ms>, token:reset, token:noreset, and
// <folder>/<file>:length|corrupt@N|stall@N|reset@N|416.
bool ApplyFaultText(PublisherServer& server, const std::string& text);

}  // namespace orvyn::tools
