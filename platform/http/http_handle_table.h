#pragma once
// The handles a backend hands out: numbers that stand for its sessions, connections and requests.
// A number is never reused, so a stale handle is refused instead of reaching a newer object.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/http/http_platform.h"

namespace orvyn::platform {

template <typename... Objects>
class HttpHandleTable {
 public:
  using Object = std::variant<std::shared_ptr<Objects>...>;

  // An object with a `handle` member learns its number before anyone can find it.
  template <typename T>
  HttpHandle Add(std::shared_ptr<T> object) {
    std::lock_guard lock(m_mutex);
    const HttpHandle handle = ++m_next;
    if constexpr (requires { object->handle; })
      object->handle = handle;
    m_objects.emplace(handle, std::move(object));
    return handle;
  }

  // Null, with HTTP_ERROR_INVALID_HANDLE, for an unknown handle or one of another kind.
  template <typename T>
  std::shared_ptr<T> Find(HttpHandle handle) const {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(handle);
    if (it != m_objects.end()) {
      if (auto* object = std::get_if<std::shared_ptr<T>>(&it->second))
        return *object;
    }
    HttpSetLastError(HTTP_ERROR_INVALID_HANDLE);
    return nullptr;
  }

  // Removes a handle; nothing, with HTTP_ERROR_INVALID_HANDLE, for an unknown one.
  std::optional<Object> Take(HttpHandle handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(handle);
    if (it == m_objects.end()) {
      HttpSetLastError(HTTP_ERROR_INVALID_HANDLE);
      return std::nullopt;
    }
    Object object = std::move(it->second);
    m_objects.erase(it);
    return object;
  }

  std::vector<Object> TakeAll() {
    std::lock_guard lock(m_mutex);
    std::vector<Object> all;
    for (auto& [handle, object] : m_objects)
      all.push_back(std::move(object));
    m_objects.clear();
    return all;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<HttpHandle, Object> m_objects;
  HttpHandle m_next = 0;
};

}  // namespace orvyn::platform
