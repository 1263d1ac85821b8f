// The staged install of a release of 2,000 files (about 200 MiB): a first
// install from a job folder, and an update in which one file changed,
// each against `cp -r` of the same tree in the same run.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/bench_support.h"
#include "install/install_release.h"
#include "server/sha256.h"

namespace fs = std::filesystem;

namespace {

using ludorin::bench::make_temp_root;
using ludorin::bench::seconds_since;

constexpr int kFiles = 2000;

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

// A release of kFiles files between 50 and 150 KiB in 40 folders, its
// objects in a job folder, the same tree as plain files for `cp -r`, and
// two variants of one file for updates back and forth.
class Fixture {
 public:
  Fixture() : root_(make_temp_root("install")) {
    std::mt19937_64 random(42);
    ludorin::PlatformBuild build{"bin/spiel", {}, {}};
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes(50 * 1024 + random() % (100 * 1024), '\0');
      for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const std::uint64_t word = random();
        std::memcpy(bytes.data() + at, &word, 8);
      }
      const std::string path = i == 0 ? "bin/spiel" : fmt::format("daten/teil{}/datei{}.pak", i % 40, i);
      ludorin::FileEntry file{path, bytes.size(), ludorin::sha256_hex(bytes)};
      write_bytes(job() / file.sha256, bytes);
      write_bytes(tree() / path, bytes);
      total_bytes_ += bytes.size();
      build.files.push_back(std::move(file));
    }
    first_ = request("1", build);
    // The changed file of the update in its two variants.
    for (const char* variant : {"A", "B"}) {
      const std::string bytes = std::string(120 * 1024, variant[0]);
      build.files[kFiles / 2] = {build.files[kFiles / 2].path, bytes.size(), ludorin::sha256_hex(bytes)};
      write_bytes(update_job() / build.files[kFiles / 2].sha256, bytes);
      updates_.push_back(request(variant, build));
    }
    // The transfer leaves its objects on stable storage.
    run(fmt::format("sync -f '{}'", root_.string()));
  }
  ~Fixture() { fs::remove_all(root_); }

  fs::path job() const { return root_ / "downloads" / "spiel"; }
  // Only the changed file's objects: the rest comes from the current version.
  fs::path update_job() const { return root_ / "downloads-update" / "spiel"; }
  fs::path tree() const { return root_ / "baum"; }
  fs::path install_dir() const { return root_ / "games"; }
  const ludorin::InstallRequest& first() const { return first_; }
  const ludorin::InstallRequest& update(std::size_t i) const { return updates_[i % 2]; }
  std::uint64_t total_bytes() const { return total_bytes_; }

 private:
  ludorin::InstallRequest request(const std::string& version, const ludorin::PlatformBuild& build) const {
    ludorin::InstallRequest r;
    r.server_text = "https://spiele.example";
    r.release.id = "spiel";
    r.release.name = "Spiel";
    r.release.version = version;
    r.release.platforms["linux"] = build;
    r.platform = "linux";
    r.install_dir = install_dir();
    r.keep_previous = true;
    return r;
  }

  fs::path root_;
  ludorin::InstallRequest first_;
  std::vector<ludorin::InstallRequest> updates_;
  std::uint64_t total_bytes_ = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Mean seconds per run of each measurement, for the ratios.
double g_install_first = 0, g_install_update = 0;

void BM_InstallFirst(benchmark::State& state) {
  Fixture& f = fixture();
  double total = 0;
  for (auto _ : state) {
    fs::remove_all(f.install_dir());
    run(fmt::format("sync -f '{}'", f.job().string()));
    const auto start = std::chrono::steady_clock::now();
    if (auto done = ludorin::install_release(f.first(), f.job()); !done) state.SkipWithError(done.error().text().c_str());
    const double seconds = seconds_since(start);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  g_install_first = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.total_bytes()));
}
BENCHMARK(BM_InstallFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InstallUpdateOneChanged(benchmark::State& state) {
  Fixture& f = fixture();
  fs::remove_all(f.install_dir());
  if (auto done = ludorin::install_release(f.first(), f.job()); !done) state.SkipWithError(done.error().text().c_str());
  double total = 0;
  std::size_t round = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (auto done = ludorin::install_release(f.update(round++), f.update_job()); !done)
      state.SkipWithError(done.error().text().c_str());
    const double seconds = seconds_since(start);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  g_install_update = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.total_bytes()));
}
BENCHMARK(BM_InstallUpdateOneChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// `cp -r` of the same tree: alone (arg 0), followed by a flush of the file
// system (arg 1), and as an update made with plain tools (arg 2): the copy
// from before removed, as the install removes the version it kept last
// time, then the tree copied and flushed. The ratios say how long the
// install takes per second of the baseline.
void BM_CpTree(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path copy = f.install_dir() / "kopie";
  const fs::path before = f.install_dir() / "vorher";
  const std::int64_t mode = state.range(0);
  double total = 0;
  for (auto _ : state) {
    fs::remove_all(f.install_dir());
    fs::create_directories(f.install_dir());
    if (mode == 2) run(fmt::format("cp -r '{}' '{}'", f.tree().string(), before.string()));
    run(fmt::format("sync -f '{}'", f.install_dir().string()));
    const auto start = std::chrono::steady_clock::now();
    if (mode == 2) run(fmt::format("rm -rf '{}'", before.string()));
    run(fmt::format("cp -r '{}' '{}'", f.tree().string(), copy.string()));
    if (mode != 0) run(fmt::format("sync -f '{}'", copy.string()));
    const double seconds = seconds_since(start);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double cp = total / static_cast<double>(state.iterations());
  state.counters["first/cp"] = g_install_first / cp;
  state.counters["update/cp"] = g_install_update / cp;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.total_bytes()));
}
BENCHMARK(BM_CpTree)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
