/*
 * Drives a JoystickPath with simulated mouse events and host parameter changes, then checks the
 * values and gestures that reach a recording model. Tests go through Build, which fills the model,
 * writes a one-element view description, builds it and leaves the result in path, or null when the
 * description is refused. From there control runs two ways: mouse input passes through the root to
 * the path and ends as parameter writes, while ChangeFromHost plays the host and the path follows.
 * Index parameters are normalised: with n points, index i is stored as i / (n - 1).
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/JoystickPath.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Parameter ids of a path of n points: X from 100, Y from 200, the synced
// rates from 300, the free rates from 400, then the single roles.
constexpr uint32_t kJpX = 100;
constexpr uint32_t kJpY = 200;
constexpr uint32_t kJpSynced = 300;
constexpr uint32_t kJpFree = 400;
constexpr uint32_t kJpLast = 500;
constexpr uint32_t kJpNext = 501;
constexpr uint32_t kJpPosition = 502;
constexpr uint32_t kJpEdited = 503;
constexpr uint32_t kJpEditedX = 504;
constexpr uint32_t kJpEditedY = 505;
constexpr uint32_t kJpEditedSynced = 506;
constexpr uint32_t kJpEditedFree = 507;

// A 280 x 280 field: points are 80 pixels, so a value v sits at 40 + 200 v
// (Y from the bottom).
class JoystickPathTest : public ::testing::Test
{
protected:
    // The root has the size of the element that Build places at 0, 0, so pixels of the root and
    // pixels of the path are the same and a PointCentre can be handed to the mouse as it is.
    JoystickPathTest() { root.setBounds(0, 0, 280, 280); }
    // The body of a destructor runs before the members go, so the children are released while the
    // model and the builder still exist.
    ~JoystickPathTest() override { root.ClearRecordedChildren(); }

    // Fills the model for n points under the names that Build binds, such as X0 or Last. Entries
    // are overwritten but not cleared, so a second call with a smaller n leaves the higher points
    // of the first in the model.
    void Model(uint32_t n)
    {
        std::vector<std::string> indexes;
        for (uint32_t i = 0; i < n; ++i)
            indexes.push_back(std::to_string(i));
        for (uint32_t i = 0; i < n; ++i)
        {
            const std::string k = std::to_string(i);
            model.params[kJpX + i] = {"X" + k, {}, 0.0f, 0.0f, 0, {}};
            model.params[kJpY + i] = {"Y" + k, {}, 0.0f, 0.0f, 0, {}};
            // The 0.25 here and the 0.75 of the free rate are the values that ResetPath is
            // expected to bring back. They differ so that a swap of the two rates would show.
            model.params[kJpSynced + i] = {"S" + k, {}, 0.0f, 0.25f, 0, {}};
            model.params[kJpFree + i] = {"F" + k, {}, 0.0f, 0.75f, 0, {}};
        }
        model.params[kJpLast] = {"Last", indexes, 0.0f, 0.0f, 0, {}};
        model.params[kJpNext] = {"Next", indexes, 0.0f, 0.0f, 0, {}};
        model.params[kJpPosition] = {"Pos", {}, 0.0f, 0.0f, 0, {}};
        model.params[kJpEdited] = {"Edited", indexes, 0.0f, 0.0f, 0, {}};
        model.params[kJpEditedX] = {"EX", {}, 0.0f, 0.0f, 0, {}};
        model.params[kJpEditedY] = {"EY", {}, 0.0f, 0.0f, 0, {}};
        model.params[kJpEditedSynced] = {"ES", {}, 0.0f, 0.0f, 0, {}};
        model.params[kJpEditedFree] = {"EF", {}, 0.0f, 0.0f, 0, {}};
    }

    // roles: "title=param" pairs; all of them unless given.
    using Roles = std::vector<std::pair<std::string, std::string>>;
    // count: the "nb-points" text, n's unless given.
    std::string Build(uint32_t n, const std::string& attributes = "", Roles roles = {},
                      const std::string& count = "")
    {
        Model(n);
        // Empty roles stand for the full set, so a case that wants a role missing has to list the
        // others.
        if (roles.empty())
            roles = {{"Path First Point X", "X0"},
                     {"Path First Point Y", "Y0"},
                     {"Path First Point Rate Synced", "S0"},
                     {"Path First Point Rate UnSynced", "F0"},
                     {"Path Last Active Point Index", "Last"},
                     {"Path Feedback Next Point", "Next"},
                     {"Path Feedback Position In Segment", "Pos"},
                     {"Path Edited Point", "Edited"},
                     {"Path Edited X", "EX"},
                     {"Path Edited Y", "EY"},
                     {"Path Edited Rate Synced", "ES"},
                     {"Path Edited Rate UnSynced", "EF"}};
        std::string bound;
        for (const auto& [title, param] : roles)
            bound += "<multiple_params title=\"" + title + "\" param=\"" + param + "\"/>";
        // The count is written as plain text and apart from n, which lets a test send 0, -3 or 500
        // while the model still holds four points.
        const std::string main = folder.Write(
            "main.xml", R"(<rootnode syntax_version="2"><components><joystick-path title="jp" x="0" y="0" )"
                        R"(w="280" h="280" bg-color="0xff202830" nb-points=")" +
                            (count.empty() ? std::to_string(n) : count) + "\" " + attributes + ">" + bound +
                            "</joystick-path></components></rootnode>");
        // A test may build more than once. The pointer is dropped before the old component is
        // released, and the shared component table and the last error are emptied too, so that
        // neither the search nor the returned text below can come from the previous build.
        path = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        path = dynamic_cast<JoystickPath*>(builder.FindComponent("jp"));
        return builder.GetLastError();
    }

    float Value(uint32_t id) const { return model.params.at(id).value; }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (size_t i = 0; i < path->GetPointCount(); ++i)
            shown.push_back(path->GetPoint(i).isVisible());
        return shown;
    }
    // The inverse of the field's mapping: 40 is half a point and 200 the travel left in 280
    // pixels. The value 0.5, 0.75 lands on the pixel 140, 90, since Y is turned over.
    static juce::Point<float> PixelOf(float x, float y)
    {
        return {40.0f + 200.0f * x, 40.0f + 200.0f * (1.0f - y)};
    }

    void Click(juce::Point<float> at, juce::ModifierKeys button = kLeft, juce::ModifierKeys keys = {})
    {
        mouse.Click(at, button, keys);
    }
    void Drag(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys = {})
    {
        mouse.Drag(from, to, keys);
    }

    static inline const juce::ModifierKeys kLeft = testing::DesktopMouse::kLeft;
    static inline const juce::ModifierKeys kRight = testing::DesktopMouse::kRight;

    // Declared first, so that JUCE is started before and shut down after the other members.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    JoystickPath* path = nullptr;
    // After the root: its window goes first.
    testing::DesktopMouse mouse{root};
};

// Only the first of the four points is active at the start, since Last is 0. A click on free field
// has to append the next point at the mouse, raise Last and select the new point.
TEST_F(JoystickPathTest, ClicksOnTheFieldAddPointsUpToTheLastAndSelectTheNewOne)
{
    ASSERT_EQ(Build(4), "");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(path->GetPoint(0).getBounds(), juce::Rectangle<int>(0, 200, 80, 80));

    struct Case
    {
        float x, y;
        uint32_t added;
    };
    // The places stay clear of the squares of the points already there, because a click on a point
    // selects it instead of adding one.
    const Case cases[] = {{0.5f, 0.75f, 1}, {1.0f, 1.0f, 2}, {0.25f, 0.5f, 3}};
    for (const Case& c : cases)
    {
        Click(PixelOf(c.x, c.y));
        const float index = static_cast<float>(c.added) / 3.0f;
        EXPECT_FLOAT_EQ(Value(kJpLast), index) << c.added;
        EXPECT_FLOAT_EQ(Value(kJpEdited), index) << c.added;
        EXPECT_FLOAT_EQ(Value(kJpX + c.added), c.x) << c.added;
        EXPECT_FLOAT_EQ(Value(kJpY + c.added), c.y) << c.added;
        EXPECT_EQ(path->GetEditedIndex(), c.added);
        EXPECT_TRUE(path->GetPoint(c.added).IsCircled());
        EXPECT_FALSE(path->GetPoint(c.added - 1).IsCircled());
        // The edited values follow the new point.
        EXPECT_FLOAT_EQ(Value(kJpEditedX), c.x);
        EXPECT_FLOAT_EQ(Value(kJpEditedY), c.y);
        EXPECT_EQ(path->PointCentre(c.added), PixelOf(c.x, c.y)) << c.added;
    }
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true}));

    // Full: a further click on empty field changes nothing.
    model.calls.clear();
    Click(PixelOf(0.75f, 0.25f));
    EXPECT_TRUE(model.Gestures().empty());
}

// Removal works on the end of the path: whether the press hits a point or the field, the highest
// active point goes and the edited index moves to the new last one, until min-points is reached.
TEST_F(JoystickPathTest, RightOrCtrlClicksRemoveTheLastPointDownToTheMinimum)
{
    ASSERT_EQ(Build(4, R"(min-points="2")"), "");
    ASSERT_NE(path, nullptr);
    // The minimum shows at once: two points, the second one edited.
    EXPECT_EQ(path->GetLastActiveIndex(), 1u);
    EXPECT_FLOAT_EQ(Value(kJpLast), 0.0f) << "the parameter is not rewritten";
    model.ChangeFromHost(kJpX + 1, 0.5f);
    model.ChangeFromHost(kJpX + 2, 1.0f);
    model.ChangeFromHost(kJpLast, 1.0f);
    ASSERT_EQ(path->GetLastActiveIndex(), 3u);

    // A right click on point 1 removes point 3, not the clicked one.
    Click(PixelOf(0.5f, 0.0f), kRight);
    EXPECT_EQ(path->GetLastActiveIndex(), 2u);
    EXPECT_FLOAT_EQ(Value(kJpLast), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Value(kJpEdited), 2.0f / 3.0f);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));
    // A Ctrl click on the field removes too, and never adds.
    Click(PixelOf(0.5f, 0.5f), kLeft, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(path->GetLastActiveIndex(), 1u);
    EXPECT_FLOAT_EQ(Value(kJpEdited), 1.0f / 3.0f);
    model.calls.clear();
    Click(PixelOf(0.5f, 0.5f), kRight);
    EXPECT_EQ(path->GetLastActiveIndex(), 1u) << "min-points stay";
    EXPECT_TRUE(model.Gestures().empty());

    // Automation below the minimum still shows the minimum.
    model.ChangeFromHost(kJpLast, 0.0f);
    EXPECT_EQ(path->GetLastActiveIndex(), 1u);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, false}));
}

// At the minimum a Ctrl+left click is a left click: on the field it adds a
// point, on a point it selects it. A point follows a drag of any button.
TEST_F(JoystickPathTest, AtTheMinimumCtrlClicksAddAndSelectAndAnyButtonDrags)
{
    ASSERT_EQ(Build(4, R"(min-points="2")"), "");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->GetLastActiveIndex(), 1u);
    model.ChangeFromHost(kJpX + 1, 0.5f);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    Click(path->PointCentre(0), kLeft, ctrl);
    EXPECT_EQ(path->GetLastActiveIndex(), 1u);
    EXPECT_EQ(path->GetEditedIndex(), 0u);
    EXPECT_FLOAT_EQ(Value(kJpEdited), 0.0f);
    Click(PixelOf(0.75f, 0.25f), kLeft, ctrl);
    EXPECT_EQ(path->GetLastActiveIndex(), 2u);
    EXPECT_FLOAT_EQ(Value(kJpX + 2), 0.75f);
    EXPECT_FLOAT_EQ(Value(kJpY + 2), 0.25f);

    // A right-button drag on point 1: its press takes the last point away,
    // its moves carry point 1.
    const juce::Point<float> from = path->PointCentre(1);
    const juce::Point<float> to = PixelOf(0.25f, 0.75f);
    // Drag takes no button, so the moves are sent one by one. Step 0 lies on point 1 and is the
    // press, step 10 lies on the target, and the event without buttons after the loop is the
    // release.
    for (int i = 0; i <= 10; ++i)
        mouse.Send(from + (to - from) * (static_cast<float>(i) / 10.0f), kRight);
    mouse.Send(to, {});
    // The press has removed point 2, back to the minimum of two, so point 1 still exists and can
    // follow the moves.
    EXPECT_EQ(path->GetLastActiveIndex(), 1u);
    EXPECT_NEAR(Value(kJpX + 1), 0.25f, 1e-6f);
    EXPECT_NEAR(Value(kJpY + 1), 0.75f, 1e-6f);
}

// The point that "pt-img-index" names shows the element's "pt-img" and keeps
// the rest of its own look; a path of one point is built.
TEST_F(JoystickPathTest, TheImagePointTakesOnlyTheImageAndOnePointIsAPath)
{
    // The border of 5 is set on the element to show that the points do not take it over: the
    // thickness expected below is 1, for the image point as well.
    ASSERT_EQ(Build(4, R"(pt-img-index="1" pt-shape="square" pt-border-thickness="5")"), "");
    ASSERT_NE(path, nullptr);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(path->GetPoint(i).GetDisplayImage(), i == 1);
        EXPECT_FLOAT_EQ(path->GetPoint(i).GetBorderThickness(), 1.0f);
        EXPECT_EQ(path->GetPoint(i).GetColour().getARGB(), 0xffd3d3d3u);
    }

    // With one point the divisor n - 1 of the index values is 0. The random slot and a click are
    // run to show that the path copes and stays at index 0.
    ASSERT_EQ(Build(1), "");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetPointCount(), 1u);
    SignalInfo info;
    ASSERT_TRUE(path->GetSlot("GenerateRandomPath", info));
    boost::any_cast<std::function<void()>>(info.object)();
    Click(PixelOf(0.5f, 0.5f));
    EXPECT_EQ(path->GetLastActiveIndex(), 0u);
}

// The joystick path's log lines: category, level and text.
TEST_F(JoystickPathTest, LogLinesNameTheirCategoryLevelAndText)
{
    struct Case
    {
        std::string attributes;
        std::string category;
        std::string level;
        std::string text;
    };
    const std::vector<Case> cases = {
        {R"(pt-img-index="7")", "gui", "warning",
         "JoystickPath jp: pt-img-index 7 names no point (4 points)"},
        {R"(pt-img-index="-2")", "gui", "warning",
         "JoystickPath jp: pt-img-index -2 names no point (4 points)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // The capture starts before the build, which is where the line is written, and is new for
        // each case so that earlier lines do not count.
        Brenvik::testing::LogCapture log({c.category}, kLogDebug);
        ASSERT_EQ(Build(4, c.attributes), "");
        const std::vector<std::string> lines = log.Matching(c.text);
        ASSERT_EQ(lines.size(), 1u) << (log.Lines().empty() ? std::string("nothing logged")
                                                            : log.Lines().back());
        const auto entry = Brenvik::testing::LogCapture::Split(lines.front());
        EXPECT_EQ(entry.category, c.category);
        EXPECT_EQ(entry.level, c.level);
        EXPECT_EQ(entry.text, c.text);
    }
}

TEST_F(JoystickPathTest, DraggedPointsSnapOntoTheFirstUnlessShiftIsHeld)
{
    ASSERT_EQ(Build(4), "");
    ASSERT_NE(path, nullptr);
    // Point 0 sits in the middle and point 2 in a corner, so a drag of point 2 starts away from
    // its snapping target. Both axes have to be within 0.05: 0.53, 0.47 is 0.03 off in each and
    // snaps, while 0.6, 0.5 is 0.1 off in X and stays.
    model.ChangeFromHost(kJpX + 0, 0.5f);
    model.ChangeFromHost(kJpY + 0, 0.5f);
    model.ChangeFromHost(kJpX + 2, 1.0f);
    model.ChangeFromHost(kJpY + 2, 1.0f);
    model.ChangeFromHost(kJpLast, 2.0f / 3.0f);

    struct Case
    {
        uint32_t point;
        juce::Point<float> to; // values
        juce::ModifierKeys keys;
        float x, y;
    };
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const Case cases[] = {
        {2, {0.53f, 0.47f}, {}, 0.5f, 0.5f},      // within 0.05 in both: onto point 0
        {2, {0.6f, 0.5f}, {}, 0.6f, 0.5f},        // 0.1 away in X
        {2, {0.53f, 0.47f}, shift, 0.53f, 0.47f}, // shift places freely
        {2, {1.5f, -0.5f}, {}, 1.0f, 0.0f},       // clamped to the field
        {0, {0.75f, 0.75f}, {}, 0.75f, 0.75f},    // point 0 moves freely
        {0, {0.52f, 0.52f}, {}, 0.52f, 0.52f},    // and never snaps
    };
    for (const Case& c : cases)
    {
        const juce::Point<float> from = path->PointCentre(c.point);
        // For 1.5, -0.5 the target is the pixel 340, 340, outside the 280 pixel field, so the drag
        // leaves the component and the values have to be clamped.
        Drag(from, PixelOf(c.to.x, c.to.y), c.keys);
        EXPECT_NEAR(Value(kJpX + c.point), c.x, 1e-6f) << c.point << " to " << c.to.x << "," << c.to.y;
        EXPECT_NEAR(Value(kJpY + c.point), c.y, 1e-6f) << c.point << " to " << c.to.x << "," << c.to.y;
        EXPECT_EQ(path->GetEditedIndex(), c.point);
        // Put point 0 back for the next case.
        model.ChangeFromHost(kJpX + 0, 0.5f);
        model.ChangeFromHost(kJpY + 0, 0.5f);
        // Point 2 goes back as well. After the first case it lies on point 0, and the next press
        // could pick the wrong one of the two.
        model.ChangeFromHost(kJpX + 2, 1.0f);
        model.ChangeFromHost(kJpY + 2, 1.0f);
    }
    // A drag selects its point first, then moves it.
    model.calls.clear();
    Drag(path->PointCentre(2), PixelOf(0.9f, 0.9f));
    const std::vector<std::string> calls = model.Gestures();
    // 503 is the edited index and 0.666667 is 2/3 in text, point 2 of 0 to 3. The last case left
    // point 0 edited, so the selection shows up as a write of its own ahead of the move.
    EXPECT_EQ(calls.front(), "set 503=0.666667 n");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set 202=0.9 n"), calls.end());

    // A double click centres point 0 only.
    model.ChangeFromHost(kJpX + 0, 0.0f);
    model.ChangeFromHost(kJpY + 0, 1.0f);
    for (const uint32_t point : {2u, 0u})
        mouse.DoubleClick(path->PointCentre(point));
    EXPECT_FLOAT_EQ(Value(kJpX + 0), 0.5f);
    EXPECT_FLOAT_EQ(Value(kJpY + 0), 0.5f);
    EXPECT_FLOAT_EQ(Value(kJpX + 2), 0.9f);
    EXPECT_FLOAT_EQ(Value(kJpY + 2), 0.9f);
}

TEST_F(JoystickPathTest, TheEditedValuesMirrorTheEditedPointBothWays)
{
    ASSERT_EQ(Build(4), "");
    ASSERT_NE(path, nullptr);
    model.ChangeFromHost(kJpLast, 1.0f);
    model.ChangeFromHost(kJpSynced + 2, 0.3f);
    model.ChangeFromHost(kJpFree + 2, 0.6f);
    model.ChangeFromHost(kJpX + 2, 0.2f);
    model.ChangeFromHost(kJpEdited, 2.0f / 3.0f);
    EXPECT_EQ(path->GetEditedIndex(), 2u);
    EXPECT_FLOAT_EQ(Value(kJpEditedX), 0.2f);
    EXPECT_FLOAT_EQ(Value(kJpEditedSynced), 0.3f);
    EXPECT_FLOAT_EQ(Value(kJpEditedFree), 0.6f);

    // A knob on "Edited X" moves the point; the point's rates reach the
    // edited rates.
    model.ChangeFromHost(kJpEditedX, 0.8f);
    EXPECT_FLOAT_EQ(Value(kJpX + 2), 0.8f);
    EXPECT_EQ(path->PointCentre(2).x, 200.0f);
    model.ChangeFromHost(kJpEditedFree, 0.1f);
    EXPECT_FLOAT_EQ(Value(kJpFree + 2), 0.1f);
    model.ChangeFromHost(kJpSynced + 2, 0.9f);
    EXPECT_FLOAT_EQ(Value(kJpEditedSynced), 0.9f);
    // Another point's change leaves the edited values.
    model.ChangeFromHost(kJpX + 1, 0.4f);
    EXPECT_FLOAT_EQ(Value(kJpEditedX), 0.8f);

    // An edited point beyond the last active one is pulled back.
    model.ChangeFromHost(kJpLast, 1.0f / 3.0f);
    // Last at 1/3 makes 1 the highest active index, while Edited at 1 asks for point 3. Here the
    // parameter itself is rewritten, unlike Last below min-points, which keeps its value.
    model.ChangeFromHost(kJpEdited, 1.0f);
    EXPECT_FLOAT_EQ(Value(kJpEdited), 1.0f / 3.0f);
    EXPECT_EQ(path->GetEditedIndex(), 1u);
}

TEST_F(JoystickPathTest, TheSlotsResetRatesAndDrawRandomPathsThatKeepTheFirstPoint)
{
    ASSERT_EQ(Build(8, R"(min-points="3")"), "");
    ASSERT_NE(path, nullptr);
    model.ChangeFromHost(kJpX + 0, 0.3f);
    model.ChangeFromHost(kJpY + 0, 0.7f);
    auto slot = [&](const char* name)
    {
        SignalInfo info;
        EXPECT_TRUE(path->GetSlot(name, info)) << name;
        return boost::any_cast<std::function<void()>>(info.object);
    };
    const std::function<void()> random = slot("GenerateRandomPath");
    std::set<uint32_t> counts;
    for (uint32_t seed = 1; seed <= 60; ++seed)
    {
        // Seeding before each draw makes the run repeatable, so the check that the 60 seeds reach
        // every count gives the same result each time.
        path->SeedRandom(seed);
        random();
        const uint32_t a = path->GetLastActiveIndex();
        counts.insert(a);
        ASSERT_GE(a, 2u) << "min-points hold";
        ASSERT_LE(a, 7u);
        for (uint32_t i = 1; i <= 7; ++i)
        {
            ASSERT_GE(Value(kJpX + i), 0.0f);
            ASSERT_LT(Value(kJpX + i), 1.0f);
        }
        EXPECT_FLOAT_EQ(Value(kJpX + 0), 0.3f);
        EXPECT_FLOAT_EQ(Value(kJpY + 0), 0.7f);
    }
    EXPECT_EQ(counts.size(), 6u) << "every count from 2 to 7 comes up";
    // One draw per point goes to both of its rates.
    EXPECT_FLOAT_EQ(Value(kJpSynced + 1), Value(kJpFree + 1));
    path->SeedRandom(7);
    random();
    const float x1 = Value(kJpX + 1);
    path->SeedRandom(7);
    random();
    EXPECT_FLOAT_EQ(Value(kJpX + 1), x1) << "a seed repeats its path";

    slot("ResetPath")();
    // The reset goes back to the minimum: three points make the last index 2, stored as 2/7.
    EXPECT_FLOAT_EQ(Value(kJpLast), 2.0f / 7.0f);
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(Value(kJpSynced + i), 0.25f) << i;
        EXPECT_FLOAT_EQ(Value(kJpFree + i), 0.75f) << i;
    }
    EXPECT_FLOAT_EQ(Value(kJpX + 0), 0.3f) << "positions stay";
}

TEST_F(JoystickPathTest, BadDescriptionsAreRefusedWithTheirReason)
{
    const Roles noY = {{"Path First Point X", "X0"},
                       {"Path Feedback Next Point", "Next"},
                       {"Path Feedback Position In Segment", "Pos"}};
    const Roles noFeedback = {
        {"Path First Point X", "X0"}, {"Path First Point Y", "Y0"}, {"Path Feedback Next Point", "Next"}};
    struct Case
    {
        std::string count;
        Roles roles;
        std::string error;
    };
    // The cases with empty roles get the full set from Build, which leaves the count as their one
    // fault. 500 is above the limit of 128, and just the attribute's name is looked for.
    const Case cases[] = {
        {"4", noY, "JoystickPath mandatory X or Y param missing"},
        {"4", noFeedback, "JoystickPath mandatory feedback param missing"},
        {"0", {}, "nb-points must be 1 to 128"},
        {"-3", {}, "nb-points must be 1 to 128"},
        {"500", {}, "nb-points"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(4, "", c.roles, c.count);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.count << ": " << error;
        EXPECT_EQ(path, nullptr) << c.error;
    }
    // A group role fills its N entries from the one id; names without a
    // role are dropped.
    const uint32_t none = IViewControlled::kNoParamId;
    // Sixteen entries: four groups of two points, then eight single roles, in the order of the ids
    // at the top. Id 7 for Y fills entries 2 and 3 with 7 and 8. The edited point is the fourth
    // single role, so 12 goes to 8 + 3 = 11. The 9 of "b" appears nowhere.
    std::vector<uint32_t> expected(16, none);
    expected[2] = 7;
    expected[3] = 8;
    expected[11] = 12;
    EXPECT_EQ(JoystickPath::BuildIdList({"a First Point Y", "b", "c Edited Point"}, {7, 9, 12}, 2), expected);
}

TEST_F(JoystickPathTest, SegmentsAndTheFeedbackDotAreDrawnBetweenTheActivePoints)
{
    ASSERT_EQ(Build(4, R"(segment-color="0xffff8000")"), "");
    ASSERT_NE(path, nullptr);
    // The points go round the corners of the field, from bottom left to bottom right, top right
    // and top left. The left side stays open, which shows that the path is not closed.
    const float values[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        model.ChangeFromHost(kJpX + i, values[i][0]);
        model.ChangeFromHost(kJpY + i, values[i][1]);
    }
    model.ChangeFromHost(kJpLast, 1.0f);
    const juce::Colour orange(0xFFFF8000u);
    // Allows 3 steps per colour channel, so that small rounding in drawing does not fail the test.
    // The channel bytes become int in the subtraction, so a difference can be negative.
    const auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
               std::abs(a.getBlue() - b.getBlue()) <= 3;
    };

    struct Case
    {
        float next;
        float position;
        bool dot;
        juce::Point<int> at; // the dot's centre
    };
    // The next index is next * 3, and the dot runs there from the point before it. For 1 and 0.5
    // that is from 240, 40 to 40, 40, so halfway is 140, 40. For 1/3 and 0.25 it is 40 + 200 *
    // 0.25 = 90 on the bottom line at 240.
    const Case cases[] = {
        {1.0f / 3.0f, 0.0f, false, {}},        // the start of the path
        {1.0f, 0.5f, true, {140, 40}},         // halfway from point 2 to point 3
        {1.0f / 3.0f, 0.25f, true, {90, 240}}, // a quarter from point 0 to point 1
        {0.0f, 0.5f, false, {}},               // heading to point 0: none
    };
    for (const Case& c : cases)
    {
        model.ChangeFromHost(kJpNext, c.next);
        model.ChangeFromHost(kJpPosition, c.position);
        const auto [centre, shown] = path->FeedbackDotCentre();
        EXPECT_EQ(shown, c.dot) << c.next << " " << c.position;
        const juce::Image picture = path->createComponentSnapshot(path->getLocalBounds(), true, 1.0f);
        if (c.dot)
        {
            // The probe below moves into the field, down from the top line and up from the bottom
            // one. 10 is within the dot's radius of 12.5, so the colour there comes from the dot
            // and not from the segment.
            EXPECT_EQ(centre.toInt(), c.at);
            // 25 pixels across: 10 pixels off the segment line is still dot.
            EXPECT_TRUE(near(picture.getPixelAt(c.at.x, c.at.y + (c.at.y == 40 ? 10 : -10)), orange))
                << c.at.x << "," << c.at.y;
        }
    }
    // The segments join the centres; the axes cross the middle.
    model.ChangeFromHost(kJpNext, 1.0f);
    // The dot goes to the top segment, at 140, 40, so the middles of the other two segments
    // sampled below are free of it.
    model.ChangeFromHost(kJpPosition, 0.5f);
    const juce::Image picture = path->createComponentSnapshot(path->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(near(picture.getPixelAt(140, 240), orange)) << "segment 0-1";
    EXPECT_TRUE(near(picture.getPixelAt(240, 140), orange)) << "segment 1-2";
    EXPECT_FALSE(near(picture.getPixelAt(40, 140), orange)) << "no segment from 3 back to 0";
    EXPECT_NE(picture.getPixelAt(140, 100), picture.getPixelAt(100, 100)) << "the vertical axis";
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "square"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
