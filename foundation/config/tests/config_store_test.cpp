// Loading and saving through the file store: whole files, size limit, unusable text, crash safety
// and the asynchronous forms.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/config/boot_config.h"
#include "foundation/config/config_file_store.h"
#include "foundation/config/tests/temp_folder.h"
#include "foundation/errors/error_code_stack.h"
#include "platform/fs/faulty_file_system.h"

namespace orvyn::foundation {
namespace {

namespace fs = orvyn::platform::fs;

// Gives a test its own temporary folder and a boot configuration that has its keys and a file
// store but has loaded nothing, so Language and Region start at their default 1.
class ConfigStoreTest : public ::testing::Test {
 protected:
  ConfigStoreTest() {
    config.DefineKeys();
    config.SetStore(std::make_unique<ConfigFileStore>());
  }
  std::u16string Path() const { return folder.WidePath("ORVYN_BOOT.cfg"); }
  uint32_t Value(uint32_t key) { return config.GetEntry(key).GetUint(); }

  TempFolder folder;
  BootConfig config;
};

TEST_F(ConfigStoreTest, MissingFileIsAFirstRunThenSaveAndLoadRoundTrip) {
  EXPECT_EQ(config.GetState(), CONFIG_RESULT_NONE);
  // A missing file gives an I/O error, but unlike invalid text that cannot be moved away, this
  // state does not block the save below.
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_IO_ERROR);
  EXPECT_EQ(config.GetState(), CONFIG_RESULT_IO_ERROR);
  config.GetEntry(BOOT_KEY_LANGUAGE).SetUint(2, RANGE_RESET);
  config.GetEntry(BOOT_KEY_REGION).SetUint(3, RANGE_RESET);
  EXPECT_EQ(config.Save(Path()), CONFIG_RESULT_OK);
  EXPECT_EQ(config.GetState(), CONFIG_RESULT_IO_ERROR);  // saving leaves the load state
  EXPECT_EQ(folder.EntryCount(), 1u);                    // no temporary file left behind

  // A second configuration starts from the defaults, so the values 2 and 3 can only have come from
  // the file.
  BootConfig again;
  again.DefineKeys();
  again.SetStore(std::make_unique<ConfigFileStore>());
  EXPECT_EQ(again.Load(Path()), CONFIG_RESULT_OK);
  EXPECT_EQ(again.GetEntry(BOOT_KEY_LANGUAGE).GetUint(), 2u);
  EXPECT_EQ(again.GetEntry(BOOT_KEY_REGION).GetUint(), 3u);
}

TEST_F(ConfigStoreTest, LoadDoesNotResetKeysTheFileLacks) {
  // Set before loading and absent from the file, so the 2 must survive; a load that first reset
  // the keys would lose it.
  config.GetEntry(BOOT_KEY_BROWSER_TYPE).SetUint(2, RANGE_RESET);
  folder.Write("ORVYN_BOOT.cfg", "Language\t3\r\n");
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_OK);
  EXPECT_EQ(Value(BOOT_KEY_LANGUAGE), 3u);
  EXPECT_EQ(Value(BOOT_KEY_BROWSER_TYPE), 2u);
  EXPECT_EQ(Value(BOOT_KEY_REGION), 1u);
}

TEST_F(ConfigStoreTest, ZeroByteEndsTheText) {
  // The explicit length keeps the zero byte and what follows it. Built from the pointer alone, the
  // string would end after the first line and Region would never reach the file.
  folder.Write("ORVYN_BOOT.cfg", std::string("Language\t3\r\n\0Region\t4\r\n", 24));
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_OK);
  EXPECT_EQ(Value(BOOT_KEY_LANGUAGE), 3u);
  EXPECT_EQ(Value(BOOT_KEY_REGION), 1u);
}

TEST_F(ConfigStoreTest, OpeningTheFileClearsTheThreadsCodes) {
  folder.Write("ORVYN_BOOT.cfg", "Language\t3\r\n");
  // Leaves a code on the stack beforehand, so the empty stack after loading shows that the load
  // cleared it.
  ErrorCodeStack::ClearAndPush(777);
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_OK);
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());
}

TEST_F(ConfigStoreTest, FileAboveOneMebibyteIsRefused) {
  std::string big = "Language\t3\r\n";
  // Blanks pad the one valid line to 1048577 bytes, one more than allowed. The same text cut to
  // exactly 1048576 bytes loads, so the limit itself is accepted.
  big.resize(1024 * 1024 + 1, ' ');
  folder.Write("ORVYN_BOOT.cfg", big);
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_IO_ERROR);
  EXPECT_EQ(Value(BOOT_KEY_LANGUAGE), 1u);
  big.resize(1024 * 1024);
  folder.Write("ORVYN_BOOT.cfg", big);
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_OK);
  EXPECT_EQ(Value(BOOT_KEY_LANGUAGE), 3u);
}

TEST_F(ConfigStoreTest, InvalidTextIsSetAsideAndTheProgramGoesOnAsOnAFirstRun) {
  // The bytes FF and FE never occur in UTF-8. Language comes before them and is valid by itself,
  // yet it is not applied, because the text is refused as a whole.
  const std::string bad = "Language\t3\r\nRegion\t\xFF\xFE\r\n";
  folder.Write("ORVYN_BOOT.cfg", bad);
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_IO_ERROR);
  EXPECT_EQ(Value(BOOT_KEY_LANGUAGE), 1u);  // nothing applied
  EXPECT_FALSE(folder.Exists("ORVYN_BOOT.cfg"));
  EXPECT_EQ(folder.Read("ORVYN_BOOT.cfg.bad"), bad);
  // The bad text now lies under the .bad name, so saving a new file in its old place destroys
  // nothing.
  EXPECT_EQ(config.Save(Path()), CONFIG_RESULT_OK);
  EXPECT_TRUE(folder.Exists("ORVYN_BOOT.cfg"));
}

TEST_F(ConfigStoreTest, InvalidTextThatCannotBeSetAsideBlocksEverySave) {
  // C3 opens a two-byte UTF-8 sequence, but a carriage return follows where the second byte should
  // be.
  const std::string bad = "Language\t\xC3\r\n";
  folder.Write("ORVYN_BOOT.cfg", bad);
  fs::FaultyFileSystem faulty;
  fs::ScopedFileSystem scope(faulty);
  // The invalid file cannot be moved away and stays the only copy of the user's text. The load
  // therefore reports INVALID_TEXT instead of an I/O error, and that state holds back later
  // writes.
  faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::Rename, EACCES));
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_INVALID_TEXT);
  Utf8String untouched("keep");
  EXPECT_EQ(config.WriteOwnText(untouched), CONFIG_RESULT_INVALID_TEXT);
  EXPECT_STREQ(untouched.CStr(), "keep");
  // A failed rename during saving would give IO_ERROR, so INVALID_TEXT shows that the save was
  // refused because of the load state.
  EXPECT_EQ(config.Save(Path()), CONFIG_RESULT_INVALID_TEXT);
  EXPECT_EQ(folder.Read("ORVYN_BOOT.cfg"), bad);
}

TEST_F(ConfigStoreTest, SaveThatFailsHalfWayLeavesTheOldFileWhole) {
  ASSERT_EQ(config.Save(Path()), CONFIG_RESULT_OK);
  const std::string before = folder.Read("ORVYN_BOOT.cfg");
  // Makes the new text differ from the saved one; otherwise an overwritten file would look the
  // same as an untouched one.
  config.GetEntry(BOOT_KEY_LANGUAGE).SetUint(0, RANGE_RESET);

  // The faults cover the steps of a save: opening the temporary file, writing, flushing, closing
  // and renaming. The old file has to survive a failure at any of them.
  struct Fault {
    const char* what;
    fs::FaultRule rule;
  } faults[] = {
      {"short write then disk full", fs::FaultRule::Fail(fs::FsOp::Write, ENOSPC, "", -1, 1)},
      {"write refused", fs::FaultRule::Fail(fs::FsOp::Write, EIO)},
      {"flush fails", fs::FaultRule::Fail(fs::FsOp::Sync, EIO)},
      {"close reports a late error", fs::FaultRule::Fail(fs::FsOp::Close, EIO)},
      {"rename fails", fs::FaultRule::Fail(fs::FsOp::Rename, EACCES)},
      {"temporary file cannot be made", fs::FaultRule::Fail(fs::FsOp::Open, EACCES)},
  };
  for (const Fault& fault : faults) {
    // Created anew in the loop so that the rules of one case do not carry over to the next.
    fs::FaultyFileSystem faulty;
    fs::ScopedFileSystem scope(faulty);
    // Writes are cut to 10 bytes, so the save has to continue after a partial write.
    faulty.AddRule(fs::FaultRule::Shorten(fs::FsOp::Write, 10));
    faulty.AddRule(fault.rule);
    EXPECT_EQ(config.Save(Path()), CONFIG_RESULT_IO_ERROR) << fault.what;
    EXPECT_EQ(folder.Read("ORVYN_BOOT.cfg"), before) << fault.what;
    // One entry means that the temporary file was removed after the failure as well.
    EXPECT_EQ(folder.EntryCount(), 1u) << fault.what;
  }
  // The faulty file system is out of scope, and the same save succeeds: a failed save does not
  // block the next one.
  EXPECT_EQ(config.Save(Path()), CONFIG_RESULT_OK);
  EXPECT_NE(folder.Read("ORVYN_BOOT.cfg"), before);
}

TEST_F(ConfigStoreTest, ShortReadIsAFailure) {
  ASSERT_EQ(config.Save(Path()), CONFIG_RESULT_OK);
  fs::FaultyFileSystem faulty;
  fs::ScopedFileSystem scope(faulty);
  // The file exists and reading begins, but it breaks off part of the way. The load must report
  // this instead of parsing the part it already has.
  faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::Read, EIO, "", -1, 1));
  faulty.AddRule(fs::FaultRule::Shorten(fs::FsOp::Read, 16));
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_IO_ERROR);
}

// Records what a completion routine sees. The routine is a plain function pointer, so Done is
// static and finds its probe through the user data; it reads the state during the call to show
// that the result is already set by then.
struct AsyncProbe {
  int calls = 0;
  ConfigResult stateSeen = CONFIG_RESULT_NONE;
  ConfigFile* config = nullptr;
  static void Done(void* userData) {
    auto* probe = static_cast<AsyncProbe*>(userData);
    ++probe->calls;
    probe->stateSeen = probe->config->GetState();
  }
};

TEST_F(ConfigStoreTest, AsynchronousLoadAndSave) {
  AsyncProbe probe;
  probe.config = &config;
  EXPECT_EQ(config.LoadAsync(Path(), &AsyncProbe::Done, &probe), CONFIG_RESULT_IO_ERROR);
  EXPECT_EQ(probe.calls, 0);  // a missing file never reaches the routine

  config.GetEntry(BOOT_KEY_LANGUAGE).SetUint(2, RANGE_RESET);
  EXPECT_EQ(config.SaveAsync(Path(), &AsyncProbe::Done, &probe), CONFIG_RESULT_OK);
  // The count is checked without waiting, because the routine has already run when SaveAsync
  // returns.
  EXPECT_EQ(probe.calls, 1);
  // During the routine the state is the result of the save, whereas the plain Save leaves the
  // state of the last load in place.
  EXPECT_EQ(probe.stateSeen, CONFIG_RESULT_OK);

  BootConfig again;
  again.DefineKeys();
  again.SetStore(std::make_unique<ConfigFileStore>());
  AsyncProbe loadProbe;
  loadProbe.config = &again;
  EXPECT_EQ(again.LoadAsync(Path(), &AsyncProbe::Done, &loadProbe), CONFIG_RESULT_OK);
  EXPECT_EQ(loadProbe.calls, 1);
  EXPECT_EQ(loadProbe.stateSeen, CONFIG_RESULT_OK);
  EXPECT_EQ(again.GetEntry(BOOT_KEY_LANGUAGE).GetUint(), 2u);

  folder.Write("ORVYN_BOOT.cfg", "Language\t\xFF\r\n");
  EXPECT_EQ(again.LoadAsync(Path(), &AsyncProbe::Done, &loadProbe), CONFIG_RESULT_IO_ERROR);
  // The file could be read, so the routine runs although its text is invalid and the load returns
  // an error. Only a file that cannot be opened skips it.
  EXPECT_EQ(loadProbe.calls, 2);
  EXPECT_TRUE(folder.Exists("ORVYN_BOOT.cfg.bad"));
}

TEST_F(ConfigStoreTest, AsynchronousSaveDoesNotOverwriteTextThatCouldNotBeSetAside) {
  const std::string bad = "Language\t\xC3\r\n";
  folder.Write("ORVYN_BOOT.cfg", bad);
  fs::FaultyFileSystem faulty;
  fs::ScopedFileSystem scope(faulty);
  // The rule matches only names with .bad, so the save's own rename would succeed. What keeps the
  // old file is the refusal alone.
  faulty.AddRule(fs::FaultRule::Fail(fs::FsOp::Rename, EACCES, ".bad"));  // only the set-aside
  EXPECT_EQ(config.Load(Path()), CONFIG_RESULT_INVALID_TEXT);
  AsyncProbe probe;
  probe.config = &config;
  EXPECT_EQ(config.SaveAsync(Path(), &AsyncProbe::Done, &probe), CONFIG_RESULT_INVALID_TEXT);
  // A refused save still calls the routine once, so a caller waiting for completion is not left
  // hanging.
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(folder.Read("ORVYN_BOOT.cfg"), bad);
}

TEST_F(ConfigStoreTest, StoreReadAsyncHandsTheRequestToTheRoutine) {
  folder.Write("ORVYN_BOOT.cfg", "abc");
  // Static because a lambda that converts to a function pointer cannot capture locals. The flag
  // starts as true so that the false seen later proves the routine wrote it.
  static std::string seenData;
  static void* seenUser = nullptr;
  static bool seenExtra = true;
  FileCompletionRoutine routine = [](std::unique_ptr<FileRequest> request) {
    // The routine owns the request, which is destroyed when it returns, so the data is copied out
    // here.
    seenData = request->GetData();
    seenUser = request->GetUserData();
    seenExtra = request->GetExtraFlag();
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->GetLength(), 3u);
  };
  int marker = 0;
  {
    ConfigFileStore store;
    EXPECT_EQ(store.ReadAsync(Path(), routine, &marker), CONFIG_RESULT_OK);
    EXPECT_EQ(seenData, "abc");
    EXPECT_EQ(seenUser, &marker);
    EXPECT_FALSE(seenExtra);
    EXPECT_EQ(ConfigFileStore::GetKeptRoutine(), routine);
    EXPECT_EQ(store.ReadAsync(folder.WidePath("missing"), nullptr, nullptr),
              CONFIG_RESULT_IO_ERROR);
    EXPECT_EQ(ConfigFileStore::GetKeptRoutine(), routine);  // only a successful read replaces it
  }
  // The kept routine is shared by the class and not held per store, and destroying the store
  // clears it.
  EXPECT_EQ(ConfigFileStore::GetKeptRoutine(), nullptr);
}

TEST(ConfigFileWithoutStore, LoadAndSaveFail) {
  // No store is set here, so loading and saving have nothing to work through. Both report an
  // ordinary I/O error, which callers can handle like a missing file.
  BootConfig config;
  config.DefineKeys();
  EXPECT_EQ(config.Load(u"/nonexistent/ORVYN_BOOT.cfg"), CONFIG_RESULT_IO_ERROR);
  EXPECT_EQ(config.Save(u"/nonexistent/ORVYN_BOOT.cfg"), CONFIG_RESULT_IO_ERROR);
}

}  // namespace
}  // namespace orvyn::foundation
