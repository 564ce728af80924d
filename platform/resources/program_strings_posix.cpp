#include "platform/resources/program_strings.h"

#include "platform/resources/embedded_resources.h"

namespace orvyn::platform {

// The texts are ASCII: a character is a byte.
std::string LoadProgramString(int id, size_t bufferCharacters) {
  const auto text = FindEmbeddedResource("STRING", id);
  if (!text || bufferCharacters == 0)
    return {};
  std::string value(reinterpret_cast<const char*>(text->data()), text->size());
  if (value.size() > bufferCharacters - 1)
    value.resize(bufferCharacters - 1);
  return value;
}

}  // namespace orvyn::platform
