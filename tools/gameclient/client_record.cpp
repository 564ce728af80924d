#include "tools/gameclient/client_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/codec/sha1_context.h"

namespace orvyn::tools {
namespace {

// Line breaks inside a value would start a new key.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  return out;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0)
      return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

ClientRecord::ClientRecord(std::string path) : m_path(std::move(path)) {}

std::string ClientRecord::SessionIdDigest(const std::string& sessionId) {
  foundation::Sha1Context context;
  context.Reset();
  context.Input(sessionId.data(), static_cast<std::uint32_t>(sessionId.size()));
  std::uint8_t digest[foundation::kSha1DigestSize];
  context.Result(digest);
  std::string hex = "sha1:";
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof(pair), "%02x", byte);
    hex += pair;
  }
  return hex;
}

bool ClientRecord::WriteStart(ClientMode mode, bool dx11, const ArgumentCheck& check) {
  if (m_path.empty())
    return true;
  std::string text = std::string("program=") + (mode == ClientMode::Trial ? "trial" : "game") +
                     "\nclient=" + (dx11 ? "dx11" : "dx9") +
                     "\nvalid=" + (check.valid ? "1" : "0") +
                     "\nproblem=" + OneLine(check.problem) + "\n";
  for (const auto& [key, value] : check.values) {
    text += "arg." + OneLine(key) + "=" +
            (key == SESSION_ID_KEY ? SessionIdDigest(value) : OneLine(value)) + "\n";
  }
  // Written beside the target and renamed over it, so a reader never sees half a record.
  const std::string temporary = m_path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), m_path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool ClientRecord::Append(const std::string& event) {
  if (m_path.empty())
    return true;
  const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool written = WriteAll(fd, "event=" + OneLine(event) + "\n");
  ::close(fd);
  return written;
}

}  // namespace orvyn::tools
