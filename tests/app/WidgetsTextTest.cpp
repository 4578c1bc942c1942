// Text for the pixel font: characters it lacks shown as '?' (one for each whole UTF-8
// character), and a line cut with "..." at its end, start or middle to fit a width.
#include "app/ui/Widgets.h"
#include "engine/PixelFont.h"

#include <gtest/gtest.h>

using namespace octopad::app;

TEST(WidgetsTextTest, CharactersTheFontLacksShowAsOneQuestionMarkEach) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Rally (USA) [!]", "Rally (USA) [!]"},
        {"Pok\xc3\xa9mon", "Pok?mon"},      // two bytes
        {"\xe6\x97\xa5\xe6\x9c\xac", "??"}, // three bytes each
        {"go \xf0\x9f\x8e\xae!", "go ?!"},  // four bytes
        {"\x80"
         "a\xff",
         "?a?"},                        // stray bytes
        {"tab\there\x01", "tab?here?"}, // control characters
        {"two\nlines", "two\nlines"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Widgets::Printable(c.in), c.out) << c.in;
}

TEST(WidgetsTextTest, ALineIsCutWhereAskedToFitItsWidth) {
    const std::string name = "game-with-a-rather-long-name-number-12.nes";
    const auto& font = octopad::engine::PixelFont::Default();
    const float px = 2, width = float(font.MeasureLine(name)) * px;
    EXPECT_EQ(Widgets::FitLine(name, px, width), name) << "a line that fits stays whole";
    const float half = width / 2;
    const std::string end = Widgets::FitLine(name, px, half);
    const std::string start = Widgets::FitLine(name, px, half, Widgets::Cut::Start);
    const std::string middle = Widgets::FitLine(name, px, half, Widgets::Cut::Middle);
    for (const std::string& cut : {end, start, middle}) {
        EXPECT_LE(float(font.MeasureLine(cut)) * px, half) << cut;
        EXPECT_NE(cut.find("..."), std::string::npos) << cut;
        EXPECT_GT(cut.size(), 10u) << "as much as fits is kept: " << cut;
    }
    EXPECT_EQ(end.substr(0, 8), "game-wit");
    EXPECT_EQ(end.substr(end.size() - 3), "...");
    EXPECT_EQ(start.substr(0, 3), "...");
    EXPECT_EQ(start.substr(start.size() - 6), "12.nes");
    EXPECT_EQ(middle.substr(0, 6), "game-w");
    EXPECT_EQ(middle.substr(middle.size() - 6), "12.nes") << "a file name keeps both ends";
    EXPECT_EQ(Widgets::FitLine(name, px, 1), "...") << "no room at all";
}
