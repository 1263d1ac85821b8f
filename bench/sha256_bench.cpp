// SHA-256 throughput of the hashing helper, in the 64 KiB pieces a download
// feeds it and in one large block.
#include <benchmark/benchmark.h>

#include <string>

#include "server/sha256.h"

namespace {

void BM_Sha256Pieces(benchmark::State& state) {
  const std::string piece(static_cast<std::size_t>(state.range(0)), '\x5a');
  constexpr std::size_t kTotal = 16 * 1024 * 1024;
  for (auto _ : state) {
    ludorin::Sha256 hash;
    for (std::size_t done = 0; done < kTotal; done += piece.size()) hash.update(piece);
    benchmark::DoNotOptimize(hash.finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTotal));
}
BENCHMARK(BM_Sha256Pieces)->Arg(4096)->Arg(65536)->Arg(262144);

void BM_Sha256Small(benchmark::State& state) {
  const std::string manifest(2048, '{');
  for (auto _ : state) benchmark::DoNotOptimize(ludorin::sha256_hex(manifest));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Sha256Small);

}  // namespace
