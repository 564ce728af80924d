/*
 * Passes the server's calls straight to the backing created at construction, so this class holds
 * no state besides that pointer. Computed here are only the pattern bytes, which follow from the
 * offset alone, and the paths of the build's certificate files.
 */
#include "tools/testserver/test_server.h"

#include "tools/testserver/test_ca_paths.h"
#include "tools/testserver/test_server_backing.h"

namespace orvyn::tools {

TestServer::TestServer(TestServerOptions options)
    : m_backing(CreateTestServerBacking(std::move(options))) {}

// Defined here because deleting the backing needs its complete type, which the class's own header
// only forward-declares.
TestServer::~TestServer() = default;

bool TestServer::Start(std::uint16_t port) {
  return m_backing->Start(port);
}

void TestServer::Stop() {
  m_backing->Stop();
}

std::uint16_t TestServer::Port() const {
  return m_backing->Port();
}

std::string TestServer::BaseUrl() const {
  return m_backing->BaseUrl();
}

void TestServer::SetResponse(const std::string& target, TestResponse response) {
  m_backing->SetResponse(target, std::move(response));
}

void TestServer::SetDefaultResponse(TestResponse response) {
  m_backing->SetDefaultResponse(std::move(response));
}

void TestServer::SetFileRoot(const std::string& root) {
  m_backing->SetFileRoot(root);
}

void TestServer::SetRequestHandler(RequestHandler handler) {
  m_backing->SetRequestHandler(std::move(handler));
}

void TestServer::ReleaseStalls() {
  m_backing->ReleaseStalls();
}

void TestServer::KeepBodyOutOfLog(const std::string& path) {
  m_backing->KeepBodyOutOfLog(path);
}

std::vector<RecordedRequest> TestServer::Requests(std::uint64_t* total) const {
  return m_backing->Requests(total);
}

std::uint64_t TestServer::RequestCount() const {
  return m_backing->RequestCount();
}

bool TestServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  return m_backing->WaitForRequests(count, timeout);
}

char TestServer::PatternByte(std::uint64_t offset) {
  // The remainder runs from 0 to 250, and the low four bits of the block number vary it from block
  // to block. Offset 256 gives 5 ^ 1 = 4 where offset 0 gives 0; the whole repeats after 251 * 16
  // = 4016 bytes.
  return static_cast<char>((offset % 251) ^ ((offset / 251) & 0x0F));
}

std::string TestServer::PatternBody(std::uint64_t size, std::uint64_t offset) {
  std::string body(size, '\0');
  // Byte i is that of offset + i, so a body made at an offset equals that slice of the longer
  // pattern.
  for (std::uint64_t i = 0; i < size; ++i)
    body[i] = PatternByte(offset + i);
  return body;
}

std::string TestCaCertificate() {
  return ORVYN_TEST_CA_DIR "/ca.pem";
}
std::string TestServerCertificate() {
  return ORVYN_TEST_CA_DIR "/server.pem";
}
std::string TestServerKey() {
  return ORVYN_TEST_CA_DIR "/server.key";
}
std::string UntrustedServerCertificate() {
  return ORVYN_TEST_CA_DIR "/untrusted.pem";
}
std::string UntrustedServerKey() {
  return ORVYN_TEST_CA_DIR "/untrusted.key";
}

}  // namespace orvyn::tools
