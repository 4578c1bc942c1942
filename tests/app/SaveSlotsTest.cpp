// The save slot screen's cards tell the slots apart: numbered from 1, a used slot with its
// game and the time it was saved, an empty or damaged file as such, a thumbnail that does
// not decode as a placeholder.
#include "AppDriver.h"

#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/screens/SlotDialog.h"
#include "app/storage/SlotInfo.h"
#include "app/ui/PixelArt.h"
#include "app/ui/Theme.h"
#include "app/ui/ThumbGrid.h"
#include "common/CompressUtils.h"
#include "common/SaveUtils.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

// The struct starts zeroed, so a path that stat cannot read gives time 0 instead of a stray value.
std::time_t ModifiedAt(const std::string& aPath) {
    struct stat st {};
    ::stat(aPath.c_str(), &st);
    return st.st_mtime;
}

// Packs the colour as opaque ARGB, the layout the pixel check below compares: r 1, g 2, b 3 gives
// 0xFF010203.
uint32_t Argb(Rgb aColor) {
    return 0xFF000000u | uint32_t(aColor.r) << 16 | uint32_t(aColor.g) << 8 | aColor.b;
}

TEST(SaveSlotsTest, EachCardSaysWhatItsSlotHolds) {
    NEED_BUILT_GAME(game);
    ASSERT_TRUE(HaveGame("rally"));
    AppDriver app;
    app.app->Manager().GoTo(std::make_unique<PlayPage>("rally"), true);
    app.driver.Step(3);
    ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
    app.Play()->Save("slot0.save");
    // The save runs as a task, so its file must be finished before it is copied and altered below.
    ASSERT_TRUE(app.RunUntil([&] { return !app.Play()->TaskBusy(); }));
    namespace fs = std::filesystem;
    // The state is a good copy, so only the picture written next is broken: the card must still
    // name the game and the date.
    fs::copy_file(app.Data("slot0.save"), app.Data("slot3.save"));
    std::ofstream(app.Data("slot3.save.png")) << "not a picture";
    std::ofstream(app.Data("slot1.save")).close();                    // empty
    std::ofstream(app.Data("slot2.save")) << "not a snapshot at all"; // damaged
    {
        // A whole file with one bit of its record flipped: damaged too.
        auto record = CompressUtils::Decompress(*SaveUtils::LoadFile(app.Data("slot0.save")));
        // The bit is flipped in the unpacked record, which is then packed again. Unpacking
        // therefore still succeeds, and the damage has to be noticed in the record itself.
        record[record.size() / 2] ^= 0x10;
        ASSERT_TRUE(SaveUtils::SaveFile(CompressUtils::Compress(record), app.Data("slot4.save"), false));
    }
    const std::time_t now = std::time(nullptr);
    // The slot files are all in place before the screen is opened.
    ASSERT_TRUE(app.Tap("Func3Button"));
    engine::Object* grid = app.Find("Grid");
    ASSERT_NE(grid, nullptr);
    auto& items = grid->GetComponent<ThumbGrid>()->Items();
    ASSERT_EQ(items.size(), 10u);

    // Row i describes the file slot<i>.save, whose card shows i + 1: slot3.save is "SLOT 4". The
    // order of the rows must follow the files written above.
    const struct {
        const char* what;
        std::string caption;
        Rgb mark; // the colour at the centre of a placeholder picture
        bool thumbnail;
    } cards[] = {
        {"used", "SLOT 1  RALLY\n" + SlotInfo::DateText(ModifiedAt(app.Data("slot0.save")), now), {}, true},
        {"empty file", "SLOT 2\nEMPTY FILE", Theme::DANGER, false},
        {"damaged", "SLOT 3\nDAMAGED", Theme::DANGER, false},
        {"used, its picture broken",
         "SLOT 4  RALLY\n" + SlotInfo::DateText(ModifiedAt(app.Data("slot3.save")), now), Theme::TEXT_DIM,
         false},
        {"a bit of its record flipped", "SLOT 5\nDAMAGED", Theme::DANGER, false},
        {"free", "SLOT 6\nFREE", Theme::TEXT, false},
    };
    for (size_t i = 0; i < std::size(cards); ++i) {
        SCOPED_TRACE(cards[i].what);
        EXPECT_EQ(items[i].caption->text, cards[i].caption);
        const auto& texture = items[i].picture->sprite->GetTexture();
        if (cards[i].thumbnail) {
            EXPECT_EQ(texture->Width(), 256) << "the saved picture";
        } else {
            EXPECT_EQ(texture->Width(), 64) << "a placeholder";
            // The alpha bits are forced on in the pixel, as they are in Argb, so only red, green
            // and blue are compared.
            EXPECT_EQ(texture->GetPixel(32, 30) | 0xFF000000u, Argb(cards[i].mark));
        }
    }
    EXPECT_EQ(items[9].caption->text, "SLOT 10\nFREE");

    // The dialog of a slot names it by its number and what it holds.
    for (const auto& [slot, message] :
         {std::pair{"Slot0", "SLOT 1 IS IN USE"}, std::pair{"Slot1", "SLOT 2 IS AN EMPTY FILE"},
          std::pair{"Slot2", "SLOT 3 IS DAMAGED"}}) {
        // Object names count from 0 and messages from 1, so Slot0 opens the dialog for SLOT 1.
        ASSERT_TRUE(app.Tap(slot));
        ASSERT_TRUE(app.Find("AskDialog")->IsActiveInHierarchy());
        EXPECT_EQ(app.Find("AskDialog")->GetComponent<SlotDialog>()->Message(), message);
        ASSERT_TRUE(app.Tap("CancelButton"));
    }
}

TEST(SaveSlotsTest, DatesInThisYearShowTheTimeOthersTheYear) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 11 is December.
    when.tm_mon = 11;
    when.tm_mday = 25;
    when.tm_hour = 18;
    when.tm_min = 46;
    // A negative value lets mktime work out whether daylight saving applies, so 18:46 stays the
    // local time.
    when.tm_isdst = -1;
    const std::time_t saved = std::mktime(&when);
    const struct {
        // With 2025 the save lies in the future, and the year is shown just as for a past one.
        int nowYear;
        const char* text;
    } cases[] = {{2026, "25 DEC 18:46"}, {2027, "25 DEC 2026"}, {2025, "25 DEC 2026"}};
    for (const auto& c : cases) {
        std::tm now = when;
        now.tm_year = c.nowYear - 1900;
        // June keeps the date far from a change of year. The copied tm_isdst is the one mktime set
        // for December, so the result may be an hour off, which cannot alter the year.
        now.tm_mon = 5;
        EXPECT_EQ(SlotInfo::DateText(saved, std::mktime(&now)), c.text) << c.nowYear;
    }
}

} // namespace
