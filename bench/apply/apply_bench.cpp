// apply_bench generate <patch> <MiB>   writes a patch of about <MiB> of plain data: ArcPack sets
//                                      (stored random blocks and compressed text) and game
//                                      files listed in a fileinfo.fiin
// apply_bench apply <patch> <folder>   installs it and prints seconds and peak memory
// apply_bench check <folder>           runs the file check and prints seconds, bytes, result
// apply_bench readhash <file>...       reads each file in the check's pieces and hashes it, and
//                                      prints the seconds: the most one processor can do of it
// apply_bench small <patch> <count>    writes a patch of <count> tiny game files
// apply_bench writeloop <folder> <count>  writes the same files with a plain loop of opens and
//                                      writes, and prints seconds and peak memory

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/apply/peak_memory.h"
#include "foundation/codec/sha1_context.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/files/win32_file.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine/zipatch_applier.h"
#include "tools/patchgen/arcpack_builder.h"
#include "tools/patchgen/patch_description.h"
#include "tools/patchgen/zipatch_builder.h"

namespace {

using orvyn::bench::PeakKiB;
using orvyn::tools::Bytes;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Bytes RandomBytes(size_t length, uint64_t seed) {
  Bytes out(length);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (size_t i = 0; i + 8 <= length; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(out.data() + i, &x, 8);
  }
  return out;
}

Bytes TextBytes(size_t length, uint64_t seed) {
  static const char* const kWords[] = {"tide ",    "wake ", "harbour ", "lantern ", "reef ",
                                       "current ", "gull ", "anchor ",  "\n"};
  Bytes out;
  out.reserve(length);
  uint64_t x = seed + 7;
  while (out.size() < length) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const char* word = kWords[(x >> 33) % 9];
    out.insert(out.end(), word, word + std::strlen(word));
  }
  out.resize(length);
  return out;
}

// Writes each chunk as soon as it is made, so a large patch never sits in memory whole.
class StreamingPatch {
 public:
  explicit StreamingPatch(const std::string& path) : m_out(path, std::ios::binary) {
    m_out.write(reinterpret_cast<const char*>(orvyn::patch::ZIPATCH_MAGIC), 12);
  }
  void Flush(orvyn::tools::GeneratedPatch& generated) {
    for (const auto& chunk : generated.patch.Chunks()) {
      Bytes serialized = orvyn::tools::SerializeChunk(chunk.tag, chunk.payload);
      m_out.write(reinterpret_cast<const char*>(serialized.data()),
                  static_cast<std::streamsize>(serialized.size()));
    }
    generated.patch.Chunks().clear();
  }
  bool Ok() const { return static_cast<bool>(m_out); }

 private:
  std::ofstream m_out;
};

int Generate(const std::string& path, size_t mebibytes) {
  StreamingPatch out(path);
  orvyn::tools::GeneratedPatch generated;
  generated.patch.Header(3, 0, 0);
  out.Flush(generated);
  constexpr size_t kSetSize = 64u << 20;
  size_t total = mebibytes << 20;
  size_t written = 0;
  std::vector<orvyn::tools::FileInfoItem> listed;
  for (uint16_t set = 0; written < total; ++set) {
    size_t length = std::min(kSetSize, total - written);
    if (set % 4 == 3) {
      // A quarter is compressible text in game files listed for the check.
      std::string name = "data/text" + std::to_string(set) + ".txt";
      Bytes content = TextBytes(length, set);
      orvyn::tools::AddGameFile(generated, name, content, false);
      listed.push_back({name, content});
      // The bench needs no model of the installed folder: drop its copies of the contents.
      generated.game = orvyn::tools::GameFolderModel();
    } else {
      orvyn::tools::AddArcPackSet(generated, static_cast<uint16_t>(set & 0xff),
                                  static_cast<uint16_t>((set >> 8) << 8), RandomBytes(length, set),
                                  true);
      generated.game = orvyn::tools::GameFolderModel();
    }
    out.Flush(generated);
    written += length;
  }
  orvyn::tools::AddGameFile(generated, "fileinfo.fiin",
                            orvyn::tools::MakeFileInfoList(listed, false), false);
  generated.patch.Eof();
  out.Flush(generated);
  if (!out.Ok())
    return 1;
  std::printf("generated %zu MiB of plain data\n", mebibytes);
  return 0;
}

// The tiny files of the many-files row: a thousand to a folder, a few hundred bytes each.
std::string SmallFileName(size_t index) {
  return "data/small/d" + std::to_string(index / 1000) + "/f" + std::to_string(index) + ".txt";
}

Bytes SmallFileContent(size_t index) {
  return TextBytes(100 + (index * 7919) % 900, index);
}

int GenerateSmall(const std::string& path, size_t count) {
  StreamingPatch out(path);
  orvyn::tools::GeneratedPatch generated;
  generated.patch.Header(3, 0, 0);
  for (size_t i = 0; i < count; ++i) {
    orvyn::tools::AddGameFile(generated, SmallFileName(i), SmallFileContent(i), false);
    if (i % 1000 == 999) {
      generated.game = orvyn::tools::GameFolderModel();
      out.Flush(generated);
    }
  }
  generated.patch.Eof();
  out.Flush(generated);
  if (!out.Ok())
    return 1;
  std::printf("generated %zu small files\n", count);
  return 0;
}

// What a program that only writes the files does: make each folder once, then open, write and
// close each file.
int WriteLoop(const std::string& folder, size_t count) {
  auto start = std::chrono::steady_clock::now();
  std::string madeFolder;
  for (size_t i = 0; i < count; ++i) {
    const std::string path = folder + "/" + SmallFileName(i);
    const std::string parent = path.substr(0, path.rfind('/'));
    if (parent != madeFolder) {
      std::filesystem::create_directories(parent);
      madeFolder = parent;
    }
    const Bytes content = SmallFileContent(i);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size())
      return 1;
    if (std::fclose(file) != 0)
      return 1;
  }
  std::printf("writeloop ok seconds %.3f peak_kib %ld\n", Seconds(start), PeakKiB());
  return 0;
}

int Apply(const std::string& patch, const std::string& folder) {
  auto start = std::chrono::steady_clock::now();
  orvyn::patch::ZiPatchApplier applier(patch.c_str(), folder.c_str());
  // As the installers apply.
  applier.SetWriteBehind(true);
  bool ok = applier.Apply(0, nullptr);
  double seconds = Seconds(start);
  std::printf("apply %s seconds %.3f peak_kib %ld\n", ok ? "ok" : "failed", seconds, PeakKiB());
  if (!ok)
    std::printf("code %d\n", orvyn::foundation::ErrorCodeStack::Last());
  return ok ? 0 : 1;
}

int Check(const std::string& folder) {
  auto start = std::chrono::steady_clock::now();
  orvyn::patch::FileListStore store;
  store.Load(folder.c_str());
  uint64_t pair[2] = {0, 0};
  while (store.Step(pair)) {
  }
  double seconds = Seconds(start);
  std::printf("check %s seconds %.3f bytes %llu peak_kib %ld\n",
              store.FailingCode() == 0 ? "ok" : "failed", seconds,
              static_cast<unsigned long long>(pair[0]), PeakKiB());
  return store.FailingCode() == 0 ? 0 : 1;
}

int ReadAndHash(int count, char** paths) {
  auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> buffer(orvyn::patch::CHECK_READ_PIECE);
  uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    orvyn::foundation::Win32File file;
    if (!file.Open(paths[i], "rb", 0))
      return 1;
    orvyn::foundation::Sha1Context sha;
    sha.Reset();
    uint64_t got = 0;
    while (file.Read(buffer.data(), orvyn::patch::CHECK_READ_PIECE, &got) && got > 0) {
      sha.Input(buffer.data(), static_cast<uint32_t>(got));
      total += got;
    }
    uint8_t digest[20];
    sha.Result(digest);
  }
  std::printf("readhash %.3f bytes %llu\n", Seconds(start), static_cast<unsigned long long>(total));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "generate") == 0) {
    return Generate(argv[2], std::strtoull(argv[3], nullptr, 10));
  }
  if (argc == 4 && std::strcmp(argv[1], "small") == 0)
    return GenerateSmall(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 4 && std::strcmp(argv[1], "writeloop") == 0)
    return WriteLoop(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 4 && std::strcmp(argv[1], "apply") == 0)
    return Apply(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "check") == 0)
    return Check(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "readhash") == 0)
    return ReadAndHash(argc - 2, argv + 2);
  std::fprintf(stderr,
               "usage: %s generate <patch> <MiB> | apply <patch> <folder> | check <folder> | "
               "readhash <file>... | small <patch> <count> | writeloop <folder> <count>\n",
               argv[0]);
  return 2;
}
