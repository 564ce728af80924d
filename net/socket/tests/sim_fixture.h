/*
 * Gives tests a network and a clock held in memory, so that timeouts pass without real waiting and
 * sent datagrams can be examined afterwards. Run drives the manager and the clock together, and
 * RunUntil builds on it to wait for a condition. Connection states are recorded from SetUp on and
 * read through TraceOf.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "net/socket/net_manager.h"
#include "net/socket/reliable_udp_connection.h"
#include "net/socket/reliable_udp_manager.h"
#include "net/socket/reliable_udp_packet.h"
#include "net/socket/socket.h"
#include "platform/sockets/net_clock.h"
#include "platform/sockets/simulated_network.h"

namespace orvyn::net::testing {

// Simulated network and time, with the process-wide manager started for the test.
class SimulatedNet : public ::testing::Test {
 protected:
  // The simulated network goes in before the manager starts, so the manager never begins on
  // another one. The fixed seed keeps runs repeatable.
  void SetUp() override {
    platform::SetSocketApi(&m_net);
    NetManager::Startup();
    NetManager::Instance()->GetReliableUdpManager()->Seed(12345);
    SetStateTraceObserver([this](const void* c, int state) { m_traces[c].push_back(state); });
  }
  void TearDown() override {
    // The observer holds this fixture's pointer, so it is removed before the fixture goes away.
    SetStateTraceObserver(nullptr);
    NetManager::Shutdown();
    platform::SetSocketApi(nullptr);
  }

  // One pump per simulated millisecond.
  void Run(std::uint32_t ms) {
    for (std::uint32_t i = 0; i < ms; ++i) {
      NetManager::Instance()->Update();
      m_clock.Advance(1);
    }
  }
  // The condition is tested before each pump, so one that already holds costs no time, and once
  // more after the last.
  bool RunUntil(const std::function<bool()>& done, std::uint32_t maxMs) {
    for (std::uint32_t i = 0; i < maxMs; ++i) {
      if (done())
        return true;
      Run(1);
    }
    return done();
  }
  std::uint32_t Now() { return m_clock.TickMs(); }

  // Datagrams sent so far that decode as connection packets.
  struct SentPacket {
    std::uint32_t tick;
    std::uint16_t fromPort;
    std::uint16_t toPort;
    PacketHolder packet;
  };
  std::vector<SentPacket> SentPackets() const {
    std::vector<SentPacket> out;
    for (const auto& d : m_net.SentLog()) {
      if (PacketHolder p = DecodePacket(d.bytes.data(), d.bytes.size(), d.from)) {
        out.push_back({d.deliverAtMs, d.from.PortHostOrder(), d.to.PortHostOrder(), p});
      }
    }
    return out;
  }
  std::vector<int> TraceOf(const Socket& front) const {
    auto it = m_traces.find(front.GetConnection().get());
    return it == m_traces.end() ? std::vector<int>{} : it->second;
  }

  platform::FakeNetClock m_clock;
  // Must stay below m_clock, which it refers to: members are built in this order and destroyed in
  // reverse.
  platform::ScopedNetClock m_useClock{m_clock};
  platform::SimulatedNetwork m_net;
  std::map<const void*, std::vector<int>> m_traces;
};

}  // namespace orvyn::net::testing
