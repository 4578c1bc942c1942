// nesrun's joypad script.
#include "tools/nesrun/InputScript.h"

#include "emulator/Joypad.h"
#include "emulator/NES.h"
#include "tools/nesrun/NesrunOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace octopad {

namespace {
int32_t buttonNumber(const std::string& name) {
    // The position in this list is the number passed to buttonDown and buttonUp, so reordering it
    // would press other buttons. Matching is case-sensitive: "a" gives -1.
    static const char* const NAMES[] = {"A", "B", "SELECT", "START", "UP", "DOWN", "LEFT", "RIGHT"};
    for (int32_t i = 0; i < 8; ++i)
        if (name == NAMES[i]) return i;
    return -1;
}
} // namespace

InputScript InputScript::parse(const std::string& aText, const std::string& aName) {
    InputScript script;
    std::istringstream in(aText);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frameText, buttonText, stateText, extra;
        if (!(words >> frameText)) continue; // blank or comment line
        auto bad = [&](const std::string& why) {
            return UsageError(aName + ":" + std::to_string(lineNo) + ": " + why);
        };
        // Exactly three words are required, so a fourth is refused just like a missing one.
        if (!(words >> buttonText >> stateText) || (words >> extra))
            throw bad("expected FRAME BUTTON down|up, got '" + line + "'");
        errno = 0;
        char* end = nullptr;
        const long long frame = std::strtoll(frameText.c_str(), &end, 10);
        // The sign test refuses "+5", which strtoll would accept; errno catches overflow, and *end
        // catches a tail such as the x of "12x".
        if (frameText[0] == '-' || frameText[0] == '+' || errno != 0 || *end != '\0' || frame < 1)
            throw bad("frame must be a whole number of 1 or more, not '" + frameText + "'");
        int32_t controller = 0;
        // "2:A" leaves "A" with controller 1; "1:A" and a bare "A" both give controller 0.
        if (buttonText.rfind("2:", 0) == 0) {
            controller = 1;
            buttonText = buttonText.substr(2);
        } else if (buttonText.rfind("1:", 0) == 0) {
            buttonText = buttonText.substr(2);
        }
        const int32_t button = buttonNumber(buttonText);
        if (button < 0)
            throw bad("unknown button '" + buttonText + "' (A B SELECT START UP DOWN LEFT RIGHT)");
        if (stateText != "down" && stateText != "up")
            throw bad("expected down or up, not '" + stateText + "'");
        script._events.push_back({frame, controller, button, stateText == "down"});
    }
    // apply stops at the first event beyond its frame, so the list must be in frame order. The
    // stable sort keeps a press and a release within one frame in the order they were written.
    std::stable_sort(script._events.begin(), script._events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return script;
}

// The path doubles as the name, so a bad line is reported as path:line.
InputScript InputScript::load(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    if (!in) throw UsageError("cannot read " + aPath + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw UsageError("cannot read " + aPath + ": read error");
    return parse(text.str(), aPath);
}

// _next only moves forward, so an event is consumed once and frames must be passed in rising
// order.
void InputScript::apply(NES& aNes, int64_t aFrame) {
    while (_next < _events.size() && _events[_next].frame <= aFrame) {
        const Event& e = _events[_next++];
        // If the first call is for frame 10, an event of frame 3 is passed over without reaching
        // the machine.
        if (e.frame < aFrame) continue; // before the first frame run (a later start)
        if (e.down) {
            aNes.buttonDown(e.controller, e.button);
        } else {
            aNes.buttonUp(e.controller, e.button);
        }
    }
}

} // namespace octopad
