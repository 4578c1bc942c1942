// The compact machine state: save plus restore time and the state's size, on every built-in game
// and the public demos after a few hundred frames (targets: under 20 microseconds and under
// 24 KB). The restore goes back over a machine that ran one frame on, as rewind and run-ahead do.
#include "emulator/NES.h"
#include "emulator/RunAhead.h"
#include "emulator/snapshot/CompactState.h"
#include "emulator/snapshot/RewindRing.h"

#include "BenchGames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using octopad::bench::BenchGames;

// One save and one restore of the same state (the machine unchanged in between).
void BM_SaveRestore(benchmark::State& state, const char* folder, const char* file) {
    if (!fs::exists(BenchGames::FolderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = BenchGames::Playing(folder, file);
    octopad::CompactState s;
    for (auto _ : state) {
        bool ok = s.save(*nes) && s.restore(*nes);
        if (!ok) state.SkipWithError("save or restore failed");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bytes"] = static_cast<double>(s.size());
}

// A restore over the state one frame later (what the pictures and tiles of a frame change), then
// the save again: what rewind and run-ahead pay per frame.
void BM_RestoreAfterAFrame(benchmark::State& state, const char* folder, const char* file) {
    if (!fs::exists(BenchGames::FolderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = BenchGames::Playing(folder, file);
    octopad::CompactState s;
    s.save(*nes);
    for (auto _ : state) {
        state.PauseTiming();
        nes->frame(true);
        state.ResumeTiming();
        bool ok = s.restore(*nes) && s.save(*nes);
        if (!ok) state.SkipWithError("save or restore failed");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bytes"] = static_cast<double>(s.size());
}

// The emulation thread's time per frame: plain, with every frame recorded into a 60 s rewind
// ring (a state every second frame; the target: at most 10 % more), and with one frame run ahead. Input as a
// player's: the d-pad, A and START in turns.
enum class FrameMode { Plain, Recorded, RunAhead1 };

void BM_Frame(benchmark::State& state, const char* folder, const char* file, FrameMode mode) {
    if (!fs::exists(BenchGames::FolderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = BenchGames::Playing(folder, file);
    octopad::RewindRing ring(60 * 60);
    octopad::RunAhead ahead;
    int f = 0;
    for (auto _ : state) {
        const int32_t buttons[] = {octopad::Joypad::BUTTON_RIGHT, octopad::Joypad::BUTTON_A,
                                   octopad::Joypad::BUTTON_LEFT, octopad::Joypad::BUTTON_START};
        for (int32_t b : buttons)
            nes->buttonUp(0, b);
        nes->buttonDown(0, buttons[(f / 20) % 4]);
        ++f;
        const auto held = nes->heldButtons();
        if (mode == FrameMode::RunAhead1)
            ahead.frame(*nes, 1, false);
        else
            nes->frame(false);
        if (mode == FrameMode::Recorded) ring.record(*nes, held);
    }
    if (mode == FrameMode::Recorded) {
        state.counters["ring_bytes_per_state"] =
            static_cast<double>(ring.usedBytes()) / std::max(1, ring.states() - 1);
        state.counters["ring_frames"] = ring.frames();
    }
}

// The same in one run, timed apart frame by frame (the machine is shared and noisy): the frame
// itself and the recording of its state, and their ratio.
void BM_RecordingShare(benchmark::State& state, const char* folder, const char* file) {
    if (!fs::exists(BenchGames::FolderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = BenchGames::Playing(folder, file);
    octopad::RewindRing ring(60 * 60);
    using Clock = std::chrono::steady_clock;
    Clock::duration framing{}, recording{};
    int f = 0;
    for (auto _ : state) {
        const int32_t buttons[] = {octopad::Joypad::BUTTON_RIGHT, octopad::Joypad::BUTTON_A,
                                   octopad::Joypad::BUTTON_LEFT, octopad::Joypad::BUTTON_START};
        for (int32_t b : buttons)
            nes->buttonUp(0, b);
        nes->buttonDown(0, buttons[(f / 20) % 4]);
        ++f;
        const auto held = nes->heldButtons();
        const auto t0 = Clock::now();
        nes->frame(false);
        const auto t1 = Clock::now();
        ring.record(*nes, held);
        const auto t2 = Clock::now();
        framing += t1 - t0;
        recording += t2 - t1;
    }
    const double frameUs = std::chrono::duration<double, std::micro>(framing).count() / f;
    const double recordUs = std::chrono::duration<double, std::micro>(recording).count() / f;
    state.counters["frame_us"] = frameUs;
    state.counters["record_us"] = recordUs;
    state.counters["record_share_pct"] = 100.0 * recordUs / frameUs;
}

#define OCTOPAD_FRAMES(name, folder, file)                                                                   \
    BENCHMARK_CAPTURE(BM_Frame, name##_plain, folder, file, FrameMode::Plain)                                \
        ->Unit(benchmark::kMicrosecond);                                                                     \
    BENCHMARK_CAPTURE(BM_Frame, name##_recorded, folder, file, FrameMode::Recorded)                          \
        ->Unit(benchmark::kMicrosecond);                                                                     \
    BENCHMARK_CAPTURE(BM_Frame, name##_runahead1, folder, file, FrameMode::RunAhead1)                        \
        ->Unit(benchmark::kMicrosecond)

BENCHMARK_CAPTURE(BM_RecordingShare, rally, "", "rally.nes")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecordingShare, picslide, "", "picslide.nes")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecordingShare, caverun, "", "caverun.nes")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecordingShare, smwstomp_mmc3, "stomper", "smwstomp.nes")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecordingShare, 240pee_unrom, "240pee", "240pee.nes")->Unit(benchmark::kMicrosecond);
OCTOPAD_FRAMES(rally, "", "rally.nes");
OCTOPAD_FRAMES(picslide, "", "picslide.nes");
OCTOPAD_FRAMES(smwstomp_mmc3, "stomper", "smwstomp.nes");

#define OCTOPAD_GAME(name, folder, file)                                                                     \
    BENCHMARK_CAPTURE(BM_SaveRestore, name, folder, file)->Unit(benchmark::kMicrosecond);                    \
    BENCHMARK_CAPTURE(BM_RestoreAfterAFrame, name, folder, file)->Unit(benchmark::kMicrosecond)

OCTOPAD_GAME(brickflip, "", "brickflip.nes");
OCTOPAD_GAME(caverun, "", "caverun.nes");
OCTOPAD_GAME(echoes, "", "echoes.nes");
OCTOPAD_GAME(hiss, "", "hiss.nes");
OCTOPAD_GAME(pairup, "", "pairup.nes");
OCTOPAD_GAME(picslide, "", "picslide.nes");
OCTOPAD_GAME(rally, "", "rally.nes");
OCTOPAD_GAME(roadrush, "", "roadrush.nes");
OCTOPAD_GAME(skyfire, "", "skyfire.nes");
OCTOPAD_GAME(stacker, "", "stacker.nes");
OCTOPAD_GAME(nes15_nrom, "nes15-1.0.0", "nes15-NTSC.nes");
OCTOPAD_GAME(ny2011_nrom, "ny2011", "ny2011.nes");
OCTOPAD_GAME(spritecans_nrom, "spritecans-2011", "spritecans.nes");
OCTOPAD_GAME(starsse_nrom, "stars_se", "StarsSE.NES");
OCTOPAD_GAME(tutor_nrom, "tutor", "tutor.nes");
OCTOPAD_GAME(smwstomp_mmc3, "stomper", "smwstomp.nes");
OCTOPAD_GAME(240pee_unrom, "240pee", "240pee.nes");
OCTOPAD_GAME(240pee_bnrom, "240pee", "240pee-bnrom.nes");

} // namespace

BENCHMARK_MAIN();
