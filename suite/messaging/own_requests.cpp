/*
 * Keeps one process-wide table, guarded by a mutex, of the addresses that senders are waiting on,
 * keyed by message number and address. An OwnRequest enters its key as not taken and erases it
 * when it is destroyed; TakeOwnRequest marks the entry as taken, so a second take gives null. The
 * token functions use the same table with the address of a local variable as the key.
 */
#include "suite/messaging/own_requests.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/ui/send_message.h"

namespace orvyn::suite {
namespace {

struct LiveRequests {
  std::mutex lock;
  // By message and address: whether the window has taken it.
  std::map<std::pair<uint32_t, const void*>, bool> taken;
};

LiveRequests& Table() {
  static LiveRequests table;
  return table;
}

}  // namespace

OwnRequest::OwnRequest(uint32_t message, const void* request)
    : m_message(message), m_request(request) {
  LiveRequests& table = Table();
  const std::lock_guard<std::mutex> hold(table.lock);
  table.taken[{m_message, m_request}] = false;
}

OwnRequest::~OwnRequest() {
  LiveRequests& table = Table();
  const std::lock_guard<std::mutex> hold(table.lock);
  table.taken.erase({m_message, m_request});
}

const void* TakeOwnRequest(uint32_t message, platform::WParam wParam) {
  const void* request = reinterpret_cast<const void*>(static_cast<uintptr_t>(wParam));
  LiveRequests& table = Table();
  const std::lock_guard<std::mutex> hold(table.lock);
  const auto found = table.taken.find({message, request});
  if (found == table.taken.end() || found->second)
    return nullptr;
  // The mark is set under the same lock as the lookup, so of two takers at once just one gets the
  // request.
  found->second = true;
  return request;
}

platform::LResult SendWithOwnToken(platform::WindowHandle window, uint32_t message,
                                   platform::WParam wParam) {
  // Only the address counts, not the value: it is unique while this call runs, so sends from
  // several threads have different keys.
  const char token = 0;
  const OwnRequest live(message, &token);
  return platform::SendMessage(window, message, wParam, reinterpret_cast<platform::LParam>(&token));
}

bool TakeOwnToken(uint32_t message, platform::LParam lParam) {
  return TakeOwnRequest(message, static_cast<platform::WParam>(lParam)) != nullptr;
}

}  // namespace orvyn::suite
