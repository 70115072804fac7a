/*
 * Drives the MSEG editor from outside, with an XML layout, host parameter changes and hand-made
 * mouse events, and checks its points, its levels and the parameters behind them. The fixture
 * fills a model with parameters, Build turns a generated layout into an editor bound to that
 * model, and a test then changes a parameter or sends a press, drag and release. A build has to
 * come before the editor is used. The model belongs to the fixture, not to the build, so a test
 * that builds twice must mind what the first editor wrote.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/MsegRegenDrawingFeature.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using EnvelopeTesting::EnvelopeTestModel;
using EnvelopeTesting::MouseAt;

// The editor's own mouse events, with the right button alone.
juce::MouseEvent RightMouseAt(juce::Component& target, float x, float y, juce::Point<float> down)
{
    // Event and press share one fixed time, so nothing depends on the clock. The last argument
    // tells JUCE that the mouse has moved: it is true as soon as the position differs from the
    // press point.
    const juce::Time now(1000);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y},
                            juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &target, &target, now, down, now, 1,
                            down != juce::Point<float>(x, y));
}

// Up to twelve points on a 400 x 200 editor with an 8-column grid; four are
// active at x 0, 0.3, 0.6, 1. X and Y of point j are parameters 2j + 1 and
// 2j + 2, the curves 25 to 35, then the roles.
class MsegRegenDrawingFeatureTest : public ::testing::Test,
                                    protected EnvelopeTesting::EnvelopeEditorRig<MsegMultiPointEnvelopEditor>
{
protected:
    // The ids run without gaps: 24 for the points, 11 for the curves, then the roles. Name and the
    // loop in Build depend on that, so a new role has to extend both the constants and the role
    // names in the same order.
    static constexpr uint32_t kPoints = 12;
    static constexpr uint32_t kCount = 36;
    static constexpr uint32_t kSnap = 37;
    static constexpr uint32_t kRegenOn = 38;
    static constexpr uint32_t kRegenAmount = 39;
    static constexpr uint32_t kTool = 40;

    MsegRegenDrawingFeatureTest()
    {
        const float x[] = {0.0f, 0.3f, 0.6f, 1.0f};
        const float y[] = {0.2f, 0.9f, 0.5f, 0.0f};
        // Points 4 to 11 are inactive and wait at the right edge with level 0.
        for (uint32_t j = 0; j < kPoints; ++j)
        {
            model.params[2 * j + 1] = EnvelopeParam(Name(2 * j + 1), j < 4 ? x[j] : 1.0f);
            model.params[2 * j + 2] = EnvelopeParam(Name(2 * j + 2), j < 4 ? y[j] : 0.0f);
        }
        // Twelve points have eleven segments between them, hence one curve fewer than points.
        for (uint32_t i = 0; i + 1 < kPoints; ++i)
            model.params[25 + i] = EnvelopeParam(Name(25 + i), 0.5f);
        std::vector<std::string> counts;
        for (uint32_t k = 1; k <= kPoints; ++k)
            counts.push_back(std::to_string(k));
        // 3.5 / 12 is about 0.292, the middle of the fourth of twelve steps. It gives index 3 both
        // as floor(0.292 * 12) and as round(0.292 * 11), and index 3 is the string "4".
        model.params[kCount] = EnvelopeParam(Name(kCount), 3.5f / 12.0f, counts);
        model.params[kSnap] = EnvelopeParam(Name(kSnap), 0.0f);
        model.params[kRegenOn] = EnvelopeParam(Name(kRegenOn), 0.0f);
        model.params[kRegenAmount] = EnvelopeParam(Name(kRegenAmount), 0.0f);
        model.params[kTool] = EnvelopeParam(Name(kTool), 0.0f, {"Off", "Step", "Rise", "Fall"});
        root.setBounds(0, 0, 400, 200);
    }
    // This body runs before the rig base destroys its members, so the recorded children are
    // dropped while those members still exist.
    ~MsegRegenDrawingFeatureTest() override { root.ClearRecordedChildren(); }

    static std::string Name(uint32_t id)
    {
        // Ids start at 1, odd for X and even for Y: 1 is X0, 2 is Y0 and 24 is Y11. Ids 25 to 35
        // give Curve0 to Curve10.
        if (id <= 2 * kPoints)
            return (id % 2 == 1 ? "X" : "Y") + std::to_string((id - 1) / 2);
        if (id < kCount)
            return "Curve" + std::to_string(id - 25);
        // Indexed by id - kCount, so the order must match kCount to kTool, and an id above kTool
        // is out of range.
        const char* roles[] = {"EnvelopLastActivePointIndex", "Env Snap To Grid", "Regen On",
                               "LFO Regen Amount 1", "Drawing Tool"};
        return roles[id - kCount];
    }

    // The build's error, empty when the editor was built.
    std::string Build(const std::string& attributes = "", const std::string& element = "msegmultisegment")
    {
        // The recorded children go first, because the assignment below destroys the previous
        // builder.
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        std::string params;
        for (uint32_t id = 1; id <= kTool; ++id)
            params += "<multiple_params param=\"" + Name(id) + "\"/>";
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><" + element +
                            " title=\"env\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" segment-color=\"ff20c0ff\" "
                            "max-points=\"12\" grid-size=\"8\" cursor-color=\"ff30e0a0\" " +
                            attributes + ">" + params + "</" + element + "></components></rootnode>");
        builder->BuildUI(main);
        // Null for the loopable element: the two editors are instantiations over different bases,
        // and neither converts to the other. A test of that element has to do its own cast.
        editor = dynamic_cast<MsegMultiPointEnvelopEditor*>(builder->FindComponent("env"));
        return builder->GetLastError();
    }
    // Returns void because the ASSERT macros leave the function without a value. Build returns the
    // error instead, so a test can assert on it directly.
    void BuildDefault(const std::string& attributes = "")
    {
        ASSERT_EQ(Build(attributes), "");
        ASSERT_NE(editor, nullptr);
    }
    // Aims at the middle of one of four equal steps, so rounding cannot pick a neighbour: mode 2
    // gives 2.5 / 4 = 0.625.
    void SetTool(int mode) { model.ChangeFromHost(kTool, (static_cast<float>(mode) + 0.5f) / 4.0f); }
    float Level(int32_t i) const { return editor->GetYValue(i); }
    std::vector<float> Levels() const
    {
        std::vector<float> levels;
        for (int32_t i = 0; i < editor->GetActiveCount(); ++i)
            levels.push_back(Level(i));
        return levels;
    }
    juce::Point<int> Centre(int32_t i) const { return editor->GetPointCentre(i); }
    static float LevelAt(int y)
    {
        // Height 32 is level 1 and height 168 is level 0, with everything beyond clamped. So y 80
        // gives 1 - 48 / 136 = 0.647, and y 200 gives 0.
        return std::clamp(1.0f - (static_cast<float>(y) - 32.0f) / 136.0f, 0.0f, 1.0f);
    }
};

TEST_F(MsegRegenDrawingFeatureTest, ViewElementsBuildBothEditorsWithTheirRolesAndCursors)
{
    BuildDefault();
    EXPECT_EQ(editor->GetActiveCount(), 4);
    EXPECT_EQ(editor->GetCursorColour(), juce::Colour(0xff30e0a0u));
    EXPECT_EQ(editor->GetPointCentres(),
              (std::vector<juce::Point<int>>{Centre(0), Centre(1), Centre(2), Centre(3)}));
    // The cursor glyph is drawn in the cursor colour.
    const juce::Image& cursor = editor->GetDrawingCursorImage();
    ASSERT_EQ(cursor.getWidth(), 30);
    EXPECT_GT(EnvelopeTesting::CountOpaque(cursor, cursor.getBounds(), 0x80), 0);
    SetTool(2);
    EXPECT_EQ(editor->GetDrawingMode(), 2);
    // The role parameters are not the editor's own values.
    EXPECT_EQ(editor->GetActiveCount(), 4);

    ASSERT_EQ(Build("", "msegloopablemultisegment"), "");
    auto* loopable = dynamic_cast<MsegLoopableMultipointEnvelopEditor*>(builder->FindComponent("env"));
    ASSERT_NE(loopable, nullptr);
    EXPECT_EQ(loopable->GetPointCentres().size(), 4u);
    model.ChangeFromHost(kRegenOn, 1.0f);
    EXPECT_TRUE(loopable->IsRegenerating());
}

TEST_F(MsegRegenDrawingFeatureTest, RegenerationMorphsTowardsReproducibleTargetsWithinTheLevelRange)
{
    BuildDefault();
    const std::vector<float> start = Levels();
    model.ChangeFromHost(kRegenOn, 1.0f);
    ASSERT_TRUE(editor->IsRegenerating());
    const std::vector<float> targets = editor->GetTargetLevels();
    ASSERT_EQ(targets.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // Targets are checked before any clamping, so they may lie outside 0 to 1. A point
        // starting at 0.9 may have a target anywhere from -0.1 up to, but not including, 1.9.
        EXPECT_GE(targets[i], start[i] - 1.0f);
        EXPECT_LT(targets[i], start[i] + 1.0f);
    }

    model.ChangeFromHost(kRegenAmount, 1.0f);
    ASSERT_EQ(editor->GetActiveCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        // The placed level is the target limited to 0 to 1, in the editor as well as in the model.
        const float expected = std::clamp(targets[static_cast<size_t>(i)], 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(Level(i), expected) << i;
        EXPECT_FLOAT_EQ(model.params[2 * static_cast<uint32_t>(i) + 2].value, expected) << i;
    }
    // Going back to 0 must restore even points that were clamped at the far end, which works only
    // if the morph starts from the captured levels and not from the current ones.
    model.ChangeFromHost(kRegenAmount, 0.0f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Level(i), start[static_cast<size_t>(i)], 1e-6f) << i;

    // Off: the amount no longer moves the points.
    model.ChangeFromHost(kRegenOn, 0.0f);
    model.ChangeFromHost(kRegenAmount, 0.6f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Level(i), start[static_cast<size_t>(i)], 1e-6f) << i;

    // A second editor built alike draws the same targets.
    model.ChangeFromHost(kRegenAmount, 0.0f);
    model.ChangeFromHost(kRegenOn, 0.0f);
    // Both parameters are at 0 by now, so the new editor starts from the restored levels and the
    // next change is a real step from off to on. The targets are then compared exactly, without a
    // tolerance.
    BuildDefault();
    model.ChangeFromHost(kRegenOn, 1.0f);
    EXPECT_EQ(editor->GetTargetLevels(), targets);
}

TEST_F(MsegRegenDrawingFeatureTest, LinkedEndsKeepTheLastLevelOnTheFirstAndHiddenEditorsIgnoreRegeneration)
{
    BuildDefault("link-first-last=\"1\"");
    editor->setVisible(false);
    model.ChangeFromHost(kRegenOn, 1.0f);
    EXPECT_FALSE(editor->IsRegenerating());
    editor->setVisible(true);
    // The parameter is still 1 from the hidden attempt, so it has to fall before it can rise
    // again.
    model.ChangeFromHost(kRegenOn, 0.0f);
    model.ChangeFromHost(kRegenOn, 1.0f);
    ASSERT_TRUE(editor->IsRegenerating());
    EXPECT_FLOAT_EQ(editor->GetTargetLevels()[3], Level(0));
    // Values on the way are tried too, since two points with different targets would drift apart
    // before the end.
    for (float amount : {0.3f, 0.7f, 1.0f})
    {
        model.ChangeFromHost(kRegenAmount, amount);
        EXPECT_FLOAT_EQ(Level(3), Level(0)) << amount;
    }
}

TEST_F(MsegRegenDrawingFeatureTest, DrawingPaintsFourPointColumnsInEachMode)
{
    // yL and yR are the mouse heights expected at the left and right edge of the column. Height
    // 200 is the bottom of the editor and clamps to level 0.
    const struct
    {
        int mode;
        int yL;
        int yR;
    } cases[] = {{1, 80, 80}, {2, 200, 80}, {3, 80, 200}};
    for (const auto& c : cases)
    {
        BuildDefault();
        SetTool(c.mode);
        // 400 pixels over 8 columns make 50 each, so x 75 lies in column 1, from 50 to 100.
        const juce::Point<float> down(75.0f, 80.0f);
        editor->mouseDown(MouseAt(*editor, 75, 80, {}, down));
        // The click's own point and three more make the column 50..100.
        EXPECT_EQ(editor->GetActiveCount(), 8) << c.mode;
        const std::vector<size_t> column = editor->GetColumnPoints();
        ASSERT_EQ(column.size(), 4u) << c.mode;
        EXPECT_EQ(Centre(static_cast<int32_t>(column[1])).x, 50) << c.mode;
        EXPECT_EQ(Centre(static_cast<int32_t>(column[2])).x, 100) << c.mode;
        // One pixel is 1 / 136, about 0.007, so the tolerance allows for a point rounded to the
        // nearest pixel. Entries 1 and 2 of the column are its inner points, which carry the drawn
        // shape.
        EXPECT_NEAR(Level(static_cast<int32_t>(column[1])), LevelAt(c.yL), 0.01f) << c.mode;
        EXPECT_NEAR(Level(static_cast<int32_t>(column[2])), LevelAt(c.yR), 0.01f) << c.mode;
        // The parameters follow.
        EXPECT_NEAR(model.params[2 * static_cast<uint32_t>(column[1]) + 2].value, LevelAt(c.yL), 0.01f);
        editor->mouseUp(MouseAt(*editor, 75, 80, {}, down));
    }
}

TEST_F(MsegRegenDrawingFeatureTest, DraggingReshapesTheColumnAndCrossesIntoTheNextOne)
{
    BuildDefault();
    SetTool(1);
    const juce::Point<float> down(75.0f, 80.0f);
    editor->mouseDown(MouseAt(*editor, 75, 80, {}, down));
    ASSERT_EQ(editor->GetActiveCount(), 8);
    const std::vector<size_t> column = editor->GetColumnPoints();
    const juce::Point<int> first = Centre(static_cast<int32_t>(column[0]));
    const juce::Point<int> last = Centre(static_cast<int32_t>(column[3]));

    // Up and down within the column: only the two inner points move.
    editor->mouseDrag(MouseAt(*editor, 60, 130, {}, down));
    EXPECT_EQ(editor->GetActiveCount(), 8);
    EXPECT_EQ(editor->GetColumnPoints(), column);
    EXPECT_EQ(Centre(static_cast<int32_t>(column[0])), first);
    EXPECT_EQ(Centre(static_cast<int32_t>(column[3])), last);
    EXPECT_NEAR(Level(static_cast<int32_t>(column[1])), LevelAt(130), 0.01f);
    EXPECT_NEAR(Level(static_cast<int32_t>(column[2])), LevelAt(130), 0.01f);

    // Into column 100..150: it starts at the curve's height at its left edge.
    editor->mouseDrag(MouseAt(*editor, 130, 60, {}, down));
    // The left edge expects LevelAt(130), about 0.28, which is the height the previous drag left
    // there, while the inner points take the new mouse height.
    const std::vector<size_t> next = editor->GetColumnPoints();
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(Centre(static_cast<int32_t>(next[0])).x, 100);
    EXPECT_NEAR(Level(static_cast<int32_t>(next[0])), LevelAt(130), 0.01f);
    EXPECT_EQ(Centre(static_cast<int32_t>(next[2])).x, 150);
    EXPECT_NEAR(Level(static_cast<int32_t>(next[1])), LevelAt(60), 0.01f);
    EXPECT_NEAR(Level(static_cast<int32_t>(next[2])), LevelAt(60), 0.01f);
    editor->mouseUp(MouseAt(*editor, 130, 60, {}, down));
}

TEST_F(MsegRegenDrawingFeatureTest, EdgeColumnsStartAtTheBottomAndKeepTheFinalPoint)
{
    BuildDefault();
    SetTool(1);
    // Left of the editor is column 0, whose first point goes to the bottom.
    editor->mouseDown(MouseAt(*editor, -20, 50, {}, {-20, 50}));
    EXPECT_EQ(editor->GetColumnPoints().front(), 0u);
    EXPECT_EQ(Centre(0).x, 0);
    EXPECT_FLOAT_EQ(Level(0), 0.0f);
    editor->mouseUp(MouseAt(*editor, -20, 50, {}, {-20, 50}));

    // In the last column the final point stays.
    const int32_t end = editor->GetActiveCount() - 1;
    // Saved as a position because drawing inserts points and moves the last index. The check after
    // the press therefore asks for the active count again.
    const juce::Point<int> finalPoint = Centre(end);
    editor->mouseDown(MouseAt(*editor, 375, 50, {}, {375, 50}));
    const std::vector<size_t> lastColumn = editor->GetColumnPoints();
    ASSERT_GE(lastColumn.size(), 4u);
    EXPECT_EQ(Centre(static_cast<int32_t>(lastColumn[1])).x, 350);
    EXPECT_EQ(Centre(editor->GetActiveCount() - 1), finalPoint);
    editor->mouseUp(MouseAt(*editor, 375, 50, {}, {375, 50}));
}

TEST_F(MsegRegenDrawingFeatureTest, RightDragErasesTheRangeButKeepsTheFirstPoint)
{
    BuildDefault();
    // A right click without movement erases nothing.
    editor->mouseDown(RightMouseAt(*editor, 120, 50, {120, 50}));
    editor->mouseUp(RightMouseAt(*editor, 120, 50, {120, 50}));
    EXPECT_EQ(editor->GetActiveCount(), 4);

    // From right to left, over point 0 too.
    const juce::Point<float> down(300.0f, 50.0f);
    editor->mouseDown(RightMouseAt(*editor, 300, 50, down));
    editor->mouseDrag(RightMouseAt(*editor, -10, 60, down));
    // The range spans the full height whatever the mouse's y, has a positive width although the
    // drag went left, and is not cut off at the editor's edge: from -10 to 300 is 310.
    EXPECT_EQ(editor->GetEraseRange(), juce::Rectangle<int>(-10, 0, 310, 200));

    // Painted before the release, which clears the range and its band.
    const juce::Image image = EnvelopeTesting::Paint(root);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "MsegRegenDrawingFeature"));
    // The band is the cursor colour at alpha 0x26 over the empty background.
    const juce::Colour band = image.getPixelAt(280, 10);
    EXPECT_EQ(band.getAlpha(), 0x26);
    // At alpha 38 of 255, one step of the premultiplied colour is worth about 7 once divided out
    // again, so the green cannot be expected to match exactly.
    EXPECT_NEAR(band.getGreen(), 0xe0, 8);
    EXPECT_EQ(image.getPixelAt(330, 10).getAlpha(), 0);

    editor->mouseUp(RightMouseAt(*editor, -10, 60, down));
    // The points at x 0, 120 and 240 are in the range and the one at 400 is not. Point 0 is
    // spared, which leaves two.
    EXPECT_EQ(editor->GetActiveCount(), 2);
    EXPECT_EQ(Centre(0).x, 0);
    EXPECT_FLOAT_EQ(Level(0), 0.2f);
    EXPECT_EQ(editor->GetEraseRange(), juce::Rectangle<int>());
    EXPECT_EQ(editor->GetPointCentres().size(), 2u);
    // Two points: discrete index 1 of 12.
    EXPECT_FLOAT_EQ(model.params[kCount].value, 1.0f / 11.0f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
