// The install threads prefer the first processor and keep to it.
#include <gtest/gtest.h>

#include <functional>

#include "patch/engine/patch_install_manager.h"
#include "patch/engine/patch_installer.h"
#include "testsupport/first_processor_check.h"

namespace orvyn::patch {
namespace {

// The worker's start-up step, run on a thread of the test's own.
template <typename Worker>
struct StartUpOf : Worker {
  using Worker::Init;
  using Worker::Worker;
};

TEST(InstallThreads, PreferAndKeepToTheFirstProcessor) {
  PatchInstallManager owner;
  const struct {
    const char* name;
    std::function<bool()> init;
  } cases[] = {
      {"PatchInstaller", [] { return StartUpOf<PatchInstaller>().Init(); }},
      {"PatchInstallImpl", [&] { return StartUpOf<PatchInstallImpl>(owner).Init(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ExpectStartUpKeepsToTheFirstProcessor(c.init);
  }
}

}  // namespace
}  // namespace orvyn::patch
