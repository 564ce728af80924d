#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/codec/sha1_context.h"

namespace {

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

void BM_Sha1Orvyn(benchmark::State& state) {
  const std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
  uint8_t digest[orvyn::foundation::kSha1DigestSize];
  for (auto _ : state) {
    orvyn::foundation::Sha1Context context;
    context.Reset();
    context.Input(buffer.data(), static_cast<uint32_t>(buffer.size()));
    context.Result(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.SetLabel(orvyn::foundation::Sha1HasHardwareSupport() ? "sha-extensions" : "portable");
}

void BM_Sha1OpenSsl(benchmark::State& state) {
  const std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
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

BENCHMARK(BM_Sha1Orvyn)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_Sha1OpenSsl)->Arg(4 << 10)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
