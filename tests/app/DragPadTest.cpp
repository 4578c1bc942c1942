/*
 * Checks how DragPad turns a pointer's offset from the centre into one of eight directions or
 * None, where it puts the knob, which events a pointer path raises, and which buttons KeypadLayout
 * gives for a direction. Directions are compared as text, so a failure and a recorded event list
 * read as words. The loops rely on the enum's order: values 0 to 7 run clockwise from Up in steps
 * of 45 degrees, so value i is the sector centred on 45 * i degrees.
 */
#include "app/input/DragPad.h"
#include "app/input/KeypadLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace octopad::app;

namespace {

// A point at aDistance from the centre at aAngle degrees clockwise from straight up (y up).
std::pair<float, float> At(double aAngle, double aDistance = 100) {
    // Sine gives x and cosine gives y, so that 0 degrees points up and angles grow clockwise:
    // At(90) is about (100, 0), straight right.
    const double r = aAngle * std::numbers::pi / 180.0;
    return {float(std::sin(r) * aDistance), float(std::cos(r) * aDistance)};
}

std::string Name(DragDirect aDirect) {
    // The order must match the enum's values, which index this table. None is answered before the
    // lookup, so it needs no entry here.
    static const char* names[] = {"Up",   "UpRight",  "Right", "DownRight",
                                  "Down", "DownLeft", "Left",  "UpLeft"};
    return aDirect == DragDirect::None ? "None" : names[int(aDirect)];
}

} // namespace

TEST(DragPadTest, SectorsAndBoundaries) {
    struct Case {
        float dx, dy;
        DragDirect expected;
    };
    // Exact boundaries: a boundary angle belongs to the sector with the smaller angle.
    const float t22 = std::tan(22.5f * std::numbers::pi_v<float> / 180.0f);
    // The dead zone ends at a distance of 25: 24.9 is None and 25 is Right, while (17, 17) lies
    // about 24.04 away and is still None. The -0.0f row matters because atan2 flips from 180 to
    // -180 degrees with the sign of a zero x, and both must mean Down. In the last two rows x is
    // about 41.38 and 41.46, just either side of 22.5 degrees.
    const Case cases[] = {
        {0, 100, DragDirect::Up},
        {100, 0, DragDirect::Right},
        {0, -100, DragDirect::Down},
        {-0.0f, -100, DragDirect::Down},
        {-100, 0, DragDirect::Left},
        {70, 70, DragDirect::UpRight},
        {70, -70, DragDirect::DownRight},
        {-70, -70, DragDirect::DownLeft},
        {-70, 70, DragDirect::UpLeft},
        {24.9f, 0, DragDirect::None},
        {0, -24.9f, DragDirect::None},
        {17, 17, DragDirect::None},
        {25, 0, DragDirect::Right},
        {100 * t22 * 0.999f, 100, DragDirect::Up},
        {100 * t22 * 1.001f, 100, DragDirect::UpRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(DragPad::DirectionOf(c.dx, c.dy)), Name(c.expected)) << c.dx << "," << c.dy;
    // Every sector centre, and both sides of every boundary.
    for (int i = 0; i < 8; ++i) {
        auto [x, y] = At(45.0 * i);
        EXPECT_EQ(Name(DragPad::DirectionOf(x, y)), Name(DragDirect(i)));
        auto [x1, y1] = At(45.0 * i + 22.0);
        auto [x2, y2] = At(45.0 * i + 23.0);
        EXPECT_EQ(Name(DragPad::DirectionOf(x1, y1)), Name(DragDirect(i)));
        // The modulo closes the circle: for i = 7 the angle is 338 degrees, past the last boundary
        // at 337.5, and the expected direction is 0, Up.
        EXPECT_EQ(Name(DragPad::DirectionOf(x2, y2)), Name(DragDirect((i + 1) % 8)));
    }
}

TEST(DragPadTest, KnobSitsOnTheCircleOfItsDirection) {
    for (int i = 0; i < 8; ++i) {
        const DragPad::Offset knob = DragPad::KnobOffset(DragDirect(i));
        EXPECT_NEAR(std::hypot(knob.x, knob.y), DragPad::CIRCLE_D, 1e-3);
        // Feeding the knob's offset back in must give the same direction, which also requires the
        // circle to lie outside the dead zone.
        EXPECT_EQ(Name(DragPad::DirectionOf(knob.x, knob.y)), Name(DragDirect(i)));
    }
    const DragPad::Offset none = DragPad::KnobOffset(DragDirect::None);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// Pointer paths and what the pad reports: the revert of the old direction always comes first.
TEST(DragPadTest, PathsReportRevertBeforeNew) {
    struct Path {
        const char* what;
        std::vector<std::pair<float, float>> points; // the last entry {NaN} means pointer up
        std::vector<std::string> events;
    };
    // NaN equals nothing, itself included, so the replay loop recognises a release with std::isnan
    // and not by comparing.
    const float up = NAN;
    // A new pad stands at None, so the first real direction is preceded by "revert None". Moves
    // within one sector add no events: (1, -90) and (-1, -90) lie at about 179.4 and 180.6
    // degrees, both Down.
    const Path paths[] = {
        {"first drag up", {{0, 90}}, {"revert None", "drag Up"}},
        {"dead zone first: nothing", {{5, 5}, {0, 10}}, {}},
        {"up then up-right", {{0, 90}, {80, 80}}, {"revert None", "drag Up", "revert Up", "drag UpRight"}},
        {"same direction twice reports once", {{0, 90}, {3, 120}}, {"revert None", "drag Up"}},
        {"back into the dead zone reverts",
         {{90, 0}, {10, 0}},
         {"revert None", "drag Right", "revert Right", "drag None"}},
        {"release after right",
         {{90, 0}, {up, up}},
         {"revert None", "drag Right", "revert Right", "drag None"}},
        {"down from either side", {{1, -90}, {-1, -90}}, {"revert None", "drag Down"}},
        {"release outside the pad still reverts",
         {{400, -5}, {up, up}},
         {"revert None", "drag Right", "revert Right", "drag None"}},
    };
    for (const Path& path : paths) {
        DragPad pad;
        // Both callbacks append to this one list, so the comparison also checks the order between
        // reverts and drags.
        std::vector<std::string> events;
        pad.DragEvent = [&](DragDirect d) { events.push_back("drag " + Name(d)); };
        pad.RevertDragEvent = [&](DragDirect d) { events.push_back("revert " + Name(d)); };
        for (auto [x, y] : path.points) {
            if (std::isnan(x))
                pad.OnRelease();
            else
                pad.OnButtonDrag(x, y);
        }
        EXPECT_EQ(events, path.events) << path.what;
        if (!path.points.empty() && std::isnan(path.points.back().first)) {
            EXPECT_EQ(pad.Current(), DragDirect::None);
        }
    }
}

TEST(DragPadTest, DirectionButtonsOfEachDirection) {
    using B = GameButton;
    // Vectors compare element by element, so the vertical button has to come before the horizontal
    // one.
    EXPECT_EQ(KeypadLayout::ButtonsOf(DragDirect::UpRight), (std::vector<B>{B::Up, B::Right}));
    EXPECT_EQ(KeypadLayout::ButtonsOf(DragDirect::DownRight), (std::vector<B>{B::Down, B::Right}));
    EXPECT_EQ(KeypadLayout::ButtonsOf(DragDirect::DownLeft), (std::vector<B>{B::Down, B::Left}));
    EXPECT_EQ(KeypadLayout::ButtonsOf(DragDirect::UpLeft), (std::vector<B>{B::Up, B::Left}));
    EXPECT_EQ(KeypadLayout::ButtonsOf(DragDirect::Left), (std::vector<B>{B::Left}));
    EXPECT_TRUE(KeypadLayout::ButtonsOf(DragDirect::None).empty());
    // A value outside the enum's named directions must give no buttons, the same as None.
    EXPECT_TRUE(KeypadLayout::ButtonsOf(DragDirect(42)).empty());
}
