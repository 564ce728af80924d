#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/socket/socket.h"
#include "net/socket/tests/sim_fixture.h"

namespace orvyn::net::testing {

// A data callback that appends each delivery to data and, when chunks is given, its size there.
inline DataCallback CollectInto(std::string& data, std::vector<int>* chunks = nullptr) {
  return [&data, chunks](Socket*, const std::uint8_t* b, int n) {
    if (chunks != nullptr)
      chunks->push_back(n);
    data.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
  };
}

// A listener of the mode, attached to the manager and listening on the port; call it inside
// ASSERT_NO_FATAL_FAILURE so a failed step ends the caller too.
inline void StartListener(std::unique_ptr<Socket>& listener, int mode, std::uint16_t port,
                          AcceptedCallback onAccepted) {
  listener = std::make_unique<Socket>(mode);
  ASSERT_EQ(listener->Create(), 0);
  listener->SetAcceptedCallback(std::move(onAccepted));
  ASSERT_EQ(listener->AttachToNetManager(), 0);
  ASSERT_EQ(listener->Listen(port), 0);
}

// A server accepted from a listener and a client of the same mode on the simulated network, each
// collecting what it receives.
class SimulatedPair : public SimulatedNet {
 protected:
  // A listener on the port; the socket it accepts becomes m_server.
  void ListenForServer(int mode, std::uint16_t port) {
    ASSERT_NO_FATAL_FAILURE(
        StartListener(m_listener, mode, port, [this](Socket*, std::unique_ptr<Socket> s) {
          m_server = std::move(s);
          m_server->SetDataCallback([this, collect = CollectInto(m_serverData, &m_serverChunks)](
                                        Socket* front, const std::uint8_t* b, int n) {
            collect(front, b, n);
            ServerReceived(n);
          });
        }));
  }
  // Called after each delivery to m_server has been collected; n is 0 at the end of the stream.
  virtual void ServerReceived(int /*n*/) {}
  // A created client that records its connect status and collects its data; not yet attached.
  void CreateClient(int mode) {
    m_client = std::make_unique<Socket>(mode);
    ASSERT_EQ(m_client->Create(), 0);
    m_client->SetConnectedCallback([this](Socket*, int status) { m_connectedStatus = status; });
    m_client->SetDataCallback(CollectInto(m_clientData, &m_clientChunks));
  }

  std::unique_ptr<Socket> m_listener, m_server, m_client;
  std::string m_serverData, m_clientData;
  std::vector<int> m_serverChunks, m_clientChunks;
  int m_connectedStatus = -1;
};

}  // namespace orvyn::net::testing
