#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomRuler.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/DragHost.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class ZoomRulerTest : public ::testing::Test
{
protected:
    std::unique_ptr<ZoomRuler> Build(const std::string& attributes, int width)
    {
        const XmlFixtures::Fragment fragment("<zoomruler " + attributes + "/>");
        auto ruler = std::unique_ptr<ZoomRuler>(ZoomRuler::Create(fragment.Node(), "ruler", shared));
        ruler->setBounds(0, 0, width, 30);
        testing::ConnectSignal<void(double, double)>(*ruler, "ZoomChanged",
                                                     [this](double w, double s) {
                                                         emitted.push_back({w, s});
                                                     });
        return ruler;
    }
    // A press at from, drags through the points, a release at the last.
    static void Drag(testing::DragHost& host, juce::Point<float> from,
                     const std::vector<juce::Point<float>>& through)
    {
        host.Send(from, true);
        for (const juce::Point<float>& point : through)
            host.Send(point, true);
        host.Send(through.empty() ? from : through.back(), false);
    }
    static std::pair<double, double> Window(const ZoomRuler& ruler)
    {
        return {ruler.GetZoomStart(), ruler.GetZoomEnd()};
    }

    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::SShared shared;
    std::vector<std::pair<double, double>> emitted;
};

TEST_F(ZoomRulerTest, DraggingSidewaysPansWithinTheRange)
{
    auto ruler = Build("", 100);
    testing::DragHost host(*ruler);
    // Away from the screen's edges, where unbounded drags would wrap.
    host.setTopLeftPosition(300, 300);
    testing::CallSlot(*ruler, "NewZoom", 0.2, 0.2);
    EXPECT_TRUE(emitted.empty());
    Drag(host, {50, 10}, {{60, 10}});
    EXPECT_NEAR(ruler->GetZoomStart(), 0.18, 1e-12);
    EXPECT_NEAR(ruler->GetZoomEnd(), 0.38, 1e-12);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, static_cast<double>(0.2f));
    EXPECT_EQ(emitted[0].second, static_cast<double>(0.18f));

    // At the start of the range the window stays, and still says so.
    emitted.clear();
    testing::CallSlot(*ruler, "NewZoom", 0.5, 0.0);
    Drag(host, {50, 10}, {{70, 10}});
    EXPECT_EQ(Window(*ruler), (std::pair<double, double>{0.0, 0.5}));
    EXPECT_EQ(emitted, (std::vector<std::pair<double, double>>{{0.5, 0.0}}));
}

TEST_F(ZoomRulerTest, DraggingUpAndDownZoomsAroundThePressedPoint)
{
    auto ruler = Build("", 100);
    testing::DragHost host(*ruler);
    // Away from the screen's edges, where unbounded drags would wrap.
    host.setTopLeftPosition(300, 300);
    Drag(host, {50, 5}, {{50, 105}});
    EXPECT_EQ(Window(*ruler), (std::pair<double, double>{0.25, 0.75}));
    Drag(host, {50, 25}, {{50, -25}});
    EXPECT_EQ(Window(*ruler), (std::pair<double, double>{0.0, 1.0}));

    // 100 pixels up in one event is ignored; the next drag measures from there.
    emitted.clear();
    Drag(host, {50, 20}, {{50, -80}, {50, -70}});
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_GT(ruler->GetZoomStart(), 0.0);

    // A diagonal zooms; pressed at the left edge only the end moves.
    testing::CallSlot(*ruler, "ResetZoom");
    Drag(host, {0, 5}, {{10, 15}});
    EXPECT_EQ(ruler->GetZoomStart(), 0.0);
    EXPECT_NEAR(ruler->GetZoomEnd(), 1.0 / 1.1, 1e-12);

    // Never narrower than the largest magnification allows.
    testing::CallSlot(*ruler, "ResetZoom");
    for (int i = 0; i < 20; ++i)
        Drag(host, {50, 0}, {{50, 99}});
    EXPECT_NEAR(ruler->GetZoomEnd() - ruler->GetZoomStart(), 1.0 / 512, 1e-12);

    // A double-click shows everything again.
    emitted.clear();
    Drag(host, {20, 5}, {});
    Drag(host, {20, 5}, {});
    EXPECT_EQ(Window(*ruler), (std::pair<double, double>{0.0, 1.0}));
    EXPECT_EQ(emitted.back(), (std::pair<double, double>{1.0, 0.0}));
}

TEST_F(ZoomRulerTest, WithoutZoomFactorTheWindowStaysWhole)
{
    auto ruler = Build("max-zoom-factor=\"0\" display-mouse=\"1\"", 100);
    testing::DragHost host(*ruler);
    // Away from the screen's edges, where unbounded drags would wrap.
    host.setTopLeftPosition(300, 300);
    Drag(host, {50, 5}, {{50, 80}});
    EXPECT_EQ(Window(*ruler), (std::pair<double, double>{0.0, 1.0}));
    EXPECT_NE(XmlFixtures::ErrorOf([&] { Build("max-value=\"1e400\"", 100); }), "");
}

TEST_F(ZoomRulerTest, GraduationLabelsOnlyWhereTheyFit)
{
    const ZoomRuler::Graduation units = ZoomRuler::ChooseGraduation(50.0f, 60.0f);
    EXPECT_EQ(units.step, 1.0f);
    EXPECT_EQ(units.modulus, 5.0f);
    EXPECT_EQ(ZoomRuler::ChooseGraduation(1000.0f, 60.0f).step, 0.125f);
    EXPECT_EQ(ZoomRuler::ChooseGraduation(0.001f, 60.0f).step, 1.0f);

    auto ruler = Build("", 500);
    ruler->GetCurrentDrawable().SetBackgroundColour(juce::Colour(0xFF202020u));
    ruler->GetCurrentDrawable().GetForeground().SetColour(juce::Colour(0xFFE0E0E0u));
    const juce::Image picture = ruler->CreateSnapshot();
    ASSERT_TRUE(picture.isValid());
    testing::WriteSnapshotPng(picture, (testing::detail::BuildFolder() / "zoomruler.png").string(), 2);
    // Major ticks at 0, 5 and 10 are 30 / 4 = 7 pixels long, minor ones 4.
    const auto lit = [&](int x, int y) { return picture.getPixelAt(x, y).getBrightness() > 0.5f; };
    EXPECT_TRUE(lit(250, 6));
    EXPECT_TRUE(lit(50, 3));
    EXPECT_FALSE(lit(50, 6));
    EXPECT_FALSE(lit(25, 1));
    // The label box of the tick at 0 is centred on it, so only the right half
    // of the "0" shows at the left edge.
    const auto litInColumns = [&](int from, int to)
    {
        for (int x = from; x <= to; ++x)
            for (int y = 7; y < 30; ++y)
                if (lit(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(litInColumns(0, 3));
    EXPECT_FALSE(litInColumns(6, 12));

    // A huge range on a narrow ruler draws a bounded number of ticks.
    testing::CallSlot(*ruler, "SetMaxValue", 1e30);
    EXPECT_TRUE(ruler->CreateSnapshot().isValid());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
