#include "sysinfo/probes/wrapper_probe.h"
#include "sysinfo/testing/text_of.h"

#include <gtest/gtest.h>

#include <string>

namespace orvyn::sysinfo {
namespace {

using testing::Text;

class PresentWrapper : public platform::WrapperEntryPoints {
 public:
  int32_t IsTransgaming() override { return 1; }
  std::optional<platform::WrapperSystemInfo> TGGetSystemInfo() override {
    return platform::WrapperSystemInfo{"Model1,1", 10, 9, "5", "(13F34)", 64};
  }
  int32_t TGGetMTGL() override { return 1; }
};

TEST(QueryWrapperFacts, OnlyWhenTheWrapperIsThere) {
  platform::WrapperEntryPoints absent;
  EXPECT_FALSE(QueryWrapperFacts(absent));
  PresentWrapper present;
  auto mac = QueryWrapperFacts(present);
  ASSERT_TRUE(mac);
  ASSERT_TRUE(mac->systemInfo);
  EXPECT_EQ(Text(mac->systemInfo->model), "Model1,1");
  EXPECT_FALSE(mac->version);
  EXPECT_TRUE(mac->mtgl);
  EXPECT_FALSE(mac->statusReport);
}

}  // namespace
}  // namespace orvyn::sysinfo
