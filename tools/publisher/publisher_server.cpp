/*
 * Plays a patch publisher with three local servers: a TLS one and a plain one answer version
 * checks and token requests, and a third serves the patch files. Start loads the patch table, the
 * expected boot hash line and the optional site before it opens a port, because the request
 * handlers read them without a lock. A game check hands out a unique id, which a token request
 * must bring back to get a patch URL with a token. Check and token faults and the ids are shared
 * under m_mutex; download faults are stored in the files server as prepared responses.
 */
#include "tools/publisher/publisher_server.h"

#include <optional>
#include <thread>

#include "tools/testserver/served_file.h"

namespace orvyn::tools {

namespace {

constexpr const char* kBoundary = "orvyn-patch-list-3f9c";

// The order counts: ExpectedHashLine joins the entries in it, and AnswerCheck compares the whole
// line, so a client must list its programs in the same order.
const char* const kBootPrograms[] = {"orvynboot.exe",     "orvynboot64.exe",
                                     "orvynlauncher.exe", "orvynlauncher64.exe",
                                     "orvynupdater.exe",  "orvynupdater64.exe"};

// The leading slash opens no segment of its own, but a trailing one leaves an empty last segment:
// "/a/" gives "a" and "".
std::vector<std::string> SplitTarget(const std::string& target) {
  std::vector<std::string> segments;
  std::size_t start = target.empty() || target[0] != '/' ? 0 : 1;
  while (start <= target.size()) {
    std::size_t end = target.find('/', start);
    if (end == std::string::npos)
      end = target.size();
    segments.push_back(target.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// Names are compared exactly, case included, and the first match wins. The pointer leads into the
// request and lives no longer than it.
const std::string* FindHeader(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name)
      return &value;
  }
  return nullptr;
}

TestResponse Status(int status, const std::string& reason) {
  TestResponse answer;
  answer.status = status;
  answer.reason = reason;
  return answer;
}

// The expansion lines of a game check's body: every line after the first of the form
// "<name>\t<version>".
std::vector<std::pair<std::string, std::string>> ExpansionLines(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> lines;
  // Starting at the first newline skips the hash line. At each turn `at` is the newline before the
  // line to read, so "h\nex1\t5\n" gives the pair "ex1" and "5" and then stops, as nothing follows
  // the last newline.
  std::size_t at = body.find('\n');
  while (at != std::string::npos && at + 1 < body.size()) {
    const std::size_t end = body.find('\n', at + 1);
    const std::string line = body.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    const std::size_t tab = line.find('\t');
    // Lines without a tab or with an empty name are passed over and do not fail the check.
    if (tab != std::string::npos && tab > 0)
      lines.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    at = end;
  }
  return lines;
}

}  // namespace

PublisherServer::PublisherServer(PublisherOptions options) : m_options(std::move(options)) {}

PublisherServer::~PublisherServer() {
  Stop();
}

bool PublisherServer::Start(std::string& error) {
  if (!m_data.Load(m_options.dataFolder, error))
    return false;
  if (!m_options.bootProgramsFolder.empty()) {
    m_expectedHashLine = ExpectedHashLine();
    // An empty line can only mean failure, since a complete one holds at least the '='.
    if (m_expectedHashLine.empty()) {
      error = "cannot hash the boot programs of " + m_options.bootProgramsFolder;
      return false;
    }
  }
  if (!m_options.site.folder.empty()) {
    m_site = std::make_unique<PublisherSite>(m_options.site, m_accounts);
    if (!m_site->Check(error))
      return false;
  }
  auto handler = [this](const RecordedRequest& request) {
    return std::optional<TestResponse>(Answer(request));
  };
  TestServerOptions tls;
  tls.tls = true;
  m_https = std::make_unique<TestServer>(tls);
  m_http = std::make_unique<TestServer>();
  // Only the TLS server goes through AnswerSecure, so the site's pages are not offered on the
  // plain port.
  m_https->SetRequestHandler([this](const RecordedRequest& request) {
    return std::optional<TestResponse>(AnswerSecure(request));
  });
  // Logged requests can be read back through CheckRequests; the bodies of sign-in requests stay
  // out of them.
  m_https->KeepBodyOutOfLog(PublisherSite::SignInPath());
  m_http->SetRequestHandler(handler);
  TestServerOptions fileOptions;
  fileOptions.tls = !m_options.filesOverHttp;
  m_files = std::make_unique<TestServer>(fileOptions);
  m_files->SetFileRoot(m_options.dataFolder);
  // When a later port fails, the servers already started keep running until Stop or the destructor
  // ends them.
  if (!m_https->Start(m_options.httpsPort)) {
    error = "cannot listen on the https port";
    return false;
  }
  if (!m_http->Start(m_options.httpPort)) {
    error = "cannot listen on the http port";
    return false;
  }
  if (!m_files->Start(m_options.filesPort)) {
    error = "cannot listen on the files port";
    return false;
  }
  return true;
}

void PublisherServer::Stop() {
  // Set before the servers stop, so that a handler waiting out a token delay sees it at its next 5
  // ms step and returns.
  m_stopping.store(true);
  if (m_https)
    m_https->Stop();
  if (m_http)
    m_http->Stop();
  if (m_files)
    m_files->Stop();
}

std::uint16_t PublisherServer::HttpsPort() const {
  return m_https ? m_https->Port() : 0;
}
std::uint16_t PublisherServer::HttpPort() const {
  return m_http ? m_http->Port() : 0;
}
std::uint16_t PublisherServer::FilesPort() const {
  return m_files ? m_files->Port() : 0;
}
std::string PublisherServer::FilesBaseUrl() const {
  return m_files ? m_files->BaseUrl() : std::string();
}

void PublisherServer::SetCheckFault(CheckFault fault) {
  // The handlers copy the settings once under this same lock, so a change counts from the next
  // request on and does not alter one that has already taken its copy.
  std::lock_guard lock(m_mutex);
  m_checkFault = fault;
}

void PublisherServer::SetTokenStatus(int status) {
  std::lock_guard lock(m_mutex);
  m_tokenStatus = status;
}

void PublisherServer::SetTokenAnswerSuffix(const std::string& suffix) {
  std::lock_guard lock(m_mutex);
  m_tokenSuffix = suffix;
}

void PublisherServer::SetTokenDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(m_mutex);
  m_tokenDelay = delay;
}

void PublisherServer::SetTokenReset(bool reset) {
  std::lock_guard lock(m_mutex);
  m_tokenReset = reset;
}

// Builds a complete response and stores it for the path, so the files server must exist, which
// Start sees to. None also stores a response, one that serves the file as it is, and in this way
// replaces an earlier fault.
void PublisherServer::SetDownloadFault(const std::string& relativePath, DownloadFault fault,
                                       std::uint64_t offset) {
  TestResponse response;
  // Served from below the data folder, never through a link, as the files port serves it.
  response.bodyRoot = m_options.dataFolder;
  response.bodyFile = relativePath;
  response.honourRanges = true;
  response.headers.emplace_back("Content-Type", "application/octet-stream");
  switch (fault) {
    case DownloadFault::None:
      break;
    case DownloadFault::WrongLength: {
      // The extra byte cannot come from the file, so the content is read into memory and sent as
      // an inline body: 1,000 bytes go out as 1,001. If the file cannot be read, the body is the
      // "!" alone.
      std::string bytes;
      if (auto file = OpenServedFile(m_options.dataFolder, relativePath)) {
        std::uint64_t size = 0;
        if (file->GetSize(size) == 0)
          bytes = ReadServedBytes(*file, 0, static_cast<std::size_t>(size));
      }
      response.bodyFile.clear();
      response.body = bytes + "!";
      break;
    }
    case DownloadFault::CorruptBlock:
      response.corruptOffset = offset;
      break;
    case DownloadFault::Stall:
      response.stallAfter = offset;
      break;
    case DownloadFault::Reset:
      response.resetAfter = offset;
      break;
    case DownloadFault::RangeNotSatisfiable:
      // Starts afresh to drop the file, the range handling and the content type set above.
      response = TestResponse{};
      response.status = 416;
      response.reason = "Range Not Satisfiable";
      break;
  }
  // The key is the part of the patch URL after the base URL, just as PatchListLines writes it.
  m_files->SetResponse("/" + relativePath, response);
}

void PublisherServer::ReleaseDownloadStalls() {
  m_files->ReleaseStalls();
}

std::vector<RecordedRequest> PublisherServer::CheckRequests() const {
  // The TLS server's requests come first, then the plain server's; the joined list is not in order
  // of time across the two.
  auto requests = m_https ? m_https->Requests() : std::vector<RecordedRequest>();
  if (m_http) {
    auto more = m_http->Requests();
    requests.insert(requests.end(), more.begin(), more.end());
  }
  return requests;
}

std::vector<RecordedRequest> PublisherServer::FileRequests() const {
  return m_files ? m_files->Requests() : std::vector<RecordedRequest>();
}

std::uint64_t PublisherServer::CheckRequestCount() const {
  return (m_https ? m_https->RequestCount() : 0) + (m_http ? m_http->RequestCount() : 0);
}

std::uint64_t PublisherServer::FileRequestCount() const {
  return m_files ? m_files->RequestCount() : 0;
}

// Servers not yet created are left out, so the list is empty before Start. The pointers stay owned
// by this object.
std::vector<const TestServer*> PublisherServer::Servers() const {
  std::vector<const TestServer*> servers;
  for (const auto* server : {m_https.get(), m_http.get(), m_files.get()}) {
    if (server != nullptr)
      servers.push_back(server);
  }
  return servers;
}

std::string PublisherServer::PatchListLines(const std::vector<PublishedPatch>& patches) const {
  // A patch of 1,000 bytes starts its line with 1000, 2000, 1 and 1: the space is put at twice the
  // size and both unit counts are fixed. The URL at the end is what AnswerToken expects back as
  // the request body.
  std::string lines;
  for (const auto& patch : patches) {
    // size, space bytes, two counts of 4,096-byte units, version, text, block size, hashes, URL
    lines += std::to_string(patch.size) + "\t" + std::to_string(patch.size * 2) + "\t1\t1\t" +
             patch.version + "\t" + patch.relativePath + "\t" + std::to_string(patch.blockSize) +
             "\t" + patch.hashList + "\t" + FilesBaseUrl() + "/" + patch.relativePath + "\r\n";
  }
  return lines;
}

std::string PublisherServer::NewUniqueId() {
  std::lock_guard lock(m_mutex);
  // The counter alone makes ids differ within one server; the number after the 'x' comes from the
  // object's address and lies between 0 and 99990. Ids are not removed after use, so one id serves
  // for the tokens of several patches.
  std::string id = "u" + std::to_string(++m_counter) + "x" +
                   std::to_string(reinterpret_cast<std::uintptr_t>(this) % 99991);
  m_uniqueIds.insert(id);
  return id;
}

// The line reads "<version>=<name>/<size>/<sha1>,<name>/<size>/<sha1>" and so on. One unreadable
// program empties the whole result, which makes Start fail.
std::string PublisherServer::ExpectedHashLine() const {
  std::string line = m_options.bootVersion + "=";
  for (std::size_t i = 0; i < std::size(kBootPrograms); ++i) {
    std::string entry;
    if (!PublisherData::FileHashEntry(m_options.bootProgramsFolder + "/" + kBootPrograms[i], entry))
      return std::string();
    if (i > 0)
      line += ",";
    line += entry;
  }
  return line;
}

TestResponse PublisherServer::AnswerSecure(const RecordedRequest& request) {
  if (m_site) {
    // Without an answer from the site the request falls through to the patch routes, so both share
    // the TLS port.
    if (auto page = m_site->Answer(request, m_https->Port()))
      return std::move(*page);
  }
  return Answer(request);
}

TestResponse PublisherServer::Answer(const RecordedRequest& request) {
  // The query is cut off for this comparison; without a '?' the search gives npos and the whole
  // target is kept.
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (path == "/gen_token")
    return AnswerToken(request);
  const auto segments = SplitTarget(request.target);
  // "/x/win32/game/1.0" gives the repository "game" and the version "1.0". The first segment is
  // not looked at, and fewer than four end in 404.
  if (segments.size() >= 4 && segments[1] == "win32")
    return AnswerCheck(request, segments);
  return Status(404, "Not Found");
}

TestResponse PublisherServer::AnswerCheck(const RecordedRequest& request,
                                          const std::vector<std::string>& segments) {
  const std::string& repository = segments[2];
  const std::string& version = segments[3];
  // The method alone tells the two checks apart. Other methods skip the hash line, get no unique
  // id and have no expansions looked up.
  const bool game = request.method == "POST";
  CheckFault fault;
  {
    // The lock ends with this block, because NewUniqueId below takes it again.
    std::lock_guard lock(m_mutex);
    fault = m_checkFault;
  }
  // Faults that are a plain status answer before the request is examined, so they also hit a
  // malformed check. Stall and the two content type faults pass through the default case and act
  // further down.
  switch (fault) {
    case CheckFault::BadRequest:
      return Status(400, "Bad Request");
    case CheckFault::NotFound:
      return Status(404, "Not Found");
    case CheckFault::Gone:
      return Status(410, "Gone");
    case CheckFault::Redirect: {
      auto answer = Status(302, "Found");
      // A redirect from https to http: the programs do not follow it, and the request fails.
      answer.headers.emplace_back("Location", "http://127.0.0.1/elsewhere");
      return answer;
    }
    case CheckFault::ServerError: {
      auto answer = Status(500, "Internal Server Error");
      answer.headers.emplace_back("X-Patch-Error-Code", std::to_string(ERROR_CODE_FAULT));
      return answer;
    }
    case CheckFault::ServerException: {
      auto answer = Status(503, "Service Unavailable");
      answer.headers.emplace_back("X-Patch-Error-Code", std::to_string(ERROR_CODE_FAULT));
      answer.headers.emplace_back("X-Patch-Error-Name", "ZUL Exception");
      return answer;
    }
    default:
      break;
  }
  if (game) {
    const std::string* hashCheck = FindHeader(request, "X-Hash-Check");
    // A body without a newline counts as the first line as a whole.
    const std::string firstLine = request.body.substr(0, request.body.find('\n'));
    // The header is required in each game check, but the hash line is compared only when a boot
    // programs folder was given, as there is nothing to compare with otherwise.
    if (hashCheck == nullptr || *hashCheck != "enabled" ||
        (!m_options.bootProgramsFolder.empty() && firstLine != m_expectedHashLine)) {
      auto answer = Status(400, "Bad Request");
      answer.headers.emplace_back("X-Patch-Error-Code", std::to_string(ERROR_CODE_HASH_MISMATCH));
      return answer;
    }
  }
  TestResponse answer;
  // The id goes out even when no patch is needed, and also with a stalled answer.
  if (game)
    answer.headers.emplace_back("X-Patch-Unique-Id", NewUniqueId());
  if (fault == CheckFault::Stall) {
    // A body is announced so that the client waits for it.
    answer.body = "\r\n";
    // Silence begins at body byte 0: the head arrives, the body does not.
    answer.stallAfter = 0;
    return answer;
  }
  auto needed = m_data.Needed(repository, version);
  // The game check's body names each installed expansion after the hash line, as
  // "<name>\t<version>"; an expansion's patches come after the game's, under the repository of its
  // name.
  if (game) {
    // A name the patch list does not know adds nothing. Appending keeps the game's patches in
    // front and the expansions in the order of the body.
    for (const auto& [name, installed] : ExpansionLines(request.body)) {
      const auto more = m_data.Needed(name, installed);
      needed.insert(needed.end(), more.begin(), more.end());
    }
  }
  // No patches means up to date: the answer has no body and none of the patch list headers.
  if (needed.empty())
    return answer;
  answer.headers.emplace_back("X-Patch-Module", "ZiPatch");
  std::string boundary = kBoundary;
  // These faults change only the Content-Type header. The body below uses the same unquoted
  // boundary in each case, so a client is tested on how it reads the header.
  if (fault == CheckFault::QuotedBoundary) {
    answer.headers.emplace_back("Content-Type",
                                std::string("multipart/mixed; boundary=\"") + kBoundary + "\"");
  } else if (fault == CheckFault::OtherContentType) {
    answer.headers.emplace_back("Content-Type", "text/plain");
  } else {
    answer.headers.emplace_back("Content-Type",
                                std::string("multipart/mixed; boundary=") + kBoundary);
  }
  // The body has a single part: the delimiter, the part's header, a blank line and the list. The
  // delimiter with "--" behind it closes the body.
  answer.body = "--" + boundary + "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                PatchListLines(needed) + "\r\n--" + boundary + "--\r\n";
  return answer;
}

TestResponse PublisherServer::AnswerToken(const RecordedRequest& request) {
  if (request.method != "POST")
    return Status(405, "Method Not Allowed");
  int tokenStatus;
  bool known;
  std::string suffix;
  std::chrono::milliseconds delay;
  bool reset;
  const std::string* id = FindHeader(request, "X-Patch-Unique-Id");
  {
    // Settings and id are read together under one lock, which is released before the delay; held
    // through it, the lock would block checks and fault changes for that long.
    std::lock_guard lock(m_mutex);
    tokenStatus = m_tokenStatus;
    known = id != nullptr && m_uniqueIds.count(*id) > 0;
    suffix = m_tokenSuffix;
    delay = m_tokenDelay;
    reset = m_tokenReset;
  }
  // Waits in short steps so a stopping server never hangs on it.
  for (const auto end = std::chrono::steady_clock::now() + delay;
       std::chrono::steady_clock::now() < end && !m_stopping.load();) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Comes before the id and the URL are judged, so the fault status goes to every POST whatever it
  // holds. 0 turns it off.
  if (tokenStatus != 0)
    return Status(tokenStatus, "Token Fault");
  if (!known)
    return Status(403, "Forbidden");
  const std::string prefix = FilesBaseUrl() + "/";
  // The body must be exactly a URL from the patch list. A foreign base URL fails the prefix test,
  // and anything appended to the path makes Find miss it.
  if (request.body.compare(0, prefix.size(), prefix) != 0 ||
      m_data.Find(request.body.substr(prefix.size())) == nullptr) {
    return Status(404, "Not Found");
  }
  TestResponse answer;
  // The header pointer is not null here, since an id is known only when the header is present. The
  // id itself serves as the token.
  answer.body = request.body + "?token=" + *id + suffix;
  if (reset)
    answer.resetAfter = 0;
  return answer;
}

// The order of the tests matters. The fixed token words and the delay form come before the general
// "token:" form, which takes a number and would refuse them. That form returns in either case, so
// only other texts reach the download part.
bool ApplyFaultText(PublisherServer& server, const std::string& text) {
  if (const auto check = ParseCheckFault(text)) {
    server.SetCheckFault(*check);
    return true;
  }
  if (text == "token:reset" || text == "token:noreset") {
    server.SetTokenReset(text == "token:reset");
    return true;
  }
  if (text == "token:crlf" || text == "token:plain") {
    server.SetTokenAnswerSuffix(text == "token:crlf" ? "\r\n" : "");
    return true;
  }
  if (text.rfind("token:delay@", 0) == 0) {
    // 12 is the length of "token:delay@", so "token:delay@250" leaves "250".
    const auto delay = ParseFaultNumber(text.substr(12));
    if (!delay)
      return false;
    server.SetTokenDelay(std::chrono::milliseconds(*delay));
    return true;
  }
  if (text.rfind("token:", 0) == 0) {
    const auto status = ParseFaultNumber(text.substr(6));
    // 0 restores normal answers; otherwise only 100 to 599 pass, so "token:403" is taken and
    // "token:99" is refused.
    if (!status || (*status != 0 && (*status < 100 || *status > 599)))
      return false;
    server.SetTokenStatus(static_cast<int>(*status));
    return true;
  }
  // The last colon separates path and word. "p/a.patch:stall@1048576" gives the path "p/a.patch"
  // and, after the '@' is handled, the word "stall" with offset 1048576.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos)
    return false;
  const std::string path = text.substr(0, colon);
  std::string kind = text.substr(colon + 1);
  std::uint64_t offset = 0;
  if (const auto at = kind.find('@'); at != std::string::npos) {
    const auto number = ParseFaultNumber(kind.substr(at + 1));
    if (!number)
      return false;
    // The offset is read before the word is cut, as the cut removes its digits. Without an '@' it
    // stays 0.
    offset = *number;
    kind.resize(at);
  }
  const auto fault = ParseDownloadFaultWord(kind);
  // Only a path in the patch list can get a fault, so a mistyped one is refused and no response is
  // stored for it.
  if (!fault || server.Data().Find(path) == nullptr)
    return false;
  server.SetDownloadFault(path, *fault, offset);
  return true;
}

}  // namespace orvyn::tools
