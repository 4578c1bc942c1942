// CPU speed: instructions per second on real code, the official part of nestest (5003
// instructions of every documented opcode and addressing mode, from $C000).
#include "emulator/NES.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

constexpr int NESTEST_STEPS = 5003;

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void startAtC000(octopad::Cpu& cpu) {
    cpu.REG_PC = 0xC000 - 1;
    cpu.irqRequested = false;
    cpu.irqLines = 0;
    cpu.REG_SP = 0x1FD;
    cpu.REG_ACC = cpu.REG_X = cpu.REG_Y = 0;
    cpu.setStatus(0x24);
}

void BM_CpuNestest(benchmark::State& state) {
    const std::string path = std::string(OCTOPAD_SHARED_ROMS) + "/nestest/nestest.nes";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(("public test ROMs not found: " + path).c_str());
        return;
    }
    auto image = readAll(path);
    auto opts = std::make_shared<octopad::Options>();
    opts->loadRom = [&](const std::string&) -> std::optional<std::vector<uint8_t>> { return image; };
    octopad::NES nes(opts);
    nes.loadROM("nestest.nes");
    octopad::Cpu& cpu = *nes.cpu;
    startAtC000(cpu);
    // nestest changes only RAM below $0800: restoring it (8 KB) restarts the run, cheaply enough
    // to stay inside the timed loop.
    std::array<int32_t, 0x800> ram;
    std::copy(cpu.mem.begin(), cpu.mem.begin() + 0x800, ram.begin());
    int64_t instructions = 0, cycles = 0;
    for (auto _ : state) {
        std::copy(ram.begin(), ram.end(), cpu.mem.begin());
        startAtC000(cpu);
        for (int i = 0; i < NESTEST_STEPS; ++i)
            cycles += cpu.emulate();
        instructions += NESTEST_STEPS;
        if (cpu.crash) {
            state.SkipWithError("nestest crashed: the CPU is broken");
            return;
        }
    }
    state.SetItemsProcessed(instructions);
    state.counters["MHz"] =
        benchmark::Counter(static_cast<double>(cycles) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuNestest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
