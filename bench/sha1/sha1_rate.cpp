// sha1_rate [rounds]: the suite's SHA-1 over 1 MiB buffers, best of the rounds in MB/s. A plain
// program, so that the Windows build (which has no benchmark library) measures the same way as
// the Linux one; bench/windows/compare runs both.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/codec/sha1_compress.h"
#include "foundation/codec/sha1_context.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  constexpr size_t kBuffer = 1 << 20;
  constexpr int kBuffersPerRound = 512;
  std::vector<uint8_t> buffer(kBuffer);
  uint32_t x = 2463534242u;
  for (uint8_t& byte : buffer) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<uint8_t>(x);
  }
  uint8_t digest[orvyn::foundation::kSha1DigestSize] = {};
  unsigned sink = 0;
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBuffersPerRound; ++i) {
      orvyn::foundation::Sha1Context context;
      context.Reset();
      context.Input(buffer.data(), static_cast<uint32_t>(buffer.size()));
      context.Result(digest);
      sink += digest[0];
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = kBuffer * double(kBuffersPerRound) / seconds / 1e6;
    if (rate > best)
      best = rate;
  }
  std::printf("sha1 %.1f MB/s (%s) %u\n", best,
              orvyn::foundation::sha1_detail::ChosenPath().Describe().c_str(), sink & 1);
  return 0;
}
