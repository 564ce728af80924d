#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvyn::platform {

// One file embedded into the program at build time (see orvyn_embed_resources), addressed by
// resource type and numeric id.
struct EmbeddedResource {
  const char* type;
  int id;
  const uint8_t* data;
  size_t size;
};

// Makes a table of embedded resources findable for the life of the object; the generated
// sources hold one as a static.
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
