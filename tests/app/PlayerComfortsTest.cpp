// The player's comforts on the headless application with the built games: screenshots, the
// pause menu, the volume, resuming where the player left off.
#include "AppDriver.h"

#include "app/screens/PlayScreen.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

void OpenGame(AppDriver& aApp, const std::string& aGame) {
    ASSERT_TRUE(aApp.Tap("Game_" + aGame));
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
    ASSERT_TRUE(aApp.RunUntil([&] { return NonBlack(aApp.Picture()) > 1000; }, 3.0)) << "the picture stays black";
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& aFolder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(aFolder))
        for (const auto& entry : std::filesystem::directory_iterator(aFolder))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The picture a PNG file decodes to (empty when it does not decode).
std::vector<uint32_t> Decode(const std::filesystem::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = engine::Texture::Create(1, 1);
    if (!texture->LoadImage(bytes) || texture->Width() != PlayScreen::SCREEN_W ||
        texture->Height() != PlayScreen::SCREEN_H)
        return {};
    return texture->Pixels();
}

} // namespace

TEST(PlayerComfortsTest, ScreenshotNamesCarryTheGameAndTheTime) {
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(PlayScreen::ScreenshotName("rally", time), "rally-20240131-230509.png");
    EXPECT_EQ(PlayScreen::ScreenshotName("", time), "game-20240131-230509.png");
}

// F12 writes the picture the screen shows; a second one in the same second gets its own file.
TEST(PlayerComfortsTest, F12SavesThePictureAsAPngInScreenshots) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenGame(app, game);
    app.driver.SendToBackground(true); // the picture holds still
    ASSERT_FALSE(app.Play()->IsRunning());
    app.driver.Press(engine::Key::F12);
    app.driver.Press(engine::Key::F12);
    const auto files = FilesIn(app.Data("screenshots"));
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        EXPECT_EQ(file.filename().string().rfind(game + "-", 0), 0u) << file;
        EXPECT_EQ(file.extension(), ".png");
        const std::vector<uint32_t> decoded = Decode(file);
        ASSERT_FALSE(decoded.empty()) << file << " does not decode to a 256 x 240 picture";
        EXPECT_EQ(decoded, app.Picture()) << file;
    }
    EXPECT_NE(app.Play()->MessageText().find("Screenshot saved"), std::string::npos);
    // No temporary is left beside them.
    for (const auto& file : files)
        EXPECT_NE(file.filename().string()[0], '.');
}
