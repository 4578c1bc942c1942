// Reading test ROM results.
#include "tools/nesrun/TestRom.h"

#include <cctype>

#include "emulator/NES.h"

namespace octopad {

// Reads a test ROM's outcome from cartridge RAM, a zero-page byte or the screen. In CART_RAM mode
// poll runs after each frame, carries out requested resets and yields a result once the status
// drops below $80. finalResult judges whatever memory holds when it is called, in any mode. The
// signature guards cartridge RAM, so stray bytes there are not taken for a status.
bool TestRom::hasSignature(const NES& aNes) {
    const auto& mem = aNes.cpu->mem;
    return mem[0x6001] == 0xDE && mem[0x6002] == 0xB0 && mem[0x6003] == 0x61;
}

std::string TestRom::cartText(const NES& aNes) {
    if (!hasSignature(aNes)) return "";
    const auto& mem = aNes.cpu->mem;
    std::string s;
    for (int32_t a = 0x6004; a < 0x8000 && mem[a] != 0; ++a)
        s += static_cast<char>(mem[a]);
    return s;
}

std::string TestRom::screenText(const NES& aNes) {
    std::string out;
    for (int32_t row = 0; row < 30; ++row) {
        std::string line;
        for (int32_t col = 0; col < 32; ++col) {
            const int32_t c = aNes.ppu->mirroredLoad(0x2000 + row * 32 + col);
            line += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : ' ';
        }
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) out += line + "\n";
    }
    return out;
}

std::optional<TestRom::Result> TestRom::poll(NES& aNes, int64_t aFrame) {
    if (_mode != Mode::CART_RAM || !hasSignature(aNes)) return std::nullopt;
    const int32_t status = aNes.cpu->mem[0x6000];
    if (status == 0x81) {
        // The first $81 fixes the deadline and later polls leave it alone: seen at frame 50, the
        // reset comes at frame 60.
        if (!_awaitNewRequest && !_resetAt) _resetAt = aFrame + RESET_DELAY_FRAMES;
        if (_resetAt && aFrame >= *_resetAt) {
            aNes.reset();
            ++_resets;
            _resetAt.reset();
            // $81 may still be in memory after the reset; without this flag it would schedule
            // another one.
            _awaitNewRequest = true;
        }
        return std::nullopt;
    }
    _awaitNewRequest = false;
    if (status >= 0x80) return std::nullopt;
    Result r;
    r.code = status;
    r.passed = status == 0;
    r.text = cartText(aNes);
    return r;
}

TestRom::Result TestRom::finalResult(NES& aNes) const {
    Result r;
    switch (_mode) {
    case Mode::CART_RAM:
        r.text = cartText(aNes);
        // Without the signature the code is -1, so a zero at $6000 cannot count as a pass.
        r.code = hasSignature(aNes) ? aNes.cpu->mem[0x6000] : -1;
        r.passed = r.code == 0;
        break;
    case Mode::RESULT_BYTE:
        r.code = aNes.cpu->mem[_resultAddress & 0xFF];
        r.passed = r.code == 1;
        r.text = screenText(aNes);
        break;
    case Mode::SCREEN_TEXT:
        r.text = screenText(aNes);
        // Older ROMs print PASSED or FAILED, newer ones Passed or Failed.
        std::string upper = r.text;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // PASSED wins if both words appear; with neither, the code stays -1 and the result is not
        // passed.
        if (upper.find("PASSED") != std::string::npos) {
            r.code = 0;
            r.passed = true;
        } else if (upper.find("FAIL") != std::string::npos) {
            r.code = 1;
        }
        break;
    }
    return r;
}

} // namespace octopad
