// The compact machine state: save plus restore time and the state's size, on every built-in game
// and the public demos after a few hundred frames (targets: under 20 microseconds and under
// 24 KB). The restore goes back over a machine that ran one frame on, as rewind and run-ahead do.
#include "emulator/NES.h"
#include "emulator/snapshot/CompactState.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// folder "" is the built games' resource folder, anything else a folder of the public ROMs.
fs::path folderOf(const std::string& folder) {
    return folder.empty() ? fs::path(OCTOPAD_RESOURCES_DIR) : fs::path(OCTOPAD_SHARED_ROMS) / folder;
}

std::unique_ptr<octopad::NES> playing(const std::string& folder, const std::string& file) {
    auto opts = std::make_shared<octopad::Options>();
    const fs::path dir = folderOf(folder);
    opts->loadRom = [dir](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        std::ifstream in(dir / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    auto nes = std::make_unique<octopad::NES>(opts);
    nes->loadROM(file);
    for (int f = 0; f < 300; ++f) {
        if (f == 100) nes->buttonDown(0, octopad::Joypad::BUTTON_START);
        if (f == 106) nes->buttonUp(0, octopad::Joypad::BUTTON_START);
        nes->frame(false);
    }
    return nes;
}

// One save and one restore of the same state (the machine unchanged in between).
void BM_SaveRestore(benchmark::State& state, const char* folder, const char* file) {
    if (!fs::exists(folderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = playing(folder, file);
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
    if (!fs::exists(folderOf(folder) / file)) {
        state.SkipWithError("game not found");
        return;
    }
    auto nes = playing(folder, file);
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
