#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/system_call_log.h"
#include "platform/system/known_folders.h"
#include "platform/system/locale.h"
#include "platform/system/registry.h"
#include "platform/system/system_version.h"
#include "testsupport/temp_folder.h"

#include <windows.h>

namespace orvyn::platform {
namespace {

// The ANSI call answers the major version that the wide one does (Wine's configured system), with
// a record of the ANSI size: a record of another size is refused.
TEST(SystemVersion, TheMajorVersionComesFromTheAnsiCall) {
  platform::SystemCallLog log;
  const std::optional<int> major = ReadSystemMajorVersion();
  const std::optional<SystemVersion> wide = ReadSystemVersion();
  ASSERT_TRUE(major);
  ASSERT_TRUE(wide);
  EXPECT_EQ(*major, static_cast<int>(wide->major));
  EXPECT_EQ(log.CallsOf("GetVersionExA"),
            (std::vector<SystemCall>{{"GetVersionExA", {sizeof(OSVERSIONINFOA)}}}));
}

// A key of the machine's registry that only this test uses, removed with what it holds at the
// end (the Wine prefix is shared by the tests of the build).
class MachineKey {
 public:
  MachineKey()
      : m_path("SOFTWARE\\orvyn-registry-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
               std::to_string(::GetTickCount64())) {}
  ~MachineKey() {
    for (const RegistryView view : {RegistryView::Bits32, RegistryView::Bits64})
      Registry::Default().InView(view).DeleteKey(RegistryRoot::LocalMachine, m_path);
  }
  const std::string& Path() const { return m_path; }

 private:
  const std::string m_path;
};

// HKEY_LOCAL_MACHINE\SOFTWARE has a 32-bit and a 64-bit view; a program's own is the one of its
// word size (a 32-bit program runs under WOW64).
TEST(SystemRegistry, TheViewsOfTheMachinesSoftwareAreApart) {
  const MachineKey key;
  const bool is64 = sizeof(void*) == 8;
  Registry native = Registry::Default();
  Registry other = native.InView(is64 ? RegistryView::Bits32 : RegistryView::Bits64);
  const Registry own = native.InView(is64 ? RegistryView::Bits64 : RegistryView::Bits32);
  ASSERT_TRUE(other.WriteDword(RegistryRoot::LocalMachine, key.Path(), "Language", 2));
  EXPECT_EQ(other.ReadDword(RegistryRoot::LocalMachine, key.Path(), "Language"), 2u);
  EXPECT_FALSE(own.KeyExists(RegistryRoot::LocalMachine, key.Path()));
  EXPECT_FALSE(native.ReadDword(RegistryRoot::LocalMachine, key.Path(), "Language"));

  ASSERT_TRUE(native.WriteDword(RegistryRoot::LocalMachine, key.Path(), "Language", 4));
  EXPECT_EQ(own.ReadDword(RegistryRoot::LocalMachine, key.Path(), "Language"), 4u);
  EXPECT_EQ(other.ReadDword(RegistryRoot::LocalMachine, key.Path(), "Language"), 2u);
}

// Values written here are read by the system's own calls as the types they were written as.
TEST(SystemRegistry, ValuesAreTheSystemsOwnTypes) {
  const MachineKey key;
  Registry registry = Registry::Default();
  ASSERT_TRUE(registry.WriteDword(RegistryRoot::LocalMachine, key.Path(), "Region", 0xFFFFFFFEu));
  ASSERT_TRUE(
      registry.WriteString(RegistryRoot::LocalMachine, key.Path(), "Path", "C:\\Sp\xC3\xA9l"));
  const std::wstring path = std::wstring(key.Path().begin(), key.Path().end());
  DWORD number = 0;
  DWORD size = sizeof number;
  ASSERT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"Region", RRF_RT_REG_DWORD, nullptr,
                           &number, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 0xFFFFFFFEu);
  wchar_t text[32] = {};
  size = sizeof text;
  ASSERT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"Path", RRF_RT_REG_SZ, nullptr, text,
                           &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(text), L"C:\\Sp\u00e9l");
}

TEST(KnownFoldersTest, TheDocumentsFolderIsTheUsersOwn) {
  const std::optional<std::string> documents = GetDocumentsFolder();
  ASSERT_TRUE(documents);
  const std::filesystem::path path(std::u8string(documents->begin(), documents->end()));
  EXPECT_TRUE(path.is_absolute()) << *documents;
  EXPECT_TRUE(std::filesystem::is_directory(path)) << *documents;
}

TEST(KnownFoldersTest, VolumesAreNamedByTheirFileSystem) {
  testsupport::TempFolder folder{"volume-test"};
  const std::optional<std::string> name = GetVolumeFileSystemName(folder.Root());
  ASSERT_TRUE(name);
  EXPECT_FALSE(name->empty());
  EXPECT_FALSE(GetVolumeFileSystemName(folder.Root() + "\\no\\such\\folder"));
}

// The system's own id for its user locale agrees with what the locale's name gives by the table
// the Linux side reads names with.
TEST(LocaleTest, TheSystemsLanguageIdsAgreeWithTheTable) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 0);
  std::string posixName;
  for (const wchar_t* c = name; *c != L'\0'; ++c)
    posixName += *c == L'-' ? '_' : static_cast<char>(*c);
  const uint16_t fromTable = LangIdFromLocaleName(posixName);
  if (fromTable != kLangIdCustomUnspecified) {
    EXPECT_EQ(GetUserDefaultLangId(), fromTable) << posixName;
  }
  EXPECT_NE(GetUserDefaultLangId(), 0);
  EXPECT_NE(GetSystemDefaultLcid(), 0);
}

}  // namespace
}  // namespace orvyn::platform
