/*
 * Builds the version-and-hashes line for the boot programs. BuildBootProgramHashLine walks a fixed
 * table, has FindUpward locate each program from the given folder and FormatFileHashEntry read and
 * hash it, then joins the entries with commas. The first program that fails ends the walk, and the
 * caller's output is written only after the last one succeeds. Error codes travel on the shared
 * error stack beside the return values.
 */
#include "patch/client/boot_program_hashes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "foundation/codec/sha1_context.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/files/win32_file.h"
#include "foundation/system/path_helper.h"
#include "patch/client/patch_client_errors.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;
using foundation::FileUtil;
using foundation::Win32File;

namespace {

struct BootProgram {
  const char* fileName;
  int code;
};

// The table order is the order of the entries in the line; each code tells which program failed.
constexpr std::array<BootProgram, 6> kBootPrograms{{
    {"orvynboot.exe", ERR_HASH_ORVYNBOOT},
    {"orvynboot64.exe", ERR_HASH_ORVYNBOOT64},
    {"orvynlauncher.exe", ERR_HASH_ORVYNLAUNCHER},
    {"orvynlauncher64.exe", ERR_HASH_ORVYNLAUNCHER64},
    {"orvynupdater.exe", ERR_HASH_ORVYNUPDATER},
    {"orvynupdater64.exe", ERR_HASH_ORVYNUPDATER64},
}};

// These are retries after a first attempt, so a file that cannot be opened holds the caller for 10
// sleeps of 1,000 ms, ten seconds in all.
constexpr int kOpenRetries = 10;
constexpr std::uint32_t kOpenRetryMs = 1000;
constexpr std::uint32_t kReadPiece = 1024;

}  // namespace

std::int32_t FormatFileHashEntry(const Utf8String& path, Utf8String& out,
                                 platform::Sleeper& sleeper) {
  Win32File file;
  bool opened = file.Open(path, "rb", 0);
  for (int attempt = 0; !opened && attempt < kOpenRetries; ++attempt) {
    sleeper.SleepMs(kOpenRetryMs);
    opened = file.Open(path, "rb", 0);
  }
  if (!opened) {
    Errors::Push(ERR_HASH_FILE_OPEN);
    Errors::SetMessage(path);
    return -1;
  }
  std::uint64_t size = 0;
  if (!file.GetSize(&size)) {
    Errors::Push(ERR_HASH_FILE_SIZE);
    Errors::SetMessage(path);
    return -2;
  }
  foundation::Sha1Context sha;
  sha.Reset();
  std::array<std::uint8_t, kReadPiece> buffer{};
  for (std::uint64_t left = size; left > 0;) {
    // A file of 2,500 bytes is read as 1,024, 1,024 and 452; an empty one skips the loop and gets
    // the digest of no input.
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kReadPiece));
    std::uint64_t done = 0;
    // The size goes into the entry, so a file that ends before it must fail here rather than yield
    // a digest of fewer bytes.
    if (!file.Read(buffer.data(), want, &done) || done != want) {
      Errors::Push(ERR_HASH_FILE_READ);
      Errors::SetMessage(path);
      return -3;
    }
    sha.Input(buffer.data(), want);
    left -= want;
  }
  std::uint8_t digest[20];
  sha.Result(digest);
  std::string text(path.CStr(), path.ByteLength());
  if (const auto slash = text.find_last_of("/\\"); slash != std::string::npos)
    text = text.substr(slash + 1);
  text += "/" + std::to_string(size) + "/";
  for (std::uint8_t byte : digest) {
    // Two digits and the terminating zero.
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02x", byte);
    text += hex;
  }
  out = Utf8String(text.c_str());
  return 0;
}

int FindUpward(const Utf8String& startFolder, const char* fileName, Utf8String& out) {
  // The shared search starts from a program path: a name inside the folder stands for it.
  std::u16string folder;
  (startFolder + "/program").ToWideString(folder);
  std::u16string name;
  Utf8String(fileName).ToWideString(name);
  std::u16string found;
  const int kind = foundation::PathHelper::FindUpwardFrom(folder, name, found);
  out = Utf8String(found);
  return kind;
}

bool BuildBootProgramHashLine(const Utf8String& bootVersion, const Utf8String& programFolder,
                              Utf8String& out, platform::Sleeper& sleeper) {
  Utf8String line = bootVersion;
  line += "=";
  bool first = true;
  for (const auto& program : kBootPrograms) {
    Utf8String path;
    Utf8String entry;
    // A result of 2 is a folder with the program's name, which fails like a missing file.
    if (FindUpward(programFolder, program.fileName, path) != 1 ||
        FormatFileHashEntry(path, entry, sleeper) != 0) {
      Errors::Push(program.code);
      return false;
    }
    if (!first)
      line += ",";
    line += entry;
    first = false;
  }
  out = line;
  return true;
}

}  // namespace orvyn::patch
