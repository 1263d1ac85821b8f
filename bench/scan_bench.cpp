// The library scan over a folder tree: manifests to read, folders to prune
// and folders to descend into, as a large projects folder has them; and the
// scan of a very wide tree against `find` walking the same tree.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/bench_support.h"
#include "library/scan.h"

namespace fs = std::filesystem;

namespace {

using ludorin::bench::make_temp_root;
using ludorin::bench::seconds_since;

void write_manifest(const fs::path& dir, int i) {
  std::ofstream(dir / "ludorin.toml") << fmt::format(
      "name = \"Projekt {}\"\nversion = \"1.{}\"\n[launch.linux]\nexe = \"bin/start\"\nargs = [\"--voll\"]\n", i, i);
}

// Projects in a two-level tree, each with a manifest and a pruned "build"
// folder, plus plain folders without manifests.
fs::path make_tree(int projects) {
  const fs::path root = make_temp_root("scan");
  for (int i = 0; i < projects; ++i) {
    const fs::path dir = root / fmt::format("gruppe{}", i % 20) / fmt::format("projekt{}", i);
    fs::create_directories(dir / "build" / "tief");
    fs::create_directories(root / fmt::format("gruppe{}", i % 20) / fmt::format("leer{}", i) / "a" / "b");
    write_manifest(dir, i);
  }
  return root;
}

void BM_ScanLibrary(benchmark::State& state) {
  const fs::path root = make_tree(static_cast<int>(state.range(0)));
  ludorin::Config config;
  config.install_dir = root / "nicht-da";
  config.library_dirs = {root};
  config.scan_depth = 3;
  for (auto _ : state) {
    auto library = ludorin::scan_library(config);
    if (library.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("wrong entry count");
    benchmark::DoNotOptimize(library);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  fs::remove_all(root);
}
BENCHMARK(BM_ScanLibrary)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 10 × 100 × 100 = 100,000 folders on the third level, one in a hundred of
// them a project. Built once on first use and shared by the benchmarks
// below, so they all walk the same tree with a warm cache.
constexpr int kWideGroups = 10, kWideShelves = 100, kWideLeaves = 100, kWideManifests = 1000;

class WideTree {
 public:
  WideTree() : root_(make_temp_root("scan")) {
    int manifests = 0;
    for (int g = 0; g < kWideGroups; ++g)
      for (int s = 0; s < kWideShelves; ++s)
        for (int l = 0; l < kWideLeaves; ++l) {
          const fs::path dir = root_ / fmt::format("gruppe{}", g) / fmt::format("regal{}", s) / fmt::format("ordner{}", l);
          fs::create_directories(dir);
          if (l == (g + s) % kWideLeaves) write_manifest(dir, manifests++);
        }
  }
  ~WideTree() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const WideTree& wide_tree() {
  static const WideTree tree;
  return tree;
}

// Mean wall time of one scan, kept for the comparison with find.
double g_scan_seconds = 0;

void BM_ScanWideTree(benchmark::State& state) {
  ludorin::Config config;
  config.install_dir = wide_tree().root() / "nicht-da";
  config.library_dirs = {wide_tree().root()};
  config.scan_depth = 3;
  if (ludorin::scan_library(config).size() != kWideManifests) state.SkipWithError("wrong entry count");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto library = ludorin::scan_library(config);
    total += seconds_since(start);
    benchmark::DoNotOptimize(library);
  }
  g_scan_seconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScanWideTree)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runs find on the tree and counts the lines it prints.
std::size_t run_find(int max_depth) {
  const std::string command =
      fmt::format("find '{}' -maxdepth {} -name ludorin.toml", wide_tree().root().string(), max_depth);
  std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "r"), ::pclose);
  if (!out) return 0;
  std::size_t lines = 0;
  for (int c; (c = std::fgetc(out.get())) != EOF;) lines += c == '\n';
  return lines;
}

// With a depth of 3, find lists the folders of the first two levels only;
// the scan must also look into each folder of the third for a manifest,
// which find does at depth 4 (the `found` counter shows what each sees).
void BM_FindWideTree(benchmark::State& state) {
  const int max_depth = static_cast<int>(state.range(0));
  std::size_t found = run_find(max_depth);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    found = run_find(max_depth);
    total += seconds_since(start);
  }
  state.counters["found"] = static_cast<double>(found);
  if (g_scan_seconds > 0) state.counters["scan/find"] = g_scan_seconds / (total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FindWideTree)->Arg(3)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
