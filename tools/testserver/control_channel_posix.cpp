/*
 * Lets another process drive a TestServer through text lines. ServeControlChannel connects to the
 * given loopback port, then reads one command at a time, has Execute carry it out and writes the
 * answer back. Commands run strictly one after another on the calling thread. When reading or
 * writing fails the loop ends and the server is stopped.
 */
#include <charconv>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/sockets/system_socket_api.h"
#include "tools/controlline/control_line.h"
#include "tools/testserver/control_channel.h"
#include "tools/testserver/test_server_wire.h"

namespace orvyn::tools {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// from_chars leaves the value alone when it finds no number or one too large, so both read as 0;
// "12x" reads as 12.
std::uint64_t ReadNumber(std::string_view text) {
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The answer to one command: "ok ...", or "error" for a command it does not know or cannot read.
std::string Execute(TestServer& server, std::string_view line, ControlLine& channel) {
  // Splits off up to two words: `first` is the command's first argument, `after` what follows it,
  // and `rest` both together.
  const auto [command, rest] = SplitControlCommand(line);
  const auto [first, after] = SplitControlCommand(rest);

  if (command == "start") {
    // Without a number the port is 0, which lets the system choose; the answer therefore carries
    // the real port.
    if (!server.Start(static_cast<std::uint16_t>(ReadNumber(first))))
      return "error";
    return "ok " + std::to_string(server.Port());
  }
  if (command == "stop") {
    server.Stop();
    return "ok";
  }
  if (command == "response" || command == "default") {
    // "default" has no target, so its response begins at `rest` and the target decoded here is
    // ignored.
    const auto target = DecodeWireText(first);
    const auto response = DecodeTestResponse(command == "default" ? rest : after);
    if (!response || (command == "response" && !target))
      return "error";
    if (command == "default")
      server.SetDefaultResponse(*response);
    else
      server.SetResponse(*target, *response);
    return "ok";
  }
  if (command == "fileroot" || command == "private") {
    const auto text = DecodeWireText(first);
    if (!text)
      return "error";
    if (command == "fileroot")
      server.SetFileRoot(*text);
    else
      server.KeepBodyOutOfLog(*text);
    return "ok";
  }
  if (command == "release") {
    server.ReleaseStalls();
    return "ok";
  }
  if (command == "count")
    return "ok " + std::to_string(server.RequestCount());
  if (command == "wait") {
    // Blocks the channel until the count is reached or the time is up; no other command is read
    // meanwhile.
    const bool reached = server.WaitForRequests(static_cast<std::size_t>(ReadNumber(first)),
                                                std::chrono::milliseconds(ReadNumber(after)));
    return reached ? "ok 1" : "ok 0";
  }
  if (command == "requests") {
    std::uint64_t total = 0;
    // The answer gives both the total and the number of lines that follow, since the log may hold
    // fewer requests than were served.
    const auto requests = server.Requests(&total);
    // The requests follow the answer's line, one line each.
    if (!channel.WriteLine("ok " + std::to_string(total) + " " + std::to_string(requests.size())))
      return "";
    for (const auto& request : requests) {
      if (!channel.WriteLine(EncodeRecordedRequest(request)))
        return "";
    }
    return "";
  }
  return "error";
}

}  // namespace

int ServeControlChannel(TestServer& server, std::uint16_t port) {
  platform::SystemSocketApi api;
  const platform::SocketHandle socket = api.Open(0);
  if (socket == platform::INVALID_SOCKET_HANDLE)
    return 1;
  ControlLine channel(api, socket);
  if (api.Connect(socket, platform::SocketAddress::FromHostOrder(kLoopback, port)) != 0)
    return 1;
  std::string line;
  while (channel.ReadLine(line)) {
    const std::string answer = Execute(server, line, channel);
    // An empty answer means that Execute has already written its lines itself.
    if (!answer.empty() && !channel.WriteLine(answer))
      break;
  }
  server.Stop();
  return 0;
}

}  // namespace orvyn::tools
