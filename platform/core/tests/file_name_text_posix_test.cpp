#include <gtest/gtest.h>

#include <set>

#include "platform/core/file_name_text.h"

namespace orvyn::platform {
namespace {

// Linux names are bytes: every byte string has a UTF-16 form of its own, which gives it back.
TEST(FileNameTextPosix, EveryByteNameHasAFormOfItsOwnThatGivesItBack) {
  std::set<Utf16String> forms;
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::string& name : {std::string("lat") + static_cast<char>(byte) + "n",
                                    std::string("\xC3") + static_cast<char>(byte)}) {
      const Utf16String form = FileNameToUtf16(name);
      EXPECT_TRUE(forms.insert(form).second) << byte;
      EXPECT_EQ(FileNameFromUtf16(form), name) << byte;
    }
  }
}

// The byte units of bytes that are UTF-8 together are not a form: the characters are.
TEST(FileNameTextPosix, ByteUnitsThatSpellUtf8AreRefused) {
  struct Case {
    Utf16String text;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {Utf16String({0xDCC3, 0xDCA9}), std::nullopt},  // "é" spelled in bytes
      {Utf16String({0xDC41}), std::nullopt},          // 'A' is never a byte unit
      {Utf16String({0xDCC3, u'x'}), std::string("\xC3x")},
      {Utf16String({0xDCFF, 0xDCFE}), std::string("\xFF\xFE")},
      {Utf16String({0xDCED, 0xDCA0, 0xDC80}), std::string("\xED\xA0\x80")},  // a surrogate's bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileNameFromUtf16(c.text), c.name) << static_cast<int>(c.text[0]);
}

}  // namespace
}  // namespace orvyn::platform
