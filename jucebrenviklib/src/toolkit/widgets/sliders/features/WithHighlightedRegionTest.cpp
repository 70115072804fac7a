/*
 * Exercises the highlighted region of a slider through simulated mouse events, host changes and a
 * recording view. The model must hold its values before Build creates the slider, since building
 * checks the region's data and reads the switches. Build then hooks up the signal recorder and
 * empties the call log, so what a test counts happened after building. Later changes go through
 * the model's host and data calls, which reach the slider as notifications. Checks compare three
 * things: the bytes stored in the model, the pair the slider caches and what the view was asked to
 * draw. A last test puts a real knob into a highlight container and lets the container's button
 * create and clear the region.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithHighlightedRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightContainer.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFeedbackTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using HighlightRegion = WithHighlightedRegion::Region;

// These ids are also spelled out as digits in the markup that Build writes, in the "data 2:"
// prefix of RegionWrites and in the expected gesture texts. Renumbering one means changing those
// strings too.
constexpr uint32_t kRegionTestMain = 1;
constexpr uint32_t kRegionTestData = 2;
constexpr uint32_t kRegionTestOn = 3;
constexpr uint32_t kRegionTestEdit = 4;
constexpr uint32_t kRegionTestHover = 5;

// Also records the highlighted regions it is asked to draw.
class RegionProbeView : public SliderTesting::FeatureProbeView
{
public:
    using FeatureProbeView::FeatureProbeView;
    // Turns the call into one line of text so that a whole drawing compares as a list of strings.
    // Four decimals hide float noise, so a region of 0.2 to 0.6 with ticks and no halo ends in "1
    // 0 0.2000 0.6000".
    void DrawRange(juce::Graphics&, juce::Colour colour, juce::Colour second, RangeFlags flags, float from,
                   float to) override
    {
        char text[96];
        std::snprintf(text, sizeof(text), "range %08X %08X %d %d %.4f %.4f", colour.getARGB(),
                      second.getARGB(), flags.ticks ? 1 : 0, flags.halo ? 1 : 0, static_cast<double>(from),
                      static_cast<double>(to));
        drawn.emplace_back(text);
    }
};

using RegionProbe = SliderOf<RegionProbeView, Highlight>;
constexpr SliderMaker kMakeRegionProbe = &MakeSlider<RegionProbe>;

// Lays the pair out as the parameter stores it: the low end in the first four bytes, the high end
// in the next four, both in the machine's own float format. Stored reads the same layout back.
std::vector<uint8_t> RegionTestBytes(HighlightRegion region)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &region.first, 4);
    std::memcpy(bytes.data() + 4, &region.second, 4);
    return bytes;
}

class WithHighlightedRegionTest : public SliderTesting::FeatureSliderTest
{
protected:
    // The starting state is a region of 0.2 to 0.6 that is on and editable but not hovered, with
    // the main value at 0.5. Tests change just the values that matter to them and then call Build.
    WithHighlightedRegionTest()
    {
        model.params[kRegionTestMain] = {"Main", {}, 0.5f, 0.0f, 0, {}};
        SetData(kRegionTestData, RegionTestBytes({0.2f, 0.6f}));
        model.params[kRegionTestOn] = {"On", {}, 1.0f, 0.0f, 0, {}};
        model.params[kRegionTestEdit] = {"Edit", {}, 1.0f, 0.0f, 0, {}};
        model.params[kRegionTestHover] = {"Hover", {}, 0.0f, 0.0f, 0, {}};
    }

    // A probe on parameter 1 with the region and, unless left out, the on,
    // edit and hover parameters.
    void Build(const std::string& attributes = "", bool on = true, bool edit = true, bool hover = true)
    {
        // Leaving out a child element differs from setting its parameter to 0: without
        // "highlight-on" the region still shows, whereas an on value of 0 would hide it unless it
        // is hovered.
        std::string element = R"(<slider param="1" )" + attributes +
                              R"(><multiple_params param="2" title="highlighted-region"/>)";
        if (on)
            element += R"(<multiple_params param="3" title="highlight-on"/>)";
        if (edit)
            element += R"(<multiple_params param="4" title="highlight-edit"/>)";
        if (hover)
            element += R"(<multiple_params param="5" title="highlight-hover"/>)";
        slider = BuildSlider(kMakeRegionProbe, element + "</slider>");
        probe = dynamic_cast<RegionProbe*>(slider.get());
        ASSERT_NE(probe, nullptr);
        // The recorder is connected after the slider exists, so a state announced during building
        // is not in sent. Clearing the calls makes RegionWrites start from 0 for each built
        // slider.
        sent.clear();
        SignalOf<void(int)>(*probe, "HasHighlight").connect([this](int value) { sent.push_back(value); });
        model.calls.clear();
    }

    // Reads the model rather than the slider's cache, so it proves that a write arrived. Data of
    // another size fails the test and gives (0, 0) instead of reading past the end.
    HighlightRegion Stored()
    {
        HighlightRegion region{0.0f, 0.0f};
        const std::vector<uint8_t>& data = model.params[kRegionTestData].data;
        EXPECT_EQ(data.size(), 8u);
        if (data.size() == 8)
        {
            std::memcpy(&region.first, data.data(), 4);
            std::memcpy(&region.second, data.data() + 4, 4);
        }
        return region;
    }
    // Counts the writes to parameter 2 since the last Build, whatever bytes they carried.
    int RegionWrites() const
    {
        int writes = 0;
        for (const std::string& call : model.calls)
            writes += call.rfind("data 2:", 0) == 0 ? 1 : 0;
        return writes;
    }
    // Stores the press height in downY while building the event, because the drag and release
    // events that follow must carry the same press point.
    void Press(juce::ModifierKeys mods, float y)
    {
        probe->mouseDown(SliderTesting::SliderTestEvent(*probe, 50, y, mods, 1, {50.0f, downY = y}));
    }
    // Takes the pointer's absolute height, not a distance. Heights grow downwards, so a smaller y
    // raises the value.
    void DragTo(juce::ModifierKeys mods, float y)
    {
        probe->mouseDrag(SliderTesting::SliderTestEvent(*probe, 50, y, mods, 2, {50.0f, downY}));
    }
    void Release(float y)
    {
        probe->mouseUp(SliderTesting::SliderTestEvent(*probe, 50, y, {}, 3, {50.0f, downY}));
    }
    void DoubleClick()
    {
        probe->mouseDoubleClick(SliderTesting::SliderTestEvent(*probe, 50, 50, {}, 4, {50.0f, 50.0f}));
    }

    std::unique_ptr<ISlider> slider;
    RegionProbe* probe = nullptr;
    std::vector<int> sent;
    float downY = 0.0f;
};

// Both sets hold the left button, so shift alone decides between the high and the low end.
const juce::ModifierKeys kRegionTestLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRegionTestShift(juce::ModifierKeys::leftButtonModifier |
                                          juce::ModifierKeys::shiftModifier);

// The messages are compared by their beginning, since rfind with position 0 matches nowhere else.
// Whatever follows the quoted part is not checked.
TEST_F(WithHighlightedRegionTest, RegionParameterMustBeEightBytesOfData)
{
    const std::string missing = BuildError(
        kMakeRegionProbe, R"(<slider param="1"><multiple_params param="2" title="region"/></slider>)");
    EXPECT_EQ(
        missing.rfind("WithHighlightedRegion: Can't find highlighted-region parameter for component k", 0),
        0u)
        << missing;
    const std::string sizeMessage = "WithHighlightedRegion: highlighted-region parameter must be a data of "
                                    "size 8. (min value & max value)k";
    // One size below 8 and one above it show that the check wants exactly 8 bytes, not just enough
    // to read two floats.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(4), std::vector<uint8_t>(12)})
    {
        SetData(kRegionTestData, bytes);
        const std::string error = BuildError(
            kMakeRegionProbe,
            R"(<slider param="1"><multiple_params param="2" title="highlighted-region"/></slider>)");
        EXPECT_EQ(error.rfind(sizeMessage, 0), 0u) << error;
    }
    // A plain parameter is no region.
    const std::string plain =
        BuildError(kMakeRegionProbe,
                   R"(<slider param="1"><multiple_params param="3" title="highlighted-region"/></slider>)");
    EXPECT_EQ(plain.rfind(sizeMessage, 0), 0u) << plain;
}

// A pixel is worth kRegionDragStep, 0.004, so 25 pixels move an end by 0.1 and take 0.5 to 0.6. In
// the fourth case 120 pixels ask for 0.98, but with the high end at 1 the low end must stop at
// 0.95 to keep the width of 0.05. The fifth asks for 0.01 as the high end and gets 0.05 for the
// same reason.
TEST_F(WithHighlightedRegionTest, DragMovesOneEndAndKeepsTheRegionWide)
{
    const struct
    {
        HighlightRegion start;
        bool lower;
        float pixels;
        HighlightRegion written;
    } cases[] = {
        {{0.2f, 0.5f}, false, 25.0f, {0.2f, 0.6f}},
        {{0.2f, 0.5f}, true, 25.0f, {0.3f, 0.5f}},
        // The low end pushes the high one, which stops at the top.
        {{0.3f, 0.5f}, true, 50.0f, {0.5f, 0.55f}},
        {{0.5f, 1.0f}, true, 120.0f, {0.95f, 1.0f}},
        // The high end pushes the low one, which stops at the bottom.
        {{0.0f, 0.5f}, false, -122.5f, {0.0f, 0.05f}},
        {{0.2f, 0.5f}, false, -500.0f, {0.0f, 0.05f}},
    };
    for (const auto& c : cases)
    {
        // The data has to be replaced before Build, as a new slider takes its cached region from
        // the model.
        SetData(kRegionTestData, RegionTestBytes(c.start));
        Build();
        Press(c.lower ? kRegionTestShift : kRegionTestLeft, 200.0f);
        DragTo(c.lower ? kRegionTestShift : kRegionTestLeft, 200.0f - c.pixels);
        Release(200.0f - c.pixels);
        const HighlightRegion stored = Stored();
        EXPECT_NEAR(stored.first, c.written.first, 1e-5f) << c.start.first << " " << c.pixels;
        EXPECT_NEAR(stored.second, c.written.second, 1e-5f) << c.start.first << " " << c.pixels;
        // Cache and model must agree exactly, not within a tolerance, because later writes are
        // decided by comparing with the cached pair.
        EXPECT_EQ(probe->GetCachedRegion(), stored);
        // The drag is one gesture on the region; the main value stays.
        EXPECT_EQ(model.Gestures().front(), "begin 2");
        EXPECT_EQ(model.Gestures().back(), "end 2");
        EXPECT_EQ(model.params[kRegionTestMain].value, 0.5f);
    }
    // Pinned ends are written exactly.
    EXPECT_EQ(Stored(), (HighlightRegion{0.0f, 0.05f}));
    // Repeats the case at the top end with exact comparison: the drag from 200 to 80 is 120
    // pixels, and the result must be 0.95 and 1 without rounding residue.
    SetData(kRegionTestData, RegionTestBytes({0.5f, 1.0f}));
    Build();
    Press(kRegionTestShift, 200.0f);
    DragTo(kRegionTestShift, 80.0f);
    EXPECT_EQ(Stored(), (HighlightRegion{0.95f, 1.0f}));
}

// Changing the modifier in the middle of a drag changes the end being moved. The event that brings
// the change just sets a new starting point, so distance covered under the other end is not
// applied a second time.
TEST_F(WithHighlightedRegionTest, ShiftMidDragRestartsFromTheLowEndAtThePointer)
{
    SetData(kRegionTestData, RegionTestBytes({0.2f, 0.6f}));
    Build();
    Press(kRegionTestLeft, 200.0f);
    DragTo(kRegionTestLeft, 175.0f);
    EXPECT_NEAR(Stored().second, 0.7f, 1e-5f);
    // Shift comes: the low end moves from where the pointer is now.
    DragTo(kRegionTestShift, 175.0f);
    // The pointer has not moved since the last drag, so neither end may jump when shift arrives.
    EXPECT_NEAR(Stored().first, 0.2f, 1e-5f);
    DragTo(kRegionTestShift, 150.0f);
    EXPECT_NEAR(Stored().first, 0.3f, 1e-5f);
    EXPECT_NEAR(Stored().second, 0.7f, 1e-5f);
    // And back to the high end.
    DragTo(kRegionTestLeft, 125.0f);
    // These 25 pixels came together with the change back to the high end and are therefore not
    // counted. The next 25, from 125 to 100, take it from 0.7 to 0.8.
    EXPECT_NEAR(Stored().first, 0.3f, 1e-5f);
    EXPECT_NEAR(Stored().second, 0.7f, 1e-5f);
    DragTo(kRegionTestLeft, 100.0f);
    EXPECT_NEAR(Stored().second, 0.8f, 1e-5f);
}

// A new region starts at the displayed value and is 0.25 wide where there is room, so 0.5 gives
// 0.5 to 0.75. Near the top the two ways can differ: from 0.8 CreateDefaultHighlight keeps the
// start and cuts the end to 1, while a double click gives 0.95 to 1. A start of 0.98 is pulled
// back to 0.95 either way, to keep the least width.
TEST_F(WithHighlightedRegionTest, DefaultRegionsStartAtTheSliderValue)
{
    const struct
    {
        float main;
        bool reverse;
        HighlightRegion doubleClick;
        HighlightRegion created;
    } cases[] = {
        {0.8f, false, {0.95f, 1.0f}, {0.8f, 1.0f}},
        {0.5f, false, {0.5f, 0.75f}, {0.5f, 0.75f}},
        {0.98f, false, {0.95f, 1.0f}, {0.95f, 1.0f}},
        // Reversed: the start reads 1 - x, the on and edit switches read as
        // they are.
        {0.2f, true, {0.95f, 1.0f}, {0.8f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        model.params[kRegionTestMain].value = c.main;
        const char* reverse = c.reverse ? R"(reverse="1")" : "";
        // A double click needs a region to act on.
        SetData(kRegionTestData, RegionTestBytes({0.1f, 0.2f}));
        Build(reverse);
        DoubleClick();
        EXPECT_EQ(Stored(), c.doubleClick) << c.main;
        // The double click belongs to the region here, so the main parameter has to keep its
        // value.
        EXPECT_EQ(model.params[kRegionTestMain].value, c.main) << "not reset";

        SetData(kRegionTestData, RegionTestBytes(WithHighlightedRegion::kNoRegion));
        Build(reverse);
        Highlightable& highlightable = *probe;
        highlightable.CreateDefaultHighlight();
        EXPECT_EQ(Stored(), c.created) << c.main;
        // A region that exists stays.
        highlightable.CreateDefaultHighlight();
        // The second call found a region and wrote nothing. The write made by the double click is
        // not in the count, as Build emptied the log in between.
        EXPECT_EQ(RegionWrites(), 1);
    }
}

// Removal is asked for twice, once through the named slot and once through the interface. The
// second request finds the cached pair already at (-1, -1), so a single write reaches the model.
TEST_F(WithHighlightedRegionTest, RemoveHighlightWritesOnce)
{
    Build();
    EXPECT_EQ(static_cast<Highlightable&>(*probe).GetHighlightParamId(), 2);
    testing::CallSlot(*probe, "RemoveHighlight");
    static_cast<Highlightable&>(*probe).RemoveHighlight();
    EXPECT_EQ(Stored(), WithHighlightedRegion::kNoRegion);
    EXPECT_EQ(RegionWrites(), 1);
    EXPECT_EQ(probe->GetCachedRegion(), WithHighlightedRegion::kNoRegion);
}

TEST_F(WithHighlightedRegionTest, HasHighlightFollowsEditHoverAndRegion)
{
    model.params[kRegionTestEdit].value = 0.0f;
    Build();
    model.ChangeFromHost(kRegionTestEdit, 1.0f);
    model.ChangeFromHost(kRegionTestMain, 0.3f);
    SendData(kRegionTestData, RegionTestBytes(WithHighlightedRegion::kNoRegion));
    SendData(kRegionTestData, RegionTestBytes({0.1f, 0.3f}));
    model.ChangeFromHost(kRegionTestEdit, 0.0f);
    model.ChangeFromHost(kRegionTestHover, 0.2f);
    EXPECT_EQ(sent, (std::vector<int>{1, 0, 1, 0, 1}));

    // Without an edit parameter it is never editable: only hovering shows.
    model.params[kRegionTestHover].value = 0.0f;
    Build("", true, false, true);
    // A change of the on switch alone is no change of this state, so the list below starts with
    // the hover.
    model.ChangeFromHost(kRegionTestOn, 1.0f);
    model.ChangeFromHost(kRegionTestHover, 1.0f);
    model.ChangeFromHost(kRegionTestHover, 0.0f);
    EXPECT_EQ(sent, (std::vector<int>{1, 0}));
    EXPECT_FALSE(probe->IsEditable());
}

// Ticks need an editable region and the display-extremities setting, and the halo follows
// hovering. An on value of 0.3 does not count as on, but hovering shows the region all the same.
// The last row has no on parameter at all, which leaves the region visible.
TEST_F(WithHighlightedRegionTest, DrawsTheCachedRegionWhenShown)
{
    const struct
    {
        const char* attributes;
        bool withOn;
        float on, edit, hover;
        std::vector<std::string> drawn;
    } cases[] = {
        {"", true, 1.0f, 1.0f, 0.0f, {"range FFFFFF00 00FFFFFF 1 0 0.2000 0.6000"}},
        {"", true, 1.0f, 0.0f, 0.0f, {"range FFFFFF00 00FFFFFF 0 0 0.2000 0.6000"}},
        {R"(highlight-display-extremities="0" highlight-color="ff0000ff")",
         true,
         1.0f,
         1.0f,
         0.0f,
         {"range FF0000FF 00FFFFFF 0 0 0.2000 0.6000"}},
        {"", true, 0.3f, 1.0f, 0.0f, {}},
        {"", true, 0.3f, 1.0f, 1.0f, {"range FFFFFF00 00FFFFFF 1 1 0.2000 0.6000"}},
        {"", false, 0.0f, 0.0f, 0.0f, {"range FFFFFF00 00FFFFFF 0 0 0.2000 0.6000"}},
    };
    for (const auto& c : cases)
    {
        model.params[kRegionTestOn].value = c.on;
        model.params[kRegionTestEdit].value = c.edit;
        model.params[kRegionTestHover].value = c.hover;
        Build(c.attributes, c.withOn);
        EXPECT_EQ(probe->Drawn(), c.drawn) << c.attributes << " " << c.on << " " << c.edit << " " << c.hover;
    }
    // Uses the slider of the last case, which has just drawn its region, to show that losing the
    // region is enough to stop the drawing.
    SendData(kRegionTestData, RegionTestBytes(WithHighlightedRegion::kNoRegion));
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{});
}

// In each case the 25 pixels must go to the main value, 0.5 to 0.6, and leave the region
// unwritten. The reasons differ: editing switched off by the parameter, editing switched off by
// the attribute, no region to edit, and another entry being painted.
TEST_F(WithHighlightedRegionTest, MouseStaysWithTheSliderUnlessTheRegionIsEditable)
{
    const struct
    {
        const char* attributes;
        float edit;
        HighlightRegion region;
        int32_t paintIndex;
    } cases[] = {
        {"", 0.0f, {0.2f, 0.6f}, 0},
        {R"(highlight-edit-range="0")", 1.0f, {0.2f, 0.6f}, 0},
        {"", 1.0f, WithHighlightedRegion::kNoRegion, 0},
        // The view paints another parameter than the one the press edits.
        {"", 1.0f, {0.2f, 0.6f}, 2},
    };
    for (const auto& c : cases)
    {
        model.params[kRegionTestMain].value = 0.5f;
        model.params[kRegionTestEdit].value = c.edit;
        SetData(kRegionTestData, RegionTestBytes(c.region));
        Build(c.attributes);
        probe->SetParamIdxToPaint(c.paintIndex);
        Press(kRegionTestLeft, 200.0f);
        DragTo(kRegionTestLeft, 175.0f);
        Release(175.0f);
        EXPECT_NEAR(model.params[kRegionTestMain].value, 0.6f, 1e-5f) << c.attributes << " " << c.edit;
        EXPECT_EQ(RegionWrites(), 0) << c.attributes << " " << c.edit;
    }
}

// Data that does not hold two finite floats counts as no region for drawing, editing and the
// signal. It is still not the same as an empty region: CreateDefaultHighlight must not overwrite
// it.
TEST_F(WithHighlightedRegionTest, RegionDataOfAnotherSizeIsNeverReadOrEdited)
{
    Build();
    ASSERT_EQ(probe->GetCachedRegion(), (HighlightRegion{0.2f, 0.6f}));
    // The value is already 1; the change is sent so that the recorder, connected after building,
    // sees the state 1 before the data goes bad.
    model.ChangeFromHost(kRegionTestEdit, 1.0f);
    ASSERT_EQ(sent, std::vector<int>{1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>(4, 0), std::vector<uint8_t>{}, RegionTestBytes({nan, 0.5f})})
    {
        SendData(kRegionTestData, bytes);
        EXPECT_EQ(probe->GetCachedRegion(), WithHighlightedRegion::kNoRegion);
        // The first bad data switches the state to 0. The later ones find it there already, so the
        // last value sent is checked instead of the whole list.
        EXPECT_EQ(sent.back(), 0);
        EXPECT_EQ(probe->Drawn(), std::vector<std::string>{});
        static_cast<Highlightable&>(*probe).CreateDefaultHighlight();
        // The drag of the previous round left the main value at 0.6, so it is put back before the
        // next one.
        model.params[kRegionTestMain].value = 0.5f;
        Press(kRegionTestLeft, 200.0f);
        DragTo(kRegionTestLeft, 175.0f);
        Release(175.0f);
        EXPECT_NEAR(model.params[kRegionTestMain].value, 0.6f, 1e-5f);
        // Compares bytes rather than floats, which also works for the NaN pair, since NaN never
        // equals itself.
        EXPECT_EQ(model.params[kRegionTestData].data, bytes) << "left as it was";
    }
}

// A real knob of the highlight tag inside a highlight container.
class HighlightedKnobInContainerTest : public HighlightTesting::HighlightFixture
{
};

// Follows one region through both widgets: the container creates it, the knob draws it, and the
// container clears it.
TEST_F(HighlightedKnobInContainerTest, ContainerSharesTheRegionAndMarksTheDefault)
{
    model.params[4].value = 0.8f;
    ASSERT_EQ(Build(R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="400" h="300"/>
                       <highlightcontainer title="Cutoff bg" x="0" y="0" w="120" h="120">)" +
                    HighlightTesting::HighlightTestParams() +
                    R"(<softknob title="Cutoff" x="10" y="10" w="100" h="100" param="Switch" type="highlight"
                                 ring-color="0xFF404040" highlight-color="0xFF00C0FF">
                         <multiple_params param="KnobRegion" title="highlighted-region"/>
                         <multiple_params param="On" title="highlight-on"/>
                         <multiple_params param="Edit" title="highlight-edit"/>
                         <multiple_params param="Hover" title="highlight-hover"/>
                       </softknob>
                     </highlightcontainer>)"),
              "");
    auto* container = Find<HighlightContainer>("Cutoff bg");
    auto* knob = Find<SoftKnob>("Cutoff");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(dynamic_cast<Highlightable*>(knob), nullptr);
    // The container lists parameter 14 as its region, and the checks below read that same
    // parameter. The markup names a region on the knob, so the two work on shared data and not on
    // copies.
    EXPECT_EQ(container->GetParamIds()[HighlightContainer::kHighlightRegionIdx], 14u);

    // The container's edit button marks the default region on the knob.
    model.ChangeFromHost(10, 1.0f);
    model.ChangeFromHost(11, 1.0f);
    container->SetMouseInside(true);
    ASSERT_TRUE(container->GetEditButton().isVisible());
    Click(container->GetEditButton());
    // The knob's value is 0.8, so the default region starts there, and its end is cut from 1.05 to
    // 1.
    EXPECT_EQ(RegionOf(14), (std::pair<float, float>{0.8f, 1.0f}));
    EXPECT_TRUE(container->HasRegion());
    container->SetMouseInside(false);

    const juce::Image image = knob->createComponentSnapshot(knob->getLocalBounds());
    WritePng(image, "highlighted_knob_region");
    // The arc from 0.8 to 1 is drawn on the right; nothing at the bottom left.
    bool regionColour = false;
    // Looks for the highlight colour 00C0FF, which is strong in blue and without red. The ring's
    // 404040 has too little blue to match. One hit in the scanned part of the right half is
    // enough, as antialiasing makes the exact pixels unpredictable.
    for (int y = 40; y < 100 && !regionColour; ++y)
        for (int x = 55; x < 100 && !regionColour; ++x)
            regionColour = image.getPixelAt(x, y).getBlue() > 200 && image.getPixelAt(x, y).getRed() < 60;
    EXPECT_TRUE(regionColour);

    // Cleared by the container, the knob forgets its region once the
    // parameter manager tells every widget of the change.
    container->RemoveHighlight();
    // The 0 sent here is not a region value. The call serves as the notification, and the check
    // after it shows that the stored pair is still (-1, -1).
    model.ChangeFromHost(14, 0.0f);
    EXPECT_EQ(RegionOf(14), (std::pair<float, float>{-1.0f, -1.0f}));
    EXPECT_EQ(dynamic_cast<WithHighlightedRegion*>(knob)->GetCachedRegion(),
              WithHighlightedRegion::kNoRegion);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
