// Which key or controller button each entry of one input device holds. The keyboard has an
// entry for every button of joypad 1 and of joypad 2 (two sets that share no key) and for each
// of the app's own keys; a controller has one for every joypad button (of the joypad its slot
// gives it) and for each of the app's keys. One key per entry and one entry per key: assigning
// a key that another entry holds moves it there, and the other entry is left unbound.
//
// Stored in the preferences, one line per entry that differs from its default, under
// "keys.keyboard." or "keys.pad.<GUID>." (so each controller model keeps its own), as the
// key's stored name (KeyNames). Loading never fails: an entry whose stored value is no key
// name, is a key of the wrong device, or is a key an earlier entry already holds falls back
// to its default (unbound when another entry holds that), with a line in the log.
#pragma once

#include "app/input/GameButton.h"
#include "engine/KeyEvent.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace octopad::engine {
class Prefs;
}

namespace octopad::app {

class InputBindings {
  public:
    enum class Device { Keyboard, Controller };

    // One entry of a device's table.
    struct Entry {
        int player;        // 0 or 1: the joypad a keyboard entry presses (0 for the app's keys
                           // and for every controller entry)
        GameButton button; // the joypad button or the app's key
        const char* name;  // in the preference key
        const char* caption;
        engine::Key key; // the default
    };

    static std::span<const Entry> Entries(Device aDevice);
    // The preference key prefix of the keyboard, or of the controller with this GUID.
    static std::string Prefix(Device aDevice, const std::string& aGuid = "");

    // The defaults.
    explicit InputBindings(Device aDevice = Device::Keyboard);
    static InputBindings Load(const engine::Prefs& aPrefs, Device aDevice, const std::string& aGuid = "");
    // Writes the entries that differ from their defaults (and drops the others) in one write.
    bool Store(engine::Prefs& aPrefs, const std::string& aGuid = "") const;
    // Forgets what was stored for the device, so it has its defaults again.
    static bool Reset(engine::Prefs& aPrefs, Device aDevice, const std::string& aGuid = "");

    Device GetDevice() const { return _device; }
    size_t Size() const { return _keys.size(); }
    const Entry& EntryAt(size_t aIndex) const { return Entries(_device)[aIndex]; }
    engine::Key KeyAt(size_t aIndex) const { return _keys.at(aIndex); }
    // The entry holding aKey, or nullopt (also for Key::Unknown).
    std::optional<size_t> IndexOf(engine::Key aKey) const;
    // Whether the key is one this device can send (keyboard keys or controller buttons).
    bool Accepts(engine::Key aKey) const;
    // Binds aKey to the entry (Key::Unknown unbinds it); returns the entry that held aKey
    // before and is now unbound, if another did. A key the device cannot send is ignored.
    std::optional<size_t> Assign(size_t aIndex, engine::Key aKey);

    bool operator==(const InputBindings&) const = default;

  private:
    Device _device;
    std::vector<engine::Key> _keys; // per entry, in the table's order
};

} // namespace octopad::app
