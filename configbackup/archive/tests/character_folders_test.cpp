/*
 * Checks the rules that decide which folders and files of a user folder belong to a backup, and
 * how their names are stored and read back. Tables of names and entry types go through the
 * matching functions one by one, with near misses beside the accepted forms. The last test runs a
 * whole scan over an in-memory tree, where those rules together pick the folders, their files and
 * the newest write time. The limits on file names matter for restoring too, since the reader
 * refuses archives with names that break them.
 */
#include <gtest/gtest.h>

#include "configbackup/archive/archive_name.h"
#include "configbackup/archive/character_folders.h"
#include "configbackup/archive/memory_backup_file_system.h"

namespace orvyn::configbackup {
namespace {

// An accepted name has 9 + 16 = 25 characters. The refused ones are one digit short or long, or
// have one wrong character; the blank stands where a lenient number parser would skip it.
TEST(CharacterFolders, FolderNamesAreThePrefixAndSixteenHexDigitsInAnyCase) {
  struct Case {
    const char* name;
    EntryType type;
    bool accepted;
  } cases[] = {
      {"ORVYN_CHR0123456789ABCDEF", EntryType::Folder, true},
      {"orvyn_chr0123456789abcdef", EntryType::Folder, true},
      {"Orvyn_Chr0123456789aBcDeF", EntryType::Folder, true},
      {"ORVYN_CHR0123456789ABCDEF", EntryType::File, false},
      {"ORVYN_CHR0123456789ABCDEF", EntryType::Other, false},  // a link
      {"ORVYN_CHR0123456789ABCDE", EntryType::Folder, false},
      {"ORVYN_CHR0123456789ABCDEF0", EntryType::Folder, false},
      {"ORVYN_CHR0123456789ABCDEG", EntryType::Folder, false},
      {"ORVYN_CHX0123456789ABCDEF", EntryType::Folder, false},
      {"ORVYN_CHR 123456789ABCDEF", EntryType::Folder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsCharacterFolder(FolderEntry{c.name, c.type}), c.accepted);
  }
}

TEST(CharacterFolders, TheIdIsReadFromTheDigitsAndWrittenInUpperCase) {
  // Parsing does not check the name: a wrong digit counts as 0 and the id still comes out.
  // IsCharacterFolder is what rejects such names.
  EXPECT_EQ(ParseCharacterId("ORVYN_CHR0123456789ABCDEF"), 0x0123456789ABCDEFu);
  EXPECT_EQ(ParseCharacterId("orvyn_chr0123456789abcdef"), 0x0123456789ABCDEFu);
  EXPECT_EQ(ParseCharacterId("ORVYN_CHRFFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFu);
  // Other characters count as 0 digits.
  EXPECT_EQ(ParseCharacterId("ORVYN_CHR00000000000000zA"), 0x0Au);
  // Missing digits count as 0 on the right, so the lone 1 stays the highest of the 16 digits.
  EXPECT_EQ(ParseCharacterId("ORVYN_CHR1"), 0x1000000000000000u);
  // A folder found in lower case therefore gets its upper-case name when the name is made from the
  // id.
  EXPECT_EQ(FormatCharacterFolderName(0x0123456789abcdef), "ORVYN_CHR0123456789ABCDEF");
  EXPECT_EQ(FormatCharacterFolderName(0xA1), "ORVYN_CHR00000000000000A1");
}

// The longest name has 255 + 4 = 259 units, which with the terminator makes 260 units or 520
// bytes; one more letter gives 522. Colons and backslashes are legal in file names on Linux but
// are refused here, as the reader refuses them.
TEST(CharacterFolders, SettingsFilesArePlainFilesWhoseNamesAnArchiveCanHold) {
  struct Case {
    std::string name;
    EntryType type;
    bool accepted;
  } cases[] = {
      {"HOTBAR.DAT", EntryType::File, true},
      {"hotbar.dat", EntryType::File, true},
      {".DAT", EntryType::File, true},
      {"\xE3\x83\x9E\xE3\x82\xAF\xE3\x83\xAD.DAT", EntryType::File, true},  // Japanese letters
      {"HOTBAR.DAT", EntryType::Other, false},
      {"HOTBAR.DAT", EntryType::Folder, false},
      {"HOTBAR.DAT.bak", EntryType::File, false},
      {"HOTBAR", EntryType::File, false},
      {"a:b.DAT", EntryType::File, false},
      {"a\\b.DAT", EntryType::File, false},
      {"\xFF\xFE.DAT", EntryType::File, false},  // not UTF-8
      {std::string(255, 'a') + ".DAT", EntryType::File, true},
      {std::string(256, 'a') + ".DAT", EntryType::File, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsCharacterFile(FolderEntry{c.name, c.type}), c.accepted);
  }
}

TEST(CharacterFolders, NamesRoundTripThroughTheirStoredForm) {
  // The last name starts with a four-byte UTF-8 character, which takes two UTF-16 units, a
  // surrogate pair.
  for (const char* name : {"HOTBAR.DAT", "x.dat", "\xE3\x83\x9E.DAT", "\xF0\x9F\x98\x80.DAT"}) {
    const std::optional<std::string> bytes = EncodeArchiveName(name);
    // Has to end the test on failure, because the next statement dereferences the optional.
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_EQ(DecodeArchiveName(reinterpret_cast<const uint8_t*>(bytes->data()),
                                static_cast<uint32_t>(bytes->size())),
              name);
  }
}

// The archive's folder is held open and the archive written in it by its name.
TEST(CharacterFolders, APathSplitsIntoItsFolderAndItsLastName) {
  // A root keeps its slash: without it "/" would be empty, and "C:" means the current folder of
  // that drive on Windows. A bare name gets "." so that there is still a folder to open, and a
  // trailing slash leaves the name empty.
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/home/p/Documents/ORVYNconf.fea", "/home/p/Documents", "ORVYNconf.fea"},
      {"/ORVYNconf.fea", "/", "ORVYNconf.fea"},
      {"C:/ORVYNconf.fea", "C:/", "ORVYNconf.fea"},
      {"C:/Users/p/ORVYNconf.fea", "C:/Users/p", "ORVYNconf.fea"},
      {"ORVYNconf.fea", ".", "ORVYNconf.fea"},
      {"backups/", "backups", ""},
  };
  for (const Case& c : cases) {
    std::string folder;
    std::string name;
    SplitLastName(c.path, folder, name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(CharacterFolders, AScanFindsEachFoldersFilesAndNewestTime) {
  const std::string user = "/u";
  MemoryBackupFileSystem fs;
  fs.AddFile("/u/ORVYN_CHR00000000000000A1/A.DAT", "a", {1, 2, 30});
  fs.AddFile("/u/ORVYN_CHR00000000000000A1/B.dat", "bb", {1, 2, 70});
  // The newest of the three, but not a settings file: the newest time must stay 70, not 99.
  fs.AddFile("/u/ORVYN_CHR00000000000000A1/C.TXT", "c", {1, 2, 99});
  // An empty character folder is still listed, with a newest time of 0.
  fs.AddFolder("/u/ORVYN_CHR00000000000000B2");
  fs.AddFile("/u/ORVYN_CHR00000000000000C3", "a file, not a folder");

  CharacterFolderList list;
  ASSERT_EQ(ScanCharacterFolders(fs, user, list), SCAN_OK);
  ASSERT_EQ(list.folders.size(), 2u);
  EXPECT_EQ(list.folders[0].name, "ORVYN_CHR00000000000000A1");
  EXPECT_EQ(list.folders[0].newestWrite, 70u);
  ASSERT_EQ(list.folders[0].files.size(), 2u);
  EXPECT_EQ(list.folders[0].files[1].name, "B.dat");
  EXPECT_EQ(list.folders[0].files[1].size, 2u);
  EXPECT_EQ(list.folders[0].files[1].times, (FileTimes{1, 2, 70}));
  EXPECT_EQ(list.folders[1].newestWrite, 0u);
  EXPECT_TRUE(list.folders[1].files.empty());

  // The list filled above is passed in again, so folders left over from the earlier scan would
  // show.
  MemoryBackupFileSystem none;
  none.AddFolder(user);
  EXPECT_EQ(ScanCharacterFolders(none, user, list), SCAN_NO_CHARACTER_FOLDER);
  EXPECT_TRUE(list.folders.empty());
  EXPECT_EQ(ScanCharacterFolders(none, "/missing", list), SCAN_NO_USER_FOLDER);
  EXPECT_EQ(ScanCharacterFolders(none, std::nullopt, list), SCAN_NO_USER_FOLDER);
}

}  // namespace
}  // namespace orvyn::configbackup
