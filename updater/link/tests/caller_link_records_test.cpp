/*
 * Checks the link's records from both ends: the exact bytes Encode produces, what Decode gives
 * back from them, and which damaged records and message sizes are turned away. The expected
 * layouts are written out as hex, so a field moved in Encode and Decode alike still fails here,
 * although a round trip would pass. Damaged records are made by changing an encoded one at fixed
 * byte offsets, which must move with the layout.
 */
#include "updater/link/caller_link_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orvyn::updater {
namespace {

std::string Hex(const RecordBytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t byte : bytes) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// Counts bytes, not hex digits: Zeros(2) gives "0000".
std::string Zeros(size_t count) {
  return std::string(count * 2, '0');
}

struct GoldenCase {
  const char* name;
  RecordBytes bytes;
  std::string hex;
};

TEST(CallerLinkRecords, EncodeToTheAgreedBytes) {
  InstallErrorRecord error;
  error.codes = {30207, 24526};
  error.detail = "a,b";
  // The first word is the record's own size, 0x44c = 1100, then come the count 2 and the codes;
  // 30207 is 0x75ff, hence ff750000. The 14 unused code slots take 56 bytes. The detail length 4
  // counts "a,b" and its terminator, and 3 + 1021 bytes fill the 1024-byte field.
  std::string errorHex =
      "4c040000"
      "02000000"
      "ff750000"
      "ce5f0000" +
      Zeros(56) + "04000000" + "612c62" + Zeros(1021);
  // The progress total 0x100000000 comes out right only if all 8 bytes are written. In the write
  // request the folder length 2 leaves out the terminator, so the record is 16 + 32 + 3 = 51
  // bytes, which is FIXED_SIZE + 2.
  const std::vector<GoldenCase> cases = {
      {"hello", UpdaterHelloRecord{0x1122334455667788ull}.Encode(), Zeros(8) + "8877665544332211"},
      {"ready", ReadyRecord{0x2a}.Encode(), "2a00000000000000"},
      {"progress", InstallProgressRecord{5, 0x100000000ull}.Encode(),
       "0500000000000000"
       "0000000001000000"},
      {"error", error.Encode(), errorHex},
      {"game version", *GameVersionRecord{"2019.03.12.0000.0001"}.Encode(),
       "48000000"
       "40000000"
       "323031392e30332e31322e303030302e30303031" +
           Zeros(44)},
      {"write version", *VersionWriteRequest{3, "2012.01.01.0000.0000", "/g"}.Encode(),
       "00000000"
       "03000000"
       "02000000"
       "00000000"
       "323031322e30312e30312e303030302e30303030" +
           Zeros(12) + "2f6700"},
      {"write result", VersionWriteResult{30434}.Encode(),
       "00000000"
       "e2760000"},
      {"heartbeat", HeartbeatRecord{-1}.Encode(),
       "ffffffff"
       "00000000"},
  };
  for (const GoldenCase& c : cases)
    EXPECT_EQ(Hex(c.bytes), c.hex) << c.name;
}

TEST(CallerLinkRecords, DecodeReadsWhatEncodeWrote) {
  InstallErrorRecord error;
  error.codes = {1, 2, 3};
  error.detail = "path,other";
  auto decodedError = InstallErrorRecord::Decode(error.Encode());
  ASSERT_TRUE(decodedError);
  // Just the three codes return, without the zero slots that pad the record to 16.
  EXPECT_EQ(decodedError->codes, error.codes);
  EXPECT_EQ(decodedError->detail, error.detail);

  auto request = VersionWriteRequest::Decode(*VersionWriteRequest{7, "v1", "/games/x"}.Encode());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->expansion, 7u);
  EXPECT_EQ(request->version, "v1");
  EXPECT_EQ(request->folder, "/games/x");

  EXPECT_EQ(GameVersionRecord::Decode(*GameVersionRecord{"abc"}.Encode())->version, "abc");
  // Decode does not limit the request to the two named priorities: 5 comes back as 5.
  EXPECT_EQ(HeartbeatRecord::Decode(HeartbeatRecord{5}.Encode())->priorityRequest, 5);
  EXPECT_EQ(InstallProgressRecord::Decode(InstallProgressRecord{1, 2}.Encode())->bytesTotal, 2u);
}

TEST(CallerLinkRecords, ErrorRecordKeepsTheFirstSixteenCodesAndCutsTheDetail) {
  InstallErrorRecord error;
  for (int i = 1; i <= 20; ++i)
    error.codes.push_back(i);
  // Keeping 1,023 bytes would end on 0xc3, the first half of the letter, so the cut falls back to
  // 1,022 and the whole letter goes.
  error.detail = std::string(1022, 'x') + "\xc3\xa9" + "tail";  // a two-byte letter at the cut
  auto decoded = InstallErrorRecord::Decode(error.Encode());
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->codes.size(), 16u);
  EXPECT_EQ(decoded->codes.front(), 1);
  EXPECT_EQ(decoded->codes.back(), 16);
  EXPECT_EQ(decoded->detail, std::string(1022, 'x'));
}

TEST(CallerLinkRecords, TextsThatDoNotFitAreNotEncoded) {
  EXPECT_TRUE(GameVersionRecord{std::string(63, '1')}.Encode());
  EXPECT_FALSE(GameVersionRecord{std::string(64, '1')}.Encode());
  // The extra parentheses keep the commas within the braces from splitting the macro's argument.
  EXPECT_TRUE((VersionWriteRequest{0, std::string(31, '1'), "/g"}.Encode()));
  EXPECT_FALSE((VersionWriteRequest{0, std::string(32, '1'), "/g"}.Encode()));
  // The explicit length 4 carries the zero byte into the string; built from the literal alone, the
  // folder would end at "/g" and encode.
  EXPECT_FALSE((VersionWriteRequest{0, "1", std::string("/g\0h", 4)}.Encode()));
}

// Takes the record by value, so the caller's stays intact for the next case. The offset must lie
// inside the record, as nothing checks it.
RecordBytes Mutated(RecordBytes bytes, size_t offset, uint8_t value) {
  bytes[offset] = value;
  return bytes;
}

TEST(CallerLinkRecords, GarbageRecordsAreRefused) {
  const RecordBytes error = InstallErrorRecord{{1}, "d"}.Encode();
  RecordBytes unterminatedDetail = error;
  // The detail field starts at 76 = 4 + 4 + 16 * 4 + 4; filling it to the end leaves no
  // terminator.
  std::fill(unterminatedDetail.begin() + 76, unterminatedDetail.end(), 'z');
  const RecordBytes game = *GameVersionRecord{"v"}.Encode();
  RecordBytes unterminatedGame = game;
  std::fill(unterminatedGame.begin() + 8, unterminatedGame.end(), '9');
  const RecordBytes write = *VersionWriteRequest{1, "v", "/folder"}.Encode();
  RecordBytes unterminatedVersion = write;
  // 49 + 7 for "/folder". This is checked first because the memset below writes bytes 16 to 47,
  // the whole version field.
  ASSERT_EQ(unterminatedVersion.size(), 56u);
  std::memset(unterminatedVersion.data() + 16, '1', 32);
  RecordBytes shorterFolder = write;
  shorterFolder[8] = 3;  // length field says 3, record holds 7
  // The folder starts at 48, so offset 50 is its "o"; the length and the final terminator stay
  // right.
  RecordBytes zeroInFolder = Mutated(write, 50, 0);
  RecordBytes longer = write;
  longer.push_back(0);

  // Byte 4 is the low byte of the code count, and 17 is one above MAX_CODES.
  EXPECT_FALSE(InstallErrorRecord::Decode(Mutated(error, 4, 17)));
  EXPECT_FALSE(InstallErrorRecord::Decode(unterminatedDetail));
  EXPECT_FALSE(InstallErrorRecord::Decode(RecordView(error).first(1099)));
  EXPECT_FALSE(GameVersionRecord::Decode(unterminatedGame));
  EXPECT_FALSE(GameVersionRecord::Decode(RecordView(game).first(71)));
  EXPECT_FALSE(VersionWriteRequest::Decode(unterminatedVersion));
  EXPECT_FALSE(VersionWriteRequest::Decode(shorterFolder));
  EXPECT_FALSE(VersionWriteRequest::Decode(zeroInFolder));
  EXPECT_FALSE(VersionWriteRequest::Decode(longer));
  // One byte below FIXED_SIZE, which even an empty folder needs.
  EXPECT_FALSE(VersionWriteRequest::Decode(RecordView(write).first(48)));
  EXPECT_FALSE(HeartbeatRecord::Decode(RecordView(HeartbeatRecord{}.Encode()).first(4)));
  EXPECT_FALSE(UpdaterHelloRecord::Decode(ReadyRecord{1}.Encode()));
}

// A row with both flags false must be refused in either direction.
struct SizeCase {
  uint64_t type;
  size_t size;
  bool command;
  bool report;
};

TEST(CallerLinkRecords, EachTypeAcceptsOnlyItsOwnSizeAndDirection) {
  // A write request is bounded at both ends, by 49 and 65536, and a 4097-byte folder still passes.
  // The game version and the heartbeat also pass with no record at all.
  const std::vector<SizeCase> cases = {
      {UPDATER_LINK_CANCEL, 0, true, false},
      {UPDATER_LINK_CANCEL, 8, false, false},
      {UPDATER_LINK_STOP, 0, true, false},
      {UPDATER_LINK_QUIT, 0, true, false},
      {UPDATER_LINK_QUIT, 1, false, false},
      {UPDATER_LINK_GAME_VERSION, 72, true, false},
      {UPDATER_LINK_GAME_VERSION, 0, true, false},
      {UPDATER_LINK_GAME_VERSION, 71, false, false},
      {UPDATER_LINK_HEARTBEAT, 8, true, false},
      {UPDATER_LINK_HEARTBEAT, 0, true, false},
      {UPDATER_LINK_HEARTBEAT, 16, false, false},
      {UPDATER_LINK_WRITE_VERSION, 49, true, false},
      {UPDATER_LINK_WRITE_VERSION, 48, false, false},
      {UPDATER_LINK_WRITE_VERSION, 49 + 4097, true, false},
      {UPDATER_LINK_WRITE_VERSION, 65536, true, false},
      {UPDATER_LINK_WRITE_VERSION, 65537, false, false},
      {UPDATER_LINK_HELLO, 16, false, true},
      {UPDATER_LINK_READY, 8, false, true},
      {UPDATER_LINK_PROGRESS, 16, false, true},
      {UPDATER_LINK_DONE, 0, false, true},
      {UPDATER_LINK_CANCELLED, 0, false, true},
      {UPDATER_LINK_ERROR, 1100, false, true},
      {UPDATER_LINK_ERROR, 1099, false, false},
      {UPDATER_LINK_WRITE_VERSION_RESULT, 8, false, true},
      {UPDATER_LINK_HEARTBEAT_REPLY, 0, false, true},
      {13, 0, false, false},
      {0xFFFFFFFFFFFFFFFFull, 0, false, false},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(IsAcceptedCallerCommand(c.type, c.size), c.command) << c.type << " " << c.size;
    EXPECT_EQ(IsAcceptedUpdaterReport(c.type, c.size), c.report) << c.type << " " << c.size;
  }
}

}  // namespace
}  // namespace orvyn::updater
