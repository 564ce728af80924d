#pragma once
// Environment values as the suite's UTF-8 text. Windows keeps the environment in wide text, and
// its narrow view (getenv) is in the ANSI code page, which cannot hold every name a user or a
// folder may have.
#include <optional>
#include <string>

namespace orvyn::platform {

// Nothing when the name is not set.
std::optional<std::string> GetEnvironmentValue(const char* name);
// Sets the value for this process and the programs it starts afterwards. On Windows an empty
// value removes the name, as the system's own environment cannot hold an empty one.
bool SetEnvironmentValue(const char* name, const std::string& value);

}  // namespace orvyn::platform
