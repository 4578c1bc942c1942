// Real-time behaviour of the common helpers, measured rather than asserted in unit tests:
// the loop timer's tick rate and lateness at one NES frame per tick, and the audio ring's cost
// per stereo pair and per device block.
#include "common/CircularBuffer.h"
#include "common/ThreadTimer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace octopad {
namespace {

using Clock = std::chrono::steady_clock;

// One second of ticks at 1/60 s, each doing `work` ms of busy work (an emulated frame).
// Reports the tick rate and how late the latest tick started against its deadline.
void BM_ThreadTimerPacing(benchmark::State& aState) {
    const auto work = std::chrono::milliseconds(aState.range(0));
    constexpr int kTicks = 60;
    double worstLateMs = 0.0;
    double ticksPerSecond = 0.0;
    for (auto _ : aState) {
        std::vector<Clock::time_point> starts;
        starts.reserve(kTicks);
        std::atomic<bool> done{false};
        ThreadTimer* self = nullptr;
        ThreadTimer timer(
            [&] {
                const Clock::time_point start = Clock::now();
                starts.push_back(start);
                while (Clock::now() - start < work) {
                }
                if (starts.size() == kTicks) {
                    self->Pause();
                    done.store(true);
                }
            },
            1.0f / 60.0f);
        self = &timer;
        timer.Resume();
        while (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        timer.PauseAndWait();
        for (int k = 0; k < kTicks; ++k) {
            const auto deadline = starts.front() + k * timer.Period();
            worstLateMs = std::max(worstLateMs,
                                   std::chrono::duration<double, std::milli>(starts[k] - deadline).count());
        }
        ticksPerSecond = (kTicks - 1) / std::chrono::duration<double>(starts.back() - starts.front()).count();
    }
    aState.counters["ticks_per_s"] = ticksPerSecond;
    aState.counters["worst_late_ms"] = worstLateMs;
}
BENCHMARK(BM_ThreadTimerPacing)
    ->Arg(0)
    ->Arg(5)
    ->Arg(12)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The emulation loop's cost per sample pair (44100 a second), with the reader keeping up.
void BM_CircularBufferPutPair(benchmark::State& aState) {
    CircularBuffer ring(50000);
    std::vector<float> block(1024);
    int64_t pairs = 0;
    for (auto _ : aState) {
        ring.Put(0.25f, -0.25f);
        if (++pairs % 1024 == 0) ring.ReadBlock(block);
    }
    aState.SetItemsProcessed(pairs);
}
BENCHMARK(BM_CircularBufferPutPair);

// One device block of 1024 floats through the ring: 512 pairs written, then the block read.
void BM_CircularBufferBlockRoundTrip(benchmark::State& aState) {
    CircularBuffer ring(50000);
    std::vector<float> block(1024);
    for (int i = 0; i < 8; ++i)
        ring.Put(0.5f, 0.5f); // keep more than a block buffered
    for (auto _ : aState) {
        for (int i = 0; i < 512; ++i)
            ring.Put(0.5f, -0.5f);
        benchmark::DoNotOptimize(ring.ReadBlock(block));
    }
}
BENCHMARK(BM_CircularBufferBlockRoundTrip);

} // namespace
} // namespace octopad
