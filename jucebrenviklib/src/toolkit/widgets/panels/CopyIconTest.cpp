#include "jucebrenviklib/src/toolkit/widgets/panels/CopyIcon.h"

#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr juce::uint32 kDefaultText = 0xff101010u;
constexpr juce::uint32 kSelectedText = 0xff202020u;
constexpr juce::uint32 kActiveText = 0xfff0f0f0u;
constexpr juce::uint32 kDefaultCircle = 0xff304050u;
// Red 100, green 144, blue 200: darkened to 76, 110, 153.
constexpr juce::uint32 kActiveCircle = 0xc06490c8u;
constexpr juce::uint32 kDarkCircle = 0xc04c6e99u;
constexpr juce::uint32 kHoverCircle = 0xff00ff00u;

// The icon look of the cases below, from a style so that its fallback is
// used too.
const std::string kIconStyle =
    R"(<constants><double name="BASE" value="2"/></constants><predefined-styles><predefined-style title="look" default-color="FF101010"
    selected-color="FF202020" active-color="FFF0F0F0" default-circle-color="FF304050"
    active-circle-color="C06490C8" hover-bg-color="FF00FF00"/></predefined-styles>)";

class CopyIconTest : public ButtonTesting::ButtonFixture
{
protected:
    std::string BuildIcons(const std::string& icons)
    {
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\">" + kIconStyle + "<components>" + icons +
                                         "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    CopyIcon& Icon(const std::string& name)
    {
        auto* icon = Find<CopyIcon>(name);
        EXPECT_NE(icon, nullptr) << name;
        return *icon;
    }
    static juce::Colour Text(CopyIcon& icon) { return icon.GetTextColour(); }
    static juce::Colour Circle(CopyIcon& icon) { return icon.GetBackground().GetColour(); }
    static juce::Image Snapshot(CopyIcon& icon)
    {
        return icon.createComponentSnapshot(icon.getLocalBounds(), true, 1.0f);
    }
};

TEST(CopyIconColourTest, TheActiveCircleIsDarkenedChannelByChannel)
{
    EXPECT_EQ(CopyIcon::DarkenActiveCircle(juce::Colour(kActiveCircle)).getARGB(), kDarkCircle);
    EXPECT_EQ(CopyIcon::DarkenActiveCircle(juce::Colour(0xffffffffu)).getARGB(), 0xffc4c4c4u);
    EXPECT_EQ(CopyIcon::DarkenActiveCircle(juce::Colour(0x00000000u)).getARGB(), 0x00000000u);
}

TEST_F(CopyIconTest, EachStatusShowsItsColoursAndReachesOnlyItsBlock)
{
    ASSERT_EQ(BuildIcons(R"(<copyicon title="a" x="0" y="0" w="20" h="20" predefined-style="look"/>
        <copyicon title="b" x="20" y="0" w="20" h="20" predefined-style="look" index="BASE"/>
        <copyicon title="c" x="40" y="0" w="20" h="20" predefined-style="look" index="BASE+1.7" hover="1"/>)"),
              "");
    CopyIcon& a = Icon("a");
    CopyIcon& b = Icon("b");
    CopyIcon& c = Icon("c");
    EXPECT_EQ(a.GetIndex(), 1u);
    EXPECT_EQ(b.GetIndex(), 2u);
    EXPECT_EQ(c.GetIndex(), 3u) << "the expression is truncated";

    // Block 2 is the icon numbered 3.
    for (CopyIcon* icon : {&a, &b, &c})
        testing::CallSlot(*icon, "UpdateStatus", 2, 3);
    EXPECT_EQ(a.GetStatus(), 0);
    EXPECT_EQ(b.GetStatus(), 0);
    EXPECT_EQ(c.GetStatus(), 3);

    struct Case
    {
        const char* icon;
        int status;
        juce::uint32 text;
        juce::uint32 circle;
    };
    const Case cases[] = {
        {"a", 0, kDefaultText, kDefaultCircle}, {"a", 1, kSelectedText, kDarkCircle},
        {"a", 2, kDefaultText, kDefaultCircle}, {"c", 2, kDefaultText, kHoverCircle},
        {"a", 3, kActiveText, kDarkCircle},     {"a", 7, 0x00000000u, 0x00000000u},
    };
    for (const Case& k : cases)
    {
        CopyIcon& icon = Icon(k.icon);
        icon.UpdateStatus(static_cast<int>(icon.GetIndex()) - 1, k.status);
        EXPECT_EQ(Text(icon).getARGB(), k.text) << k.icon << " " << k.status;
        EXPECT_EQ(Circle(icon).getARGB(), k.circle) << k.icon << " " << k.status;
    }
}

TEST_F(CopyIconTest, HoverShowsTheHoverCircleWithoutKeepingIt)
{
    ASSERT_EQ(BuildIcons(R"(<copyicon title="a" x="0" y="0" w="20" h="20" predefined-style="look" hover="1"/>
        <copyicon title="b" x="20" y="0" w="20" h="20" predefined-style="look"/>)"),
              "");
    CopyIcon& a = Icon("a");
    CopyIcon& b = Icon("b");
    a.UpdateStatus(0, 1);
    b.UpdateStatus(0, 1);
    a.mouseEnter(Event(a));
    b.mouseEnter(Event(b));
    EXPECT_EQ(Circle(a).getARGB(), kHoverCircle);
    EXPECT_EQ(Circle(b).getARGB(), kDarkCircle) << "without hover the status colours stay";
    a.mouseExit(Event(a));
    EXPECT_EQ(Circle(a).getARGB(), kDarkCircle);
    EXPECT_EQ(Text(a).getARGB(), kSelectedText);
}

TEST_F(CopyIconTest, ShowOnCopyShowsTheIconOnlyAsSourceOrWhilePasting)
{
    ASSERT_EQ(BuildIcons(R"(<copyicon title="a" x="0" y="0" w="20" h="20" predefined-style="look"
        show-on-copy="1"/>)"),
              "");
    CopyIcon& a = Icon("a");
    EXPECT_FALSE(a.isVisible());
    a.UpdateStatus(0, 3);
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(Text(a).getARGB(), kActiveText);
    a.UpdateStatus(0, 1);
    EXPECT_FALSE(a.isVisible()) << "leaving the source in copy mode hides it";

    a.UpdateStatus(0, 3);
    a.SetMode(1);
    a.UpdateStatus(0, 0);
    EXPECT_TRUE(a.isVisible()) << "paste mode keeps it";
}

TEST_F(CopyIconTest, TooltipsFollowTheModeOnlyWhenBothAreGiven)
{
    ASSERT_EQ(BuildIcons(R"(<copyicon title="a" x="0" y="0" w="20" h="20" predefined-style="look"
            tooltip-copy="Copy" tooltip-paste="Paste here"/>
        <copyicon title="b" x="20" y="0" w="20" h="20" predefined-style="look" tooltip-copy="Copy"
            tooltip="Plain"/>)"),
              "");
    CopyIcon& a = Icon("a");
    CopyIcon& b = Icon("b");
    EXPECT_EQ(a.GetTooltipText(), "Copy");
    a.SetMode(1);
    EXPECT_EQ(a.GetTooltipText(), "Paste here");
    a.UpdateStatus(0, 3);
    a.SetMode(1);
    EXPECT_EQ(a.GetTooltipText(), "Cancel Copy/Paste");
    a.SetMode(0);
    EXPECT_EQ(a.GetTooltipText(), "Copy");
    EXPECT_EQ(a.GetStatus(), 0) << "copy mode returns the icon to idle";
    EXPECT_EQ(Circle(a).getARGB(), kDefaultCircle);

    b.UpdateStatus(0, 3);
    for (int mode : {1, 0, 1})
    {
        b.SetMode(mode);
        EXPECT_EQ(b.GetTooltipText(), "Plain") << mode;
        EXPECT_EQ(b.GetMode(), mode);
    }
    EXPECT_EQ(b.GetStatus(), 3);
}

TEST_F(CopyIconTest, TheBlinkRunsThreeCyclesTowardTheActiveColoursAndRestores)
{
    ASSERT_EQ(BuildIcons(R"(<copyicon title="a" x="0" y="0" w="20" h="20" predefined-style="look"
        show-on-copy="1"/>)"),
              "");
    CopyIcon& a = Icon("a");
    a.UpdateStatus(0, 3);
    a.UpdateStatus(0, 1);
    ASSERT_FALSE(a.isVisible());
    // As the selector shows every icon when a copy starts.
    a.setVisible(true);
    a.StartBlink();
    EXPECT_TRUE(a.isTimerRunning());
    EXPECT_EQ(a.getTimerInterval(), 20);

    a.timerCallback();
    EXPECT_EQ(Text(a).getARGB(), kSelectedText) << "t = 0";
    for (int tick = 1; tick < 26; ++tick)
        a.timerCallback();
    EXPECT_EQ(Text(a).getARGB(), kActiveText) << "t = 1 ends the first cycle";
    EXPECT_TRUE(a.isTimerRunning());
    for (int tick = 26; tick < 77; ++tick)
        a.timerCallback();
    EXPECT_TRUE(a.isTimerRunning());
    a.timerCallback();
    EXPECT_FALSE(a.isTimerRunning()) << "three cycles of 26 ticks";
    EXPECT_EQ(Text(a).getARGB(), kSelectedText);
    EXPECT_EQ(Circle(a).getARGB(), kDarkCircle);
    EXPECT_FALSE(a.isVisible()) << "not the source and in copy mode";
    EXPECT_TRUE(a.IsAnimating());
}

TEST_F(CopyIconTest, TheCircleAndGlyphAreDrawnInTheStatusColours)
{
    ASSERT_EQ(BuildIcons(R"(<copyicon title="a" x="0" y="0" w="40" h="40" predefined-style="look"
            text="+" fontsize="30" text-color="FFFFFFFF"/>
        <copyicon title="s" x="40" y="0" w="40" h="40" predefined-style="look" sc-style="1"/>)"),
              "");
    CopyIcon& a = Icon("a");
    CopyIcon& s = Icon("s");
    const juce::uint32 kCircles[] = {kDefaultCircle, kDarkCircle, kDefaultCircle, kDarkCircle};
    juce::Image row(juce::Image::ARGB, 160, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g(row);
        for (int status = 0; status < 4; ++status)
        {
            a.UpdateStatus(0, status);
            const juce::Image shot = Snapshot(a);
            g.drawImageAt(shot, status * 40, 0);
            // The corners lie outside the circle; its middle ring inside.
            EXPECT_EQ(shot.getPixelAt(1, 1).getAlpha(), 0) << status;
            const juce::Colour inside = shot.getPixelAt(8, 20);
            const juce::Colour expected(kCircles[status]);
            EXPECT_NEAR(inside.getAlpha(), expected.getAlpha(), 2) << status;
            EXPECT_NEAR(inside.getRed(), expected.getRed(), 2) << status;
            EXPECT_NEAR(inside.getBlue(), expected.getBlue(), 2) << status;
        }
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(row, "copyicon-states"));

    // In the plain style the whole rectangle is the background.
    s.UpdateStatus(0, 0);
    const juce::Image plain = Snapshot(s);
    EXPECT_EQ(plain.getPixelAt(1, 1).getARGB(), kDefaultCircle);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
