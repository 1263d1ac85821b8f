// Peak memory of reading large JSON files: how far the resident size rises
// while the text is read, next to the size of the text.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <string>

#include "server/catalog.h"
#include "server/release.h"
#include "support/posix/peak_memory.h"

namespace {

// 64 MiB, the least size of a generated catalog: the entry that crosses it is still written whole.
constexpr std::size_t kCatalogSize = 64u << 20;

struct Measured {
  bool ok = false;
  double input_mib = 0;
  double grown_mib = 0;
  double seconds = 0;
};

// Runs `read` once over a text that exists beforehand, so the growth is what reading adds to it.
// The time spans the whole peak_memory_of call, including any work it does around the read.
Measured measure(const std::string& text, const std::function<bool(std::string_view)>& read) {
  Measured m;
  m.input_mib = static_cast<double>(text.size()) / (1 << 20);
  const auto start = std::chrono::steady_clock::now();
  const std::size_t grown = ludorin::test::peak_memory_of([&] { m.ok = read(text); });
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.grown_mib = static_cast<double>(grown) / (1 << 20);
  return m;
}

// Hands the measured time to the benchmark, which is why each registration here uses manual time.
// A text of 64 MiB that makes memory grow by 96 MiB gives a growth_per_input of 1.5; an empty text
// gives 0 instead of a division by zero.
void report(benchmark::State& state, const Measured& m) {
  if (!m.ok) state.SkipWithError("reading failed");
  state.SetIterationTime(m.seconds);
  state.counters["input_MiB"] = m.input_mib;
  state.counters["peak_growth_MiB"] = m.grown_mib;
  state.counters["growth_per_input"] = m.input_mib > 0 ? m.grown_mib / m.input_mib : 0;
}

// Entries with a description of `description` bytes; with short texts the
// records themselves are larger than their text.
std::string catalog(std::size_t description, std::string_view extra) {
  std::string text;
  // Room for the last entry, which may begin just below the limit and carries `extra` once more;
  // the 4096 bytes cover its description and fixed fields, so the text isn't moved while it grows.
  text.reserve(kCatalogSize + extra.size() + 4096);
  text += "{\"games\":[\n";
  for (std::size_t i = 0; text.size() < kCatalogSize; ++i) {
    if (i > 0) text += ",\n";
    // `extra` goes in unquoted, so it must be a complete JSON value such as null or an array.
    // Doubled braces print as single ones.
    text += fmt::format(R"({{"id":"spiel-{0}","name":"Spiel Nummer {0}","version":"1.{1}.0",)"
                        R"("description":"{3}","platforms":["windows","linux"],"extra":{2}}})",
                        i, i % 100, extra, std::string(description, 'x'));
  }
  text += "\n]}";
  return text;
}

std::string screenshots(std::size_t size) {
  std::string out = "[";
  while (out.size() < size) {
    // Past the opening bracket means an element is already there, so a comma is due.
    if (out.size() > 1) out += ',';
    out += R"({"bild":"https://example.invalid/a.png","breite":1920,"hoehe":1080,"tags":["a","b"]})";
  }
  return out + "]";
}

std::string release_with_files(int files) {
  std::string out = R"({"id":"spiel","name":"Spiel","version":"1.0","platforms":{"linux":{"exe":"bin/spiel","files":[)";
  for (int i = 0; i < files; ++i) {
    if (i > 0) out += ',';
    // The digest is the index as 64 hex digits, padded with zeros: file 255 ends in "ff". It has
    // the right form and differs per file.
    out += fmt::format(R"({{"path":"daten/ordner{}/datei{}.pak","size":{},"sha256":"{:064x}"}})", i % 97, i,
                       1000 + i, i);
  }
  return out + "]}}}";
}

bool reads_catalog(std::string_view text) { return ludorin::parse_catalog(text).has_value(); }

void BM_CatalogPeakMemory(benchmark::State& state) {
  const std::string text = catalog(static_cast<std::size_t>(state.range(0)), "null");
  for (auto _ : state) report(state, measure(text, reads_catalog));
}
// Description lengths: short (densest), typical.
BENCHMARK(BM_CatalogPeakMemory)->Arg(30)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Eight entries beside 64 MiB under a key the reader does not know.
void BM_CatalogIgnoredContentPeakMemory(benchmark::State& state) {
  // Each entry carries slightly over 8 MiB, so seven stay below the 64 MiB limit and the eighth
  // crosses it, ending the loop.
  const std::string text = catalog(30, screenshots(kCatalogSize / 8));
  for (auto _ : state) report(state, measure(text, reads_catalog));
}
BENCHMARK(BM_CatalogIgnoredContentPeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReleasePeakMemory(benchmark::State& state) {
  const std::string text = release_with_files(static_cast<int>(state.range(0)));
  for (auto _ : state)
    report(state, measure(text, [](std::string_view t) { return ludorin::parse_release(t).has_value(); }));
}
BENCHMARK(BM_ReleasePeakMemory)->Arg(10'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
