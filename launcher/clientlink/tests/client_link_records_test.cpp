// The character-creation link's records: their exact bytes, the sizes each type may have, and
// records that are refused.
#include <gtest/gtest.h>

#include "launcher/clientlink/client_link_records.h"

namespace orvyn::launcher {
namespace {

// Reads one character straight from the bytes, low byte first, so the layout checks do not lean on
// the decoders being tested. The offset counts bytes, not characters.
char16_t At(const LinkRecordBytes& bytes, size_t offset) {
  return static_cast<char16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

TEST(ClientLinkRecords, EachTypeTakesOnlyItsOwnSizesInItsOwnDirection) {
  struct Case {
    uint64_t type;
    size_t size;
    bool report;  // accepted from the client
    bool notice;  // accepted from the launcher
  };
  // Each row goes through both checks, so a type accepted in one direction is also shown to be
  // refused in the other. Type 18 is tried around its limits: 128 bytes are 32 codes, 132 one too
  // many, 6 not a whole number. Types 104 and 0 belong to neither direction.
  const Case cases[] = {
      {13, 0, true, false},     {13, 4, false, false},    {15, 0, true, false},
      {18, 12, true, false},    {18, 0, false, false},    {18, 6, false, false},
      {18, 128, true, false},   {18, 132, false, false},  {20, 16, true, false},
      {20, 8, false, false},    {21, 0, true, false},     {111, 0, true, false},
      {22, 1028, false, true},  {23, 1027, false, false}, {24, 516, false, true},
      {25, 516, false, true},   {26, 2560, false, true},  {27, 2560, false, true},
      {27, 2559, false, false}, {110, 0, false, true},    {110, 4, false, false},
      {104, 16, false, false},  {0, 0, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAcceptedClientReport(c.type, c.size), c.report) << c.type << "/" << c.size;
    EXPECT_EQ(IsAcceptedLauncherNotice(c.type, c.size), c.notice) << c.type << "/" << c.size;
  }
}

TEST(ClientLinkRecords, RegistrationCarriesTheWindowAtOffsetEight) {
  // All eight bytes differ, so a wrong byte order or offset would show in the comparison.
  const LinkRecordBytes bytes = ClientRegisterRecord{0x0102030405060708ull}.Encode();
  const LinkRecordBytes expected = {0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(ClientRegisterRecord::Decode(bytes)->clientWindow, 0x0102030405060708ull);
}

TEST(ClientLinkRecords, TwelveBytesOfCodesAreThreeCodes) {
  // Low byte first, 7E 76 is 0x767E, or 30334, and 2E 2B is 0x2B2E, or 11054; four FF bytes show
  // that the sign survives.
  const LinkRecordBytes bytes = {0x7E, 0x76, 0, 0, 0x2E, 0x2B, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const auto record = ErrorCodesRecord::Decode(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->codes, (std::vector<int32_t>{30334, 11054, -1}));
  EXPECT_EQ(*record->Encode(), bytes);
  // No codes and 33 codes lie just outside the range of 1 to 32.
  EXPECT_FALSE(ErrorCodesRecord{}.Encode());
  EXPECT_FALSE(ErrorCodesRecord{std::vector<int32_t>(33, 1)}.Encode());
}

TEST(ClientLinkRecords, NoticesLayTheirTextsInFixedSlots) {
  // The four texts begin with different letters, so swapped slots would be noticed below.
  DownloadNoticeRecord download{-1.0f, u"Downloading orvyn - 2024.01.01", u"t", u"s", u"v"};
  const LinkRecordBytes bytes = download.Encode();
  ASSERT_EQ(bytes.size(), 1028u);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)),
            (std::vector<uint8_t>{0x00, 0x00, 0x80, 0xBF}));
  EXPECT_EQ(At(bytes, 4), u'D');
  // Each slot takes 128 characters of 2 bytes, so the texts follow one another 256 bytes apart
  // after the 4 bytes of progress.
  EXPECT_EQ(At(bytes, 4 + 256), u't');
  EXPECT_EQ(At(bytes, 4 + 512), u's');
  EXPECT_EQ(At(bytes, 4 + 768), u'v');
  const auto decoded = DownloadNoticeRecord::Decode(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->title, download.title);
  EXPECT_FLOAT_EQ(decoded->progress, -1.0f);

  InstallNoticeRecord install{42.5f, std::u16string(300, u'x'), u"Time Remaining: Unknown"};
  const LinkRecordBytes installBytes = install.Encode();
  ASSERT_EQ(installBytes.size(), 516u);
  // Index 126 is the last of the 127 characters kept from the 300.
  EXPECT_EQ(At(installBytes, 4 + 2 * 126), u'x');
  EXPECT_EQ(At(installBytes, 4 + 2 * 127), 0);  // cut to leave room for the terminator
  EXPECT_EQ(InstallNoticeRecord::Decode(installBytes)->title, std::u16string(127, u'x'));
  // The time still begins in its own place, so the overlong title did not spill into the next
  // slot.
  EXPECT_EQ(At(installBytes, 4 + 256), u'T');

  const LinkRecordBytes box = NoticeBoxRecord{u"ORVYN Launcher", u"Unable"}.Encode();
  ASSERT_EQ(box.size(), 2560u);
  EXPECT_EQ(At(box, 0), u'O');
  EXPECT_EQ(At(box, 512), u'U');
  const auto decodedBox = NoticeBoxRecord::Decode(box);
  ASSERT_TRUE(decodedBox);
  EXPECT_EQ(decodedBox->caption, u"ORVYN Launcher");
  EXPECT_EQ(decodedBox->text, u"Unable");
}

TEST(ClientLinkRecords, ATextThatDoesNotEndInItsSlotIsRefused) {
  // Filling all 512 caption bytes leaves no zero character there, while the text slot stays a
  // valid empty text; the refusal can come only from the caption.
  LinkRecordBytes box = NoticeBoxRecord{}.Encode();
  for (size_t i = 0; i < 512; ++i)
    box[i] = 'A';
  EXPECT_FALSE(NoticeBoxRecord::Decode(box));
  // All zeros would read as empty texts, so here it is the size of 100 that is refused.
  EXPECT_FALSE(NoticeBoxRecord::Decode(LinkRecordBytes(100, 0)));
}

}  // namespace
}  // namespace orvyn::launcher
