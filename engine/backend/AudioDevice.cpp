// SDL audio backend.
// Does: one output device, 32-bit float samples at the rate and channel count asked for,
// with SDL converting to the hardware's format (no changes allowed, so a block always holds
// what we asked for); each block is cleared to silence before the fill callback runs; the
// device lock for resetting shared buffers safely.
// Does not yet: device selection, capture, hot-swapping the output device.
#include "engine/backend/AudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "common/Log.h"

namespace octopad::engine::backend {

bool AudioDevice::Open(int aFrequency, int aChannels, int aFrames, Fill aFill, std::string& aError) {
    Close();
    // SDL counts subsystem starts, so each device takes and later drops its own reference.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        aError = std::string("the audio system cannot start: ") + SDL_GetError();
        return false;
    }
    _subsystem = SDL_INIT_AUDIO;
    _fill = std::move(aFill);
    _wanted = {aFrequency, aChannels, true, aFrames};
    SDL_AudioSpec want{};
    want.freq = aFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(aChannels);
    want.samples = static_cast<Uint16>(aFrames);
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // allowed_changes 0: SDL converts to the device's own rate and layout behind the scenes.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        aError = std::string("no audio output can be opened: ") + SDL_GetError();
        if (_subsystem) SDL_QuitSubSystem(_subsystem);
        _subsystem = 0;
        return false;
    }
    _obtained = {have.freq, have.channels, have.format == AUDIO_F32SYS, have.samples};
    Log::Write("AUDIO: driver " + DriverName() + ", " + std::to_string(have.freq) + " Hz, " +
               std::to_string(have.channels) + " channels, " + std::to_string(have.samples) +
               " frames per block");
    return true;
}

void AudioDevice::Close() {
    if (_device) {
        SDL_CloseAudioDevice(_device); // waits for the audio thread to finish
        _device = 0;
    }
    if (_subsystem) {
        SDL_QuitSubSystem(_subsystem);
        _subsystem = 0;
    }
}

void AudioDevice::SetPaused(bool aPaused) {
    if (_device) SDL_PauseAudioDevice(_device, aPaused ? 1 : 0);
}

void AudioDevice::Lock() {
    if (_device) SDL_LockAudioDevice(_device);
}

void AudioDevice::Unlock() {
    if (_device) SDL_UnlockAudioDevice(_device);
}

std::string AudioDevice::DriverName() {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "none";
}

void AudioDevice::Callback(void* aUser, unsigned char* aStream, int aLength) {
    auto* self = static_cast<AudioDevice*>(aUser);
    std::memset(aStream, 0, static_cast<size_t>(aLength)); // float 0.0 is all zero bits: silence
    const Format& o = self->_obtained;
    if (o.frequency != self->_wanted.frequency || o.channels != self->_wanted.channels || !o.isFloat32) {
        // A block in another format would be misread as ours: play silence instead.
        if (!self->_mismatchLogged) {
            self->_mismatchLogged = true;
            Log::Write("AUDIO: the output format differs from 44100 Hz stereo float; playing silence");
        }
        return;
    }
    if (self->_fill) {
        self->_fill(
            std::span<float>(reinterpret_cast<float*>(aStream), static_cast<size_t>(aLength) / sizeof(float)),
            o.channels);
    }
}

} // namespace octopad::engine::backend
