#include "jucebrenviklib/src/toolkit/widgets/envelopes/ADSREnvelope.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using EnvelopeTesting::MouseAt;

constexpr uint32_t kAdsrAttack = 1;
constexpr uint32_t kAdsrDecay = 2;
constexpr uint32_t kAdsrSustain = 3;
constexpr uint32_t kAdsrRelease = 4;
constexpr uint32_t kAdsrDelay = 5;
constexpr uint32_t kAdsrAttackCurve = 6;
constexpr uint32_t kAdsrDecayCurve = 7;
constexpr uint32_t kAdsrPhase = 8;
constexpr uint32_t kAdsrPosition = 9;
constexpr uint32_t kAdsrEdited = 10;
constexpr uint32_t kAdsrLinearPhase = 11;

// A 400 x 200 editor with 20-pixel points: levels run from y 200 (0) to
// y 10 (1), and with the delay each of the four time slots is 100 pixels
// wide when times follow the knobs.
class ADSREnvelopeTest : public ::testing::Test, protected EnvelopeTesting::EnvelopeEditorRig<ADSREnvelope>
{
protected:
    ADSREnvelopeTest()
    {
        model.params[kAdsrAttack] = EnvelopeParam("Attack", 0.5f);
        model.params[kAdsrDecay] = EnvelopeParam("Decay", 0.4f);
        model.params[kAdsrSustain] = EnvelopeParam("Sustain", 0.5f);
        model.params[kAdsrRelease] = EnvelopeParam("Release", 0.6f);
        model.params[kAdsrDelay] = EnvelopeParam("Delay", 0.2f);
        model.params[kAdsrAttackCurve] = EnvelopeParam("AttackCurve", 0.5f);
        model.params[kAdsrDecayCurve] = EnvelopeParam("DecayCurve", 0.5f);
        model.params[kAdsrPhase] = EnvelopeParam("Phase", 0.0f, {"Idle", "A", "D", "S", "R"});
        model.params[kAdsrPosition] = EnvelopeParam("Position", 0.0f);
        model.params[kAdsrEdited] = EnvelopeParam("Edited", 0.0f);
        model.params[kAdsrLinearPhase] = EnvelopeParam("LinearPhase", 0.0f);
        MappingTools::PotardMapping bend;
        bend.min = -1.0f;
        bend.max = 1.0f;
        model.mappings[kAdsrAttackCurve] = bend;
        model.mappings[kAdsrDecayCurve] = bend;
        root.setBounds(0, 0, 400, 200);
    }
    ~ADSREnvelopeTest() override { root.ClearRecordedChildren(); }

    static std::string Param(const std::string& name, const std::string& role)
    {
        return "<multiple_params param=\"" + name + "\" title=\"" + role + "\"/>";
    }
    static std::string DefaultParams()
    {
        return Param("Attack", "attack") + Param("Decay", "decay") + Param("Sustain", "sustain") +
               Param("Release", "release") + Param("Delay", "delay") + Param("AttackCurve", "att_curve") +
               Param("DecayCurve", "dec_curve") + Param("Phase", "feedback_current_phase") +
               Param("Position", "feedback_phase_position") + Param("Edited", "edited_point");
    }

    // The build's error, empty when the editor was built.
    std::string Build(const std::string& attributes, const std::string& params = DefaultParams())
    {
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><adsrenvelope title=\"env\" x=\"0\" y=\"0\" "
            "w=\"400\" h=\"200\" point-size=\"20\" " +
                attributes + ">" + params + "</adsrenvelope></components></rootnode>");
        builder->BuildUI(main);
        editor = dynamic_cast<ADSREnvelope*>(builder->FindComponent("env"));
        return builder->GetLastError();
    }
    void BuildDefault(const std::string& attributes = "linear-time=\"0\"")
    {
        ASSERT_EQ(Build(attributes), "");
        ASSERT_NE(editor, nullptr);
        model.calls.clear();
    }
    // Presses point i, moves the mouse by (dx, dy) and releases it.
    void DragPoint(size_t i, float dx, float dy, juce::ModifierKeys mods = {})
    {
        DraggablePoint& point = *editor->GetPoint(i);
        const juce::Point<float> down(10.0f, 10.0f);
        point.mouseDown(MouseAt(point, down.x, down.y, mods, down));
        point.mouseDrag(MouseAt(point, down.x + dx, down.y + dy, mods, down));
        point.mouseUp(MouseAt(point, down.x + dx, down.y + dy, mods, down));
    }
    float X(size_t i) const { return editor->GetPointCentre(i).x; }
    float Y(size_t i) const { return editor->GetPointCentre(i).y; }
};

TEST_F(ADSREnvelopeTest, RefusesElementsItCannotShow)
{
    const std::string required = Param("Attack", "attack") + Param("Decay", "decay");
    const struct
    {
        std::string attributes;
        std::string params;
        std::string error;
    } cases[] = {
        {"", required + Param("Release", "release"), "env: Missing required parameter ."},
        {"", required + Param("Sustain", "sustain"), "env: Missing required parameter ."},
        {"",
         required + Param("Sustain", "sustain") + Param("Release", "release") +
             Param("Position", "feedback_current_phase"),
         "[ADSR] Feedback Current Phase must be discrete"},
        {"", DefaultParams() + Param("LinearPhase", "feedback_value"),
         "(env) can't use both feedback_value and feedback_phase_position"},
        {"feedback-type=\"sweep\"", DefaultParams(), "[ADSR] Unknown feedback type sweep"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.params);
        EXPECT_NE(Build(c.attributes, c.params).find(c.error), std::string::npos) << builder->GetLastError();
        EXPECT_EQ(editor, nullptr);
    }
    for (const char* type : {"smooth-scanner", "hard-scanner", "vertical-bar", ""})
        EXPECT_EQ(Build(std::string("feedback-type=\"") + type + "\""), "") << type;
}

TEST_F(ADSREnvelopeTest, PlacesThePointsFromTheParameters)
{
    BuildDefault();
    // Delay 0.2, attack 0.5, decay 0.4 and release 0.6 of a 100-pixel slot;
    // no peak bound: the attack ends at the top.
    const float x[] = {0.0f, 20.0f, 70.0f, 110.0f, 170.0f};
    const float y[] = {200.0f, 200.0f, 10.0f, 105.0f, 200.0f};
    for (size_t i = 0; i < ADSREnvelope::kPointCount; ++i)
    {
        EXPECT_FLOAT_EQ(X(i), x[i]) << i;
        EXPECT_FLOAT_EQ(Y(i), y[i]) << i;
    }
    // The start level cannot be edited without "amplitudeStart".
    EXPECT_FALSE(editor->GetPoint(0)->isVisible());
    EXPECT_TRUE(editor->GetPoint(1)->isVisible());

    // Without a delay three slots share the width and point 1 is hidden.
    ASSERT_EQ(Build("linear-time=\"0\"", Param("Attack", "attack") + Param("Decay", "decay") +
                                             Param("Sustain", "sustain") + Param("Release", "release")),
              "");
    EXPECT_FALSE(editor->GetPoint(1)->isVisible());
    EXPECT_NEAR(X(2), 400.0f / 3.0f * 0.5f, 1e-3f);

    // A host change moves the points after the changed one.
    BuildDefault();
    model.params[kAdsrAttack].value = 0.7f;
    editor->ParamChanged(kAdsrAttack);
    EXPECT_FLOAT_EQ(X(2), 90.0f);
    EXPECT_FLOAT_EQ(X(4), 190.0f);
}

TEST_F(ADSREnvelopeTest, ADragIsOneGestureOnTheStageTimeAndLevel)
{
    BuildDefault();
    DragPoint(3, 40.0f, 0.0f);
    // Decay (110 - 70 + 40) / 100, sustain unchanged; the edited point is
    // written first without read-back.
    EXPECT_EQ(model.Edits(), (std::vector<std::string>{"set 10=0.5", "begin 2", "begin 3", "set 2=0.8 n",
                                                       "set 3=0.5 n", "end 2", "end 3"}));
    EXPECT_FLOAT_EQ(X(3), 150.0f);
    EXPECT_FLOAT_EQ(X(4), 210.0f);

    // The edited point and every written value reach the view's signals.
    std::vector<std::string> emitted;
    ButtonTesting::ButtonSignal<void(int)>(*editor, "DiscreteParameterValueChanged")
        .connect([&](int point) { emitted.push_back("point " + std::to_string(point)); });
    ButtonTesting::ButtonSignal<void(int, float)>(*editor, "ParameterValueChangedWithParamId")
        .connect([&](int id, float value)
                 { emitted.push_back(std::to_string(id) + "=" + std::to_string(value)); });
    DragPoint(3, 0.0f, 19.0f);
    EXPECT_EQ(emitted, (std::vector<std::string>{"point 2", "2=0.800000", "3=0.400000"}));

    // Past the right edge writes 1, left of the previous point 0.
    model.calls.clear();
    DragPoint(4, 1000.0f, 0.0f);
    EXPECT_EQ(model.Writes()[1], "set 4=1 n");
    model.calls.clear();
    DragPoint(3, -300.0f, -300.0f);
    EXPECT_EQ(model.Writes()[1], "set 2=0 n");
    EXPECT_EQ(model.Writes()[2], "set 3=1 n");
}

// While a point is held its stage's time and level are the readout, beside
// the point; otherwise the envelope offers none. The edges' points paint
// beyond the envelope's bounds.
TEST_F(ADSREnvelopeTest, AHeldPointReadsOutItsStagesTimeAndLevel)
{
    BuildDefault();
    std::vector<TooltipLine> lines;
    editor->GetTooltipLines(lines);
    EXPECT_TRUE(lines.empty());
    DraggablePoint& point = *editor->GetPoint(3);
    const juce::Point<float> down(10.0f, 10.0f);
    point.mouseDown(MouseAt(point, down.x, down.y, {}, down));
    editor->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    const IParameterController* decay = editor->FindControllerAt(ADSREnvelope::kDecay);
    const IParameterController* sustain = editor->FindControllerAt(ADSREnvelope::kSustain);
    ASSERT_NE(decay, nullptr);
    ASSERT_NE(sustain, nullptr);
    EXPECT_EQ(lines[0].title, decay->GetName());
    EXPECT_EQ(lines[0].text,
              decay->GetValueText() + ", " + sustain->GetName() + " " + sustain->GetValueText());
    const juce::Point<float> centre = editor->GetPointCentre(3);
    EXPECT_GT(static_cast<float>(editor->GetPopupPosition().x), centre.x);
    point.mouseUp(MouseAt(point, down.x, down.y, {}, down));
    editor->GetTooltipLines(lines);
    EXPECT_TRUE(lines.empty());

    const int side = editor->GetPoint(0)->getWidth();
    EXPECT_EQ(editor->GetPaintBounds(), editor->getBounds().expanded((side + 1) / 2));
}

TEST_F(ADSREnvelopeTest, ShiftDragKeepsTheNextPointInPlace)
{
    BuildDefault("linear-time=\"0\" shift-drag-enable=\"1\"");
    DragPoint(2, 20.0f, 0.0f, juce::ModifierKeys::shiftModifier);
    // Decay first, then attack, both without read-back.
    EXPECT_EQ(model.Writes(), (std::vector<std::string>{"set 10=0.25", "set 2=0.2", "set 1=0.7"}));
    EXPECT_FLOAT_EQ(X(2), 90.0f);
    EXPECT_FLOAT_EQ(X(3), 110.0f);

    // Held within one slot of point 1 and of point 3.
    model.calls.clear();
    DragPoint(2, 200.0f, 0.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_LE(X(2), X(3));
    EXPECT_LE(X(2) - X(1), 100.0f);
    EXPECT_FLOAT_EQ(X(3), 110.0f);

    // Without Shift the following points move.
    model.calls.clear();
    DragPoint(2, -20.0f, 0.0f);
    EXPECT_FLOAT_EQ(X(3), 90.0f);
}

TEST_F(ADSREnvelopeTest, TimesFollowTheRealRangeOrTheRate)
{
    MappingTools::PotardMapping seconds;
    seconds.min = 2.0f;
    seconds.max = 10.0f;
    model.mappings[kAdsrAttack] = seconds;
    // Point 2 dragged 0.7 of a slot after point 1.
    const struct
    {
        const char* attributes;
        float written;
    } cases[] = {
        {"linear-time=\"0\"", 0.7f},
        {"linear-time=\"0\" using-rates=\"1\"", 0.3f},
        {"", 0.625f},
        {"using-rates=\"1\"", 0.125f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        BuildDefault(c.attributes);
        DragPoint(2, X(1) + 70.0f - X(2), 0.0f);
        ASSERT_GE(model.Writes().size(), 2u);
        const std::string write = model.Writes()[1];
        ASSERT_EQ(write.rfind("set 1=", 0), 0u) << write;
        EXPECT_NEAR(std::stof(write.substr(6)), c.written, 1e-4f);
    }
}

TEST_F(ADSREnvelopeTest, SegmentHandlesBendAndStraightenTheirCurve)
{
    BuildDefault("linear-time=\"0\" allow-curve-edition=\"1\"");
    BendableSegment* attack = editor->GetSegment(0);
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(editor->GetSegment(1), nullptr);
    EXPECT_EQ(editor->GetSegment(2), nullptr);
    // On the straight attack, half way between points 1 and 2.
    EXPECT_EQ(attack->getBounds().getCentre(), juce::Point<int>(45, 105));

    attack->mouseDown(MouseAt(*attack, 25.0f, 25.0f, {}, {25.0f, 25.0f}));
    attack->mouseDrag(MouseAt(*attack, 25.0f, 15.0f, {}, {25.0f, 25.0f}));
    attack->mouseUp(MouseAt(*attack, 25.0f, 15.0f, {}, {25.0f, 25.0f}));
    const std::vector<std::string> edits = model.Edits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits.front(), "begin 6");
    EXPECT_EQ(edits.back(), "end 6");
    // Ten pixels move ln(1 + |c|) by 0.2.
    const float bent = std::exp(-0.2f) - 1.0f;
    EXPECT_NEAR(std::stof(edits[1].substr(6)), (bent + 1.0f) / 2.0f, 1e-4f);

    model.calls.clear();
    attack->mouseDoubleClick(MouseAt(*attack, 25.0f, 25.0f));
    EXPECT_EQ(model.Edits(), (std::vector<std::string>{"begin 6", "set 6=0.5 n", "end 6"}));
}

TEST_F(ADSREnvelopeTest, DisplayStateChoosesTheEditedEditor)
{
    BuildDefault("linear-time=\"0\" index=\"2\"");
    testing::CallSlot(*editor, "adsrenvelope_status", 0, 1);
    EXPECT_EQ(editor->GetDisplayState(), 3);
    testing::CallSlot(*editor, "adsrenvelope_status", 1, 1);
    EXPECT_EQ(editor->GetDisplayState(), 1);
    EXPECT_FALSE(editor->GetPoint(3)->isVisible());
    // Only the points answer the mouse, and only while edited.
    EXPECT_FALSE(editor->hitTest(110, 105));
    testing::CallSlot(*editor, "adsrenvelope_status", 1, 3);
    EXPECT_TRUE(editor->hitTest(110, 105));
    EXPECT_FALSE(editor->hitTest(300, 20));

    std::vector<double> sent;
    const auto connection = testing::ConnectSignal<void(double)>(*editor, "SendLastPtPosition",
                                                                 [&sent](double v) { sent.push_back(v); });
    editor->setVisible(true);
    testing::CallSlot(*editor, "LastPtPositionAsked");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0], (170.0 + 10.0) / 400.0, 1e-6);
}

TEST_F(ADSREnvelopeTest, SegmentShapesBendAndNeverOverflow)
{
    const struct
    {
        float c;
        float x;
        float y;
    } cases[] = {
        {0.0f, 25.0f, 25.0f},
        {2.0f, 50.0f, static_cast<float>(100.0 * std::expm1(1.0) / std::expm1(2.0))},
        {-2.0f, 50.0f, static_cast<float>(100.0 * std::expm1(-1.0) / std::expm1(-2.0))},
        {500.0f, 99.0f, static_cast<float>(100.0 * std::exp(500.0 * 0.99 - 500.0))},
        {1000.0f, 99.0f, 0.0f},
        {-1000.0f, 1.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        const float y = ADSREnvelope::SegmentY(0.0f, 0.0f, 100.0f, 100.0f, c.c, c.x);
        EXPECT_TRUE(std::isfinite(y)) << c.c;
        EXPECT_NEAR(y, c.y, 1e-3f) << c.c;
    }
    EXPECT_FLOAT_EQ(ADSREnvelope::SegmentY(10.0f, 0.0f, 10.0f, 50.0f, 3.0f, 10.0f), 25.0f);
}

TEST_F(ADSREnvelopeTest, DrawsGridFillAndStage)
{
    BuildDefault("linear-time=\"0\" text-color=\"ff40c0ff\" bg-color=\"ff101418\" grid-color=\"ffffffff\" "
                 "horizontal-grid=\"32\" vertical-grid=\"1\" draw-glow=\"0\" line-thickness=\"2\" "
                 "feedback-point-size=\"16\"");
    // Sustain (the fifth stage item with a delay): the dot sits on point 3.
    model.params[kAdsrPhase].value = 0.9f;
    editor->ParamChanged(kAdsrPhase);
    ASSERT_TRUE(editor->GetStagePosition().has_value());
    EXPECT_EQ(*editor->GetStagePosition(), editor->GetPointCentre(3));
    const juce::Image image = EnvelopeTesting::Paint(*editor);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sustain"));

    // Vertical lines at 1 + i * 398 / 32: strong every 8, medium at 4 + 8k,
    // faint elsewhere; read above the curve's fill.
    const auto lineAt = [&image](int i)
    {
        const auto x = static_cast<int>(1.0f + static_cast<float>(i) * 398.0f / 32.0f);
        float brightest = 0.0f;
        for (int dx = -1; dx <= 3; ++dx)
            brightest = std::max(brightest, image.getPixelAt(x + dx, 190).getBrightness());
        return brightest;
    };
    EXPECT_GT(lineAt(24), lineAt(28) + 0.05f);
    EXPECT_GT(lineAt(28), lineAt(29) + 0.05f);
    EXPECT_NEAR(lineAt(29), lineAt(30), 0.02f);
    // No horizontal line with one cell.
    EXPECT_LT(image.getPixelAt(320, 100).getBrightness(), 0.2f);
    // Filled under the curve, and the dot around point 3 in the line colour.
    EXPECT_NE(image.getPixelAt(95, 150), image.getPixelAt(330, 150));
    const juce::Colour dot = image.getPixelAt(116, 105);
    EXPECT_GT(dot.getBlue(), 200);
    EXPECT_LT(dot.getRed(), 100);

    // A phase outside the stages shows no dot; state 0 fills nothing.
    model.params[kAdsrPhase].value = 0.0f;
    editor->ParamChanged(kAdsrPhase);
    EXPECT_FALSE(editor->GetStagePosition().has_value());
    editor->SetDisplayState(0);
    const juce::Image behind = EnvelopeTesting::Paint(*editor);
    EXPECT_EQ(behind.getPixelAt(95, 150), behind.getPixelAt(330, 150));
}

// With a feedback type the envelope is drawn in the OpenGL pass: its frame
// holds the curve's samples counted from the bottom, its first half a line
// width in, the grid's 2-pixel bars and where the engine is; without an
// OpenGL context the painting still shows it.
TEST_F(ADSREnvelopeTest, AFeedbackTypeDrawsTheEnvelopeInTheOpenGLPass)
{
    BuildDefault(
        "linear-time=\"0\" text-color=\"ff40c0ff\" bg-color=\"ff101418\" grid-color=\"ffffffff\" "
        "horizontal-grid=\"4\" vertical-grid=\"2\" line-thickness=\"2\" feedback-type=\"vertical-bar\" "
        "feedback-color=\"ffff0000\"");
    EXPECT_TRUE(editor->IsRenderedWithOpenGL());
    // Half way through the decay.
    model.params[kAdsrPhase].value = 0.5f;
    model.params[kAdsrPosition].value = 0.5f;
    editor->ParamChanged(kAdsrPhase);
    editor->ParamChanged(kAdsrPosition);
    const ADSREnvelope::OpenGLFrame frame = editor->GetOpenGLFrame();
    ASSERT_GE(frame.samples.size(), 10u);
    EXPECT_FLOAT_EQ(frame.samples[0], X(0) + 1.0f);
    EXPECT_FLOAT_EQ(frame.samples[1], 200.0f - Y(0));
    EXPECT_FLOAT_EQ(frame.samples[frame.samples.size() - 2], X(4));
    EXPECT_FLOAT_EQ(frame.samples.back(), 200.0f - Y(4));
    ASSERT_TRUE(editor->GetStagePosition().has_value());
    EXPECT_FLOAT_EQ(frame.feedbackX, editor->GetStagePosition()->x);
    EXPECT_FLOAT_EQ(frame.feedbackWidth, 100.0f);
    EXPECT_EQ(frame.feedbackType, ADSREnvelope::kVerticalBar);
    EXPECT_EQ(frame.line, juce::Colour(0xff40c0ffu));
    EXPECT_EQ(frame.feedbackColour, juce::Colour(0xffff0000u));
    // Five vertical bars at i * 400 / 4 and one horizontal at mid height.
    ASSERT_EQ(frame.grid.size(), 6u);
    EXPECT_EQ(frame.grid[1].first, juce::Rectangle<float>(100.0f, 0.0f, 2.0f, 200.0f));
    EXPECT_EQ(frame.grid[5].first, juce::Rectangle<float>(0.0f, 100.0f, 400.0f, 2.0f));

    // The painting without a context shows the curve still.
    const juce::Image image = EnvelopeTesting::Paint(*editor);
    EXPECT_GT(EnvelopeTesting::CountOpaque(image, image.getBounds()), 0);
    // No feedback: painted only.
    BuildDefault();
    EXPECT_FALSE(editor->IsRenderedWithOpenGL());
    EXPECT_TRUE(editor->GetOpenGLFrame().samples.empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
