/*
 * Builds the widget from markup and checks its bounds, text, painted picture and named signals in
 * one pass.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/WebBrowser.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;

class WebBrowserTest : public ButtonTesting::ButtonFixture
{
};

TEST_F(WebBrowserTest, ShowsLoadingInWhiteOverItsBackground)
{
    ASSERT_EQ(Build(R"(<webbrowser title="web" x="20" y="30" w="160" h="40" bg-color="FF202830"/>)"), "");
    auto* web = Find<WebBrowser>("web");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getBounds(), juce::Rectangle<int>(20, 30, 160, 40));
    EXPECT_EQ(web->GetText(), "Loading...");

    const juce::Image shot = web->createComponentSnapshot(web->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(shot, "webbrowser"));
    // This pixel lies in the corner, away from the text, so it must show the plain background
    // colour.
    EXPECT_EQ(shot.getPixelAt(1, 1).getARGB(), 0xFF202830u);
    // Counts fully white pixels only. Smoothed glyph edges blend with the background and do not
    // count, so the test asks for a modest minimum and not an exact number.
    int white = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            white += shot.getPixelAt(x, y).getARGB() == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(white, 20);

    // The address signals take connections and never fire.
    int fired = 0;
    // The signals are looked up by their registered names and with the exact signature, as a
    // connecting view would need them.
    ButtonSignal<void(const std::string&)>(*web, "newurl").connect([&](const std::string&) { ++fired; });
    ButtonSignal<void(const std::string&)>(*web, "newurlfinished")
        .connect([&](const std::string&) { ++fired; });
    web->repaint();
    EXPECT_EQ(fired, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
