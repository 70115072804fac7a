#include "jucebrenviklib/src/toolkit/widgets/text/ResultListHeader.h"

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr juce::uint32 kTitle = 0xFFFF0000u;
constexpr juce::uint32 kActive = 0xFF00FF00u;
constexpr juce::uint32 kGrey = 0xFF808080u;
constexpr juce::uint32 kBar = 0xFF0000FFu;
// Half transparent, so that what is drawn in it twice shows.
constexpr juce::uint32 kGround = 0x80000000u;

// A header "H" of two half-width columns, 200 x 40, with a title line; the
// derived headers set title and subtitle.
class TestHeader : public ResultListHeader
{
public:
    TestHeader(const std::string& title, const std::string& subtitle) : ResultListHeader("H", Infos())
    {
        mTitle = title;
        mSubtitle = subtitle;
        SetTextColour(juce::Colours::white);
        SetBackgroundColour(juce::Colour(kGround));
        for (const char* label : {"NAME", "TYPE"})
        {
            mColumns.emplace_back();
            mColumns.back().label = label;
            mColumns.back().options = {label};
        }
        setBounds(0, 0, 200, 40);
    }
    static SResultListInfos Infos()
    {
        SResultListInfos infos;
        infos.titleColour = juce::Colour(kTitle);
        infos.textActiveColour = juce::Colour(kActive);
        infos.textGreyColour = juce::Colour(kGrey);
        infos.barColour = juce::Colour(kBar);
        infos.headerColour = juce::Colour(kGrey);
        infos.titleFontSize = 10.0f;
        infos.fontSize = 10.0f;
        infos.paddingX = 0.1f;
        return infos;
    }
};

// Whether any pixel of area has colour's hue, opaque enough to be text.
bool Inked(const juce::Image& image, juce::Rectangle<int> area, juce::uint32 colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour pixel = image.getPixelAt(x, y);
            const juce::Colour wanted(colour);
            if (pixel.getAlpha() > 0x90 && std::abs(pixel.getRed() - wanted.getRed()) < 60 &&
                std::abs(pixel.getGreen() - wanted.getGreen()) < 60 &&
                std::abs(pixel.getBlue() - wanted.getBlue()) < 60 && pixel.getARGB() != kGround)
                return true;
        }
    return false;
}

// 40 pixels high with a title: q = 10, the title line 10 to 20, the labels
// below 20. p = 20 and u = 160: the subtitle starts at 40; the second
// column at 100.
TEST(ResultListHeaderTest, TheTitleLineLabelsSeparatorsAndBarAreDrawn)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestHeader header("T", "Sub");
    EXPECT_EQ(header.CreateSnapshot().getPixelAt(100, 5).getAlpha(), 0) << "nothing before it is ready";
    header.UpdateAfterChildrenLoading();
    header.UpdateChildrenBounds();
    const juce::Image image = header.CreateSnapshot();
    EXPECT_TRUE(Inked(image, {20, 10, 20, 10}, kTitle)) << "title";
    EXPECT_TRUE(Inked(image, {40, 10, 40, 10}, kActive)) << "subtitle";
    EXPECT_FALSE(Inked(image, {20, 10, 20, 10}, kActive)) << "the subtitle starts at a quarter";
    // Labels: the active column's in the text colour, the other's in the
    // header colour.
    EXPECT_TRUE(Inked(image, {20, 20, 60, 16}, 0xFFFFFFFFu));
    EXPECT_TRUE(Inked(image, {100, 20, 60, 16}, kGrey));
    // The separator at the second column, in the ground colour over the
    // ground, from the labels' top down.
    EXPECT_GT(image.getPixelAt(100, 30).getAlpha(), image.getPixelAt(99, 30).getAlpha());
    EXPECT_EQ(image.getPixelAt(100, 15).getAlpha(), image.getPixelAt(99, 15).getAlpha());
    // The bar at H - 4, from p to the right edge.
    EXPECT_EQ(image.getPixelAt(19, 36).getARGB(), kGround);
    EXPECT_EQ(image.getPixelAt(20, 36).getARGB(), kBar);
    EXPECT_EQ(image.getPixelAt(199, 36).getARGB(), kBar);
}

// Without a title there is no title band: labels use the whole height, and
// a subtitle alone shows on the title line.
TEST(ResultListHeaderTest, WithoutATitleTheLabelsTakeTheWholeHeight)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestHeader header("", "");
    header.UpdateAfterChildrenLoading();
    header.UpdateChildrenBounds();
    const juce::Image image = header.CreateSnapshot();
    EXPECT_TRUE(Inked(image, {20, 14, 60, 12}, 0xFFFFFFFFu));
    EXPECT_GT(image.getPixelAt(100, 10).getAlpha(), image.getPixelAt(99, 10).getAlpha());
}

// A column's title component takes the text colour under the mouse and goes
// back to its column's colour when the mouse leaves.
TEST(ResultListHeaderTest, TitleComponentsLightUpUnderTheMouse)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestHeader header("", "");
    std::vector<DeclarativeUI::SmartComponent*> titles;
    for (const char* name : {"H Header Component 1", "H Header Component 2"})
    {
        titles.push_back(new DeclarativeUI::SmartComponent(name));
        titles.back()->setBounds(0, 0, 50, 20);
        header.addAndMakeVisible(titles.back());
        header.RegisterChild(titles.back());
    }
    header.UpdateAfterChildrenLoading();
    const auto event = [](DeclarativeUI::SmartComponent& target)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, {}, 0, 0, 0, 0, 0,
                                &target, &target, juce::Time(), {5, 5}, juce::Time(), 0, false);
    };
    const juce::uint32 text = 0xFFFFFFFFu;
    const struct
    {
        size_t column;
        bool enter;
        juce::uint32 colour;
    } steps[] = {
        {1, true, text},
        {1, false, kGrey},
        {0, true, text},
        {0, false, text},
    };
    EXPECT_EQ(titles[1]->GetTextColour().getARGB(), kGrey);
    for (const auto& step : steps)
    {
        DeclarativeUI::SmartComponent& title = *titles[step.column];
        step.enter ? title.mouseEnter(event(title)) : title.mouseExit(event(title));
        EXPECT_EQ(title.GetTextColour().getARGB(), step.colour)
            << "column " << step.column << (step.enter ? " entered" : " left");
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
