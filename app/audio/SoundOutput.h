// The play screen's sound output, on the scene object "SoundSystem": a ring of 50000 floats
// (stereo pairs) filled by the play screen's frames and emptied block by block by the engine's
// audio thread. Gated by the sound setting of the application's navigation and scaled by its
// volume (OutputGain, after the core's samples). Pause stops the output and waits for a block in
// flight before emptying the ring; Resume empties it before the output starts again, so no stale
// sound follows a pause. The reader (AudioStretch) keeps the buffered sound near its target and
// under about 100 ms. Underruns (a block with too little buffered), overruns (pairs dropped on a
// full ring), blocks dropped and repeated by the reader and the fill range are counted for the
// soak command.
#pragma once

#include "app/audio/AudioStretch.h"
#include "app/audio/OutputGain.h"

#include "common/IResumable.h"
#include "engine/Component.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace octopad {
class CircularBuffer;
}
namespace octopad::engine {
class AudioSource;
}

namespace octopad::app {

class Navigator;

class SoundOutput : public engine::Component, public IResumable {
  public:
    static constexpr int32_t RING_FLOATS = 50000;

    struct Stats {
        uint64_t blocks = 0;
        uint64_t underruns = 0;    // blocks played as silence for want of samples
        uint64_t droppedPairs = 0; // pairs lost on a full ring
        int32_t minFill = 0;       // floats buffered, lowest seen at a block (after start-up)
        int32_t maxFill = 0;
        uint64_t droppedBlocks = 0;  // blocks of sound left out to keep the latency down
        uint64_t repeatedBlocks = 0; // blocks played twice to keep the ring from running dry
        // The fill in milliseconds of sound.
        static double Milliseconds(int32_t aFloats) { return aFloats / 2.0 / 44.1; }
    };

    explicit SoundOutput(Navigator& aNavigator);
    ~SoundOutput() override;

    void Awake() override;
    void OnDestroy() override;

    // The thread that runs the frames (the main thread).
    void PutSample(float aLeft, float aRight);
    // Audio thread: fills one block of interleaved floats.
    void OnAudioBlock(std::span<float> aBlock, int aChannels);

    void Pause() override;
    void Resume() override;
    // Sound on or off (stored): stops or starts the output.
    void Mute(bool aIsMute);
    void SwitchMute();

    Stats GetStats() const;
    void ResetStats();
    CircularBuffer& Ring() { return *_soundBuffer; }
    // Whether samples are taken in (the setting is on and the output is running).
    bool Active() const { return _playing.load(std::memory_order_acquire); }

  private:
    bool SoundOn() const;
    Navigator& _navigator;
    engine::AudioSource* _audio = nullptr;
    std::unique_ptr<CircularBuffer> _soundBuffer;
    std::atomic<bool> _playing{false};
    std::atomic<uint64_t> _blocks{0}, _underruns{0};
    std::atomic<int32_t> _minFill{INT32_MAX}, _maxFill{0};
    uint64_t _droppedBase = 0, _droppedBlocksBase = 0, _repeatedBlocksBase = 0;
    AudioStretch _reader; // the audio thread's side of the ring
    OutputGain _gain;     // the volume setting, on the audio thread
};

} // namespace octopad::app
