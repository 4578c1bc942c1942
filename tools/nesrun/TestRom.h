// How nesrun reads the result of a test ROM, in the three ways the public test ROMs report:
//   CART_RAM     status at $6000 ($80 running, $81 reset wanted, below $80 the final code),
//                signature DE B0 61 at $6001-$6003, zero-terminated text from $6004; polled
//                after every frame, with the reset done a short delay after it is asked for;
//   RESULT_BYTE  a zero-page byte holding the final code after a fixed number of frames (1 =
//                passed);
//   SCREEN_TEXT  "PASSED" or "FAIL" written into name table 0 as ASCII tile numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace octopad {

class NES;

class TestRom {
  public:
    enum class Mode { CART_RAM, RESULT_BYTE, SCREEN_TEXT };

    static constexpr int64_t RESET_DELAY_FRAMES = 10; // "wait at least 100 ms" before the reset

    struct Result {
        bool passed = false;
        int32_t code = -1; // the ROM's code (RESULT_BYTE: the byte; SCREEN_TEXT: 0 passed, 1 failed)
        std::string text;  // what the ROM printed
    };

    TestRom(Mode aMode, int32_t aResultAddress = 0) : _mode(aMode), _resultAddress(aResultAddress) {}

    // CART_RAM: called after each frame (aFrame counts from 1); does a reset the ROM asked for and
    // returns the result once the ROM has finished.
    std::optional<Result> poll(NES& aNes, int64_t aFrame);
    // The result at the end of the frame budget (RESULT_BYTE, SCREEN_TEXT).
    Result finalResult(NES& aNes) const;
    // CART_RAM: the text at $6004 so far (empty without the signature).
    static std::string cartText(const NES& aNes);
    static bool hasSignature(const NES& aNes);
    // Name table 0 as text: one line per row with a printable character, right-trimmed.
    static std::string screenText(const NES& aNes);

    int32_t resets() const { return _resets; }

  private:
    Mode _mode;
    int32_t _resultAddress;
    std::optional<int64_t> _resetAt; // frame after which the asked-for reset is done
    bool _awaitNewRequest = false;   // after a reset: a new $81 counts once the status moved on
    int32_t _resets = 0;
};

} // namespace octopad
