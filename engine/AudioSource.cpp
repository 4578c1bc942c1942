// Streamed audio output component over the backend device.
#include "engine/AudioSource.h"

#include "common/Log.h"
#include "engine/backend/AudioDevice.h"

namespace octopad::engine {

// Wraps one backend device that stays closed until the first Play, which opens it with a lambda
// that hands each block to _callback. Stop only pauses, so a later Play resumes the open device.
// Callback swaps and work on data shared with the audio thread both go through the device lock.
AudioSource::AudioSource() : _device(std::make_unique<backend::AudioDevice>()) {}

AudioSource::~AudioSource() {
    Close();
}

void AudioSource::SetBlockCallback(BlockCallback aCallback) {
    _device->Lock();
    _callback = std::move(aCallback);
    _device->Unlock();
}

bool AudioSource::Play() {
    // An open device skips this branch, so a changed blockFrames takes effect only after Close and
    // another Play.
    if (!_device->IsOpen()) {
        std::string error;
        // The device calls back into this component; _callback is swapped only under the lock.
        if (!_device->Open(
                kSampleRate, kChannels, blockFrames,
                [this](std::span<float> aBlock, int aChannels) {
                    if (_callback) _callback(aBlock, aChannels);
                },
                error)) {
            Log::Write("AUDIO: " + error + "; the game plays without sound");
            return false;
        }
    }
    _device->SetPaused(false);
    _playing = true;
    return true;
}

void AudioSource::Stop() {
    _device->SetPaused(true);
    _playing = false;
}

void AudioSource::WithDeviceLocked(const std::function<void()>& aFunction) {
    _device->Lock();
    aFunction();
    _device->Unlock();
}

AudioSource::Format AudioSource::Obtained() const {
    const auto& o = _device->Obtained();
    return {o.frequency, o.channels, o.isFloat32, o.samples};
}

void AudioSource::OnDestroy() {
    Close();
}

void AudioSource::Close() {
    // Can run twice, from OnDestroy and again from the destructor, so the device must accept a
    // repeated Close.
    if (_device) _device->Close();
    _playing = false;
}

} // namespace octopad::engine
