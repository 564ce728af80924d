/*
 * Runs a program through StartedProgram, whose destructor ends it if Wait gave no status within
 * the limit.
 */
#include "testsupport/run_program.h"
#include "testsupport/started_program.h"

namespace orvyn::testsupport {

int RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  StartedProgram program(argv);
  if (!program.Started())
    return -1;
  const std::optional<int> status = program.Wait(limit);
  return status.value_or(-1);
}

}  // namespace orvyn::testsupport
