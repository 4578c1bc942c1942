#include "app/ui/GridLayout.h"
#include "app/ui/PlayLayout.h"

#include <gtest/gtest.h>

using namespace octopad::app;

TEST(GridLayoutTest, LandscapeFullHdMatchesTheDesignedTwoRows) {
    GridLayout grid(1920, 1080, 10);
    EXPECT_EQ(grid.ItemSize(), 270);
    EXPECT_EQ(grid.ItemPadding(), 67);
    EXPECT_EQ(grid.Columns(), 5);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.CellAt(0).x, 151);
    EXPECT_EQ(grid.CellAt(5).x, 151);
    EXPECT_GT(grid.CellAt(5).y, grid.CellAt(4).y); // second row below the first
    EXPECT_EQ(grid.MaxScroll(), 0);
}

// Every shape: at least one column, nothing past the right edge, reading order top to bottom,
// rows broken by items placed, and a scroll range exactly when the rows do not fit.
TEST(GridLayoutTest, EveryWindowShapeWrapsInsideTheWidth) {
    struct Case {
        int w, h, n, reserve;
    };
    const Case cases[] = {{540, 960, 10, 0}, {960, 540, 10, 20}, {320, 2000, 10, 0}, {3000, 300, 10, 0},
                          {100, 100, 10, 0}, {1, 1, 10, 0},      {0, 0, 10, 0},      {-5, -5, 10, 0},
                          {800, 600, 0, 0},  {800, 600, 3, 12},  {200, 900, 10, 30}};
    for (const Case& c : cases) {
        GridLayout grid(c.w, c.h, c.n, c.reserve);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " n=" << c.n);
        EXPECT_GE(grid.Columns(), 1);
        EXPECT_GE(grid.ItemSize(), 1);
        EXPECT_EQ(grid.Rows(), (c.n + grid.Columns() - 1) / grid.Columns());
        for (int i = 0; i < c.n; ++i) {
            const GridLayout::Cell cell = grid.CellAt(i);
            EXPECT_GE(cell.x, 0);
            EXPECT_GE(cell.y, 0);
            if (c.w > 2) {
                EXPECT_LE(cell.x + grid.ItemSize(), c.w) << i;
            }
            EXPECT_LE(cell.y + grid.ItemSize() + c.reserve, grid.ContentHeight()) << i;
            if (i > 0) {
                const GridLayout::Cell prev = grid.CellAt(i - 1);
                if (i % grid.Columns() == 0) {
                    EXPECT_GT(cell.y, prev.y);
                } else {
                    EXPECT_TRUE(cell.y == prev.y && cell.x > prev.x);
                }
            }
        }
        EXPECT_EQ(grid.MaxScroll() > 0, grid.ContentHeight() > std::max(c.h, 0));
    }
}

TEST(GridLayoutTest, PictureScaleFollowsTheLayoutAndStaysPositive) {
    // Landscape 1920x1080: the height rule gives 4.4167, wider than 55 %: 1056/256 = 4.125,
    // drawn at whole multiples from 2x up.
    EXPECT_FLOAT_EQ(PlayLayout::PictureScale(1920, 1080, true), 4.0f);
    // Portrait 1080x1920: 1060/256 = 4.14, height 993.75 under 55 % of 1920.
    EXPECT_FLOAT_EQ(PlayLayout::PictureScale(1080, 1920, false), 4.0f);
    EXPECT_NEAR(PlayLayout::PictureScale(400, 700, false), 380.0f / 256.0f, 1e-5);
    EXPECT_NEAR(PlayLayout::PictureScale(700, 300, true), 280.0f / 240.0f, 1e-5);
    for (float side : {0.0f, 1.0f, 10.0f, 19.0f, -50.0f}) {
        EXPECT_GT(PlayLayout::PictureScale(side, side, true), 0.0f);
        EXPECT_GT(PlayLayout::PictureScale(side, side, false), 0.0f);
    }
}

TEST(GridLayoutTest, PlayLayoutKeepsEveryGroupOnScreen) {
    const std::pair<float, float> sizes[] = {{540, 960}, {960, 540}, {1080, 1920}, {1920, 1080},
                                             {300, 300}, {40, 30},   {0, 0},       {2000, 400}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        for (const auto scaling :
             {PlayLayout::Scaling::Fit, PlayLayout::Scaling::Integer, PlayLayout::Scaling::PixelAspect}) {
            PlayLayout layout(w, h, scaling);
            const float W = std::max(w, 1.0f), H = std::max(h, 1.0f);
            for (const PlayLayout::Rect& r : {layout.Picture(), layout.DirectionGroup(), layout.ActionGroup(),
                                              layout.StartSelectGroup(), layout.FunctionGroup()}) {
                EXPECT_GT(r.w, 0);
                EXPECT_GT(r.h, 0);
                if (W >= 300 && H >= 300) {
                    EXPECT_GE(r.x, 0);
                    EXPECT_GE(r.y, 0);
                    EXPECT_LE(r.x + r.w, W + 0.5f);
                    EXPECT_LE(r.y + r.h, H + 0.5f);
                }
            }
            if (W >= 300 && H >= 300) {
                // The two thumb groups never overlap each other or the picture.
                const auto overlap = [](const PlayLayout::Rect& a, const PlayLayout::Rect& b) {
                    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                };
                EXPECT_FALSE(overlap(layout.DirectionGroup(), layout.ActionGroup()));
                EXPECT_FALSE(overlap(layout.DirectionGroup(), layout.Picture()));
                EXPECT_FALSE(overlap(layout.ActionGroup(), layout.Picture()));
            }
        }
    }
}

// The picture's rectangle for each scaling mode over a table of window sizes.
TEST(GridLayoutTest, ScalingModesPlaceThePicture) {
    using S = PlayLayout::Scaling;
    struct Case {
        float w, h;
        S scaling;
        PlayLayout::Rect picture;
    };
    const Case cases[] = {
        // Portrait phone: 520/256 is past 2, so 2x in every mode but the pixel aspect's (width-bound).
        {540, 960, S::Fit, {14, 10.8f, 512, 480}},
        {540, 960, S::Integer, {14, 10.8f, 512, 480}},
        {540, 960, S::PixelAspect, {10, 10.8f, 520, 426.5625f}},
        // Landscape phone: capped at 55 % of the width.
        {960, 540, S::Fit, {224, 30, 512, 480}},
        {960, 540, S::Integer, {224, 30, 512, 480}},
        {960, 540, S::PixelAspect, {216, 53.4375f, 528, 433.125f}},
        // Under 2x: Fit and the pixel aspect scale freely, Integer holds to 1x.
        {400, 700, S::Fit, {10, 8, 380, 356.25f}},
        {400, 700, S::Integer, {72, 8, 256, 240}},
        {400, 700, S::PixelAspect, {10, 8, 380, 311.71875f}},
        // Full HD landscape: 4x; with the pixel aspect 3x (4x would be wider than 55 %).
        {1920, 1080, S::Fit, {448, 60, 1024, 960}},
        {1920, 1080, S::Integer, {448, 60, 1024, 960}},
        {1920, 1080, S::PixelAspect, {521.142857f, 180, 877.714286f, 720}},
        // Too small for 1x: Integer still shows a picture, smaller.
        {200, 150, S::Integer, {45, 23.4375f, 110, 103.125f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << PlayLayout::ScalingName(c.scaling));
        const PlayLayout::Rect r = PlayLayout(c.w, c.h, c.scaling).Picture();
        EXPECT_NEAR(r.x, c.picture.x, 0.01);
        EXPECT_NEAR(r.y, c.picture.y, 0.01);
        EXPECT_NEAR(r.w, c.picture.w, 0.01);
        EXPECT_NEAR(r.h, c.picture.h, 0.01);
        EXPECT_EQ(PlayLayout::ScalingOf(PlayLayout::ScalingName(c.scaling)), c.scaling);
    }
    EXPECT_EQ(PlayLayout::ScalingOf("stretched"), S::Fit);
}
