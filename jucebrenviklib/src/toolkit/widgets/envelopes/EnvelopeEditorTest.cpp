/*
 * Builds an EnvelopeEditor or EnvelopeMixer from a one-component XML view, drives it with
 * synthetic mouse events and compares the edits that the test model records. The fixture fills the
 * model first; Build then writes the view, loads it and leaves the widget in editor, or null if no
 * such component was made, and returns the builder's error text. Names count from 0 but ids do
 * not: E0 is parameter 1 and M0 is parameter 21, so "begin 2" in a recorded list concerns E1.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeEditor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using EnvelopeTesting::MouseAt;

// Parameters 1 to 11 for the envelope editor, 21 to 34 for the mixer, on
// 430 x 107 (editor) and 117 x 117 (mixer) pixels.
class FivePointEnvelopesTest : public ::testing::Test,
                               protected EnvelopeTesting::EnvelopeEditorRig<DeclarativeUI::SmartComponent>
{
protected:
    FivePointEnvelopesTest()
    {
        // In id order: start level, then time and level for points 2, 3 and 4, then release time,
        // end level, second release time and release selector. The selector is 0, so point 5 works
        // on parameter 8 and not on parameter 10.
        const float editorValues[] = {0.2f, 0.3f, 0.9f, 0.4f, 0.6f, 0.5f, 0.5f, 0.6f, 0.1f, 0.8f, 0.0f};
        for (uint32_t i = 0; i < 11; ++i)
            model.params[1 + i] = EnvelopeParam("E" + std::to_string(i), editorValues[i]);
        // X and Y alternate: four points on the corners and the fifth in the centre, at parameters
        // 29 and 30. Parameters 31 to 34 are the weights and start at 0, so a weight of 1 seen
        // later must have been written by the widget.
        const float mixerValues[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f};
        for (uint32_t i = 0; i < 14; ++i)
            model.params[21 + i] = EnvelopeParam("M" + std::to_string(i), i < 10 ? mixerValues[i] : 0.0f);
        root.setBounds(0, 0, 500, 300);
    }
    // Runs before the fixture's members and bases are destroyed, so the root forgets its recorded
    // children first.
    ~FivePointEnvelopesTest() override { root.ClearRecordedChildren(); }

    std::string Build(const std::string& element, const std::string& attributes, const std::string& params)
    {
        // The root's record of the previous build is cleared before its builder is replaced. A
        // test may therefore call Build repeatedly, but must fetch the widget again each time.
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string size = element == "envelopeeditor" ? "w=\"430\" h=\"107\"" : "w=\"117\" h=\"117\"";
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\">" + shared + "<components><" + element +
                                         " title=\"env\" x=\"0\" y=\"0\" " + size + " " + attributes + ">" +
                                         params + "</" + element + "></components></rootnode>");
        builder->BuildUI(main);
        editor = dynamic_cast<DeclarativeUI::SmartComponent*>(builder->FindComponent("env"));
        return builder->GetLastError();
    }
    // Entries are numbered from 0 in the order the widget reads them, so skip is a position in
    // that list. Params("M", 10, 5) replaces M5, the Y of the third point.
    static std::string Params(const char* prefix, int count, int skip = -1)
    {
        std::string params;
        // The skipped entry names no parameter.
        for (int i = 0; i < count; ++i)
            params += std::string("<multiple_params param=\"") +
                      (i == skip ? std::string("Nothing") : prefix + std::to_string(i)) + "\"/>";
        return params;
    }
    std::vector<std::string> Edits() const { return model.Edits(); }

    // Shared components of the view, before its components.
    std::string shared;
};

// Both widgets show their parameters' names and values as other bound
// widgets do.
TEST_F(FivePointEnvelopesTest, BothRegisterWithTheParameterTooltips)
{
    // Must be set before Build, which pastes it into the view ahead of the components.
    shared = "<sharedcomponents><messagemanager/></sharedcomponents>";
    for (const auto& [element, params] :
         {std::pair{"envelopeeditor", Params("E", 11)}, std::pair{"envelopemixer", Params("M", 10)}})
    {
        SCOPED_TRACE(element);
        ASSERT_EQ(Build(element, "", params), "");
        ASSERT_NE(editor, nullptr);
        ParamTooltipManager* manager = builder->GetParamTooltipManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetRegistrations().count(editor), 1u);
        EXPECT_EQ(editor->GetListeners().count(manager), 1u);
    }
}

TEST_F(FivePointEnvelopesTest, EnvelopeEditorDragsTheNearestPoint)
{
    ASSERT_EQ(Build("envelopeeditor", "", Params("E", 11)), "");
    auto* envelope = dynamic_cast<EnvelopeEditor*>(editor);
    ASSERT_NE(envelope, nullptr);
    // Point 2 sits at (0.3, 0.9).
    EXPECT_FLOAT_EQ(envelope->GetPoint(1).x, 0.3f);
    // The position comes from the widget's own mapping, so the test does not depend on margins or
    // scaling.
    const juce::Point<float> at = envelope->ToPixel(envelope->GetPoint(1)).toFloat();

    // Far from every point: nothing is taken.
    model.calls.clear();
    // The last argument is the press position. It stays the same through a gesture while the x and
    // y of the event move.
    envelope->mouseDown(MouseAt(*envelope, 400.0f, 100.0f, {}, {400.0f, 100.0f}));
    envelope->mouseUp(MouseAt(*envelope, 400.0f, 100.0f, {}, {400.0f, 100.0f}));
    EXPECT_TRUE(Edits().empty());

    // One gesture on its time and level; dragging far clamps both.
    envelope->mouseDown(MouseAt(*envelope, at.x, at.y, {}, at));
    EXPECT_EQ(envelope->GetSelectedPoint(), 2);
    // Pixel y grows downwards, so subtracting 2000 raises the level. Both time and level run past
    // their range and must stop at 1.
    envelope->mouseDrag(MouseAt(*envelope, at.x + 2000.0f, at.y - 2000.0f, {}, at));
    envelope->mouseUp(MouseAt(*envelope, at.x + 2000.0f, at.y - 2000.0f, {}, at));
    // Both parameters are begun before either is set and ended after both, so the gesture covers
    // the pair.
    EXPECT_EQ(Edits(),
              (std::vector<std::string>{"begin 2", "begin 3", "set 2=1", "set 3=1", "end 2", "end 3"}));
    EXPECT_EQ(envelope->GetSelectedPoint(), -1);

    // With the fifth level locked, point 5 changes only its time.
    ASSERT_EQ(Build("envelopeeditor", "y5-locked=\"1\"", Params("E", 11)), "");
    envelope = dynamic_cast<EnvelopeEditor*>(editor);
    const juce::Point<float> fifth = envelope->ToPixel(envelope->GetPoint(4)).toFloat();
    model.calls.clear();
    envelope->mouseDown(MouseAt(*envelope, fifth.x, fifth.y, {}, fifth));
    // Moving 30 pixels up would raise an unlocked level. Here parameter 9 has to keep 0.1 while
    // the 10 pixels to the left shorten the release time in parameter 8.
    envelope->mouseDrag(MouseAt(*envelope, fifth.x - 10.0f, fifth.y - 30.0f, {}, fifth));
    envelope->mouseUp(MouseAt(*envelope, fifth.x - 10.0f, fifth.y - 30.0f, {}, fifth));
    EXPECT_FLOAT_EQ(model.params[9].value, 0.1f);
    EXPECT_LT(model.params[8].value, 0.6f);

    EXPECT_NE(Build("envelopeeditor", "", Params("E", 10)).find("needs 11 parameters"), std::string::npos);
}

TEST_F(FivePointEnvelopesTest, EnvelopeMixerMovesPointsInTheDiamondAndWritesWeights)
{
    ASSERT_EQ(Build("envelopemixer", "compute-coeff=\"1\"", Params("M", 14)), "");
    auto* mixer = dynamic_cast<EnvelopeMixer*>(editor);
    ASSERT_NE(mixer, nullptr);
    // (0, 0) at the left middle, (1, 0) at the top, (1, 1) at the right.
    EXPECT_NEAR(mixer->ToPixel({0.0f, 0.0f}).y, 58, 1);
    EXPECT_LT(mixer->ToPixel({0.0f, 0.0f}).x, 10);
    EXPECT_LT(mixer->ToPixel({1.0f, 0.0f}).y, 10);
    EXPECT_GT(mixer->ToPixel({1.0f, 1.0f}).x, 107);

    const std::array<float, 4> corner = EnvelopeMixer::Weights(1.0f, 1.0f);
    EXPECT_EQ(corner, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 0.0f}));
    // By the bilinear formula the weights are 0.28, 0.12, 0.18 and 0.42, which add up to 1.
    const std::array<float, 4> inside = EnvelopeMixer::Weights(0.3f, 0.6f);
    EXPECT_FLOAT_EQ(inside[0] + inside[1] + inside[2] + inside[3], 1.0f);

    // Point 5 dragged to the right corner: its weights follow.
    const juce::Point<float> at = mixer->ToPixel(mixer->GetPoint(4)).toFloat();
    const juce::Point<float> right = mixer->ToPixel({1.0f, 1.0f}).toFloat();
    model.calls.clear();
    mixer->mouseDown(MouseAt(*mixer, at.x, at.y, {}, at));
    // The pointer ends 30 pixels beyond the corner, so X and Y must be held at 1. The third
    // weight, parameter 33, belongs to corner (1, 1) and becomes 1.
    mixer->mouseDrag(MouseAt(*mixer, right.x + 30.0f, right.y, {}, at));
    mixer->mouseUp(MouseAt(*mixer, right.x + 30.0f, right.y, {}, at));
    EXPECT_FLOAT_EQ(model.params[29].value, 1.0f);
    EXPECT_FLOAT_EQ(model.params[30].value, 1.0f);
    EXPECT_FLOAT_EQ(model.params[33].value, 1.0f);
    EXPECT_EQ(Edits().front(), "begin 29");
    EXPECT_EQ(Edits().back(), "end 30");

    // Only the first flagged segment shows highlighted.
    testing::CallSlot(*mixer, "segment-3-hl");
    // Slot names count segments from 1, GetHighlightedSegment from 0. With segments 3 and 2
    // flagged the lower one wins and gives 1; once it is cleared, segment 3 is still flagged and
    // gives 2.
    testing::CallSlot(*mixer, "segment-2-hl");
    EXPECT_EQ(mixer->GetHighlightedSegment(), 1);
    testing::CallSlot(*mixer, "segment-2-no-hl");
    EXPECT_EQ(mixer->GetHighlightedSegment(), 2);

    // The message counts points from 0, so the missing sixth entry is reported as Y2.
    EXPECT_NE(Build("envelopemixer", "", Params("M", 10, 5)).find("unable to find parameter attached to Y2"),
              std::string::npos);
    // Ten entries are enough for the points alone, but computing the weights needs four more.
    EXPECT_NE(Build("envelopemixer", "compute-coeff=\"1\"", Params("M", 10)).find("four weight parameters"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
