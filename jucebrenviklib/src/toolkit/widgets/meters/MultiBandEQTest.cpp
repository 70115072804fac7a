#include "jucebrenviklib/src/toolkit/widgets/meters/MultiBandEQ.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/PointerWindowTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kMbF0 = 300; // low shelf, fixed mappings
constexpr uint32_t kMbG0 = 301;
constexpr uint32_t kMbF1 = 302; // peak, fixed mappings
constexpr uint32_t kMbG1 = 303;
constexpr uint32_t kMbQ1 = 304;
constexpr uint32_t kMbOn1 = 305;
constexpr uint32_t kMbF2 = 306; // high shelf, its parameters' mappings
constexpr uint32_t kMbG2 = 307;
constexpr uint32_t kMbEdited = 308;
constexpr uint32_t kMbScale = 309;

float MbDb(float linear)
{
    return 20.0f * std::log10(linear);
}

TEST(MultiBandEQBandTest, ResponsesMatchTheAnalogueShelfAndPeakPrototypes)
{
    const float a6 = std::pow(10.0f, 6.0f / 40.0f);
    const struct
    {
        int32_t type;
        float ratio;
        float dB;
        float q;
        float want; // linear
    } cases[] = {
        // 0 dB is flat whatever the type and Q.
        {Band::kLowShelf, 0.3f, 0.0f, 0.1f, 1.0f},
        {Band::kHiShelf, 3.0f, 0.0f, 2.0f, 1.0f},
        {Band::kPeak, 1.0f, 0.0f, 0.7f, 1.0f},
        // At the band frequency the shelves give half the gain, the peak all.
        {Band::kLowShelf, 1.0f, 6.0f, 0.7f, a6},
        {Band::kHiShelf, 1.0f, 6.0f, 0.7f, a6},
        {Band::kPeak, 1.0f, 6.0f, 0.7f, a6 * a6},
        {Band::kPeak, 1.0f, -9.0f, 1.3f, std::pow(10.0f, -9.0f / 20.0f)},
        // Far from it the shelves reach their full gain on their side only.
        {Band::kLowShelf, 1e-3f, 6.0f, 0.7f, a6 * a6},
        {Band::kLowShelf, 1e3f, 6.0f, 0.7f, 1.0f},
        {Band::kHiShelf, 1e-3f, 6.0f, 0.7f, 1.0f},
        {Band::kHiShelf, 1e3f, 6.0f, 0.7f, a6 * a6},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Band::Magnitude(c.type, c.ratio, c.dB, c.q), c.want, 1e-3f * c.want)
            << c.type << " " << c.ratio << " " << c.dB;
    // The textbook peak value: a 12 dB bell reads 12 dB at its centre.
    EXPECT_NEAR(MbDb(Band::Magnitude(Band::kPeak, 1.0f, 12.0f, 0.5f)), 12.0f, 1e-3f);
}

// An editor "eq" of 400 x 200 with a low shelf and a peak on the fixed
// mappings, a high shelf on its parameters' own (100 Hz to 10 kHz,
// -12 to +12 dB), an EditedBand of three items and a Scale.
class MultiBandEQTest : public ::testing::Test
{
protected:
    MultiBandEQTest()
    {
        root.setBounds(0, 0, 400, 200);
        const auto param =
            [this](uint32_t id, const char* name, float value, std::vector<std::string> items = {})
        { model.params[id] = {name, std::move(items), value, 0.0f, 0, {}}; };
        param(kMbF0, "F0", 0.2f);
        param(kMbG0, "G0", 0.5f);
        param(kMbF1, "F1", 0.5f);
        param(kMbG1, "G1", 0.5f);
        param(kMbQ1, "Q1", 0.5f);
        param(kMbOn1, "On1", 1.0f);
        param(kMbF2, "F2", 0.9f);
        param(kMbG2, "G2", 0.5f);
        param(kMbEdited, "Edited", 0.0f, {"a", "b", "c"});
        param(kMbScale, "Scale", 1.0f);
        MappingTools::PotardMapping hz;
        hz.min = 100.0f;
        hz.max = 10000.0f;
        model.mappings[kMbF2] = hz;
        MappingTools::PotardMapping dB;
        dB.min = -12.0f;
        dB.max = 12.0f;
        model.mappings[kMbG2] = dB;
    }

    static std::string Bands()
    {
        return "<band type=\"LowShelf\" default-freq-mapping=\"1\" default-gain-mapping=\"1\">"
               "<multiple_params title=\"Freq\" param=\"F0\"/><multiple_params title=\"Gain\" "
               "param=\"G0\"/></band>"
               "<band type=\"Peak\" default-freq-mapping=\"1\" default-gain-mapping=\"1\" "
               "default-q-mapping=\"1\">"
               "<multiple_params title=\"Freq\" param=\"F1\"/><multiple_params title=\"Gain\" param=\"G1\"/>"
               "<multiple_params title=\"Q\" param=\"Q1\"/><multiple_params title=\"Active\" "
               "param=\"On1\"/></band>"
               "<band type=\"HiShelf\"><multiple_params title=\"Freq\" param=\"F2\"/>"
               "<multiple_params title=\"Gain\" param=\"G2\"/></band>";
    }

    std::string Build(const std::string& inner = Bands(), const std::string& attributes = "")
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><multibandeq title=\"eq\" x=\"0\" y=\"0\" "
            "w=\"400\" h=\"200\" fg-color=\"ff40c0ff\" bg-color=\"ff202830\" grid-color=\"ff808890\" " +
                attributes +
                "><multiple_params title=\"EditedBand\" param=\"Edited\"/>"
                "<multiple_params title=\"Scale\" param=\"Scale\"/>" +
                inner + "</multibandeq></components></rootnode>");
        eq = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        eq = dynamic_cast<MultiBandEQ*>(builder.FindComponent("eq"));
        model.calls.clear();
        return builder.GetLastError();
    }

    float Value(uint32_t id) { return model.params[id].value; }

    juce::Point<int> Centre(size_t band) const
    {
        const juce::Rectangle<int> bounds = eq->GetPoint(band).getBounds();
        return {bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getWidth() / 2};
    }

    // The first column at or above hz.
    size_t ColumnOf(float hz) const
    {
        const std::vector<float>& f = eq->GetFrequencies();
        size_t i = 0;
        while (i + 1 < f.size() && f[i] < hz)
            ++i;
        return i;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    MultiBandEQ* eq = nullptr;
};

TEST_F(MultiBandEQTest, BuildErrorsNameTheFault)
{
    const struct
    {
        std::string inner;
        const char* error;
    } cases[] = {
        {"<band type=\"Foo\"><multiple_params title=\"Freq\" param=\"F0\"/></band>",
         "[MultiBandEQ] Unknown band type : Foo."},
        {"<band><multiple_params title=\"Freq\" param=\"F0\"/></band>", "(type)"},
        {"<band type=\"Peak\"><multiple_params title=\"Gain\" param=\"G0\"/></band>",
         "[MultiBandEQ] Unable to find mandatory parameter(s) : Freq."},
        {"<band type=\"Peak\"></band>", "[MultiBandEQ] Unable to find mandatory parameter(s) : Freq."},
        {"<band type=\"Peak\"><multiple_params title=\"Freq\" param=\"F0\"/></band>",
         "[MultiBandEQ] Unable to find mandatory parameter(s) : Gain."},
        {"<band type=\"Peak\"><multiple_params title=\"Freq\" param=\"F0\"/><multiple_params title=\"Gain\" "
         "param=\"G0\"/><multiple_params title=\"Q\" param=\"Q1\"/><multiple_params title=\"Active\" "
         "param=\"On1\"/><multiple_params title=\"FreqControl\" param=\"F1\"/><multiple_params title=\"X\" "
         "param=\"G1\"/></band>",
         "[MultiBandEQ] Too many parameters for a band."},
        // Three EditedBand items for no band.
        {"", "multibandeq eq: the number of bands (0) must match the number of values in the EditedBand "
             "param (3)."},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(c.inner);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(eq, nullptr) << c.error;
    }
    const std::string title = Build(Bands() + "<multiple_params title=\"Zoom\" param=\"Scale\"/>");
    EXPECT_NE(title.find("eq : unsupported parameter Zoom"), std::string::npos) << title;
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(eq->GetBandCount(), 3u);
    EXPECT_EQ(eq->GetPoint(1).getName(), "eq1");
}

TEST_F(MultiBandEQTest, TheEditorOpensOnTheBandsValuesAndFollowsTheHost)
{
    model.params[kMbG1].value = 1.0f;
    ASSERT_EQ(Build(), "");
    // Read at build: the peak at 967.6 Hz (fixed mapping at 0.5) stands at
    // +15 dB, the top row; Q 1.05 (0.1 to 2 at 0.5).
    const Band& peak = eq->GetBand(1);
    EXPECT_NEAR(peak.GetFreq(), 20.0f + 19980.0f * (std::exp(3.0f) - 1.0f) / (std::exp(6.0f) - 1.0f), 0.05f);
    EXPECT_FLOAT_EQ(peak.GetGain(), 15.0f);
    EXPECT_FLOAT_EQ(peak.GetQ(), 1.05f);
    const size_t at = ColumnOf(peak.GetFreq());
    EXPECT_NEAR(eq->GetCurve()[at], 0.0f, 0.3f);
    EXPECT_NEAR(Centre(1).y, 0, 1);
    EXPECT_NEAR(eq->GetFrequencies()[static_cast<size_t>(Centre(1).x)], peak.GetFreq(), 20.0f);
    // The high shelf maps through its own parameters: 0.9 of 100 Hz to
    // 10 kHz, 0 dB in the middle of -12..12.
    EXPECT_FLOAT_EQ(eq->GetBand(2).GetFreq(), 9010.0f);
    EXPECT_FLOAT_EQ(eq->GetBand(2).GetGain(), 0.0f);

    // Active 0.5 is off: the point hides, the curve flattens to 0 dB.
    model.ChangeFromHost(kMbOn1, 0.5f);
    EXPECT_FALSE(eq->GetPoint(1).isVisible());
    EXPECT_NEAR(eq->GetCurve()[at], 99.5f, 0.01f);
    model.ChangeFromHost(kMbOn1, 0.51f);
    EXPECT_TRUE(eq->GetPoint(1).isVisible());
    EXPECT_NEAR(eq->GetCurve()[at], 0.0f, 0.3f);
    // A value that is no number reads as 0: the lowest gain, -15 dB.
    model.ChangeFromHost(kMbG1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(eq->GetBand(1).GetGain(), -15.0f);
    EXPECT_NEAR(Centre(1).y, 199, 1);
    // The host's change of the edited band moves the selection alone.
    model.ChangeFromHost(kMbEdited, 1.0f);
    EXPECT_FALSE(eq->GetPoint(0).IsSelected());
    EXPECT_TRUE(eq->GetPoint(2).IsSelected());
}

TEST_F(MultiBandEQTest, GridColumnsFallOnTheDecadesAndTheirMultiples)
{
    ASSERT_EQ(Build(), "");
    const std::vector<float>& f = eq->GetFrequencies();
    ASSERT_EQ(f.size(), 400u);
    EXPECT_FLOAT_EQ(f.front(), 10.0f);
    EXPECT_NEAR(f.back(), 30000.0f, 1.0f);
    std::vector<float> decades;
    for (const int32_t column : eq->GetMajorLines())
        decades.push_back(f[static_cast<size_t>(column)]);
    ASSERT_EQ(decades.size(), 3u);
    for (size_t i = 0; i < decades.size(); ++i)
    {
        const float decade = std::pow(10.0f, static_cast<float>(i + 2));
        EXPECT_GE(decades[i], decade * 0.999f);
        EXPECT_LT(f[static_cast<size_t>(eq->GetMajorLines()[i]) - 1], decade * 1.001f);
    }
    // 20..90 Hz, 100 Hz, 200..900 Hz, 1 kHz, 2..9 kHz, 10 kHz, 20 kHz, and
    // 30 kHz when the last column reaches it.
    EXPECT_GE(eq->GetMinorLines().size(), 28u);
    EXPECT_LE(eq->GetMinorLines().size(), 29u);

    const juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    const int decade = eq->GetMajorLines()[0];
    const int minor = eq->GetMinorLines()[0];
    // Decades in the grid colour, the others at half its alpha over the
    // background, the centre line two rows high.
    EXPECT_EQ(image.getPixelAt(decade, 20).getARGB(), 0xff808890u);
    const juce::Colour half = juce::Colour(0xff202830u).overlaidWith(juce::Colour(0x80808890u));
    EXPECT_NEAR(image.getPixelAt(minor, 20).getRed(), half.getRed(), 2);
    EXPECT_EQ(image.getPixelAt(decade, 190).getARGB(), 0xff808890u);
}

TEST_F(MultiBandEQTest, ScaleZeroFlattensTheCurveOntoTheCentreLine)
{
    model.params[kMbG1].value = 1.0f;
    ASSERT_EQ(Build(), "");
    // A column of the peak's slope off the grid lines: the curve crosses it
    // near a third of the height.
    const std::vector<int32_t>& lines = eq->GetMinorLines();
    int x = static_cast<int>(ColumnOf(eq->GetBand(1).GetFreq() * 1.5f));
    while (std::find(lines.begin(), lines.end(), x) != lines.end())
        ++x;
    const auto y = static_cast<int>(std::lround(eq->GetCurve()[static_cast<size_t>(x)]));
    ASSERT_GT(y, 20);
    ASSERT_LT(y, 80);
    juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "multibandeq-peak"));
    EXPECT_EQ(image.getPixelAt(x, y).getARGB(), 0xff40c0ffu);
    // The centre line, two rows high, under a fill that is clear there.
    for (const int row : {99, 100})
        EXPECT_NEAR(image.getPixelAt(x, row).getRed(), 0x80, 3) << row;
    EXPECT_NE(image.getPixelAt(x, y + 10).getARGB(), 0xff202830u);
    model.ChangeFromHost(kMbScale, 0.0f);
    image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(x, y).getARGB(), 0xff202830u);
    EXPECT_EQ(image.getPixelAt(x, y + 10).getARGB(), 0xff202830u);
    EXPECT_EQ(image.getPixelAt(x, 99).getARGB(), 0xff40c0ffu);
    // The points stay where the gains put them.
    EXPECT_NEAR(Centre(1).y, 0, 1);
}

TEST_F(MultiBandEQTest, SlotsSetThePointAndFillColours)
{
    ASSERT_EQ(Build(), "");
    const auto slot = [this](const char* name, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(eq->GetSlot(name, info));
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    };
    slot("SetPointsColor", " 0xff102030");
    EXPECT_EQ(eq->GetPoint(2).GetColour().getARGB(), 0xff102030u);
    // Not a number: logged, nothing changes, nothing escapes.
    slot("SetPointsColor", "zz");
    EXPECT_EQ(eq->GetPoint(0).GetColour().getARGB(), 0xff102030u);
    // The fill under the boosted peak takes the slot's colour, fading to
    // nothing at the centre line.
    model.ChangeFromHost(kMbG1, 1.0f);
    slot("SetAlphaColor", "ff00ff00");
    const int x = static_cast<int>(ColumnOf(eq->GetBand(1).GetFreq()));
    const juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    const juce::Colour filled = image.getPixelAt(x, 30);
    EXPECT_GT(filled.getGreen(), 0x28 + 20);
    EXPECT_LT(filled.getRed(), 0x20 + 4);
    EXPECT_LT(image.getPixelAt(x, 96).getGreen(), filled.getGreen());
}

// The pointer as the toolkit delivers it in a window on the X display.
TEST_F(MultiBandEQTest, PointerDragsWheelAndDoubleClicksEditTheBands)
{
    ASSERT_EQ(Build(), "");
    testing::PointerWindow window(root);
    ASSERT_TRUE(window.IsOpen());
    const auto send = [&window](juce::Point<int> at, juce::ModifierKeys mods, juce::int64 step = 50)
    { window.Send(at, mods, step); };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys none;

    // Band 0 to the far left and the top: 10 Hz asked, 20 Hz kept, +15 dB;
    // the press made it the edited band.
    model.ChangeFromHost(kMbEdited, 1.0f);
    const juce::Point<int> start = Centre(0);
    send(start, none);
    send(start, left);
    EXPECT_TRUE(eq->GetPoint(0).IsSelected());
    EXPECT_FLOAT_EQ(Value(kMbEdited), 0.0f);
    send(start + juce::Point<int>(-200, -200), left);
    send(start + juce::Point<int>(-200, -200), none);
    EXPECT_FLOAT_EQ(Value(kMbF0), 0.0f);
    EXPECT_FLOAT_EQ(Value(kMbG0), 1.0f);
    EXPECT_FLOAT_EQ(eq->GetBand(0).GetFreq(), 20.0f);
    EXPECT_EQ(Centre(0).x, static_cast<int>(399.0f * (std::log10(20.0f) - 1.0f) / 3.4771214f));

    // The wheel on the peak raises its Q by the wheel's delta.
    const juce::Point<int> peak = Centre(1);
    send(peak, none, 600);
    window.Wheel(peak, 0.125f);
    EXPECT_NEAR(Value(kMbQ1), 0.625f, 1e-5f);
    // A right-button drag 60 px down raises it by 0.1 while the gain is a boost.
    model.ChangeFromHost(kMbG1, 0.8f);
    const juce::Point<int> boosted = Centre(1);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    send(boosted, none, 600);
    send(boosted, right);
    send(boosted + juce::Point<int>(0, 60), right);
    send(boosted + juce::Point<int>(0, 60), none);
    EXPECT_NEAR(Value(kMbQ1), 0.725f, 1e-4f);
    EXPECT_FLOAT_EQ(Value(kMbG1), 0.8f);

    // A double click sets 0 dB at the same frequency.
    const float freq = Value(kMbF1);
    const juce::Point<int> again = Centre(1);
    send(again, none, 600);
    send(again, left);
    send(again, none);
    send(again, left);
    send(again, none);
    EXPECT_FLOAT_EQ(Value(kMbG1), 0.5f);
    EXPECT_FLOAT_EQ(Value(kMbF1), freq);
    EXPECT_NEAR(Centre(1).y, 99, 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
