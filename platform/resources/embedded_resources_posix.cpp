/*
 * Keeps one process-wide list of resource tables, which registration objects join and leave, and
 * searches it by type and id. The constructor, the destructor and the lookup take the same mutex
 * around the list. Only a table's address and count are stored, so the table must outlive its
 * registration.
 */
#include "platform/resources/embedded_resources.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace orvyn::platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<const EmbeddedResource*, size_t>> tables;
};

// Built on first use, so registrations made during static initialisation of other files work
// in any order.
Registry& GetRegistry() {
  // A static registration's constructor finishes after this object is built, so at exit its
  // destructor runs while the registry still exists.
  static Registry registry;
  return registry;
}

}  // namespace

EmbeddedResourceRegistration::EmbeddedResourceRegistration(const EmbeddedResource* table,
                                                           size_t count)
    : m_table(table), m_count(count) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.tables.emplace_back(table, count);
}

EmbeddedResourceRegistration::~EmbeddedResourceRegistration() {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto& tables = registry.tables;
  tables.erase(std::remove(tables.begin(), tables.end(), std::make_pair(m_table, m_count)),
               tables.end());
}

std::optional<std::span<const uint8_t>> FindEmbeddedResource(std::string_view type, int id) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Tables are searched in registration order and the first match wins, so a later duplicate stays
  // hidden.
  for (const auto& [table, count] : registry.tables) {
    for (size_t i = 0; i < count; ++i) {
      const EmbeddedResource& resource = table[i];
      if (resource.id == id && type == resource.type) {
        return std::span<const uint8_t>(resource.data, resource.size);
      }
    }
  }
  return std::nullopt;
}

}  // namespace orvyn::platform
