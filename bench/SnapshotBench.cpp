// Machine snapshot: the time of ToBytes and FromBytes and the compressed size, on every built-in
// game and games of the public ROM folder after a few hundred frames (targets: under 2 ms each, under
// 40 KB for a typical game).
#include "emulator/NES.h"

#include "BenchGames.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using octopad::bench::BenchGames;

// Times serialising alone: loading and playing the game happen once, before the timed loop. The
// machine does not run between passes, so each pass saves the same moment of the game.
void BM_ToBytes(benchmark::State& state, const char* folder, const char* file) {
    // Checked before Playing, which runs its frames without reporting whether the file was found.
    // A missing game then shows as an error on its own entry while the other entries still run.
    if (!fs::exists(BenchGames::FolderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = BenchGames::Playing(folder, file);
    size_t size = 0;
    for (auto _ : state) {
        auto bytes = nes->ToBytes();
        // An empty result counts as size 0, so a compressed_bytes of 0 in the report means the
        // last save produced nothing.
        size = bytes ? bytes->size() : 0;
        // Keeps the compiler from discarding the result as unused, and the work with it.
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["compressed_bytes"] = static_cast<double>(size);
}

// Restores one snapshot, taken before the loop, so the cost of saving stays out of the time. No
// frame runs between passes, so the machine is always put back over the moment it already holds.
void BM_FromBytes(benchmark::State& state, const char* folder, const char* file) {
    if (!fs::exists(BenchGames::FolderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = BenchGames::Playing(folder, file);
    const auto snapshot = nes->ToBytes();
    for (auto _ : state) {
        bool ok = nes->FromBytes(*snapshot);
        // Marks the entry as failed in the report, so a time from failed restores is not taken for
        // a result.
        if (!ok) state.SkipWithError("restore failed");
        benchmark::DoNotOptimize(ok);
    }
}

// Each game is registered as a pair with one label, which ends the reported name, as in
// BM_ToBytes/rally.
BENCHMARK_CAPTURE(BM_ToBytes, rally, "", "rally.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, rally, "", "rally.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, caverun, "", "caverun.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, caverun, "", "caverun.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, picslide, "", "picslide.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, picslide, "", "picslide.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, roadrush, "", "roadrush.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, roadrush, "", "roadrush.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, brickflip, "", "brickflip.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, brickflip, "", "brickflip.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, echoes, "", "echoes.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, echoes, "", "echoes.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, hiss, "", "hiss.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, hiss, "", "hiss.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, pairup, "", "pairup.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, pairup, "", "pairup.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, skyfire, "", "skyfire.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, skyfire, "", "skyfire.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, stacker, "", "stacker.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, stacker, "", "stacker.nes")->Unit(benchmark::kMillisecond);
// From here on the entries name a subfolder, so this one resolves to
// OCTOPAD_SHARED_ROMS/stomper/smwstomp.nes.
BENCHMARK_CAPTURE(BM_ToBytes, smwstomp_mmc3, "stomper", "smwstomp.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, smwstomp_mmc3, "stomper", "smwstomp.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, nes15_nrom, "nes15-1.0.0", "nes15-NTSC.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, nes15_nrom, "nes15-1.0.0", "nes15-NTSC.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToBytes, 240pee_unrom, "240pee", "240pee.nes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromBytes, 240pee_unrom, "240pee", "240pee.nes")->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs the entries registered above; --benchmark_filter=rally, for example,
// limits the run to that pair.
BENCHMARK_MAIN();
