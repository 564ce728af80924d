#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/socket/socket.h"

namespace orvyn::net::testing {

// A data callback that appends each delivery to data and, when chunks is given, its size there.
inline DataCallback CollectInto(std::string& data, std::vector<int>* chunks = nullptr) {
    return [&data, chunks](Socket*, const std::uint8_t* b, int n) {
        if (chunks != nullptr) chunks->push_back(n);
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

}  // namespace orvyn::net::testing
