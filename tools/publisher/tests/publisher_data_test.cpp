/*
 * Tests the loading of a data folder and the text names of the faults. The first two tests write a
 * patch list with small files and load it directly, checking refusals, block hashes and which
 * patches a version still needs. The last two cover fault names, once against a started server
 * that publishes one patch and once as a round trip from fault to text and back.
 */
#include "tools/publisher/publisher_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testsupport/temp_folder.h"
#include "tools/publisher/publisher_server.h"

namespace orvyn::tools {
namespace {

using Folder = testsupport::TempFolder;

// Each refused case differs from a valid line in one respect, so a failure points at one rule of
// the list format.
TEST(PublisherDataTest, ListLinesAreCheckedBeforeAnythingIsServed) {
  struct Case {
    const char* name;
    std::string list;
    bool loads;
  };
  // Fields are separated by tabs: repository, version, path and block size. The good list also
  // shows that comments, blank lines and a carriage return at a line's end are accepted.
  const std::vector<Case> cases = {
      {"good", "# comment\nr\tv1\tf/a.patch\t4\n\nr\tv2\tf/b.patch\t4\r\n", true},
      {"three fields", "r\tv1\tf/a.patch\n", false},
      {"a path leaving the folder", "r\tv1\t../a.patch\t4\n", false},
      {"a path without a folder", "r\tv1\ta.patch\t4\n", false},
      {"a deeper path", "r\tv1\tf/g/a.patch\t4\n", false},
      {"a missing file", "r\tv1\tf/none.patch\t4\n", false},
      {"blocks of 0 bytes", "r\tv1\tf/a.patch\t0\n", false},
      {"a linked folder", "r\tv1\tlinked/a.patch\t4\n", false},
      {"a linked file", "r\tv1\tf/linked.patch\t4\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    Folder outside;
    folder.Write("f/a.patch", "0123456789");
    folder.Write("f/b.patch", "abcd");
    // Only what lies inside the folder is published.
    outside.Write("a.patch", "elsewhere");
    // Both links lead to a file that exists, so these cases cannot fail merely because the target
    // is missing.
    std::filesystem::create_directory_symlink(outside.Root(), folder.Root() + "/linked");
    std::filesystem::create_symlink(outside.Root() + "/a.patch", folder.Root() + "/f/linked.patch");
    folder.Write("patches.list", c.list);
    PublisherData data;
    std::string error;
    EXPECT_EQ(data.Load(folder.Root(), error), c.loads) << error;
    // The error text must be set exactly when loading fails, so callers can rely on it for a
    // reason.
    EXPECT_EQ(error.empty(), c.loads);
  }
}

// The expected values are SHA-1 digests in hex, one for each block and joined by commas. A file of
// 10 bytes in blocks of 4 gives blocks of 4, 4 and 2 bytes; the short last one is hashed unpadded.
TEST(PublisherDataTest, BlockHashesAndTheChainOfVersions) {
  Folder folder;
  folder.Write("f/a.patch", "abcdefghij");
  folder.Write("f/b.patch", "abc");
  folder.Write("patches.list",
               "r\tv1\tf/a.patch\t4\nr\tv2\tf/b.patch\t3\nother\tv9\tf/a.patch\t4\n");
  PublisherData data;
  std::string error;
  ASSERT_TRUE(data.Load(folder.Root(), error)) << error;
  // Asserted, not just expected, since the lines below index into the list.
  ASSERT_EQ(data.Patches().size(), 3u);
  // "abcd", "efgh", "ij"; then "abc" in one block.
  EXPECT_EQ(data.Patches()[0].hashList,
            "81fe8bfe87576c3ecb22426f8e57847382917acf,"
            "2aed8aa9f826c21ef07d5ee15b48eea06e9c8a62,"
            "4cfa380a7a05ae26270f5ea888009520ab54b677");
  EXPECT_EQ(data.Patches()[1].hashList, "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(data.Patches()[0].size, 10u);

  struct Case {
    const char* version;
    std::size_t needed;
  };
  // List order is the version order. A version not in the list needs the whole chain, v1 needs
  // what follows it, and the newest needs nothing. The patch of "other" must not be counted for
  // "r".
  const Case cases[] = {{"unknown", 2}, {"v1", 1}, {"v2", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(data.Needed("r", c.version).size(), c.needed) << c.version;
  // An unknown repository yields nothing, unlike an unknown version of a known one.
  EXPECT_TRUE(data.Needed("nobody", "v1").empty());
}

TEST(PublisherDataTest, FaultNames) {
  Folder folder;
  folder.Write("f/a.patch", "abc");
  folder.Write("patches.list", "r\tv1\tf/a.patch\t4\n");
  PublisherOptions options;
  options.dataFolder = folder.Root();
  PublisherServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  // Applied one after another to the same server, so later names replace earlier settings; the
  // test looks only at whether each text is accepted.
  for (const char* good :
       {"check:503", "check:410", "check:quoted", "check:stall", "check:none", "token:500",
        "token:0", "token:crlf", "token:plain", "token:reset", "token:noreset", "token:delay@10",
        "f/a.patch:corrupt@2", "f/a.patch:stall@1", "f/a.patch:416", "f/a.patch:none"}) {
    EXPECT_TRUE(ApplyFaultText(server, good)) << good;
  }
  // Covers unknown words, numbers that do not parse, statuses out of range such as 5000 and 099,
  // and a well-formed fault for a file the list does not publish.
  for (const char* bad :
       {"check:999", "token:abc", "token:5000", "token:", "token:099", "token:delay@soon",
        "f/a.patch:corrupt@x", "f/other.patch:corrupt", "f/a.patch:melt", "nonsense"}) {
    EXPECT_FALSE(ApplyFaultText(server, bad)) << bad;
  }
  server.Stop();
}

// What a controller sends for a fault is what the program reads back as that fault.
TEST(PublisherDataTest, FaultTextsReadBackAsTheirFaults) {
  for (CheckFault fault :
       {CheckFault::None, CheckFault::BadRequest, CheckFault::NotFound, CheckFault::ServerError,
        CheckFault::ServerException, CheckFault::Redirect, CheckFault::Gone,
        CheckFault::QuotedBoundary, CheckFault::OtherContentType, CheckFault::Stall}) {
    EXPECT_EQ(ParseCheckFault(CheckFaultText(fault)), fault) << CheckFaultText(fault);
  }
  for (DownloadFault fault :
       {DownloadFault::None, DownloadFault::WrongLength, DownloadFault::CorruptBlock,
        DownloadFault::Stall, DownloadFault::Reset, DownloadFault::RangeNotSatisfiable}) {
    // Zero and a nonzero offset are both tried because the text may leave out "@0", and a missing
    // offset has to read as 0.
    for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1048576}}) {
      const std::string text = DownloadFaultText("f/a.patch", fault, offset);
      ASSERT_EQ(text.rfind("f/a.patch:", 0), 0u) << text;
      // 10 is the length of "f/a.patch:", which the assertion above has confirmed, leaving a word
      // such as "stall@1048576".
      std::string word = text.substr(10);
      const auto at = word.find('@');
      const std::optional<std::uint64_t> read =
          at == std::string::npos ? 0 : ParseFaultNumber(word.substr(at + 1));
      EXPECT_EQ(read, offset) << text;
      // Without an '@', at is npos and substr passes the whole word on.
      EXPECT_EQ(ParseDownloadFaultWord(word.substr(0, at)), fault) << text;
    }
  }
}

}  // namespace
}  // namespace orvyn::tools
