/*
 * Checks the multimode filter screen from XML to drawn pixels. Each test calls Build to write a
 * small XML file and let the view builder create the screen, then changes parameters through the
 * fake model, calls slots or sends mouse events, and reads back the mode, the response, the curve
 * points or a snapshot. Build may run several times in one test, and each run replaces the screen
 * pointer. Expected values come from the filter formulas at round settings, such as a cutoff of 1
 * kHz.
 */
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/MultiModeBiquadScreen.h"

#include <cmath>
#include <limits>
#include <string>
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

constexpr uint32_t kFsCutoff = 80;
constexpr uint32_t kFsCutoffCont = 81;
constexpr uint32_t kFsResonance = 82;
constexpr uint32_t kFsResonanceCont = 83;
constexpr uint32_t kFsType = 84;

// A screen "fs" of 400 x 200 over Cut (20 Hz to 20 kHz), CutCont, Res
// (0.5 to 15, the Q itself), ResCont and Type (17 modes).
class FilterScreenTest : public ::testing::Test
{
protected:
    FilterScreenTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[kFsCutoff] = {"Cut", {}, 0.0f, 0.0f, 0, {}};
        model.params[kFsCutoffCont] = {"CutCont", {}, 0.5f, 0.0f, 0, {}};
        model.params[kFsResonance] = {"Res", {}, 0.0f, 0.0f, 0, {}};
        model.params[kFsResonanceCont] = {"ResCont", {}, 0.5f, 0.0f, 0, {}};
        // The names are all alike because the tests use the list for its length: 17 entries let
        // Type select the modes 0 to 16.
        std::vector<std::string> modes(17, "m");
        model.params[kFsType] = {"Type", modes, 0.0f, 0.0f, 0, {}};
        MappingTools::PotardMapping hz;
        hz.min = 20.0f;
        hz.max = 20000.0f;
        model.mappings[kFsCutoff] = hz;
        model.mappings[kFsCutoffCont] = hz;
        // Both resonance parameters map 0 to 1 onto 0.5 to 15. Tune inverts this mapping as a
        // straight line, so a curved mapping here would shift the tested Q values.
        MappingTools::PotardMapping q;
        q.min = 0.5f;
        q.max = 15.0f;
        model.mappings[kFsResonance] = q;
        model.mappings[kFsResonanceCont] = q;
    }

    std::string Build(const std::string& attributes, bool withType = true)
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><filterscreen_multimode title=\"fs\" x=\"0\" y=\"0\" "
            "w=\"400\" h=\"200\" fg-color=\"ff20e0a0\" bg-color=\"ff606060\" " +
                attributes +
                "><multiple_params title=\"Cutoff\" param=\"Cut\"/><multiple_params title=\"Cutoff_Cont\" "
                "param=\"CutCont\"/><multiple_params title=\"Resonance\" param=\"Res\"/><multiple_params "
                "title=\"Resonance_Cont\" param=\"ResCont\"/>" +
                (withType ? "<multiple_params title=\"Type\" param=\"Type\"/>" : "") +
                "</filterscreen_multimode></components></rootnode>");
        // The pointer is cleared before the former components are dropped, and it stays null when
        // the build fails, which the test with an unknown mode relies on. The returned error text
        // is empty after a successful build.
        screen = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        screen = dynamic_cast<MultiModeBiquadScreen*>(builder.FindComponent("fs"));
        model.calls.clear();
        return builder.GetLastError();
    }

    // Cutoff at hz, resonance at q (a plain value of Res).
    void Tune(float hz, float q)
    {
        // Inverts the linear mappings of the fixture: 1000 Hz becomes 980 / 19980, about 0.049,
        // and a Q of 4 becomes 3.5 / 14.5, about 0.241.
        model.ChangeFromHost(kFsCutoff, (hz - 20.0f) / 19980.0f);
        model.ChangeFromHost(kFsResonance, (q - 0.5f) / 14.5f);
    }

    // The response at f for the screen's current settings.
    float At(float f)
    {
        std::vector<float> values(1, 0.0f);
        screen->ComputeResponse({f}, values);
        return values[0];
    }

    void Slot(const std::string& name, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(screen->GetSlot(name, info));
        // The any_cast needs exactly the function type under which the screen registered the slot;
        // another signature would throw bad_any_cast.
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }

    juce::MouseEvent Mouse(int x, int y) const
    {
        return SliderTesting::SliderTestEvent(*screen, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, 1, {200.0f, 100.0f});
    }

    // Members are destroyed in reverse order, so the builder goes before the root and model it
    // refers to, and JUCE itself shuts down last.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    MultiModeBiquadScreen* screen = nullptr;
};

TEST_F(FilterScreenTest, ModesGiveTheirResponses)
{
    const float inf = std::numeric_limits<float>::infinity();
    // With x as f over the cutoff, eLP6 at 8 kHz has x squared 64 and gives 10 log10(1 / 65) =
    // -18.13 dB; eHP6 at 125 Hz is its mirror image. The first-order rows do not depend on q. The
    // -inf row needs x squared to come out as exactly 1, so that the notch numerator is zero.
    const struct
    {
        const char* mode;
        float q;
        float f; // at a cutoff of 1 kHz
        float dB;
    } cases[] = {
        {"eLP6", 4.0f, 1000.0f, -3.0103f},        {"eHP6", 4.0f, 1000.0f, -3.0103f},
        {"eLP6", 4.0f, 8000.0f, -18.13f},         {"eHP6", 4.0f, 125.0f, -18.13f},
        {"eBP12", 4.0f, 1000.0f, 6.0206f},        {"eBP24", 4.0f, 1000.0f, 12.0412f},
        {"eLP12", 4.0f, 1000.0f, 12.0412f},       {"eLP24", 4.0f, 1000.0f, 24.0824f},
        {"eLP36", 4.0f, 1000.0f, 36.1236f},       {"eHP12", 0.5f, 1000.0f, -6.0206f},
        {"eNotch24", 4.0f, 1000.0f, -inf},        {"eNotch12", 4.0f, 100000.0f, 0.0f},
        {"eLP12", 0.70710678f, 10000.0f, -40.0f},
    };
    ASSERT_EQ(Build("with-q=\"1\" slotModeOnly=\"1\""), "");
    Tune(1000.0f, 4.0f);
    for (const auto& c : cases)
    {
        model.ChangeFromHost(kFsResonance, (c.q - 0.5f) / 14.5f);
        Slot("SetMode", c.mode);
        // EXPECT_NEAR cannot handle this row: the difference of two equal infinities is not a
        // number and would fail the comparison.
        if (std::isinf(c.dB))
            EXPECT_EQ(At(c.f), c.dB) << c.mode;
        else
            EXPECT_NEAR(At(c.f), c.dB, 0.02f) << c.mode << " at " << c.f;
    }
    // Without with-q the resonance goes through the exponential Q curve.
    ASSERT_EQ(Build("slotModeOnly=\"1\" mode=\"eBP12\""), "");
    // Res at 15 is the normalised value 1, which the exponential curve maps to a Q of 15. The
    // band-pass peak is then 10 log10(15), about 11.76 dB.
    Tune(1000.0f, 15.0f);
    EXPECT_NEAR(screen->QOf(1.0f), 15.0f, 1e-3f);
    EXPECT_NEAR(screen->QOf(0.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(At(1000.0f), 10.0f * std::log10(15.0f), 0.02f);
}

TEST_F(FilterScreenTest, AllPassShowsItsPhase)
{
    ASSERT_EQ(Build("mode=\"eAllPass12\""), "");
    Tune(1000.0f, 2.0f);
    EXPECT_NEAR(At(10.0f), 0.0f, 0.05f);
    EXPECT_TRUE(screen->IsShowingPhase());
    // The term 1 - x squared changes sign at the cutoff, so the wrapped phase jumps from near -pi
    // just below it to near +pi just above it.
    EXPECT_LT(At(990.0f), -2.5f);
    EXPECT_GT(At(1010.0f), 2.5f);
    EXPECT_NEAR(At(100000.0f), 0.0f, 0.05f);
    // The phase axis is plus or minus 1.05 pi: +pi sits near the top.
    screen->BuildCurveIfDirty();
    const std::vector<juce::Point<float>>& points = screen->GetCurvePoints();
    ASSERT_EQ(points.size(), 800u);
    float highest = 0.0f;
    for (const auto& p : points)
        highest = std::max(highest, p.y);
    // Curve points count y upwards from the bottom. On the axis of plus or minus 1.05 pi, +pi sits
    // at 2.05 / 2.1 of 200, about 195.
    EXPECT_GT(highest, 180.0f);
    EXPECT_LE(highest, 200.0f);
}

TEST_F(FilterScreenTest, ModeComesFromTypeOrFromTheSlot)
{
    EXPECT_NE(Build("mode=\"eFoo\"").find("Unknown filter mode eFoo"), std::string::npos);
    EXPECT_EQ(screen, nullptr);

    // With the Type parameter; the slot is there but ignored.
    ASSERT_EQ(Build(""), "");
    EXPECT_EQ(screen->GetFilterType(), 1);
    // The value 6.5 / 17 is the middle of the seventh of 17 equal steps, so rounding cannot push
    // the index away from 6.
    model.ChangeFromHost(kFsType, 6.5f / 17.0f);
    EXPECT_EQ(screen->GetFilterType(), 6);
    EXPECT_EQ(screen->GetFilterFamily(), MultiModeBiquadScreen::kHighPass);
    EXPECT_EQ(screen->GetFilterSlope(), 1);
    EXPECT_TRUE(screen->IsCurveDirty());
    Slot("SetMode", "eBP12");
    EXPECT_EQ(screen->GetFilterType(), 6);
    // eHP6 keeps the slope; the first-order curve ignores it.
    model.ChangeFromHost(kFsType, 4.5f / 17.0f);
    // Mode 4 reads index 3 of the family table, whose value is kNotch. The drawn curve is a
    // first-order high-pass all the same, since ComputeResponse looks at the mode first.
    EXPECT_EQ(screen->GetFilterFamily(), MultiModeBiquadScreen::kNotch);
    EXPECT_EQ(screen->GetFilterSlope(), 1);

    // Slot mode: Type changes nothing, an unknown name is logged and ignored.
    ASSERT_EQ(Build("slotModeOnly=\"true\""), "");
    model.ChangeFromHost(kFsType, 8.5f / 17.0f);
    EXPECT_EQ(screen->GetFilterType(), 1);
    Slot("SetMode", "eHP24");
    EXPECT_EQ(screen->GetFilterFamily(), MultiModeBiquadScreen::kHighPass);
    EXPECT_EQ(screen->GetFilterSlope(), 1);
    // A single blank is not a mode name. The exception from SetModeByName ends in the slot's
    // guard, so mode 6 from eHP24 remains.
    Slot("SetMode", " ");
    EXPECT_EQ(screen->GetFilterType(), 6);
}

TEST_F(FilterScreenTest, AxisAndFrequencyTable)
{
    ASSERT_EQ(Build("mode=\"eLP12\" freq-min=\"0\" dB-scale-min=\"10\" dB-scale-max=\"-10\"", false), "");
    // A zero or reversed range is ignored.
    const std::vector<float>& f = screen->GetFrequencies();
    ASSERT_EQ(f.size(), 800u);
    EXPECT_NEAR(f[0], 20.0f, 1e-3f);
    // The frequencies are spaced evenly on a logarithmic axis: the middle entry is 20 * 1000^(400
    // / 800) = 632.46 Hz. The last entry is one step short of 20 kHz.
    EXPECT_NEAR(f[400], 632.46f, 0.1f);
    EXPECT_LT(f[799], 20000.0f);
    EXPECT_FLOAT_EQ(screen->GetDbMapping().min, -80.0f);
    EXPECT_FLOAT_EQ(screen->GetDbMapping().max, 60.0f);

    // Resonance 15 peaks at +23.5 dB; past the axis the curve leaves the screen.
    ASSERT_EQ(Build("mode=\"eLP12\" with-q=\"1\" dB-scale-min=\"-20\" dB-scale-max=\"20\"", false), "");
    Tune(632.46f, 15.0f);
    screen->BuildCurveIfDirty();
    // Points past the axis are held 10 pixels outside the 200-pixel height: 210 above the top and
    // -10 below the bottom. The level of 0 dB is the middle of -20 to 20 and gives 100.
    EXPECT_FLOAT_EQ(screen->GetCurvePoints()[400].y, 210.0f);
    EXPECT_FLOAT_EQ(screen->GetCurvePoints()[799].y, -10.0f);
    EXPECT_NEAR(screen->GetCurvePoints()[0].y, 100.0f, 0.5f);

    // The adaptive axis grows over the peak, but never to the default pair.
    ASSERT_EQ(Build("mode=\"eLP24\" with-q=\"1\" adaptative-y-axis=\"1\"", false), "");
    Tune(632.46f, 15.0f);
    screen->BuildCurveIfDirty();
    // A peak of +47 dB: 50 dB would be under the floor, 60 dB is the default pair.
    EXPECT_FLOAT_EQ(screen->GetDbMapping().max, 60.0f);
    ASSERT_EQ(Build("mode=\"eLP36\" with-q=\"1\" adaptative-y-axis=\"1\"", false), "");
    Tune(632.46f, 15.0f);
    screen->BuildCurveIfDirty();
    const float grown = screen->GetDbMapping().max;
    // Three sections at a Q of 15 peak at 30 log10(225) = 70.57 dB, so the axis ends about 3 dB
    // above the peak.
    EXPECT_NEAR(grown, 73.58f, 0.1f);
}

TEST_F(FilterScreenTest, DraggingEditsCutoffAndResonance)
{
    ASSERT_EQ(Build("mode=\"eLP12\""), "");
    screen->mouseDown(Mouse(200, 100));
    // A move of 15 pixels is still under the drag threshold; the next one, at 16 pixels, passes
    // it.
    screen->mouseDrag(Mouse(215, 100));
    EXPECT_FLOAT_EQ(model.params[kFsCutoffCont].value, 0.5f);
    screen->mouseDrag(Mouse(216, 100)); // locks horizontal, moves by zero
    EXPECT_FLOAT_EQ(model.params[kFsCutoffCont].value, 0.5f);
    screen->mouseDrag(Mouse(246, 101));
    // The 30 pixels since the last event add 0.04, which is 1 / 750 for each pixel. The vertical
    // move below has the same rate.
    EXPECT_NEAR(model.params[kFsCutoffCont].value, 0.54f, 1e-5f);
    // A mostly vertical move switches to the resonance, upwards positive.
    screen->mouseDrag(Mouse(247, 71));
    EXPECT_NEAR(model.params[kFsResonanceCont].value, 0.54f, 1e-5f);
    EXPECT_FLOAT_EQ(model.params[kFsResonance].value, 0.0f);
    // This move of 2071 pixels would add more than 2.7, so the value stops at 1.
    screen->mouseDrag(Mouse(247, -2000));
    EXPECT_FLOAT_EQ(model.params[kFsResonanceCont].value, 1.0f);
    screen->mouseUp(Mouse(247, -2000));
    // After release a fresh press needs the threshold again.
    screen->mouseDown(Mouse(200, 100));
    screen->mouseDrag(Mouse(200, 85));
    EXPECT_FLOAT_EQ(model.params[kFsResonanceCont].value, 1.0f);
}

TEST_F(FilterScreenTest, AlphaColourAndPicture)
{
    ASSERT_EQ(Build("mode=\"eLP24\" with-q=\"1\" draw-glow=\"1\" dB-scale-min=\"-60\" dB-scale-max=\"30\""),
              "");
    const std::pair<const char*, uint32_t> colours[] = {
        {"FFFFFFFF", 0xFFFFFFFFu}, {"FFFFFF", 0x00FFFFFFu},   {"zz", 0x00FFFFFFu},
        {"", 0x00FFFFFFu},         {"ff204080", 0xff204080u},
    };
    for (const auto& [text, colour] : colours)
    {
        Slot("SetAlphaColor", text);
        EXPECT_EQ(screen->GetAlphaColour(), colour) << text;
    }
    // The loop ends with the colour 0xff204080; this sets 0x00FFFFFF again before the picture is
    // taken.
    Slot("SetAlphaColor", "zz");
    Tune(1000.0f, 4.0f);
    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "filterscreen-lp24"));
    // 0 dB sits at two thirds of the height in the background colour; the
    // curve far below the cutoff runs along it, the fill fades downwards.
    EXPECT_NEAR(image.getPixelAt(390, 67).getRed(), 0x60, 2);
    EXPECT_EQ(image.getPixelAt(20, 66).getGreen(), 0xe0);
    EXPECT_EQ(image.getPixelAt(20, 40).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(20, 100).getAlpha(), image.getPixelAt(20, 160).getAlpha());
    // Near the right edge the response lies far below the -60 dB end of the axis, so no fill is
    // left there.
    EXPECT_EQ(image.getPixelAt(390, 195).getAlpha(), 0);
}

TEST_F(FilterScreenTest, CurveAndZeroLineTakeTheDisabledLook)
{
    ASSERT_EQ(Build("disable-fg-color=\"ff0000ff\" disable-bg-color=\"ff00ff00\""), "");
    EXPECT_EQ(screen->MakeFrame().curve.getARGB(), 0xff20e0a0u);
    EXPECT_EQ(screen->MakeFrame().zeroLine.getARGB(), 0xff606060u);
    screen->setEnabled(false);
    const FilterScreenFrame frame = screen->MakeFrame();
    EXPECT_EQ(frame.curve.getARGB(), 0xff0000ffu);
    EXPECT_EQ(frame.zeroLine.getARGB(), 0xff00ff00u);
    // The fill follows the curve when no alpha colour is set.
    EXPECT_EQ(frame.fillTop.getARGB() & 0x00FFFFFFu, 0x000000ffu);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
