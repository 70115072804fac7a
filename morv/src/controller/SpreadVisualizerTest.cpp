/*
 * Checks the spread display by its pixels. The fixture fakes the parameter model, creates the
 * widget from an XML fragment and gives it a fixed size; the drawing tests then set values in the
 * model and take a fresh snapshot after each change. The expected coordinates follow from that
 * size and the painter's proportions, so changing either means working them out again.
 */
#include "morv/src/controller/SpreadVisualizer.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::Morv
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::testing::ErrorOf;
using JuceBrenvikLib::DeclarativeUI::testing::FakeControllerGenerator;
using JuceBrenvikLib::DeclarativeUI::testing::Fragment;

// The ids start at 1 while the roles count from 0, so a role position mistaken for an id would not
// reach the right parameter.
constexpr uint32_t kOsc = 1;
constexpr uint32_t kLfo = 2;
constexpr uint32_t kFilter = 3;
const juce::Colour kTrack(0xff2f2e2du);
const juce::Colour kDot(0xff6ce8fdu);

// A 200 x 100 visualizer: tracks from x 20 to 180, rows at y 29 (OSC),
// 58 (FILTER) and 88 (LFO), each 8 high.
class SpreadVisualizerTest : public ::testing::Test
{
protected:
    SpreadVisualizerTest()
    {
        shared.mGenerator = &model;
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        {
            if (name == "OscSpreadParam")
                return kOsc;
            if (name == "LfoSpreadParam")
                return kLfo;
            if (name == "FilterSpreadParam")
                return kFilter;
            return JuceBrenvikLib::IViewControlled::kNoParamId;
        };
        // 0.5 is the centre, where a row has no stretch, so a test moves only the rows it wants to
        // see change.
        for (uint32_t id : {kOsc, kLfo, kFilter})
            model.params[id].value = 0.5f;
    }

    // Throws what creation throws.
    std::unique_ptr<SpreadVisualizer> Build(const std::string& params = kParams)
    {
        const Fragment fragment("<spread-visualizer>" + params + "</spread-visualizer>");
        std::unique_ptr<SpreadVisualizer> widget(SpreadVisualizer::Create(fragment.Node(), "spread", shared));
        // The painter derives its coordinates from the size, so this has to come before a
        // snapshot.
        widget->setSize(200, 100);
        return widget;
    }

    static juce::Image Snapshot(SpreadVisualizer& widget)
    {
        return widget.createComponentSnapshot(widget.getLocalBounds(), false);
    }

    // param goes through the resolver set in the constructor, while title picks the role. The two
    // are matched separately: the LFO is LfoSpreadParam in one and LFOSpread in the other.
    static inline const std::string kParams =
        R"(<multiple_params param="OscSpreadParam" title="OscSpread"/>
           <multiple_params param="LfoSpreadParam" title="LFOSpread"/>
           <multiple_params param="FilterSpreadParam" title="FilterSpread"/>)";

    // Declared first so that JUCE is running before the other members are built and until they are
    // gone. shared points at model, so it comes after it.
    juce::ScopedJuceInitialiser_GUI mJuce;
    FakeControllerGenerator model;
    JuceBrenvikLib::DeclarativeUI::SShared shared;
};

TEST_F(SpreadVisualizerTest, CentredValuesDrawBareTracksWithTheDotsAtTheCentre)
{
    const std::unique_ptr<SpreadVisualizer> widget = Build();
    const juce::Image image = Snapshot(*widget);
    JuceBrenvikLib::testing::SaveSnapshot(image, "spread-visualizer-centred");
    // The middle of each row: its top plus 4.
    for (int y : {33, 62, 92})
    {
        // x 60 and 140 lie on the track, clear of the centre dots, which span 96 to 104.
        EXPECT_EQ(image.getPixelAt(60, y), kTrack) << y;
        EXPECT_EQ(image.getPixelAt(140, y), kTrack) << y;
        EXPECT_EQ(image.getPixelAt(100, y), kDot) << y;
    }
    // Outside the tracks and labels nothing is drawn.
    EXPECT_EQ(image.getPixelAt(5, 33).getAlpha(), 0);
}

TEST_F(SpreadVisualizerTest, EachRowShowsItsOwnParameterAndBothEndsOfTheRangeLookAlike)
{
    const std::unique_ptr<SpreadVisualizer> widget = Build();
    // Value 0 puts the stretch from x 33.5 to 166.5, so x 60 falls inside it.
    model.ChangeFromHost(kOsc, 0.0f);
    const juce::Image low = Snapshot(*widget);
    JuceBrenvikLib::testing::SaveSnapshot(low, "spread-visualizer-osc-wide");
    // Only the top row has a stretch; its dots sit at x 33 and 166.
    EXPECT_NE(low.getPixelAt(60, 33), kTrack);
    EXPECT_EQ(low.getPixelAt(33, 33), kDot);
    EXPECT_EQ(low.getPixelAt(166, 33), kDot);
    EXPECT_EQ(low.getPixelAt(60, 62), kTrack);
    EXPECT_EQ(low.getPixelAt(60, 92), kTrack);

    // The opposite offset only swaps the left and right ends, so the pictures have to match pixel
    // for pixel.
    model.ChangeFromHost(kOsc, 1.0f);
    const juce::Image high = Snapshot(*widget);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(low.getPixelAt(x, y), high.getPixelAt(x, y)) << x << "," << y;

    // The filter parameter is the middle row, the LFO's the bottom one.
    model.ChangeFromHost(kFilter, 0.0f);
    const juce::Image filter = Snapshot(*widget);
    EXPECT_NE(filter.getPixelAt(60, 62), kTrack);
    EXPECT_EQ(filter.getPixelAt(60, 92), kTrack);
    // 0.25 gives half the offset of 0: the stretch runs from x 66.5 to 133.5, so x 90 is inside it
    // and x 40 is still bare track.
    model.ChangeFromHost(kLfo, 0.25f);
    const juce::Image lfo = Snapshot(*widget);
    JuceBrenvikLib::testing::SaveSnapshot(lfo, "spread-visualizer-all");
    EXPECT_NE(lfo.getPixelAt(90, 92), kTrack);
    EXPECT_EQ(lfo.getPixelAt(40, 92), kTrack);
}

TEST_F(SpreadVisualizerTest, AParameterOfNoRoleIsRefused)
{
    // Width is not a role title, and LFOSpread and FilterSpread are left without a parameter.
    const std::string params = R"(<multiple_params param="OscSpreadParam" title="OscSpread"/>
                                  <multiple_params param="LfoSpreadParam" title="Width"/>)";
    // Pins only that creation fails with a message, not what the message says.
    EXPECT_NE(ErrorOf([&] { Build(params); }), "");
}

} // namespace
} // namespace Brenvik::Morv
