/*
 * Carries stereo pairs from the frame thread to the audio thread through a ring and counts how
 * well the two keep pace. PutSample writes; OnAudioBlock, registered as the block callback in
 * Awake, reads through _reader and then applies the volume. Both do nothing unless _playing is
 * set, which Resume does after emptying the ring and Pause undoes after stopping the output.
 */
#include "app/audio/SoundOutput.h"

#include "app/navigation/Navigator.h"
#include "common/CircularBuffer.h"
#include "common/Log.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"

namespace octopad::app {

SoundOutput::SoundOutput(Navigator& aNavigator)
    : _navigator(aNavigator), _soundBuffer(std::make_unique<CircularBuffer>(RING_FLOATS)) {}

SoundOutput::~SoundOutput() = default;

bool SoundOutput::SoundOn() const {
    return _navigator.SettingSound();
}

void SoundOutput::Awake() {
    _audio = GetObject().GetComponent<engine::AudioSource>();
    if (_audio == nullptr) _audio = &GetObject().AddComponent<engine::AudioSource>();
    _audio->SetBlockCallback(
        [this](std::span<float> aBlock, int aChannels) { OnAudioBlock(aBlock, aChannels); });
}

void SoundOutput::OnDestroy() {
    // The output stops (waiting for a block in flight) before the ring goes away.
    if (_audio != nullptr) {
        _audio->Stop();
        _audio->SetBlockCallback(nullptr);
    }
    _playing.store(false, std::memory_order_release);
}

void SoundOutput::PutSample(float aLeft, float aRight) {
    if (!_playing.load(std::memory_order_acquire)) return;
    _soundBuffer->Put(aLeft, aRight);
}

void SoundOutput::OnAudioBlock(std::span<float> aBlock, int aChannels) {
    if (!_playing.load(std::memory_order_acquire)) return; // the block stays silence
    const int32_t fill = _soundBuffer->Size();
    _blocks.fetch_add(1, std::memory_order_relaxed);
    // The first blocks after a start find the ring filling up; they do not count as a fill range.
    if (_blocks.load(std::memory_order_relaxed) > 8) {
        int32_t low = _minFill.load(std::memory_order_relaxed);
        // A failed exchange reloads low, so the loop ends once the stored minimum is no higher
        // than fill, even if ResetStats writes in between.
        while (fill < low && !_minFill.compare_exchange_weak(low, fill)) {
        }
        int32_t high = _maxFill.load(std::memory_order_relaxed);
        while (fill > high && !_maxFill.compare_exchange_weak(high, fill)) {
        }
    }
    if (!_reader.Read(*_soundBuffer, aBlock)) {
        if (_blocks.load(std::memory_order_relaxed) > 8) _underruns.fetch_add(1, std::memory_order_relaxed);
    }
    _gain.Apply(aBlock, aChannels, OutputGain::GainOf(_navigator.SettingVolume()));
}

void SoundOutput::Pause() {
    if (_audio != nullptr) _audio->Stop(); // returns once no block is being filled
    _playing.store(false, std::memory_order_release);
    _soundBuffer->Reset();
}

void SoundOutput::Resume() {
    if (!SoundOn()) {
        Pause();
        return;
    }
    _soundBuffer->Reset(); // before the writer and the output start
    _reader.Restart();
    // Set before Play, so that the first block already passes the check in OnAudioBlock.
    _playing.store(true, std::memory_order_release);
    if (_audio != nullptr && !_audio->IsPlaying() && !_audio->Play()) {
        Log::Write("AUDIO: no sound output; the game plays silent");
    }
}

void SoundOutput::Mute(bool aIsMute) {
    // Stored first because Resume reads the setting back through SoundOn; in the other order,
    // unmuting would end in Pause.
    _navigator.SetSettingSound(!aIsMute);
    if (aIsMute)
        Pause();
    else
        Resume();
}

void SoundOutput::SwitchMute() {
    Mute(SoundOn());
}

SoundOutput::Stats SoundOutput::GetStats() const {
    Stats s;
    s.blocks = _blocks.load();
    s.underruns = _underruns.load();
    // The ring's counter runs on across ResetStats, so the base is subtracted: 3000 floats less a
    // base of 1000 is 2000 floats, or 1000 pairs.
    s.droppedPairs = (_soundBuffer->DroppedFloats() - _droppedBase) / 2;
    const int32_t low = _minFill.load();
    // INT32_MAX means that no block has been measured since the reset; it is reported as 0.
    s.minFill = low == INT32_MAX ? 0 : low;
    s.maxFill = _maxFill.load();
    s.droppedBlocks = _reader.DroppedBlocks() - _droppedBlocksBase;
    s.repeatedBlocks = _reader.RepeatedBlocks() - _repeatedBlocksBase;
    return s;
}

void SoundOutput::ResetStats() {
    // Going back to zero also leaves the next eight blocks out of the fill range and the underrun
    // count.
    _blocks = 0;
    _underruns = 0;
    _minFill = INT32_MAX;
    _maxFill = 0;
    _droppedBase = _soundBuffer->DroppedFloats();
    _droppedBlocksBase = _reader.DroppedBlocks();
    _repeatedBlocksBase = _reader.RepeatedBlocks();
}

} // namespace octopad::app
