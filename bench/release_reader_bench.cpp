// Reading a large release manifest straight into its records: the cost per
// file listed.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>

#include "server/release.h"

namespace {

std::string manifest_with_files(int files) {
  std::string out = R"({"id":"spiel","name":"Spiel","version":"1.0","platforms":{"linux":{"exe":"bin/spiel","files":[)";
  for (int i = 0; i < files; ++i) {
    if (i > 0) out += ',';
    // File 100 lands in ordner3 (100 % 97) with size 1100 and a digest ending in "64", its index
    // in hex.
    out += fmt::format(R"({{"path":"daten/ordner{}/datei{}.pak","size":{},"sha256":"{:064x}"}})", i % 97, i,
                       1000 + i, i);
  }
  out += "]}}}";
  return out;
}

void BM_ParseRelease(benchmark::State& state) {
  // Built before the loop, so only parsing is timed.
  const std::string text = manifest_with_files(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The result dies at the end of each pass, so freeing its records counts towards the time too.
    auto release = ludorin::parse_release(text);
    if (!release) state.SkipWithError(release.error().text().c_str());
    benchmark::DoNotOptimize(release);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  // Items are listed files, which makes rates comparable between manifests of 100 and 10,000
  // files.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseRelease)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10'000);

}  // namespace
