/*
 * Keeps one key per entry of a fixed device table and moves those choices to and from the
 * preferences. The tables give each entry its button, stored name and default, and _keys runs
 * parallel to them, so one index serves both. Assign keeps a key from being held twice while the
 * program runs, and Load enforces the same rule on stored text in two passes. Store writes just
 * the differences from the table, which Load later lays over the defaults.
 */
#include "app/input/InputBindings.h"

#include "common/Log.h"
#include "engine/KeyNames.h"
#include "engine/Prefs.h"

#include <array>
#include <map>

namespace octopad::app {

namespace {

using B = GameButton;
using K = engine::Key;
using Entry = InputBindings::Entry;

// The order matters twice: the position is the index into _keys, and in Load an earlier entry wins
// a key that two stored entries claim. The names are part of the preference keys, so renaming one
// orphans what was stored under it. No default key may appear twice in a table, since IndexOf
// returns just the first match.
constexpr std::array kKeyboard{
    Entry{0, B::Up, "p1.up", "P1 UP", K::Up},
    Entry{0, B::Down, "p1.down", "P1 DOWN", K::Down},
    Entry{0, B::Left, "p1.left", "P1 LEFT", K::Left},
    Entry{0, B::Right, "p1.right", "P1 RIGHT", K::Right},
    Entry{0, B::ActionA, "p1.a", "P1 A", K::X},
    Entry{0, B::ActionB, "p1.b", "P1 B", K::Z},
    Entry{0, B::ActionAA, "p1.turboa", "P1 TURBO A", K::S},
    Entry{0, B::ActionBB, "p1.turbob", "P1 TURBO B", K::A},
    Entry{0, B::Start, "p1.start", "P1 START", K::Enter},
    Entry{0, B::Select, "p1.select", "P1 SELECT", K::RightShift},
    Entry{1, B::Up, "p2.up", "P2 UP", K::I},
    Entry{1, B::Down, "p2.down", "P2 DOWN", K::K},
    Entry{1, B::Left, "p2.left", "P2 LEFT", K::J},
    Entry{1, B::Right, "p2.right", "P2 RIGHT", K::L},
    Entry{1, B::ActionA, "p2.a", "P2 A", K::N},
    Entry{1, B::ActionB, "p2.b", "P2 B", K::M},
    Entry{1, B::ActionAA, "p2.turboa", "P2 TURBO A", K::U},
    Entry{1, B::ActionBB, "p2.turbob", "P2 TURBO B", K::O},
    Entry{1, B::Start, "p2.start", "P2 START", K::Num8},
    Entry{1, B::Select, "p2.select", "P2 SELECT", K::Num7},
    Entry{0, B::Func1, "games", "GAMES", K::F1},
    Entry{0, B::Func2, "settings", "SETTINGS", K::F2},
    Entry{0, B::Func3, "saves", "SAVES", K::F3},
    Entry{0, B::Pause, "pause", "PAUSE", K::Escape},
    Entry{0, B::FastForward, "fastforward", "FAST FORWARD", K::Tab},
    Entry{0, B::Screenshot, "screenshot", "SCREENSHOT", K::F12},
    Entry{0, B::Rewind, "rewind", "REWIND", K::Backspace},
};

// Several entries default to Unknown, meaning unbound until a key is assigned. Unknown is exempt
// from the one-entry-per-key rule, so they can share it.
constexpr std::array kController{
    Entry{0, B::Up, "up", "UP", K::PadUp},
    Entry{0, B::Down, "down", "DOWN", K::PadDown},
    Entry{0, B::Left, "left", "LEFT", K::PadLeft},
    Entry{0, B::Right, "right", "RIGHT", K::PadRight},
    Entry{0, B::ActionA, "a", "A", K::PadA},
    Entry{0, B::ActionB, "b", "B", K::PadB},
    Entry{0, B::ActionAA, "turboa", "TURBO A", K::PadX},
    Entry{0, B::ActionBB, "turbob", "TURBO B", K::PadY},
    Entry{0, B::Start, "start", "START", K::PadStart},
    Entry{0, B::Select, "select", "SELECT", K::PadBack},
    Entry{0, B::Func1, "games", "GAMES", K::Unknown},
    Entry{0, B::Func2, "settings", "SETTINGS", K::Unknown},
    Entry{0, B::Func3, "saves", "SAVES", K::Unknown},
    Entry{0, B::Pause, "pause", "PAUSE", K::PadGuide},
    Entry{0, B::FastForward, "fastforward", "FAST FORWARD", K::PadRightTrigger},
    Entry{0, B::Screenshot, "screenshot", "SCREENSHOT", K::Unknown},
    Entry{0, B::Rewind, "rewind", "REWIND", K::PadLeftTrigger},
};

} // namespace

std::span<const Entry> InputBindings::Entries(Device aDevice) {
    if (aDevice == Device::Keyboard) return kKeyboard;
    return kController;
}

std::string InputBindings::Prefix(Device aDevice, const std::string& aGuid) {
    // The GUID is ignored for the keyboard; for a controller "ab" gives "keys.pad.ab.". The
    // closing dot keeps that from also being a prefix of the entries of a controller "abc".
    return aDevice == Device::Keyboard ? std::string("keys.keyboard.") : "keys.pad." + aGuid + ".";
}

InputBindings::InputBindings(Device aDevice) : _device(aDevice) {
    for (const Entry& e : Entries(aDevice))
        _keys.push_back(e.key);
}

bool InputBindings::Accepts(engine::Key aKey) const {
    // Both devices accept Unknown, because assigning it is how an entry is unbound.
    if (aKey == K::Unknown) return true;
    return engine::KeyNames::IsControllerKey(aKey) == (_device == Device::Controller);
}

std::optional<size_t> InputBindings::IndexOf(engine::Key aKey) const {
    // Any number of entries can be unbound, so Unknown has no single holder. This also lets Assign
    // unbind an entry without disturbing the others.
    if (aKey == K::Unknown) return std::nullopt;
    for (size_t i = 0; i < _keys.size(); ++i) {
        if (_keys[i] == aKey) return i;
    }
    return std::nullopt;
}

std::optional<size_t> InputBindings::Assign(size_t aIndex, engine::Key aKey) {
    if (aIndex >= _keys.size() || !Accepts(aKey)) return std::nullopt;
    // Looked up before the write, since afterwards the search could stop at aIndex itself and miss
    // the old holder. With the keyboard defaults, Assign(4, Z) gives P1 A the key Z, finds that
    // entry 5 (P1 B) held it, unbinds entry 5 and returns 5. The key X that P1 A had is then free.
    const std::optional<size_t> holder = IndexOf(aKey);
    _keys[aIndex] = aKey;
    // Without the second test, assigning an entry the key it already has would unbind it.
    if (!holder || *holder == aIndex) return std::nullopt;
    _keys[*holder] = K::Unknown;
    return holder;
}

InputBindings InputBindings::Load(const engine::Prefs& aPrefs, Device aDevice, const std::string& aGuid) {
    InputBindings bindings(aDevice);
    const auto entries = Entries(aDevice);
    const std::string prefix = Prefix(aDevice, aGuid);
    // Marks entries whose stored value was accepted. The holder search looks at these alone, so a
    // default cannot block a stored key: with P1 A stored as Z and P1 B as X, Z is accepted
    // although P1 B still shows its default Z at that moment.
    std::vector<bool> stored(entries.size(), false);
    auto holder = [&](K aKey, size_t aExcept) -> std::optional<size_t> {
        for (size_t j = 0; j < entries.size(); ++j) {
            if (j != aExcept && stored[j] && bindings._keys[j] == aKey) return j;
        }
        return std::nullopt;
    };
    // The stored entries first, in the table's order.
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string pref = prefix + entries[i].name;
        if (!aPrefs.HasKey(pref)) continue;
        const std::string text = aPrefs.GetString(pref);
        const std::optional<K> key = engine::KeyNames::FromName(text);
        const std::string fallback =
            " (the default " + engine::KeyNames::Caption(entries[i].key) + " is used)";
        if (!key) {
            Log::Write("APP: the key binding " + pref + " holds \"" + text + "\", which is no key name" +
                       fallback);
            // A rejected value leaves stored[i] false, so the entry keeps its default for now and
            // the second pass still checks that default for a conflict.
            continue;
        }
        if (!bindings.Accepts(*key)) {
            Log::Write("APP: the key binding " + pref + " holds " +
                       std::string(engine::KeyNames::Name(*key)) + ", a key this device does not have" +
                       fallback);
            continue;
        }
        // A stored Unknown skips the duplicate check and still counts as stored, so the second
        // pass does not touch an entry unbound on purpose.
        if (*key != K::Unknown) {
            if (const auto other = holder(*key, i)) {
                Log::Write("APP: the key binding " + pref + " holds " +
                           std::string(engine::KeyNames::Name(*key)) + ", which " + prefix +
                           entries[*other].name + " holds already" + fallback);
                continue;
            }
        }
        bindings._keys[i] = *key;
        stored[i] = true;
    }
    // The others keep their defaults unless a stored entry took that key.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (stored[i] || entries[i].key == K::Unknown) continue;
        // If P1 A is stored as Z and P1 B has no stored value, P1 B's default Z is found at P1 A
        // and P1 B becomes unbound. Defaults need no check against each other, as they are
        // distinct within a table.
        if (const auto other = holder(entries[i].key, i)) {
            bindings._keys[i] = K::Unknown;
            Log::Write("APP: the key binding " + prefix + entries[i].name + " is left unbound: its default " +
                       std::string(engine::KeyNames::Name(entries[i].key)) + " is bound to " + prefix +
                       entries[*other].name);
        }
    }
    return bindings;
}

bool InputBindings::Store(engine::Prefs& aPrefs, const std::string& aGuid) const {
    const auto entries = Entries(_device);
    const std::string prefix = Prefix(_device, aGuid);
    std::map<std::string, std::string> changed;
    for (size_t i = 0; i < entries.size(); ++i) {
        // An entry that lost its key differs from its default too, so it is written under
        // Unknown's name rather than left out.
        if (_keys[i] != entries[i].key)
            changed[prefix + entries[i].name] = std::string(engine::KeyNames::Name(_keys[i]));
    }
    return aPrefs.ReplaceStrings(prefix, changed);
}

bool InputBindings::Reset(engine::Prefs& aPrefs, Device aDevice, const std::string& aGuid) {
    // An empty set of replacements leaves nothing stored under the prefix, the same as storing
    // bindings that all equal their defaults.
    return aPrefs.ReplaceStrings(Prefix(aDevice, aGuid), {});
}

} // namespace octopad::app
