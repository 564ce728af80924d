#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvyn::platform {

// Files embedded into the program at build time (see orvyn_embed_resources), addressed by
// resource type (capitals, digits and '_') and numeric id (1 to 65535). A Windows program
// carries them as the system's resources; a Linux program as tables of bytes, each made findable
// by a registration that the generated sources hold.

// One file of a Linux program's table.
struct EmbeddedResource {
  const char* type;
  int id;
  const uint8_t* data;
  size_t size;
};

// Makes a table of embedded resources findable for the life of the object (Linux).
class EmbeddedResourceRegistration {
 public:
  EmbeddedResourceRegistration(const EmbeddedResource* table, size_t count);
  ~EmbeddedResourceRegistration();
  EmbeddedResourceRegistration(const EmbeddedResourceRegistration&) = delete;
  EmbeddedResourceRegistration& operator=(const EmbeddedResourceRegistration&) = delete;

 private:
  const EmbeddedResource* m_table;
  size_t m_count;
};

// The bytes of the resource with this type (compared exactly) and id; none when the program
// carries no such resource. The bytes live as long as the program.
std::optional<std::span<const uint8_t>> FindEmbeddedResource(std::string_view type, int id);

}  // namespace orvyn::platform
