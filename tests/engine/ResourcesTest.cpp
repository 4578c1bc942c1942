// The resource store: byte assets and pictures by name, missing entries, names that try to
// leave the store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Resources.h"
#include "engine/Texture.h"

using namespace octopad::engine;

namespace fs = std::filesystem;

namespace {
void WriteFile(const fs::path& aPath, const std::vector<uint8_t>& aBytes) {
    fs::create_directories(aPath.parent_path());
    std::ofstream out(aPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}
} // namespace

TEST(ResourcesTest, BytesAndPicturesByNameAndMissingGivesNull) {
    const fs::path root = fs::temp_directory_path() / ("octopad-res-" + std::to_string(::getpid()));
    Texture pic(3, 2);
    pic.SetPixel(2, 1, 0xFF00FF00);
    WriteFile(root / "paddle-duel.nes", {'N', 'E', 'S', 0x1A});
    WriteFile(root / "paddle-duel_thumb.png", pic.EncodeToPNG());
    WriteFile(root / "only-picture.png", pic.EncodeToPNG());
    WriteFile(root / "notes.txt", {'h', 'i'});
    WriteFile(root / "broken_thumb.png", {'n', 'o', 'p', 'e'});
    WriteFile(root.parent_path() / "outside.bin", {1});
    Resources res(root.string());

    const auto rom = res.LoadBytes("paddle-duel");
    ASSERT_TRUE(rom.has_value());
    EXPECT_EQ(*rom, (std::vector<uint8_t>{'N', 'E', 'S', 0x1A}));
    EXPECT_EQ(res.LoadBytes("notes"), (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(res.LoadBytes("notes.txt"), (std::vector<uint8_t>{'h', 'i'}));
    const auto thumb = res.LoadTexture("paddle-duel_thumb");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->Width(), 3);
    EXPECT_EQ(thumb->GetPixel(2, 1), 0xFF00FF00u);

    struct Missing {
        const char* name;
        bool bytes; // which lookup
    };
    const Missing missing[] = {
        {"no-such-game", true},
        {"no-such_thumb", false},
        {"only-picture", true}, // a picture is not a byte asset
        {"only-picture.png", true},
        {"paddle-duel", false},  // a ROM is not a picture
        {"broken_thumb", false}, // not decodable
        {"../outside.bin", true},
        {"/etc/passwd", true},
        {"", true},
        {"sub\\..\\x", true},
    };
    for (const Missing& m : missing) {
        if (m.bytes) {
            EXPECT_FALSE(res.LoadBytes(m.name).has_value()) << m.name;
        } else {
            EXPECT_EQ(res.LoadTexture(m.name), nullptr) << m.name;
        }
    }
    fs::remove_all(root);
    fs::remove(root.parent_path() / "outside.bin");
}

// Added folders (the game library's games/) are searched after the root, in order: a name the
// root has is served from the root, the others from the first folder that has them, pictures
// alike, and a name still may not leave any folder.
TEST(ResourcesTest, AddedFoldersAreSearchedAfterTheRoot) {
    const fs::path base = fs::temp_directory_path() / ("octopad-res-folders-" + std::to_string(::getpid()));
    Texture pic(2, 2);
    WriteFile(base / "root" / "hiss.nes", {1});
    WriteFile(base / "games" / "hiss.nes", {2});
    WriteFile(base / "games" / "my-game.nes", {3});
    WriteFile(base / "games" / "my-game_thumb.png", pic.EncodeToPNG());
    WriteFile(base / "more" / "my-game.nes", {4});
    WriteFile(base / "more" / "other.nes", {5});
    WriteFile(base / "secret.nes", {6});
    Resources res((base / "root").string());
    res.AddFolder((base / "games").string());
    res.AddFolder((base / "more").string());
    res.AddFolder((base / "games").string()); // once only
    EXPECT_EQ(res.Folders().size(), 2u);

    EXPECT_EQ(res.LoadBytes("hiss"), (std::vector<uint8_t>{1}));
    EXPECT_EQ(res.LoadBytes("my-game"), (std::vector<uint8_t>{3}));
    EXPECT_EQ(res.LoadBytes("other"), (std::vector<uint8_t>{5}));
    EXPECT_NE(res.LoadTexture("my-game_thumb"), nullptr);
    EXPECT_EQ(res.ResolvePicture("hiss_thumb"), "");
    EXPECT_FALSE(res.LoadBytes("../secret").has_value());
    fs::remove_all(base);
}
