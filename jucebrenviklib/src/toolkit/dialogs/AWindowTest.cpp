/*
 * Builds the declared window element from markup through the dialog fixture and reads its bounds,
 * pixels and visibility back. BuildWindow supplies a fixed 300 by 200 window, and the tests add
 * attributes to it, or write their own markup where another size or a missing title matters. Slots
 * are fetched by name into a SignalInfo and cast to the function type they hold before they are
 * called.
 */
#include <gtest/gtest.h>

#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/dialogs/AWindow.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class WindowTest : public testing::DialogViewTest
{
protected:
    // The attributes are pasted into the tag after the fixed ones, so they must not repeat one of
    // those names. A failed build is recorded without ending the test, because a gtest ASSERT
    // needs a void function, so the result can be null.
    AWindow* BuildWindow(const std::string& attributes)
    {
        const std::string error =
            Build("<window title=\"win\" x=\"0\" y=\"0\" w=\"300\" h=\"200\" window-title=\"Settings\" " +
                  attributes + "/>");
        EXPECT_EQ(error, "") << attributes;
        return Find<AWindow>("win");
    }
};

TEST_F(WindowTest, CloseButtonSizeAndPlaceFollowTheTitleHeight)
{
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> button;
    };
    // The expected numbers fit a side of the title height less 10 but at least 40, or the given
    // close-button-size, with a margin of (title height - side) / 2 at the top and the right. A
    // title of 60 gives side 50, margin 5 and x = 300 - 50 - 5 = 245.
    const Case cases[] = {
        // (26 - 40) / 2 = -7: the button overhangs the top and right edges.
        {"", {300 - 33, -7, 40, 40}},
        {R"(title-height="50")", {300 - 45, 5, 40, 40}},
        {R"(title-height="60")", {300 - 55, 5, 50, 50}},
        {R"(title-height="40" close-button-size="20")", {300 - 30, 10, 20, 20}},
    };
    for (const Case& c : cases)
    {
        AWindow* window = BuildWindow(c.attributes);
        ASSERT_NE(window, nullptr);
        Button& close = window->GetCloseButton();
        EXPECT_EQ(close.getBounds(), c.button) << c.attributes;
        EXPECT_EQ(close.getParentComponent(), window);
        // JUCE draws the last child in front and hits it first, so no sibling can cover the
        // button.
        EXPECT_EQ(window->getIndexOfChildComponent(&close), window->getNumChildComponents() - 1);
        EXPECT_TRUE(close.GetAlphaHitTest());
    }
}

TEST_F(WindowTest, DrawsItsBarSeparatorAndBody)
{
    AWindow* window = BuildWindow("");
    window->OpenComponent();
    const juce::Image image = window->createComponentSnapshot(window->getLocalBounds());
    WritePng(image, "window");
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colour(0xFF111015u)) << "title bar";
    EXPECT_EQ(image.getPixelAt(150, 150), juce::Colour(0xFF27272Du)) << "body";
    // The bar fills rows 0 to 25, which makes row 26 the first one below it.
    EXPECT_EQ(image.getPixelAt(150, 26), juce::Colour(0xFFB3B3B3u)) << "separator under the bar";
    EXPECT_EQ(image.getPixelAt(8, 26), juce::Colour(0xFF27272Du)) << "16 pixels in from the side";

    // The separator has alpha 0 but a red part, so ignoring the alpha would show up in row 26.
    window = BuildWindow(R"(title-separator-color="0x00FF0000" title-bg-color="0xFF0000FF")");
    const juce::Image plain = window->createComponentSnapshot(window->getLocalBounds());
    EXPECT_EQ(plain.getPixelAt(150, 26), juce::Colour(0xFF27272Du)) << "a transparent separator is not drawn";
    EXPECT_EQ(plain.getPixelAt(5, 5), juce::Colour(0xFF0000FFu));
}

TEST_F(WindowTest, TitleStartsAtItsScaledOffset)
{
    DeclarativeUI::RenderContext context;
    context.uiScale = 1.5f;
    const auto firstTitleColumn = [&](const std::string& attributes)
    {
        AWindow* window = BuildWindow("title-text-color=\"0xFFFFFFFF\" " + attributes);
        window->SetRenderContext(&context);
        const juce::Image image = window->createComponentSnapshot(window->getLocalBounds());
        // The context is a local of this test, so the window must not keep a pointer to it.
        window->SetRenderContext(nullptr);
        // Columns are scanned from the left, so the first hit is the text's left edge. Stopping
        // before x 250 and row 26 keeps out the close button, which starts at 267, and the
        // separator, whose grey is brighter than 0.5.
        for (int x = 0; x < 250; ++x)
            for (int y = 0; y < 26; ++y)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                    return x;
        return -1;
    };
    const int left = firstTitleColumn(R"(title-text-x="12")");
    // The slack up to 21 allows for blank space before the first glyph's ink. A result of -1, no
    // bright pixel found, fails here too.
    EXPECT_GE(left, 18);
    EXPECT_LE(left, 21) << "left-aligned at 12 x 1.5";
    EXPECT_GT(firstTitleColumn(""), 100) << "centred by default";
}

TEST_F(WindowTest, CloseButtonClosesAndItsSlotShowsIt)
{
    AWindow* window = BuildWindow(R"(show-close-button="0" close-on-click="0")");
    Button& close = window->GetCloseButton();
    EXPECT_FALSE(close.isVisible());
    SignalInfo slot;
    ASSERT_TRUE(window->GetSlot("CloseOrOpenCloseButton", slot));
    // The flag 0 shows the button and 1 hides it. The cast needs exactly this function type, or it
    // throws.
    boost::any_cast<std::function<void(int)>>(slot.object)(0);
    EXPECT_TRUE(close.isVisible());

    window->OpenComponent();
    Click(window->GetTransparentPanel());
    EXPECT_TRUE(window->isVisible()) << "close-on-click is off";
    Click(close);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, ReferenceSlotWithoutCandidatesCentresInTheHost)
{
    root.setSize(800, 400);
    ASSERT_EQ(Build(R"(<window title="win" x="0" y="0" w="301" h="100" window-title="Settings"/>)"), "");
    AWindow* window = Find<AWindow>("win");
    ASSERT_NE(window, nullptr);
    // Starting off-centre proves that the slot moves the window. The odd width pins the rounding:
    // 301 / 2 is 150, so x becomes 250.
    window->setTopLeftPosition(7, 9);
    SignalInfo slot;
    ASSERT_TRUE(window->GetSlot("SetReferencePosition", slot));
    boost::any_cast<std::function<void(const std::string&)>>(slot.object)("anything");
    EXPECT_EQ(window->getPosition(), juce::Point<int>(400 - 150, 200 - 50));
    EXPECT_EQ(window->GetTransparentPanel().getWidth(), 800);
    EXPECT_EQ(window->GetTransparentPanel().getHeight(), 400);

    ASSERT_TRUE(window->GetSlot("CloseOrOpenCloseButton", slot));
    const auto closeOrOpen = boost::any_cast<std::function<void(int)>>(slot.object);
    closeOrOpen(1);
    EXPECT_FALSE(window->GetCloseButton().isVisible());
    EXPECT_EQ(window->GetCloseButton().getName(), "win_Close");
    closeOrOpen(0);
    EXPECT_TRUE(window->GetCloseButton().isVisible());
}

TEST_F(WindowTest, WindowWithoutTitleFailsTheBuild)
{
    const std::string error = Build(R"(<window title="win" x="0" y="0" w="300" h="200"/>)");
    EXPECT_NE(error.find("window-title"), std::string::npos) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
