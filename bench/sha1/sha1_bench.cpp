/*
 * Measures SHA-1 throughput for each compress path that has a function, with OpenSSL's EVP digest
 * as the yardstick. The benchmarks are registered at run time from CompressPaths(), and each
 * hashes a pseudo-random buffer of 4 KiB or 1 MiB. Both loops time a whole digest per iteration,
 * from reset to result, so their rates can be compared.
 */
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/codec/sha1_context.h"

namespace {

namespace detail = orvyn::foundation::sha1_detail;

// Xorshift from a fixed nonzero seed, so equal sizes give equal bytes in every run; a zero state
// would stay zero.
std::vector<uint8_t> MakeBuffer(size_t size) {
  std::vector<uint8_t> buffer(size);
  uint32_t x = 2463534242u;
  for (uint8_t& byte : buffer) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<uint8_t>(x);
  }
  return buffer;
}

// The suite's Sha1Context through one path, as Input and Result run it with that path chosen.
void BM_Sha1Orvyn(benchmark::State& state, const detail::CompressPath* path) {
  const std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
  uint8_t digest[orvyn::foundation::kSha1DigestSize];
  for (auto _ : state) {
    orvyn::foundation::Sha1Context context;
    context.Reset();
    detail::InputThrough(context, path->compress, buffer.data(),
                         static_cast<uint32_t>(buffer.size()));
    detail::ResultThrough(context, path->compress, digest);
    benchmark::DoNotOptimize(digest);
  }
  // The rate comes from this total: 1000 iterations of 4096 bytes count as 4096000.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha1OpenSsl(benchmark::State& state) {
  const std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
  // Made once, so its allocation stays outside the timed loop; EVP_DigestInit_ex restarts it each
  // time.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  const EVP_MD* sha1 = EVP_sha1();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  for (auto _ : state) {
    EVP_DigestInit_ex(context.get(), sha1, nullptr);
    EVP_DigestUpdate(context.get(), buffer.data(), buffer.size());
    EVP_DigestFinal_ex(context.get(), digest, &digest_length);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// Every path this processor has, by name (BM_Sha1Orvyn/<path>/<bytes>), beside OpenSSL.
// --print_sha1_path prints the path this process chose instead, with its note.
int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--print_sha1_path") {
    std::printf("%s\n", detail::ChosenPath().Describe().c_str());
    return 0;
  }
  for (const detail::CompressPath& path : detail::CompressPaths()) {
    if (path.compress != nullptr) {
      // The pointer is first used when the benchmarks run, so the path must outlive this loop.
      benchmark::RegisterBenchmark((std::string("BM_Sha1Orvyn/") + path.name).c_str(), BM_Sha1Orvyn,
                                   &path)
          ->Arg(4 << 10)
          ->Arg(1 << 20);
    }
  }
  benchmark::RegisterBenchmark("BM_Sha1OpenSsl", BM_Sha1OpenSsl)->Arg(4 << 10)->Arg(1 << 20);
  // Initialize takes the library's own flags out of argv, so whatever the next check finds is a
  // mistyped argument.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
