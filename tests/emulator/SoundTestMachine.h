// Test helper for the sound unit's suites: a machine with a small mapper-0 image loaded (so the
// delta modulation channel has cartridge bytes to fetch) that records every output pair, and a
// frequency measure over recorded pairs.
#pragma once

#include "emulator/NES.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace octopad::soundtest {

// Program byte at CPU address a ($8000-$FFFF, one 16 KiB bank mapped twice): a & 0xFF, except
// the reset vector, which points at an endless loop at $C000.
inline std::vector<uint8_t> tinyImage() {
    std::vector<uint8_t> img = {'N', 'E', 'S', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < 0x4000; ++i)
        img.push_back(static_cast<uint8_t>(i & 0xFF));
    img[16 + 0x0000] = 0x4C; // $C000: JMP $C000
    img[16 + 0x0001] = 0x00;
    img[16 + 0x0002] = 0xC0;
    img[16 + 0x3FFC] = 0x00; // reset vector
    img[16 + 0x3FFD] = 0xC0;
    return img;
}

struct SoundMachine {
    std::shared_ptr<Options> opts = std::make_shared<Options>();
    std::unique_ptr<NES> nes;
    std::vector<std::pair<double, double>> pairs;

    SoundMachine() {
        opts->onAudioSample = [this](double l, double r) { pairs.emplace_back(l, r); };
        opts->loadRom = [](const std::string&) { return std::optional<std::vector<uint8_t>>(tinyImage()); };
        nes = std::make_unique<NES>(opts);
        nes->loadROM("tiny");
    }

    Apu& apu() { return *nes->apu; }
    Cpu& cpu() { return *nes->cpu; }

    // The CPU does not run here: this stands in for its DMA, handing the DMC the byte it asked
    // for (read through the memory map) at once. True when there was one.
    int32_t dmcFetches = 0;
    bool serveDmcFetch() {
        if (!cpu().dmcDmaPending) return false;
        cpu().dmcDmaPending = false;
        ++dmcFetches;
        apu().dmcFetchDone(cpu().load(cpu().dmcDmaAddress));
        return true;
    }

    // Advances the sound unit as the frame loop does, in instruction-sized steps (serving the
    // DMC's fetches after each), and makes the pairs of the run by its end as the frame loop
    // does at the end of a frame.
    void run(int64_t cycles, int32_t step = 3) {
        while (cycles > 0) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(step, cycles));
            apu().clockFrameCounter(n);
            serveDmcFetch();
            cycles -= n;
        }
        apu().endFrame();
    }
    // Pairs per emulated second at the current settings.
    double pairRate() { return 1789772.5 * 1024.0 / apu().sampleTimerMax; }
};

// Frequency of the left channel over pairs [from, to): rising zero crossings, interpolated
// between pairs, counted from the first to the last. 0 when fewer than two crossings.
inline double measureFrequency(const std::vector<std::pair<double, double>>& pairs, size_t from, size_t to,
                               double rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < std::min(to, pairs.size()); ++i) {
        const double a = pairs[i - 1].first, b = pairs[i].first;
        if (a < 0 && b >= 0) {
            const double t = static_cast<double>(i - 1) + (-a) / (b - a);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * rate / (last - first);
}

// Peak absolute left value over pairs [from, to).
inline double peak(const std::vector<std::pair<double, double>>& pairs, size_t from, size_t to) {
    double p = 0;
    for (size_t i = from; i < std::min(to, pairs.size()); ++i)
        p = std::max(p, std::abs(pairs[i].first));
    return p;
}

} // namespace octopad::soundtest
