#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "installsupport/brixkey/brix_registry.h"
#include "installsupport/brixkey/tests/brix_registry_fixture.h"

// Values of the types the store itself never writes, put beside the product key through the
// system: the maker key holds other data then, and stays.
namespace orvyn::installsupport {
namespace {

struct ForeignValue {
  const wchar_t* name;
  DWORD type;
  std::vector<uint8_t> bytes;
};

// The maker key of the test's store, as the system's registry holds it.
std::wstring MakerKeyOf(const std::filesystem::path& base) {
  std::wstring store = base.wstring();
  std::replace(store.begin(), store.end(), L'\\', L'/');
  return L"Software\\halcyon-registry\\" + store + L"\\HKLM\\SOFTWARE\\Kestrel";
}

TEST_F(BrixRegistryTest, AValueOfAnyTypeKeepsTheMakerKey) {
  const ForeignValue values[] = {
      {L"Blob", REG_BINARY, {1, 2, 3}},
      {L"Where", REG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0, 0}},
      {L"List", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {L"Big", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
      {L"", REG_NONE, {}},
  };
  for (const ForeignValue& value : values) {
    SCOPED_TRACE(value.type);
    RemoveKeyTree("SOFTWARE\\Kestrel");
    ASSERT_EQ(CreateBrixRegistry(*m_registry, "HALCYON - Tidewake"), 1);
    HKEY maker = nullptr;
    ASSERT_EQ(
        ::RegOpenKeyExW(HKEY_CURRENT_USER, MakerKeyOf(m_base).c_str(), 0, KEY_SET_VALUE, &maker),
        ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(maker, value.name, 0, value.type, value.bytes.data(),
                               static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS);
    ::RegCloseKey(maker);

    EXPECT_EQ(DeleteBrixRegistry(*m_registry, "HALCYON - Tidewake"), 0);
    EXPECT_FALSE(Exists(kProduct));
    EXPECT_TRUE(Exists("SOFTWARE\\Kestrel"));
  }
}

}  // namespace
}  // namespace orvyn::installsupport
