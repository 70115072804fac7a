#include "jucebrenviklib/src/toolkit/widgets/filterScreen/FilterModelScreens.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kModelCutoff = 180;
constexpr uint32_t kModelCutoffCont = 181;
constexpr uint32_t kModelResonance = 182;
constexpr uint32_t kModelResonanceCont = 183;
constexpr uint32_t kModelOwn = 184; // the screen's own parameters follow

const float kMinusInf = -std::numeric_limits<float>::infinity();

// A screen "fs" of 400 x 200 over Cut (20 Hz to 20 kHz, linear), CutCont,
// Res (0 to 1), ResCont and the screen's own parameters, each "P<i>" with
// the given item count (0 for a continuous one) and range.
class FilterModelScreenTest : public ::testing::Test
{
protected:
    struct Own
    {
        const char* title;
        int items;
        float min = 0.0f;
        float max = 1.0f;
    };

    FilterModelScreenTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[kModelCutoff] = {"Cut", {}, 0.0f, 0.0f, 0, {}};
        model.params[kModelCutoffCont] = {"CutCont", {}, 0.5f, 0.0f, 0, {}};
        model.params[kModelResonance] = {"Res", {}, 0.0f, 0.0f, 0, {}};
        model.params[kModelResonanceCont] = {"ResCont", {}, 0.5f, 0.0f, 0, {}};
        MappingTools::PotardMapping hz;
        hz.min = 20.0f;
        hz.max = 20000.0f;
        model.mappings[kModelCutoff] = hz;
        model.mappings[kModelCutoffCont] = hz;
    }

    template <class Screen>
    Screen* Build(const std::string& element, const std::vector<Own>& own, const std::string& attributes = "")
    {
        std::string params = "<multiple_params title=\"Cutoff\" param=\"Cut\"/><multiple_params "
                             "title=\"Cutoff_Cont\" param=\"CutCont\"/><multiple_params title=\"Resonance\" "
                             "param=\"Res\"/><multiple_params title=\"Resonance_Cont\" param=\"ResCont\"/>";
        for (size_t i = 0; i < own.size(); ++i)
        {
            const uint32_t id = kModelOwn + static_cast<uint32_t>(i);
            const std::string name = "P" + std::to_string(i);
            model.params[id] = {
                name, std::vector<std::string>(static_cast<size_t>(own[i].items), "m"), 0.0f, 0.0f, 0, {}};
            MappingTools::PotardMapping range;
            range.min = own[i].min;
            range.max = own[i].max;
            model.mappings[id] = range;
            params += "<multiple_params title=\"" + std::string(own[i].title) + "\" param=\"" + name + "\"/>";
        }
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><" + element +
                            " title=\"fs\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" fg-color=\"ff20e0a0\" "
                            "bg-color=\"ff606060\" " +
                            attributes + ">" + params + "</" + element + "></components></rootnode>");
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        EXPECT_EQ(builder.GetLastError(), "");
        auto* screen = dynamic_cast<Screen*>(builder.FindComponent("fs"));
        EXPECT_NE(screen, nullptr);
        mScreen = screen;
        return screen;
    }

    // Cutoff at hz, resonance at the normalised r.
    void Tune(float hz, float r)
    {
        model.ChangeFromHost(kModelCutoff, (hz - 20.0f) / 19980.0f);
        model.ChangeFromHost(kModelResonance, r);
    }
    // Item i of n of own parameter p.
    void Item(size_t p, int i, int n)
    {
        model.ChangeFromHost(kModelOwn + static_cast<uint32_t>(p),
                             (static_cast<float>(i) + 0.5f) / static_cast<float>(n));
    }
    void Set(size_t p, float v) { model.ChangeFromHost(kModelOwn + static_cast<uint32_t>(p), v); }

    float At(float f)
    {
        std::vector<float> values(1, 0.0f);
        mScreen->ComputeResponse({f}, values);
        return values[0];
    }

    template <class Arg> void Slot(const std::string& name, Arg arg)
    {
        SignalInfo info;
        ASSERT_TRUE(mScreen->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(Arg)>>(info.object)(arg);
    }
    bool HasSlot(const std::string& name)
    {
        SignalInfo info;
        return mScreen->GetSlot(name, info);
    }

    juce::MouseEvent Mouse(int x, int y) const
    {
        return SliderTesting::SliderTestEvent(*mScreen, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, 1, {200.0f, 100.0f});
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    IFilterScreen* mScreen = nullptr;
};

TEST_F(FilterModelScreenTest, TrelmMorphsThroughItsModes)
{
    auto* screen = Build<TrelmFilterScreen>("filterscreen_trelm", {{"Mode", 0}});
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(HasSlot("SetMode"));
    const struct
    {
        float mode;
        float resonance;
        bool bandPass;
        float f;
        float dB;
    } cases[] = {
        {0.174f, 1.0f, true, 1000.0f, 28.787f},   // band-pass peak 1/k
        {0.175f, 0.0f, false, 1000.0f, -6.0206f}, // low-pass, k = 2
        {0.175f, 0.0f, false, 10.0f, 0.0f},       {1.0f, 0.0f, false, 1000.0f, -6.0206f}, // high-pass
        {1.0f, 0.0f, false, 100000.0f, 0.0f},
    };
    Tune(1000.0f, 0.0f);
    for (const auto& c : cases)
    {
        model.ChangeFromHost(kModelResonance, c.resonance);
        Set(0, c.mode);
        EXPECT_EQ(screen->IsBandPass(), c.bandPass) << c.mode;
        EXPECT_NEAR(At(c.f), c.dB, 0.02f) << c.mode << " at " << c.f;
    }
    EXPECT_NEAR(screen->GetMorph(), 1.0f, 1e-6f);
    // Halfway is a notch at the cutoff.
    Set(0, 0.5875f);
    EXPECT_NEAR(screen->GetMorph(), 0.5f, 1e-6f);
    EXPECT_LT(At(1000.0f), -100.0f);

    // Without "Mode" the slot chooses; an unknown text changes nothing.
    screen = Build<TrelmFilterScreen>("filterscreen_trelm", {});
    Slot<const std::string&>("SetMode", "notch");
    EXPECT_FLOAT_EQ(screen->GetMorph(), 0.5f);
    Slot<const std::string&>("SetMode", "bp");
    EXPECT_TRUE(screen->IsBandPass());
    Slot<const std::string&>("SetMode", "LP");
    EXPECT_TRUE(screen->IsBandPass());
    EXPECT_TRUE(screen->IsCurveDirty());
}

TEST_F(FilterModelScreenTest, MS20TypesAndResonance)
{
    auto* screen = Build<MS20FilterScreen>("filterscreen_ms20", {{"Type", 3}});
    ASSERT_NE(screen, nullptr);
    // The type is read when the view loads.
    EXPECT_EQ(screen->GetFilterType(), 0);
    Tune(1000.0f, 0.0f);
    Item(0, 1, 3);
    EXPECT_NEAR(At(1000.0f), -2.90f, 0.01f);
    // 10 log10 of the magnitude: 6 dB per octave far above.
    EXPECT_NEAR(At(80000.0f) - At(160000.0f), 6.02f, 0.05f);
    Item(0, 0, 3);
    EXPECT_EQ(screen->GetFilterType(), 0);
    EXPECT_NEAR(At(1000.0f), -1.34f, 0.01f);
    // A cutoff below 20.001 Hz is drawn there.
    Tune(20.0f, 0.0f);
    const float low = At(20.001f);
    EXPECT_NEAR(low, -1.34f, 0.01f);
    // Full resonance caps the feedback: an unbounded peak at w0.
    Tune(1000.0f, 1.0f);
    Item(0, 1, 3);
    EXPECT_GT(At(1000.0f), 60.0f);
    // Type 2 has no curve: every point is off the screen.
    model.ChangeFromHost(kModelResonance, 0.0f);
    Item(0, 2, 3);
    EXPECT_EQ(At(1000.0f), kMinusInf);
    screen->BuildCurveIfDirty();
    for (const auto& p : screen->GetCurvePoints())
        EXPECT_LT(p.y, 0.0f);
}

TEST_F(FilterModelScreenTest, PhaserNotchesFollowTheOrder)
{
    auto* screen = Build<PhaserFilterScreen>("filterscreen_phaser", {{"Order", 3}});
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(HasSlot("SetOrder"));
    // The order is read when the view loads: index 0 is two stages.
    EXPECT_EQ(screen->GetStageCount(), 2);
    Tune(1000.0f, 0.0f);
    Item(0, 2, 3);
    EXPECT_EQ(screen->GetStageCount(), 6);
    Item(0, 0, 3);
    EXPECT_EQ(screen->GetStageCount(), 2);
    EXPECT_LT(At(1000.0f), -60.0f);
    EXPECT_NEAR(At(20.0f), 0.02f, 0.05f);
    Item(0, 1, 3);
    EXPECT_EQ(screen->GetStageCount(), 4);
    EXPECT_LT(At(414.21356f), -50.0f);
    EXPECT_LT(At(2414.2136f), -50.0f);
    EXPECT_NEAR(At(1000.0f), 0.0203f, 1e-3f);
    // The vertical drag steps the order.
    EXPECT_EQ(screen->GetVerticalDragParamId(), kModelOwn);

    // Unbound: the slot sets the stage count itself, odd counts too.
    screen = Build<PhaserFilterScreen>("filterscreen_phaser", {});
    Tune(1000.0f, 0.0f);
    EXPECT_NEAR(At(300.0f), 0.0203f, 1e-3f); // no stages: flat
    Slot<int>("SetOrder", 5);
    EXPECT_EQ(screen->GetStageCount(), 5);
    EXPECT_LT(At(20.0f), -10.0f);
}

TEST_F(FilterModelScreenTest, CombPeaksAndNotchesAtMultiplesOfItsFrequency)
{
    // Freq 0..1000 Hz, FreqCont, Gain 0..1, GainCont, FeedFwd.
    const std::vector<Own> own{{"Freq", 0, 0.0f, 1000.0f},
                               {"Freq_Cont", 0, 0.0f, 1000.0f},
                               {"Gain", 0},
                               {"Gain_Cont", 0},
                               {"FeedFwd", 2}};
    auto* screen = Build<CombFilterScreen>("filterscreen_comb", own);
    ASSERT_NE(screen, nullptr);
    // Until the frequency arrives the curve is undefined, off the screen.
    EXPECT_TRUE(std::isnan(At(500.0f)));
    screen->BuildCurveIfDirty();
    EXPECT_LT(screen->GetCurvePoints()[10].y, 0.0f);

    Set(0, 0.2f); // F = 200 Hz
    EXPECT_FLOAT_EQ(screen->GetCombFrequency(), 200.0f);
    EXPECT_NEAR(At(600.0f), 0.0f, 1e-4f); // g = 0: flat
    Set(2, 0.5f);
    const struct
    {
        bool feedForward;
        float gain;
        float f;
        float dB;
    } cases[] = {
        {false, 0.5f, 200.0f, 6.0206f},   {false, 0.5f, 1000.0f, 6.0206f}, {false, 0.5f, 300.0f, -3.5218f},
        {false, 0.5f, 1100.0f, -3.5218f}, {true, 0.5f, 300.0f, -6.0206f},  {true, 1.0f, 400.0f, 6.0206f},
        {true, 1.0f, 100.0f, -40.0f},
    };
    for (const auto& c : cases)
    {
        Item(4, c.feedForward ? 1 : 0, 2);
        Set(2, c.gain);
        EXPECT_EQ(screen->IsFeedForward(), c.feedForward);
        if (c.dB == -40.0f)
        {
            EXPECT_LT(At(c.f), c.dB) << c.f;
        }
        else
        {
            EXPECT_NEAR(At(c.f), c.dB, 0.02f) << c.f;
        }
    }
    EXPECT_EQ(screen->GetHorizontalDragParamId(), kModelOwn + 1);
    EXPECT_EQ(screen->GetVerticalDragParamId(), kModelOwn + 3);

    // with-q: 0.99 of the normalised gain, peaks of +40 dB.
    screen = Build<CombFilterScreen>("filterscreen_comb", own, "with-q=\"1\"");
    Set(0, 0.2f);
    Set(2, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetCombGain(), 0.99f);
    EXPECT_NEAR(At(400.0f), 40.0f, 0.01f);

    // A delay line mixed with its input: 1 + 3 ms of delay put the teeth
    // 250 Hz apart, an even mix cancels between them; "feed-forward" is the
    // comb's own kind without a parameter.
    screen = Build<CombFilterScreen>(
        "filterscreen_comb", {{"Delay", 0, 0.0f, 10.0f}, {"Delay_Offset", 0, 0.0f, 10.0f}, {"Gain", 0}},
        "feed-forward=\"1\"");
    EXPECT_TRUE(screen->IsFeedForward());
    Set(0, 0.1f);
    Set(1, 0.3f);
    Set(2, 0.5f);
    EXPECT_NEAR(screen->GetCombFrequency(), 250.0f, 0.01f);
    EXPECT_NEAR(At(500.0f), 0.0f, 1e-3f);
    EXPECT_LT(At(125.0f), -60.0f);
    Set(2, 0.25f);
    EXPECT_NEAR(At(125.0f), 20.0f * std::log10(0.5f), 1e-3f);
    EXPECT_EQ(screen->GetHorizontalDragParamId(), IViewControlled::kNoParamId);
}

TEST_F(FilterModelScreenTest, FormantPeaksFollowTheVowelTable)
{
    const std::vector<Own> own{{"FreqShift", 0, 0.0f, 4.0f},
                               {"FreqShift_Cont", 0},
                               {"Q", 0, 0.0f, 4.0f},
                               {"Q_Cont", 0},
                               {"Vowel", 0}};
    auto* screen = Build<FormantFilterScreen>("filterscreen_formant", own);
    ASSERT_NE(screen, nullptr);
    Set(0, 0.25f); // shift 1
    Set(2, 0.25f); // Q factor 1
    const float peak = At(650.0f);
    EXPECT_GT(peak, 15.0f);
    EXPECT_LT(peak, 15.5f);
    EXPECT_FLOAT_EQ(screen->GetFormantQs()[0], 650.0f / 80.0f);
    EXPECT_NEAR(screen->GetFormantGains()[1], 0.501187f, 1e-5f);
    // A shift of 2 moves the first peak an octave up, widths and all.
    Set(0, 0.5f);
    EXPECT_NEAR(At(1300.0f), peak, 0.01f);
    EXPECT_FLOAT_EQ(screen->GetFormantQs()[0], 650.0f / 80.0f);
    // Position 2.5 blends rows 2 and 3.
    Set(4, 0.625f);
    At(1000.0f);
    EXPECT_FLOAT_EQ(screen->GetVowelPosition(), 2.5f);
    EXPECT_FLOAT_EQ(screen->GetFormantFrequencies()[0], 2.0f * 345.0f);
    EXPECT_FLOAT_EQ(screen->GetFormantFrequencies()[1], 2.0f * 1335.0f);
    EXPECT_NEAR(screen->GetFormantGains()[1], std::pow(10.0f, -12.5f / 20.0f), 1e-5f);
    // The last vowel is row 4 alone.
    Set(4, 1.0f);
    At(1000.0f);
    EXPECT_FLOAT_EQ(screen->GetFormantFrequencies()[0], 2.0f * 202.0f);
    EXPECT_EQ(screen->GetHorizontalDragParamId(), kModelOwn + 1);
    EXPECT_EQ(screen->GetVerticalDragParamId(), kModelOwn + 3);
}

TEST_F(FilterModelScreenTest, SurgeonEdgesAndWidths)
{
    auto* screen =
        Build<SurgeonFilterScreen>("filterscreen_surgeon", {{"Mode", 4}, {"Width", 0}, {"Width_Cont", 0}});
    ASSERT_NE(screen, nullptr);
    Tune(1000.0f, 0.0f);
    Item(0, 0, 4);
    EXPECT_NEAR(At(1000.0f), -30.103f, 0.01f);
    EXPECT_NEAR(At(2000.0f), -123.04f, 0.02f);
    EXPECT_EQ(screen->GetVerticalDragParamId(), IViewControlled::kNoParamId);
    Item(0, 1, 4);
    EXPECT_NEAR(At(1000.0f), -30.103f, 0.01f);
    EXPECT_NEAR(At(500.0f), -123.04f, 0.02f);
    // Width changes in a plain mode are kept without a redraw.
    screen->BuildCurveIfDirty();
    Set(1, 0.0f);
    EXPECT_FLOAT_EQ(screen->GetWidth(), 70.0f);
    Set(1, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetWidth(), 200.0f);
    EXPECT_FALSE(screen->IsCurveDirty());
    // Notch, width 50: edges an octave either side, -123 dB at the cutoff.
    Item(0, 2, 4);
    EXPECT_FLOAT_EQ(screen->GetWidth(), 50.0f);
    EXPECT_NEAR(At(1000.0f), -123.04f, 0.02f);
    EXPECT_NEAR(At(20.0f), 0.0f, 0.01f);
    EXPECT_EQ(screen->GetVerticalDragParamId(), kModelOwn + 2);
    // Band-pass, width 70: edges 1.4 octaves either side of the cutoff.
    Set(1, 0.0f);
    Item(0, 3, 4);
    EXPECT_FLOAT_EQ(screen->GetWidth(), 70.0f);
    const double r4 = std::exp2(5.6);
    EXPECT_NEAR(At(1000.0f), 100.0 * std::log10(r4 / (2.0 + r4 + 1.0 / r4)), 0.01);
    EXPECT_NEAR(At(1000.0f * std::exp2(1.4f)), 100.0 * std::log10(r4 * r4 / (2.0 * (r4 * r4 + 1.0))), 0.05);
    EXPECT_LT(At(1000.0f * std::exp2(2.4f)), -100.0f);

    // The slot re-reads the width in the new mode's range.
    screen = Build<SurgeonFilterScreen>("filterscreen_surgeon", {{"Width", 0}});
    Set(0, 1.0f);
    Slot<const std::string&>("SetMode", "eNotch");
    EXPECT_EQ(screen->GetMode(), SurgeonFilterScreen::kNotch);
    EXPECT_FLOAT_EQ(screen->GetWidth(), 50.0f);
    Slot<const std::string&>("SetMode", "eFoo");
    EXPECT_EQ(screen->GetMode(), SurgeonFilterScreen::kNotch);
    // Without a width parameter the width keeps its value.
    screen = Build<SurgeonFilterScreen>("filterscreen_surgeon", {{"Mode", 4}});
    Item(0, 2, 4);
    EXPECT_FLOAT_EQ(screen->GetWidth(), 0.5f);
}

TEST_F(FilterModelScreenTest, ClusterCombinesItsSpreadFilters)
{
    auto* screen = Build<ClusterFilterScreen>(
        "filterscreen_cluster", {{"Mode", 7}, {"Spread", 0}, {"NbFilters", 5}}, "adaptative-y-axis=\"1\"");
    ASSERT_NE(screen, nullptr);
    Tune(1000.0f, 0.5f);
    // The mode is read when the view loads; the notch: one at the cutoff on
    // -60..10.
    EXPECT_EQ(screen->GetMode(), ClusterFilterScreen::kPeak9);
    Item(0, 6, 7);
    EXPECT_EQ(screen->GetMode(), ClusterFilterScreen::kNotch24);
    EXPECT_LT(At(1000.0f), -100.0f);
    EXPECT_FLOAT_EQ(screen->GetDbMapping().min, -60.0f);
    // Without "Mode" the slot chooses, from the notch.
    auto* slotted = Build<ClusterFilterScreen>("filterscreen_cluster", {});
    EXPECT_EQ(slotted->GetMode(), ClusterFilterScreen::kNotch24);
    Slot<const std::string&>("SetMode", "eBP24");
    EXPECT_EQ(slotted->GetMode(), ClusterFilterScreen::kBandPass24);
    Slot<const std::string&>("SetMode", "eFoo");
    EXPECT_EQ(slotted->GetMode(), ClusterFilterScreen::kBandPass24);
    screen = Build<ClusterFilterScreen>(
        "filterscreen_cluster", {{"Mode", 7}, {"Spread", 0}, {"NbFilters", 5}}, "adaptative-y-axis=\"1\"");
    Tune(1000.0f, 0.5f);
    const struct
    {
        int mode;
        float f;
        float value;
    } cases[] = {
        {0, 1000.0f, 1.909f},
        {0, 20.0f, 0.0f},
        {1, 1000.0f, 4.166f},
        {1, 20000.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        Item(0, c.mode, 7);
        EXPECT_NEAR(At(c.f), c.value, 0.005f) << c.mode << " at " << c.f;
    }
    EXPECT_FLOAT_EQ(screen->GetDbMapping().min, -1.0f);
    EXPECT_FLOAT_EQ(screen->GetDbMapping().max, 5.0f);
    // Band-pass peak: S log10(Q).
    Item(0, 3, 7);
    model.ChangeFromHost(kModelResonance, 1.0f);
    EXPECT_NEAR(At(1000.0f), 20.0f * std::log10(8.0f), 0.01f);
    // Five filters, spread 1: centres at fc / 5 .. fc * 5.
    Item(2, 4, 5);
    Set(1, 1.0f);
    const std::vector<float> centres = screen->FilterCentres();
    ASSERT_EQ(centres.size(), 5u);
    const float expected[] = {200.0f, 1000.0f / std::sqrt(5.0f), 1000.0f, 1000.0f * std::sqrt(5.0f), 5000.0f};
    for (size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], expected[i], 0.5f) << i;
    // The notches cascade: spread 0 puts all five on the cutoff.
    Set(1, 0.0f);
    Item(0, 6, 7);
    const float five = At(900.0f);
    Item(2, 0, 5);
    EXPECT_NEAR(five, 5.0f * At(900.0f), 0.01f);
    // Low-pass and high-pass pair, spread 1: corners at fc / 5^1.6 and
    // fc * 5^1.6, the band between them rejected.
    Item(0, 4, 7);
    Set(1, 1.0f);
    model.ChangeFromHost(kModelResonance, 0.0f);
    const float x = std::pow(5.0f, 1.6f);
    EXPECT_NEAR(At(1000.0f), 10.0f * std::log10(1.0f / ((1.0f - x * x) * (1.0f - x * x) + x * x / 2.25f)),
                0.01f);
    EXPECT_FLOAT_EQ(screen->GetDbMapping().max, 30.0f);
    const float xl = 20.0f * x / 1000.0f;
    EXPECT_NEAR(At(20.0f), 10.0f * std::log10(1.0f / ((1.0f - xl * xl) * (1.0f - xl * xl) + xl * xl / 2.25f)),
                0.01f);
    // Each mode keeps its own range: the adaptive axis is off.
    screen->BuildCurveIfDirty();
    EXPECT_FLOAT_EQ(screen->GetDbMapping().max, 30.0f);
}

TEST_F(FilterModelScreenTest, DraggingUsesTheScreensOwnTargets)
{
    const std::vector<Own> own{
        {"Freq", 0, 0.0f, 1000.0f}, {"Freq_Cont", 0}, {"Gain", 0}, {"Gain_Cont", 0}, {"FeedFwd", 2}};
    auto* screen = Build<CombFilterScreen>("filterscreen_comb", own);
    ASSERT_NE(screen, nullptr);
    screen->mouseDown(Mouse(200, 100));
    screen->mouseDrag(Mouse(216, 100)); // locks horizontal
    screen->mouseDrag(Mouse(246, 100));
    EXPECT_NEAR(model.params[kModelOwn + 1].value, 0.04f, 1e-5f);
    EXPECT_FLOAT_EQ(model.params[kModelCutoffCont].value, 0.5f);
    screen->mouseDrag(Mouse(246, 70));
    EXPECT_NEAR(model.params[kModelOwn + 3].value, 0.04f, 1e-5f);
    screen->mouseUp(Mouse(246, 70));
}

TEST_F(FilterModelScreenTest, Pictures)
{
    auto* phaser = Build<PhaserFilterScreen>("filterscreen_phaser", {{"Order", 3}},
                                             "dB-scale-min=\"-40\" dB-scale-max=\"6\"");
    ASSERT_NE(phaser, nullptr);
    Tune(1000.0f, 0.0f);
    Item(0, 1, 3);
    const juce::Image image = phaser->createComponentSnapshot(phaser->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "filterscreen-phaser4"));
    // The curve sits on 0 dB at the cutoff and is gone at the notches.
    const int zeroDb = static_cast<int>(200.0f - 200.0f * 40.0f / 46.0f);
    EXPECT_GT(image.getPixelAt(10, zeroDb + 1).getAlpha(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
