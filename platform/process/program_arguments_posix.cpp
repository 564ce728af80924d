/*
 * Copies the first argc entries of argv byte for byte, encoding unchecked.
 */
#include "platform/process/program_arguments.h"

namespace orvyn::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace orvyn::platform
