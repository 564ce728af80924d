/*
 * Keeps one process-wide list of noted calls, filled only while a flag is set. A log's constructor
 * empties the list and raises the flag, its destructor lowers the flag and empties the list, and
 * readers get copies made under the mutex.
 */
#include "platform/core/system_call_log.h"

#include <atomic>
#include <mutex>

namespace orvyn::platform {
namespace {

std::atomic<bool> g_listening{false};
std::mutex g_mutex;
std::vector<SystemCall> g_calls;

}  // namespace

void NoteSystemCall(std::string_view name, std::initializer_list<uint64_t> arguments) {
  // Tested before the lock, so a call with no listener costs one atomic load and copies nothing.
  if (!g_listening.load())
    return;
  const std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.push_back({std::string(name), std::vector<uint64_t>(arguments)});
}

SystemCallLog::SystemCallLog() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  // Also drops an entry from a thread that passed the flag test before the last log ended but
  // stored its call after that log's clear.
  g_calls.clear();
  g_listening = true;
}

SystemCallLog::~SystemCallLog() {
  g_listening = false;
  const std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
}

std::vector<SystemCall> SystemCallLog::Calls() const {
  const std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls;
}

std::vector<SystemCall> SystemCallLog::CallsOf(std::string_view name) const {
  std::vector<SystemCall> calls;
  // Calls() returns a copy that lives through the loop, so moving entries out of it leaves the
  // shared list whole.
  for (SystemCall& call : Calls()) {
    if (call.name == name)
      calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace orvyn::platform
