/*
 * Drives the modulator through host parameter changes and reads the background colours of its
 * children. BuildRow creates a row of labels and puts the root component on the desktop, because
 * the modulator ignores changes while it isn't showing. The timer callback is called directly, so
 * no test has to wait for the 300 ms to pass.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/VoiceModulator.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The colour the children are given and the colour they take when lit. These must match the
// bg-color in BuildRow and the active-color attribute below, which spell the same values as text.
constexpr juce::uint32 kOwn = 0xff202020u;
constexpr juce::uint32 kActive = 0xffffc000u;
constexpr const char* kActiveAttribute = R"(active-color="ffffc000")";
// Five (7), Switch (4), Mode (5), Single (6): entry k lights child k, and
// Switch wraps round to child 1 (4 - 7 as unsigned, mod 4).
constexpr const char* kList = R"(<multiple_params param="Five"/><multiple_params param="Switch"/>
    <multiple_params param="Mode"/><multiple_params param="Single"/>)";

class VoiceModulatorTest : public ButtonTesting::ButtonFixture
{
protected:
    // Takes the window off the desktop before the base fixture is torn down.
    ~VoiceModulatorTest() override { root.removeFromDesktop(); }

    // count children filled with kOwn, in a modulator showing on the
    // desktop.
    VoiceModulator* BuildRow(const std::string& attributes, const std::string& params, int count)
    {
        // Lamps are 16 wide and start every 20 pixels, and their titles number them from 0, which
        // is how Colours finds them again.
        std::string children;
        for (int i = 0; i < count; ++i)
            children += "<label title=\"lamp " + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                        "\" y=\"0\" w=\"16\" h=\"16\" bg-color=\"ff202020\"/>";
        EXPECT_EQ(Build("<voicemodulator title=\"row\" x=\"0\" y=\"0\" w=\"200\" h=\"16\" " + attributes +
                        ">" + params + children + "</voicemodulator>"),
                  "");
        // Showing needs a window on the X display.
        WrapperLib::InstallX11ErrorHandler();
        root.addToDesktop(0);
        root.setVisible(true);
        return Find<VoiceModulator>("row");
    }

    // Requires that BuildRow made at least count lamps. The result is in child order, so a whole
    // row can be compared at once.
    std::vector<juce::uint32> Colours(int count)
    {
        std::vector<juce::uint32> colours;
        for (int i = 0; i < count; ++i)
            colours.push_back(Find<DeclarativeUI::SmartComponent>("lamp " + std::to_string(i))
                                  ->GetBackground()
                                  .GetColour()
                                  .getARGB());
        return colours;
    }
};

using ColourRow = std::vector<juce::uint32>;

TEST_F(VoiceModulatorTest, ListEntriesLightTheirChildrenUntilTheTimer)
{
    VoiceModulator* row = BuildRow(kActiveAttribute, kList, 4);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isShowing());

    // Not exactly 1: nothing.
    model.ChangeFromHost(5, 0.99f);
    EXPECT_EQ(Colours(4), (ColourRow{kOwn, kOwn, kOwn, kOwn}));
    EXPECT_FALSE(row->isTimerRunning());

    // Mode has id 5 and the first entry id 7, so the wrapped distance modulo 4 gives child 2. Only
    // a value of exactly 1 lights it, which is why 0.99 above did nothing.
    model.ChangeFromHost(5, 1.0f);
    EXPECT_EQ(Colours(4), (ColourRow{kOwn, kOwn, kActive, kOwn}));
    EXPECT_TRUE(row->isTimerRunning());
    // Again while current: only the 300 ms restart.
    model.ChangeFromHost(5, 1.0f);
    EXPECT_EQ(Colours(4), (ColourRow{kOwn, kOwn, kActive, kOwn}));

    // Switch wraps to child 1, which lights too; a later update of Mode
    // (no longer current) puts child 2 out at once.
    model.ChangeFromHost(4, 1.0f);
    EXPECT_EQ(Colours(4), (ColourRow{kOwn, kActive, kActive, kOwn}));
    model.ChangeFromHost(5, 0.0f);
    EXPECT_EQ(Colours(4), (ColourRow{kOwn, kActive, kOwn, kOwn}));
    EXPECT_TRUE(row->isTimerRunning());

    // One timer serves the whole row, so its callback puts out whatever is still lit and stops the
    // timer.
    row->timerCallback();
    EXPECT_EQ(Colours(4), (ColourRow{kOwn, kOwn, kOwn, kOwn}));
    EXPECT_FALSE(row->isTimerRunning());
}

TEST_F(VoiceModulatorTest, OneParameterSelectsTheChildByValue)
{
    VoiceModulator* row = BuildRow(std::string(kActiveAttribute) + R"( param="Five")", "", 5);
    ASSERT_NE(row, nullptr);
    // The value is multiplied by 4 for five children: 0.124 and 0.125 lie on either side of the
    // rounding limit at 0.5, and 1.0 reaches the last child. Comparing the whole row also proves
    // that the child lit before went out, since the callback isn't called between the cases.
    const std::pair<float, int> cases[] = {{0.5f, 2}, {0.124f, 0}, {0.125f, 1}, {1.0f, 4}, {0.5f, 2}};
    for (const auto& [value, child] : cases)
    {
        model.ChangeFromHost(7, value);
        ColourRow expected(5, kOwn);
        expected[static_cast<size_t>(child)] = kActive;
        EXPECT_EQ(Colours(5), expected) << value;
        EXPECT_TRUE(row->isTimerRunning());
    }
    row->timerCallback();
    EXPECT_EQ(Colours(5), ColourRow(5, kOwn));

    // Hidden, it ignores updates.
    row->setVisible(false);
    model.ChangeFromHost(7, 1.0f);
    EXPECT_EQ(Colours(5), ColourRow(5, kOwn));
    EXPECT_FALSE(row->isTimerRunning());
}

TEST_F(VoiceModulatorTest, WithoutActiveColourOrChildrenNothingFails)
{
    VoiceModulator* row = BuildRow("", R"(<multiple_params param="Switch"/>)", 1);
    ASSERT_NE(row, nullptr);
    model.ChangeFromHost(4, 1.0f);
    // The active colour defaults to transparent black, so the lamp loses its fill while lit and
    // gets its own colour back from the callback. A list with one entry still works in list mode:
    // distance 0, child 0.
    EXPECT_EQ(Colours(1), (ColourRow{0x00000000u}));
    row->timerCallback();
    EXPECT_EQ(Colours(1), (ColourRow{kOwn}));
}

TEST_F(VoiceModulatorTest, EmptyRowIgnoresUpdates)
{
    VoiceModulator* row = BuildRow(kActiveAttribute, R"(<multiple_params param="Switch"/>)", 0);
    ASSERT_NE(row, nullptr);
    // With no children the update has to end before the index is taken modulo the number of
    // children, which would be a division by zero.
    model.ChangeFromHost(4, 1.0f);
    EXPECT_FALSE(row->isTimerRunning());
}

TEST_F(VoiceModulatorTest, ElementWithoutParameterFailsTheBuild)
{
    // The element has neither a list nor a single parameter. The exception from creating it
    // surfaces as the builder's error text, and only the telling part of that is compared.
    EXPECT_NE(
        Build(R"(<voicemodulator title="bare" x="0" y="0" w="10" h="10"/>)").find("parameter is required"),
        std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
