/*
 * Builds the view from small XML documents against a model of five parameters, changes the model's
 * values and checks the paths, ages, painted pixels and log lines that result. Build replaces the
 * view, so a test sets up its parameters, calls Build or BuildAll, and then changes a value and
 * calls ParamChanged itself, because writing to the model does not notify the view. The nine-point
 * curve on 90 by 100 pixels keeps the numbers easy: one point is ten pixels wide, and a value v
 * lies at 50 - 50 * v, held within the view.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveSmallView.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;

constexpr uint32_t kViewCurve = 1;
constexpr uint32_t kViewTracking = 2;
constexpr uint32_t kViewRemanence = 3;
constexpr uint32_t kViewQuantization = 4;
constexpr uint32_t kViewActive = 5;

// Raw bytes of the floats, the form in which the model stores a data block.
std::vector<uint8_t> CurveViewBytes(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Nine points on a 90 x 100 view, remanence records of four positions, a
// tracking position from -150 to 150.
class CurveSmallViewTest : public ::testing::Test,
                           protected EnvelopeTesting::EnvelopeEditorRig<CurveSmallView>
{
protected:
    CurveSmallViewTest()
    {
        model.params[kViewCurve] = EnvelopeParam("Shape", 0.0f);
        // Includes 3 and -3, outside the range of the curve, so the paths also exercise the
        // clamping in PixelY.
        SetCurve({1.0f, 0.5f, 0.0f, -0.5f, -1.0f, 3.0f, -3.0f, 0.25f, 0.75f});
        model.params[kViewTracking] = EnvelopeParam("Position", 0.5f);
        MappingTools::PotardMapping position;
        position.min = -150.0f;
        position.max = 150.0f;
        model.mappings[kViewTracking] = position;
        model.params[kViewRemanence] = EnvelopeParam("Trails", 0.0f);
        // The declared size decides the record length: 512 bytes over 32 records of floats gives
        // four positions each.
        model.params[kViewRemanence].dataSize = 32 * 4 * sizeof(float);
        model.params[kViewRemanence].data = CurveViewBytes(std::vector<float>(32 * 4, 0.0f));
        // Eight choices, so the value (i + 0.5) / 8 falls in the middle of choice i; "Off" is
        // index 0 and "16" index 1.
        model.params[kViewQuantization] =
            EnvelopeParam("Steps", 0.0f, {"Off", "16", "12", "8", "6", "4", "3", "2"});
        model.params[kViewActive] = EnvelopeParam("Playing", 1.0f);
        root.setBounds(0, 0, 200, 200);
    }
    ~CurveSmallViewTest() override { root.ClearRecordedChildren(); }

    void SetCurve(const std::vector<float>& values)
    {
        model.params[kViewCurve].data = CurveViewBytes(values);
        // The size stays at nine floats whatever is passed. Tests that replace just the data
        // therefore get a block that disagrees with the point count taken at loading.
        model.params[kViewCurve].dataSize = 9 * sizeof(float);
    }
    // Returns the builder's last error, empty on success. The element name can be changed so that
    // the curve editor runs through the same fixture.
    std::string Build(const std::string& params, const std::string& element = "curve-small-view")
    {
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><" + element +
                            " title=\"v\" x=\"0\" y=\"0\" w=\"90\" h=\"100\" color=\"ff40c0ff\">" + params +
                            "</" + element + "></components></rootnode>");
        builder->BuildUI(main);
        // A plain observing pointer, null when no such component was built; it changes with every
        // Build.
        editor = dynamic_cast<CurveSmallView*>(builder->FindComponent("v"));
        return builder->GetLastError();
    }
    // The first argument is the name in the model, the second the title, which the view matches
    // against its role names.
    static std::string Param(const char* name, const char* role)
    {
        return std::string("<multiple_params param=\"") + name + "\" title=\"" + role + "\"/>";
    }
    // Binds all five roles. The assertions return from this helper alone, not from the test that
    // called it.
    void BuildAll(const std::string& element = "curve-small-view")
    {
        ASSERT_EQ(Build(Param("Shape", "Curve") + Param("Position", "Tracking") +
                            Param("Trails", "Remanence") + Param("Steps", "Quantization") +
                            Param("Playing", "Active"),
                        element),
                  "");
        ASSERT_NE(editor, nullptr);
    }
    // Inverts the mapping from -150 to 150: plain 0 is stored as 0.5. Every call also ages the
    // points by one while the view is active.
    void Track(float plain)
    {
        model.params[kViewTracking].value = (plain + 150.0f) / 300.0f;
        editor->ParamChanged(kViewTracking);
    }
};

TEST_F(CurveSmallViewTest, DrawsValuesInsideTheViewAndQuantizes)
{
    ASSERT_EQ(Build(Param("Shape", "Curve")), "");
    const struct
    {
        float v;
        float y;
    } cases[] = {{1.0f, 0.0f}, {-1.0f, 100.0f}, {0.0f, 50.0f}, {3.0f, 0.0f}, {-3.0f, 100.0f}, {0.99f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(editor->PixelY(c.v), c.y) << c.v;
    // The last of nine points has index 8, so it ends at 8 * 90 / 9 = 80 and not at the full
    // width.
    EXPECT_EQ(editor->GetCurvePath().getBounds().getRight(), 80.0f);

    BuildAll();
    // Index 1: 16 steps, every run of three points shows its first.
    model.params[kViewQuantization].value = 1.5f / 8.0f;
    editor->ParamChanged(kViewQuantization);
    EXPECT_EQ(editor->GetQuantizationSteps(), 16);
    const std::vector<size_t> shown{0, 0, 0, 3, 3, 3, 6, 6, 6};
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(editor->QuantizedIndex(i), shown[i]) << i;
    model.params[kViewQuantization].value = 0.0f;
    editor->ParamChanged(kViewQuantization);
    // With the steps off, each point shows itself again.
    EXPECT_EQ(editor->QuantizedIndex(4), 4u);
}

TEST_F(CurveSmallViewTest, RefusesAViewWithoutCurveAndIgnoresABrokenBlock)
{
    // A parameter is given, so Create accepts the element; it is UpdateAfterChildrenLoading that
    // throws, and the message reaches the builder's last error.
    EXPECT_NE(Build(Param("Position", "Tracking")).find("Not curve param id for curve-small-view v"),
              std::string::npos);
    BuildAll();
    // Two floats against the nine counted at loading: the block is refused and the old path must
    // not stay on screen.
    model.params[kViewCurve].data = CurveViewBytes({0.5f, 0.5f});
    editor->ParamChanged(kViewCurve);
    EXPECT_FALSE(editor->IsCurveParamDataValid());
    EXPECT_TRUE(editor->GetCurvePath().isEmpty());
}

TEST_F(CurveSmallViewTest, TrackingLightsWhatThePositionPassed)
{
    BuildAll();
    // Indices with age 0, that is the points freshened by the latest call.
    const auto lit = [this]
    {
        std::vector<int> ages(editor->GetAges().begin(), editor->GetAges().end());
        std::vector<int> zero;
        for (size_t i = 0; i < ages.size(); ++i)
            if (ages[i] == 0)
                zero.push_back(static_cast<int>(i));
        return zero;
    };
    // Inside -50 to 50: the whole curve.
    Track(0.0f);
    EXPECT_EQ(editor->GetTrackingDirection(), 0);
    EXPECT_EQ(lit().size(), 9u);
    // Forwards (p = t - 100): index (p + 1) * 4.
    Track(99.5f);
    Track(100.5f);
    EXPECT_EQ(editor->GetTrackingDirection(), 1);
    // Both ends of the passed stretch are included.
    EXPECT_EQ(lit(), (std::vector<int>{2, 3, 4, 5, 6}));
    // Forwards past the end: from the previous index to the end, then from
    // the start to before the new one.
    Track(101.0f);
    Track(99.25f);
    // 101 is index 8 and 99.25 is index 1. The move from 8 to 1 freshens 8 to the end and 0,
    // leaving out 1 itself.
    EXPECT_EQ(lit(), (std::vector<int>{0, 8}));
    // A position far outside the curve stays on it.
    Track(149.0f);
    ASSERT_EQ(editor->GetAges().size(), 9u);

    // Not playing: the curve is not drawn at all.
    model.params[kViewActive].value = 0.0f;
    editor->ParamChanged(kViewActive);
    const juce::Image image = EnvelopeTesting::Paint(*editor);
    // The remanence block is all zeros, so there are no trails that could add pixels either.
    EXPECT_EQ(EnvelopeTesting::CountOpaque(image, image.getBounds()), 0);
}

TEST_F(CurveSmallViewTest, RemanenceDrawsTrailsOfEachSource)
{
    BuildAll();
    // Source r starts at 4 * r, with the position of its marker first and older ones after it.
    // Zeros left in place count as silent sources.
    std::vector<float> block(32 * 4, 0.0f);
    // Source 0 went 2, 4 to 6; source 1 is silent (0); source 2 reads -1;
    // source 3 reports positions beyond the curve.
    block[0] = 6.0f;
    block[1] = 4.0f;
    block[2] = 2.0f;
    block[2 * 4] = -1.0f;
    block[3 * 4] = 5000.0f;
    block[3 * 4 + 1] = -7000.0f;
    model.params[kViewRemanence].data = CurveViewBytes(block);
    editor->ParamChanged(kViewRemanence);
    // One path per position in a record, not per source.
    ASSERT_EQ(editor->GetTrailPaths().size(), 4u);
    // Lines join neighbouring entries of a record, so the first path has nothing to hold.
    EXPECT_TRUE(editor->GetTrailPaths()[0].isEmpty());
    // Trail 1 runs back from 6 to 4, scaled by 90 / 9.
    const juce::Rectangle<float> first = editor->GetTrailPaths()[1].getBounds();
    // The full span comes from source 3: 5000 is held at index 8 and -7000 at 0, so its trail runs
    // from 80 back to 0. The piece from source 0 covers just 40 to 60.
    EXPECT_FLOAT_EQ(first.getX(), 0.0f);
    EXPECT_FLOAT_EQ(first.getRight(), 80.0f);
    EXPECT_FALSE(editor->GetMarkerPath().isEmpty());
    const juce::Image image = EnvelopeTesting::Paint(*editor);
    EXPECT_GT(EnvelopeTesting::CountOpaque(image, image.getBounds()), 0);
}

// The curve editor binds the same roles: it draws the curve as quantized,
// the sources' markers and trails, and leaves the curve alone while a
// linked widget turns its drawing off.
TEST_F(CurveSmallViewTest, TheCurveEditorShowsTheReadingsAndYieldsToALinkedWidget)
{
    BuildAll("curve-editor");
    // CurveEditor is reached through the base pointer of the fixture, so the same Build serves
    // both.
    auto* curve = dynamic_cast<CurveEditor*>(editor);
    ASSERT_NE(curve, nullptr);
    model.params[kViewQuantization].value = 1.5f / 8.0f;
    curve->ParamChanged(kViewQuantization);
    std::vector<float> ys;
    // Reads just the lineTo elements; the path's starting point is a separate element and would
    // add a tenth value.
    for (juce::Path::Iterator it(curve->GetCurvePath()); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo)
            ys.push_back(it.y1);
    // Runs of three show points 0, 3 and 6, whose values 1, -0.5 and -3 lie at 0, 75 and the held
    // 100.
    EXPECT_EQ(ys, (std::vector<float>{0.0f, 0.0f, 0.0f, 75.0f, 75.0f, 75.0f, 100.0f, 100.0f, 100.0f}));

    // The brightness of the marker's place, above the curve at point 6.
    const auto lit = [&]
    {
        const juce::Image image = EnvelopeTesting::Paint(*curve);
        int sum = 0;
        for (int y = 90; y < 97; ++y)
            for (int x = 54; x < 67; ++x)
                sum += image.getPixelAt(x, y).getAlpha();
        return sum;
    };
    // Measured before any source has a position, so that the curve and the editor's own drawing
    // cancel out of the comparison.
    const int without = lit();
    std::vector<float> block(32 * 4, 0.0f);
    block[0] = 6.0f;
    block[1] = 4.0f;
    model.params[kViewRemanence].data = CurveViewBytes(block);
    curve->ParamChanged(kViewRemanence);
    EXPECT_FALSE(curve->GetMarkerPath().isEmpty());
    ASSERT_EQ(curve->GetTrailPaths().size(), 4u);
    EXPECT_FALSE(curve->GetTrailPaths()[1].isEmpty());
    // The marker is centred at x = 60, y = 100 with radius 8, so its upper part falls in the 13 by
    // 7 pixels summed. They must gain more than 64 of alpha on average.
    EXPECT_GT(lit(), without + 13 * 7 * 64);

    // A linked widget finds the editor by its drawing mix-in.
    auto* drawable = dynamic_cast<IDrawableComponent*>(editor);
    ASSERT_NE(drawable, nullptr);
    // A copy, so the comparisons below hold the bytes from before the strokes.
    const std::vector<uint8_t> before = model.params[kViewCurve].data;
    // A level pencil stroke near the top, from x = 5 to 85, which changes the curve when drawing
    // is allowed.
    const auto stroke = [&]
    {
        curve->SetActiveTool(CurveEditor::kPencil);
        curve->mouseDown(EnvelopeTesting::MouseAt(*curve, 5.0f, 10.0f, {}, {5.0f, 10.0f}));
        curve->mouseDrag(EnvelopeTesting::MouseAt(*curve, 85.0f, 10.0f, {}, {5.0f, 10.0f}));
        curve->mouseUp(EnvelopeTesting::MouseAt(*curve, 85.0f, 10.0f, {}, {5.0f, 10.0f}));
    };
    drawable->SetDrawingAllowed(false);
    stroke();
    // The second stroke below is the counter-check: the same gesture does change the data once
    // allowed.
    EXPECT_EQ(model.params[kViewCurve].data, before);
    drawable->SetDrawingAllowed(true);
    stroke();
    EXPECT_NE(model.params[kViewCurve].data, before);
}

// The curve editors' log lines: category, level and text, with the place of
// the lines that carry one.
TEST_F(CurveSmallViewTest, LogLinesNameTheirCategoryLevelAndPlace)
{
    struct Case
    {
        // Stored and not run at once, so that the lines are produced while the log capture exists.
        std::function<void()> cause;
        std::string category;
        std::string level;
        std::string text;
    };
    // In the first case the curve is still bound, so just the unknown role is reported. In the
    // others the view is built with good data and the block is broken afterwards.
    const std::vector<Case> cases = {
        {[&] { Build(Param("Shape", "Curve") + Param("Position", "Wobble")); }, "parameters", "error",
         "CurveSmallView.cpp:@ [CurveSmallView] Invalid param name for curve view"},
        {[&]
         {
             BuildAll();
             model.params[kViewCurve].data = CurveViewBytes({0.5f, 0.5f});
             editor->ParamChanged(kViewCurve);
         },
         "parameters", "error", "Data number incorrect Shape"},
        {[&]
         {
             BuildAll();
             // No block at all: an empty vector without storage.
             std::vector<uint8_t>().swap(model.params[kViewCurve].data);
             editor->ParamChanged(kViewCurve);
         },
         "parameters", "error", "Data not found for parameter"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Restores the block the previous case broke; otherwise the next build would log an error
        // of its own.
        SetCurve({1.0f, 0.5f, 0.0f, -0.5f, -1.0f, 3.0f, -3.0f, 0.25f, 0.75f});
        Brenvik::testing::LogCapture log({c.category}, kLogDebug);
        c.cause();
        const std::vector<std::string> lines = log.MatchingPlaced(c.text);
        // Exactly one line per cause. The remanence code can log the same missing-data text, but a
        // refused curve ends ParamChanged before that code runs.
        ASSERT_EQ(lines.size(), 1u) << (log.Lines().empty() ? std::string("nothing logged")
                                                            : log.Lines().back());
        const auto entry = Brenvik::testing::LogCapture::Split(lines.front());
        EXPECT_EQ(entry.category, c.category);
        EXPECT_EQ(entry.level, c.level);
        // Compares from the match to the end, so text may stand before the expected message but
        // not after it.
        EXPECT_EQ(entry.text.substr(entry.text.find(c.text)), c.text);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
