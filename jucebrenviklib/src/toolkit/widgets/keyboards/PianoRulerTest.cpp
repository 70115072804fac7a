#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRuler.h"

#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr juce::uint32 kRulerBorder = 0xff00ff00u;

// A ruler "ruler" (40 x 256) beside a zoomable view "zoom" (100 x 256) whose
// content "grid" is 512 pixels high, and a velocity viewer "viewer"
// (40 x 200), with the border colour green and the text white.
class PianoRulerTest : public ::testing::Test
{
protected:
    PianoRulerTest() { root.setBounds(0, 0, 400, 600); }

    std::string Build(const std::string& rulerAttributes, const std::string& viewerAttributes = "")
    {
        const std::string main = folder.Write("main.xml",
                                              R"(<rootnode syntax_version="2"><components>
                 <zoomablecomponent title="zoom" x="50" y="0" w="100" h="256" attached_comp="grid" zooming="0">
                   <smartcomponent title="grid" x="0" y="0" w="100" h="512" check-bounds="0"/>
                 </zoomablecomponent>
                 <pianoruler title="ruler" x="0" y="0" w="40" h="256" border-color="ff00ff00"
                   text-color="ffffffff" )" + rulerAttributes +
                                                  R"(/>
                 <velocityviewer title="viewer" x="200" y="0" w="40" h="200" border-color="ff00ff00"
                   text-color="ffffffff" )" + viewerAttributes +
                                                  R"(/>
               </components></rootnode>)");
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        ruler = dynamic_cast<PianoRuler*>(builder.FindComponent("ruler"));
        viewer = dynamic_cast<VelocityViewer*>(builder.FindComponent("viewer"));
        zoom = dynamic_cast<ZoomableComponent*>(builder.FindComponent("zoom"));
        return builder.GetLastError();
    }

    static juce::Image Paint(DeclarativeUI::SmartComponent& widget, const char* file)
    {
        juce::Image image(juce::Image::ARGB, widget.getWidth(), widget.getHeight(), true);
        juce::Graphics g(image);
        widget.DrawBackground(g);
        // The picture left to look at lies on a dark panel, as in the editor.
        juce::Image shown(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics panel(shown);
        panel.fillAll(juce::Colour(0xff303030u));
        panel.drawImageAt(image, 0, 0);
        testing::WriteSnapshotPng(shown, (testing::detail::BuildFolder() / file).string(), 3);
        return image;
    }
    // The columns of row y in the border colour, as "first-last".
    static std::string BorderColumns(const juce::Image& image, int y)
    {
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getARGB() == kRulerBorder)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        return first < 0 ? "" : std::to_string(first) + "-" + std::to_string(last);
    }

    // How many pixels of area carry some of the white text.
    static int Ink(const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 0 && image.getPixelAt(x, y).getRed() > 128)
                    ++count;
        return count;
    }

    void Drag(juce::Point<float> from, juce::Point<float> to)
    {
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        ruler->mouseDown(SliderTesting::SliderTestEvent(*ruler, from.x, from.y, left, 1, from));
        ruler->mouseDrag(SliderTesting::SliderTestEvent(*ruler, to.x, to.y, left, 2, from));
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    PianoRuler* ruler = nullptr;
    VelocityViewer* viewer = nullptr;
    ZoomableComponent* zoom = nullptr;
};

TEST_F(PianoRulerTest, LabelsAndKeyNames)
{
    const std::pair<int, const char*> labels[] = {
        {0, "C-2"}, {60, "C3"}, {61, "C#3"}, {127, "G8"}, {-1, "B-2"}};
    for (const auto& [note, label] : labels)
        EXPECT_EQ(PianoRuler::NoteLabel(note), label);
    EXPECT_TRUE(PianoRuler::IsBlackKey(61));
    EXPECT_FALSE(PianoRuler::IsBlackKey(-1));
    EXPECT_NE(Build(R"(zoomable-comp="nowhere")").find("Mandatory component nowhere"), std::string::npos);
    EXPECT_NE(Build(R"(zoomable-comp="viewer")").find("has wrong type."), std::string::npos);
}

TEST_F(PianoRulerTest, DrawsKeysOctaveLinesAndTheHoveredNote)
{
    ASSERT_EQ(Build(R"(zoomable-comp="zoom" black-keys-color="ff000080")"), "");
    ASSERT_EQ(ruler->GetZoomable(), zoom);
    // 128 rows of 2 pixels: note k's row ends at y = (128 - k) * 2.
    juce::Image image = Paint(*ruler, "pianoruler.png");
    EXPECT_EQ(image.getPixelAt(30, 1).getARGB(), 0xffffffffu);   // G8, white
    EXPECT_EQ(image.getPixelAt(30, 132).getARGB(), 0xff000080u); // C#3, black
    EXPECT_EQ(image.getPixelAt(10, 68).getARGB(), 0u);           // the left half stays clear
    EXPECT_EQ(BorderColumns(image, 136), "0-39");                // C3: a labelled line
    EXPECT_EQ(BorderColumns(image, 126), "20-39");               // F3 (E-F boundary)
    EXPECT_EQ(BorderColumns(image, 134), "");
    EXPECT_GT(Ink(image, {0, 118, 20, 18}), 10); // "C3" above its line
    EXPECT_EQ(Ink(image, {0, 65, 20, 6}), 0);

    // A hovered C#3 takes the line across, and C3's label gives way to it.
    auto hover = boost::any_cast<std::function<void(int)>>(ruler->mSlots.at("SetHoveredNote").object);
    hover(61);
    image = Paint(*ruler, "pianoruler-hovered.png");
    EXPECT_EQ(BorderColumns(image, 134), "0-39");
    EXPECT_EQ(BorderColumns(image, 136), "20-39");
    hover(-1);
    EXPECT_EQ(BorderColumns(Paint(*ruler, "pianoruler.png"), 136), "0-39");

    // A range from note 36: the top row is 59 (B, white), the next A#.
    ASSERT_EQ(Build(R"(zoomable-comp="zoom" minimum-midi-note="36" nb-notes="24")"), "");
    image = Paint(*ruler, "pianoruler-range.png");
    EXPECT_EQ(image.getPixelAt(30, 5).getARGB(), 0xffffffffu);
    EXPECT_EQ(image.getPixelAt(30, 15).getARGB(), 0xff000000u);
    EXPECT_EQ(BorderColumns(image, 128), "0-39"); // C2 at the middle
}

TEST_F(PianoRulerTest, DragsScrollOrZoomTheView)
{
    ASSERT_EQ(Build(R"(zoomable-comp="zoom" max-zoom="2")"), "");
    DeclarativeUI::SmartComponent& grid = *zoom->GetContent();
    // Mostly vertical: the content follows, within the view.
    Drag({20.0f, 100.0f}, {22.0f, 60.0f});
    EXPECT_EQ(grid.getY(), -40);
    Drag({20.0f, 100.0f}, {20.0f, 500.0f});
    EXPECT_EQ(grid.getY(), 0);
    // A tie scrolls too: by nothing here.
    Drag({20.0f, 100.0f}, {20.0f, 100.0f});
    EXPECT_EQ(grid.getHeight(), 512);
    // Ten pixels right: 10 % taller, around the pointer's y.
    Drag({20.0f, 100.0f}, {30.0f, 100.0f});
    EXPECT_EQ(grid.getHeight(), 563);
    EXPECT_EQ(grid.getY(), -10);
    // Up to max-zoom times the laid-out height.
    Drag({0.0f, 100.0f}, {39.0f, 100.0f});
    Drag({0.0f, 100.0f}, {39.0f, 100.0f});
    Drag({0.0f, 100.0f}, {39.0f, 100.0f});
    EXPECT_GE(grid.getHeight(), 1023);
    EXPECT_LE(grid.getHeight(), 1024);
    // A fast drag left: the view's own height.
    Drag({200.0f, 50.0f}, {0.0f, 50.0f});
    EXPECT_EQ(grid.getHeight(), 256);
}

TEST_F(PianoRulerTest, ViewerShowsOneOrTwoVelocities)
{
    ASSERT_EQ(Build(R"(zoomable-comp="zoom")", R"(notes-height="20")"), "");
    auto range =
        boost::any_cast<std::function<void(int, int)>>(viewer->mSlots.at("SetSelectedVelocityRange").object);
    const struct
    {
        int first;
        int second;
        std::vector<int> markers;
    } cases[] = {
        {0, 0, {}}, {64, 64, {100}}, {1, 127, {11, 190}}, {128, -1, {}}, {30, 30, {148}},
    };
    for (const auto& c : cases)
    {
        range(c.first, c.second);
        const juce::Image image = Paint(*viewer, "velocityviewer.png");
        std::vector<int> markers;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(39, y).getARGB() == kRulerBorder)
                markers.push_back(y);
        EXPECT_EQ(markers, c.markers) << c.first << "," << c.second;
        // Markers cover the right fifth only.
        if (!markers.empty())
        {
            EXPECT_EQ(image.getPixelAt(32, markers[0]).getARGB(), kRulerBorder);
            EXPECT_NE(image.getPixelAt(31, markers[0]).getARGB(), kRulerBorder);
        }
    }
    range(1, 127);
    const juce::Image both = Paint(*viewer, "velocityviewer-range.png");
    EXPECT_GT(Ink(both, {10, 180, 28, 20}), 10); // "1" at the bottom
    EXPECT_GT(Ink(both, {10, 0, 28, 18}), 10);   // "127" at the top
    EXPECT_EQ(Ink(both, {10, 60, 28, 60}), 0);

    // Close labels are pushed one label height apart, and back inside.
    const struct
    {
        int low;
        int high;
        int height;
        std::pair<int, int> tops;
    } labels[] = {
        {60, 61, 60, {31, 15}},
        {1, 127, 200, {184, 1}},
        {1, 2, 40, {24, 9}},
        {126, 127, 40, {16, 0}},
    };
    for (const auto& c : labels)
        EXPECT_EQ(VelocityViewer::PlaceLabels(c.low, c.high, c.height, 15.0), c.tops)
            << c.low << "," << c.high;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
