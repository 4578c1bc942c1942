// Emulator options and their range checks.
#include "emulator/Options.h"

namespace octopad {

void Options::checkFrameRate(int32_t rate) {
    if (rate <= 0)
        throw OptionError("Frame rate must be a positive number of frames per second, not " +
                          std::to_string(rate) + ".");
}

void Options::checkSampleRate(int32_t rate) {
    // Both limits are accepted: 8000 and 192000 pass, while 7999 and 192001 throw.
    if (rate < MIN_SAMPLE_RATE || rate > MAX_SAMPLE_RATE)
        throw OptionError("Sample rate must be " + std::to_string(MIN_SAMPLE_RATE) + " to " +
                          std::to_string(MAX_SAMPLE_RATE) + " Hz, not " + std::to_string(rate) + ".");
}

void Options::setPreferredFrameRate(int32_t rate) {
    // The check must come before the assignment, so that a throw leaves the old rate in place.
    checkFrameRate(rate);
    preferredFrameRate = rate;
}

void Options::setSampleRate(int32_t rate) {
    checkSampleRate(rate);
    sampleRate = rate;
}

// The fields are public and can be assigned without the setters, so both are checked again here;
// if both are bad, only the frame rate is reported.
void Options::validate() const {
    checkFrameRate(preferredFrameRate);
    checkSampleRate(sampleRate);
}

} // namespace octopad
