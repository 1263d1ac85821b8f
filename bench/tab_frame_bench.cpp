// What one frame of the server and the downloads tab costs with little and
// with much to show, drawn without a window like the library frame
// benchmark: "vs_small" is the cost per frame against the small case and
// should stay below 1.5. And a catalog of 64 MiB read from a folder server:
// the longest frame while it loads (goal: 50 ms) and how much the process
// grew, against the file's size (goal: 3×).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame_harness.h"
#include "support/posix/peak_memory.h"

using namespace ludorin;
namespace fs = std::filesystem;

namespace {

int vertices = 0;  // of the last frame measured: shows what was drawn

std::vector<CatalogEntry> make_catalog(int n) {
  std::vector<CatalogEntry> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    out.push_back({"spiel-" + std::to_string(i), "Spiel Nummer " + std::to_string(i), "1." + std::to_string(i % 7),
                   EntryKind::Game, "Ein Spiel mit einer Beschreibung, die eine Zeile füllt.", {"linux", "windows"}});
  return out;
}

void show_server_tab(bench::FrameHarness& tab, int entries) {
  Services& services = tab.app().services();
  services.config.servers = {"/nirgendwo"};
  services.config.trusted_keys = {std::string(64, 'a')};
  tab.app().select_tab(Tab::Downloads);  // no refresh of the made-up server
  services.tab = Tab::Server;
  services.inbox->post(CatalogsFetched{{ServerCatalog{"/nirgendwo", make_catalog(entries)}}});
  tab.settle();
}

double server_frame(int entries) {
  bench::FrameHarness tab;
  show_server_tab(tab, entries);
  tab.seconds_per_frame(50, 1);  // warm up
  vertices = ImGui::GetDrawData()->TotalVtxCount;
  return tab.seconds_per_frame(50, 20);
}

std::shared_ptr<DownloadJob> make_job(int n) {
  InstallRequest r;
  r.server_text = "/nirgendwo";
  r.release.id = "spiel-" + std::to_string(n);
  r.release.name = "Spiel Nummer " + std::to_string(n);
  r.release.version = "1.0";
  r.platform = "linux";
  r.release.platforms["linux"].files = {{"spiel.bin", 1 << 20, std::string(64, 'b')}};
  r.fetch_list = r.release.platforms["linux"].files;
  return std::make_shared<DownloadJob>(std::move(r), static_cast<std::uint64_t>(n));
}

double downloads_frame(int jobs, int history) {
  bench::FrameHarness tab;
  Services& services = tab.app().services();
  for (int i = 0; i < jobs; ++i) services.downloads->add_job(make_job(i));
  {
    auto state = services.state->lock();
    for (int i = 0; i < history; ++i)
      append_history(*state, {"Spiel Nummer " + std::to_string(i), 1u << 30, 12.5, 1'700'000'000, i % 3 != 0});
  }
  tab.app().select_tab(Tab::Downloads);
  tab.settle();
  tab.seconds_per_frame(50, 1);
  vertices = ImGui::GetDrawData()->TotalVtxCount;
  return tab.seconds_per_frame(50, 20);
}

void BM_ServerTabFrame(benchmark::State& state) {
  const double baseline = server_frame(10);
  double total = 0;
  for (auto _ : state) total += server_frame(static_cast<int>(state.range(0)));
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["per_frame_us"] = mean * 1e6;
  state.counters["vs_small"] = mean / baseline;
  state.counters["vertices"] = vertices;
}
BENCHMARK(BM_ServerTabFrame)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Against one job and the same history: the jobs alone.
void BM_DownloadsTabFrame(benchmark::State& state) {
  const double baseline = downloads_frame(1, static_cast<int>(state.range(2)));
  double total = 0;
  for (auto _ : state) total += downloads_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["per_frame_us"] = mean * 1e6;
  state.counters["vs_small"] = mean / baseline;
  state.counters["vertices"] = vertices;
}
BENCHMARK(BM_DownloadsTabFrame)->Args({1, 0, 0})->Args({50, 200, 0})->Args({50, 200, 200})->Unit(benchmark::kMillisecond)->Iterations(3);

// A catalog.json just below the 64 MiB a catalog may have.
std::uint64_t write_large_catalog(const fs::path& server) {
  fs::create_directories(server);
  std::ofstream out(server / "catalog.json", std::ios::binary);
  constexpr std::uint64_t kLimit = 64ull * 1024 * 1024 - 4096;
  std::uint64_t written = 0;
  out << "{\"games\": [";
  for (int i = 0;; ++i) {
    const std::string entry = std::string(i ? "," : "") + "{\"id\": \"spiel-" + std::to_string(i) +
                              "\", \"name\": \"Spiel Nummer " + std::to_string(i) +
                              "\", \"version\": \"1.0\", \"description\": \"" + std::string(160, 'x') +
                              "\", \"platforms\": [\"linux\", \"windows\"]}";
    if (written + entry.size() + 2 > kLimit) break;
    out << entry;
    written += entry.size();
  }
  out << "]}";
  return written + 13;
}

void BM_LargeCatalog(benchmark::State& state) {
  for (auto _ : state) {
    std::uint64_t file_bytes = 0;
    double longest = 0;
    std::size_t rows = 0;
    const std::size_t grown = test::peak_memory_of([&] {
      bench::FrameHarness tab({}, [&](const fs::path& dir) { file_bytes = write_large_catalog(dir / "server"); });
      Services& services = tab.app().services();
      services.config.servers = {(tab.dir() / "server").string()};
      services.config.trusted_keys = {std::string(64, 'a')};
      tab.app().select_tab(Tab::Server);
      do {
        const auto start = std::chrono::steady_clock::now();
        tab.frame();
        longest = std::max(longest, bench::seconds_since(start));
      } while (tab.app().server().catalog_loading());
      for (int i = 0; i < 20; ++i) {  // and drawn once it is there
        const auto start = std::chrono::steady_clock::now();
        tab.frame();
        longest = std::max(longest, bench::seconds_since(start));
      }
      rows = tab.app().server().list_items().size();
    });
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["grown_vs_file"] = static_cast<double>(grown) / static_cast<double>(file_bytes);
    state.counters["rows"] = static_cast<double>(rows);
  }
}
BENCHMARK(BM_LargeCatalog)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
