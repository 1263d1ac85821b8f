// The library scan over a folder tree: manifests to read, folders to prune
// and folders to descend into, as a large projects folder has them.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "library/scan.h"

namespace fs = std::filesystem;

namespace {

// Projects in a two-level tree, each with a manifest and a pruned "build"
// folder, plus plain folders without manifests.
fs::path make_tree(int projects) {
  std::string pattern = (fs::temp_directory_path() / "ludorin-scan-bench-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  for (int i = 0; i < projects; ++i) {
    const fs::path dir = root / fmt::format("gruppe{}", i % 20) / fmt::format("projekt{}", i);
    fs::create_directories(dir / "build" / "tief");
    fs::create_directories(root / fmt::format("gruppe{}", i % 20) / fmt::format("leer{}", i) / "a" / "b");
    std::ofstream(dir / "ludorin.toml") << fmt::format(
        "name = \"Projekt {}\"\nversion = \"1.{}\"\n[launch.linux]\nexe = \"bin/start\"\nargs = [\"--voll\"]\n", i, i);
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

}  // namespace
