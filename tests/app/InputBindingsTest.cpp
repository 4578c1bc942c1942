// The bindings of a device as the preferences keep them: defaults that share no key, only the
// changed entries stored, and a damaged preference file that falls back entry by entry.
#include "app/input/InputBindings.h"
#include "common/Log.h"
#include "engine/KeyNames.h"
#include "engine/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace octopad;
using namespace octopad::app;
using Device = InputBindings::Device;
using K = engine::Key;

namespace {

struct TempFile {
    std::string path;
    TempFile() {
        std::string templ = (std::filesystem::temp_directory_path() / "octopad-bindings-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("no temporary folder");
        path = templ + "/prefs.txt";
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
    }
};

size_t IndexOf(Device aDevice, const std::string& aName) {
    const auto entries = InputBindings::Entries(aDevice);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (aName == entries[i].name) return i;
    }
    throw std::runtime_error("no entry " + aName);
}

} // namespace

TEST(InputBindingsTest, TheDefaultsShareNoKeyAndAreKeysOfTheirDevice) {
    for (Device device : {Device::Keyboard, Device::Controller}) {
        const InputBindings defaults(device);
        std::set<K> keys;
        std::set<std::string> names;
        for (size_t i = 0; i < defaults.Size(); ++i) {
            const K key = defaults.KeyAt(i);
            EXPECT_TRUE(names.insert(defaults.EntryAt(i).name).second) << defaults.EntryAt(i).name;
            if (key == K::Unknown) continue;
            EXPECT_TRUE(keys.insert(key).second) << defaults.EntryAt(i).name << " shares its key";
            EXPECT_TRUE(defaults.Accepts(key)) << defaults.EntryAt(i).name;
        }
    }
    // The keyboard plays both joypads: every button of each once.
    std::set<std::pair<int, GameButton>> buttons;
    for (const auto& e : InputBindings::Entries(Device::Keyboard))
        buttons.insert({e.player, e.button});
    EXPECT_EQ(buttons.size(), InputBindings::Entries(Device::Keyboard).size());
    EXPECT_EQ(InputBindings::Entries(Device::Keyboard).size(), 27u);
    EXPECT_EQ(InputBindings::Entries(Device::Controller).size(), 17u);
}

TEST(InputBindingsTest, OnlyChangedEntriesAreStoredAndResetForgetsThem) {
    TempFile file;
    engine::Prefs prefs(file.path);
    InputBindings pad(Device::Controller);
    const size_t a = IndexOf(Device::Controller, "a"), b = IndexOf(Device::Controller, "b");
    EXPECT_EQ(pad.Assign(a, K::PadB), std::optional<size_t>(b)) << "B's button moves to A";
    EXPECT_EQ(pad.Assign(a, K::X), std::nullopt) << "a keyboard key is no controller button";
    EXPECT_EQ(pad.KeyAt(a), K::PadB);
    ASSERT_TRUE(pad.Store(prefs, "0300aa"));
    ASSERT_TRUE(prefs.SetString("keys.padding", "not ours"));

    engine::Prefs again(file.path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetString("keys.pad.0300aa.a"), "PadB");
    EXPECT_EQ(again.GetString("keys.pad.0300aa.b"), "None");
    EXPECT_FALSE(again.HasKey("keys.pad.0300aa.up")) << "an entry at its default is not stored";
    EXPECT_EQ(InputBindings::Load(again, Device::Controller, "0300aa"), pad);
    EXPECT_EQ(InputBindings::Load(again, Device::Controller, "0300bb"), InputBindings(Device::Controller))
        << "another controller keeps its own (default) bindings";
    ASSERT_TRUE(InputBindings::Reset(again, Device::Controller, "0300aa"));
    EXPECT_EQ(InputBindings::Load(again, Device::Controller, "0300aa"), InputBindings(Device::Controller));
    EXPECT_EQ(again.GetString("keys.padding"), "not ours") << "a reset removes only its device's lines";
}

// Each bad entry falls back to its default (or is left unbound when a good entry holds that),
// with a log line naming it; the good entries stay; nothing raises.
TEST(InputBindingsTest, ADamagedPreferenceFileFallsBackEntryByEntry) {
    TempFile file;
    {
        std::ofstream out(file.path, std::ios::binary);
        out << "# Octopad preferences\n"
               "s\tkeys.keyboard.p1.a\tC\n"            // good: A on C
               "s\tkeys.keyboard.p1.b\tBanana\n"       // no key name
               "s\tkeys.keyboard.p1.start\tC\n"        // C again: a duplicate
               "s\tkeys.keyboard.p1.select\tPadBack\n" // a controller's button on the keyboard
               "i\tkeys.keyboard.p2.a\t12\n"           // a number, not a name
               "s\tkeys.keyboard.p2.b\tN\n"            // good: P2 B on P2 A's default N
               "s\tkeys.keyboard.p2.up\n"              // a damaged line (no value)
               "s\tkeys.keyboard.p2.down\tPadUp\\q\n"  // a damaged escape
               "\x01\x02garbage\xff\n"
               "s\tkeys.keyboard.nosuchentry\tQ\n"; // an entry no version has
    }
    std::vector<std::string> log;
    Log::SetSink([&](const std::string& aLine) { log.push_back(aLine); });
    engine::Prefs prefs(file.path);
    ASSERT_TRUE(prefs.Load());
    const InputBindings keys = InputBindings::Load(prefs, Device::Keyboard);
    Log::SetSink(nullptr);

    auto key = [&](const std::string& aName) { return keys.KeyAt(IndexOf(Device::Keyboard, aName)); };
    EXPECT_EQ(key("p1.a"), K::C);
    EXPECT_EQ(key("p1.b"), K::Z);
    EXPECT_EQ(key("p1.start"), K::Enter);
    EXPECT_EQ(key("p1.select"), K::RightShift);
    EXPECT_EQ(key("p2.b"), K::N);
    EXPECT_EQ(key("p2.a"), K::Unknown) << "its default N is P2 B's now";
    EXPECT_EQ(key("p2.up"), K::I);
    EXPECT_EQ(key("p2.down"), K::K);
    EXPECT_EQ(key("p1.up"), K::Up);
    auto logged = [&](const std::string& aText) {
        for (const std::string& line : log) {
            if (line.find(aText) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(logged("keys.keyboard.p1.b holds \"Banana\", which is no key name"))
        << ::testing::PrintToString(log);
    EXPECT_TRUE(logged("keys.keyboard.p1.start holds C, which keys.keyboard.p1.a holds already"));
    EXPECT_TRUE(logged("keys.keyboard.p1.select holds PadBack, a key this device does not have"));
    EXPECT_TRUE(logged("keys.keyboard.p2.a holds \"\", which is no key name"));
    EXPECT_TRUE(logged("keys.keyboard.p2.a is left unbound: its default N is bound to keys.keyboard.p2.b"));
    EXPECT_TRUE(logged("damaged line"));
}
