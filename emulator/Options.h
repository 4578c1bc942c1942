// Emulator options: the interface between the core and any front end. Filled by the front end
// before the machine is built and shared with it (not copied). Standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace octopad {

// A refused option value (a frame rate or sample rate out of range).
class OptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Options {
  public:
    static constexpr int32_t MIN_SAMPLE_RATE = 8000;   // Hz
    static constexpr int32_t MAX_SAMPLE_RATE = 192000; // Hz

    // Callbacks; an unset one means "do nothing" (every caller checks).
    std::function<void(const std::vector<uint32_t>&)> onFrame; // each finished 256x240 picture
    std::function<void(double, double)> onAudioSample;         // each stereo pair, left then right
    std::function<void(const std::string&)> onStatusUpdate;    // status texts of the machine
    std::function<void(int32_t, int32_t)> onBatteryRamWrite;   // address, value of writes to $6000-$7FFF
    int32_t preferredFrameRate = 60;                           // frames per second
    bool emulateSound = true;   // false: the sound unit keeps its timing but mixes no output pairs
    int32_t sampleRate = 44100; // audio output rate, Hz
    // The CPU skips idle waits by whole iterations (the result is the same; false runs each one).
    bool skipIdleWaits = true;

    // Reads a game image by name (the front end's resource store or files); none when absent.
    std::function<std::optional<std::vector<uint8_t>>(const std::string&)> loadRom;

    Options() = default;

    // Validating setters: an out-of-range value raises OptionError and changes nothing.
    void setPreferredFrameRate(int32_t rate);
    void setSampleRate(int32_t rate);
    // Raises OptionError when the fields hold values the machine cannot run with.
    void validate() const;

    static void checkFrameRate(int32_t rate);  // rate > 0
    static void checkSampleRate(int32_t rate); // MIN_SAMPLE_RATE..MAX_SAMPLE_RATE
};

} // namespace octopad
