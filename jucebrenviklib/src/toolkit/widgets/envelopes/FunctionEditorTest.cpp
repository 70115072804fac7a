/*
 * Checks a curve editor from its XML attributes to the numbers handed to its shader, using a real
 * editor on a test model. The fixture makes the parameters and builds the editor from an XML
 * fragment at a fixed size, so a test can change a parameter as the host would, or edit points,
 * and then read the editor and the model. Mouse events are made up in component coordinates, and
 * many expected values follow from the fixture's pixel geometry. Writes of the points are counted
 * and not carried out.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/MiniFileBrowser.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestModel;
using XmlFixtures::ErrorOf;
using XmlFixtures::Fragment;

// Counts the model writes that the editing operations ask for.
class RecordingFunctionEditor : public FunctionEditor
{
public:
    using FunctionEditor::FunctionEditor;
    // Takes the place of the editor's own write, so a test can set writes to 0 and count what an
    // operation asks for. Writes asked for while updatingFromModel is raised are not counted.
    void WritePointsToModel() override
    {
        if (!updatingFromModel)
            ++writes;
    }
    int writes = 0;
};

// A samples manager that only knows its root folder.
class RootOnlySamplesManager : public WrapperLib::ISamplesManager
{
public:
    std::vector<int32_t> GetSampleParamIds() const override { return {}; }
    std::vector<std::string> GetAcceptedExtensions() const override { return {}; }
    unsigned int SetSamplePath(const std::string&, int32_t, int32_t) override { return Success; }
    std::string GetRootFolder() const override { return "/samples"; }
};

// Parameters 1..8: grid x (15 items), snap, sustain, loop start, tension
// mode, bipolar, phase, next segment.
class FunctionEditorFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t kGridX = 1;
    static constexpr uint32_t kSnap = 2;
    static constexpr uint32_t kSustain = 3;
    static constexpr uint32_t kLoopStart = 4;
    static constexpr uint32_t kTensionMode = 5;
    static constexpr uint32_t kBipolar = 6;

    // Sets up the six parameters that the default roles name and ties the model to shared. The 15
    // grid items are step counts as text, so the parameter's value picks an item and the item
    // gives the number of columns. Tests that need more parameters add them to the model before
    // they build.
    FunctionEditorFixture()
    {
        std::vector<std::string> grid;
        for (const char* count :
             {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "16", "24", "32"})
            grid.emplace_back(count);
        model.params[kGridX] = EnvelopeParam("Grid", 0.0f, grid);
        model.params[kSnap] = EnvelopeParam("Snap", 0.0f);
        model.params[kSustain] = EnvelopeParam("Sustain", 0.0f);
        model.params[kLoopStart] = EnvelopeParam("LoopStart", 0.0f);
        model.params[kTensionMode] = EnvelopeParam("TensionMode", 0.0f);
        model.params[kBipolar] = EnvelopeParam("Bipolar", 0.0f);
        DeclarativeUI::testing::BindByName(shared, model);
    }

    // An empty argument gives the six default roles, any other text replaces the whole list. A
    // test that wants one more role appends it to the default text, since passing the role alone
    // would drop the six.
    static std::string Params(const std::string& roles)
    {
        return roles.empty() ? std::string(R"(<multiple_params param="Grid" title="horizontal-grid"/>)"
                                           R"(<multiple_params param="Snap" title="snap-to-grid"/>)"
                                           R"(<multiple_params param="Sustain" title="sustain-point"/>)"
                                           R"(<multiple_params param="LoopStart" title="loopstart-point"/>)"
                                           R"(<multiple_params param="TensionMode" title="tension-mode"/>)"
                                           R"(<multiple_params param="Bipolar" title="bipolar"/>)")
                             : roles;
    }

    // A 440 x 240 editor with 40-pixel points: the drawable area is
    // [20, 420] x [20, 220].
    RecordingFunctionEditor& Build(const std::string& attributes = "", const std::string& params = "")
    {
        // A margin of 20 goes on each side, so x runs from pixel 20 over 400 pixels and y from
        // pixel 220 upward over 200. AddPointAt(120, 60) thus makes the point (0.25, 0.8).
        xml = std::make_unique<Fragment>("<paramdata-functioneditor " + attributes + ">" + Params(params) +
                                         "</paramdata-functioneditor>");
        // References to the points of an earlier editor end here, since a second Build in the same
        // test replaces it. The model keeps the values it had.
        editor =
            std::make_unique<RecordingFunctionEditor>(xml->Node(), "fn", shared, std::vector<std::string>{});
        editor->setBounds(0, 0, 440, 240);
        editor->UpdateAfterChildrenLoading();
        editor->UpdateChildrenBounds();
        return *editor;
    }

    std::string BuildError(const std::string& attributes, const std::string& params = "")
    {
        return ErrorOf([&] { Build(attributes, params); });
    }

    // Copies the values in list order, so they can be compared after further edits and also show
    // the order of the points.
    std::vector<juce::Point<float>> Values() const
    {
        std::vector<juce::Point<float>> values;
        for (const FunctionPoint& record : editor->GetPoints())
            values.push_back(record.value);
        return values;
    }

    // Members are destroyed in reverse order, so the editor goes first, while its XML node, the
    // shared state and the model still exist, and JUCE is shut down last. Keep this one at the top
    // and the editor at the end.
    juce::ScopedJuceInitialiser_GUI juce;
    EnvelopeTestModel model;
    DeclarativeUI::SShared shared;
    std::unique_ptr<Fragment> xml;
    std::unique_ptr<RecordingFunctionEditor> editor;
};

TEST_F(FunctionEditorFixture, AttributesAndRolesAreReadOrRefusedWithTheirMessage)
{
    struct Case
    {
        std::string attributes;
        std::string params;
        std::string error;
    };
    // Supplies the first of the two roles that stereo feedback needs, so the error moves on to the
    // second. The parameter behind the role does not matter here.
    const std::string stereoFirst = R"(<multiple_params param="Snap" title="feedback-phase-additional"/>)";
    const std::vector<Case> cases{
        {"feedback-type=\"Point\"", "", "[FunctionEditor] Unknown feedback type Point"},
        {"stereo-feedback=\"true\"", "", "Mandatory param feedback-phase-additional not found "},
        {"stereo-feedback=\"true\"", stereoFirst,
         "Mandatory param feedback-next-segment-index-additional not found "},
        {"point-size=\"3000000000\"", "", "attribute point-size too big"},
        {"", R"(<multiple_params param="Snap" title="no-such-role"/>)", "no-such-role"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildError(c.attributes, c.params);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << " gave: " << error;
    }

    // Type names are case-sensitive: point is read as type 3, while Point was refused above. The
    // size attribute takes effect for the point type: the same 12 with a vertical bar leaves 35.
    Build("feedback-type=\"point\" feedback-point-size=\"12\"");
    EXPECT_EQ(editor->feedbackType, 3);
    EXPECT_EQ(editor->feedbackPointSize, 12);
    Build("feedback-type=\"vertical-bar\" feedback-point-size=\"12\"");
    EXPECT_EQ(editor->feedbackType, 2);
    EXPECT_EQ(editor->feedbackPointSize, 35);
    // A reset value of 0.5 makes the editor bipolar here, and the point colour also becomes the
    // selected fill when that has no attribute of its own. The child names are the editor's name
    // with a suffix.
    Build("reset-value=\"0.5\" point-color=\"ff102030\"");
    EXPECT_TRUE(editor->IsBipolar());
    EXPECT_EQ(editor->selectedFillColour, juce::Colour(0xff102030u));
    EXPECT_EQ(editor->GetStartPin().getName(), "fnStartPin");
    EXPECT_EQ(editor->GetPointsContainer().getName(), "fnPtsContainer");
}

TEST_F(FunctionEditorFixture, RoleParametersSetTheGridSnapAndTensionMode)
{
    Build();
    struct Case
    {
        uint32_t id;
        float value;
        int gridX;
        bool snap;
        bool sCurve;
    };
    // The grid choices come from the parameter's items; 1.0 picks the last.
    const std::vector<Case> cases{
        {kGridX, 0.0f, 1, false, false},        {kGridX, 12.5f / 15.0f, 16, false, false},
        {kGridX, 1.0f, 32, false, false},       {kSnap, 0.5f, 32, true, false},
        {kSnap, 0.49f, 32, false, false},       {kTensionMode, 0.5f, 32, false, false},
        {kTensionMode, 0.51f, 32, false, true},
    };
    // The cases run on one editor and build on each other: the grid stays at 32 once it is set,
    // which the later rows expect. 12.5 / 15 falls in the item with index 12, which is 16, and 1.0
    // is held at the last item. Snapping is on at 0.5 already, the S-curve tension is not.
    for (const Case& c : cases)
    {
        model.ChangeFromHost(c.id, c.value);
        EXPECT_EQ(editor->GetGridStepsX(), c.gridX) << c.id << " " << c.value;
        EXPECT_EQ(editor->GetPoints().gridCountX, static_cast<uint32_t>(c.gridX));
        EXPECT_EQ(editor->GetPoints().snapActive, c.snap) << c.id << " " << c.value;
        EXPECT_EQ(editor->GetPoints().sCurveTension, c.sCurve) << c.id << " " << c.value;
    }
    // Without the role the default table stays.
    Build("", R"(<multiple_params param="Snap" title="snap-to-grid"/>)");
    EXPECT_EQ(editor->GetGridChoicesX(),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32}));
}

TEST_F(FunctionEditorFixture, SlotsAndTheResetSignalAreOfferedByName)
{
    Build();
    EXPECT_TRUE(editor->RegisterSignalImpl("FunctionReset"));
    SignalInfo info;
    EXPECT_TRUE(editor->GetSignal("FunctionReset", info));
    for (const char* slot :
         {"DoubleCurve", "Clear", "Shift", "SetFunctionMode", "MirrorVertical", "MirrorHorizontal",
          "SetCurveColor", "SetPointColor", "SetLoopColor", "SetPinColor"})
        EXPECT_TRUE(editor->RegisterSlotImpl(slot)) << slot;
    // Shifting moves points round the period, so the slot is not offered without edge continuity.
    Build("edge-continuity=\"false\"");
    EXPECT_FALSE(editor->RegisterSlotImpl("Shift"));

    struct Case
    {
        const char* text;
        uint32_t argb;
    };
    // The text is read as a hexadecimal number after blanks and 0x, up to the first other
    // character: ff0000zz gives ff0000 with alpha 0. 1ff00ff00 is longer than 32 bits and keeps
    // the low 32, ff00ff00. Text without a number, and the overlong last one, give white with
    // alpha 0.
    for (const Case& c : std::vector<Case>{{"80ff0000", 0x80ff0000u},
                                           {"ff00ff00", 0xff00ff00u},
                                           {"00ff00", 0x0000ff00u},
                                           {"zz", 0x00ffffffu},
                                           {"", 0x00ffffffu},
                                           {"green", 0x00ffffffu},
                                           {" 0xff00ff00", 0xff00ff00u},
                                           {"ff0000zz", 0x00ff0000u},
                                           {"1ff00ff00", 0xff00ff00u},
                                           {"1ffffffffffffffff", 0x00ffffffu}})
        EXPECT_EQ(ParseSlotColour(c.text).getARGB(), c.argb) << c.text;
}

TEST_F(FunctionEditorFixture, PresetSlotJoinsTheRootAndFillsThePathParameter)
{
    constexpr uint32_t kPresetPath = 9;
    model.params[kPresetPath].name = "PresetPath";
    // Shorter paths are filled up with zeros to these 12 bytes and longer ones are cut, without a
    // closing zero: /a/b/far/too uses all 12.
    model.params[kPresetPath].dataSize = 12;
    const std::string role = R"(<multiple_params param="PresetPath" title="current-preset-path"/>)";
    struct Case
    {
        const char* root;
        const char* relative;
        std::string written; // the 12 bytes of the parameter
    };
    // The length is passed along with the zeros, because without it the string would end at the
    // first one. The rows show that one slash joins root and path, whichever side brings it, and
    // that an empty path adds none.
    const Case cases[] = {
        {"/a/b", "c/d", std::string("/a/b/c/d\0\0\0\0", 12)},
        {"/a/b", "/c", std::string("/a/b/c\0\0\0\0\0\0", 12)},
        {"/a/b/", "c", std::string("/a/b/c\0\0\0\0\0\0", 12)},
        {"/a/b", "", std::string("/a/b\0\0\0\0\0\0\0\0", 12)},
        {"/a/b", "far/too/long/a/path", "/a/b/far/too"},
    };
    const auto write = [&](const std::string& attributes, const std::string& relative)
    {
        Build(attributes + " preset-folder=\"fn\"", role);
        EXPECT_TRUE(editor->RegisterSlotImpl("SetCurrentPresetRelativeToPresetRootFolder"));
        SignalInfo info;
        EXPECT_TRUE(editor->GetSlot("SetCurrentPresetRelativeToPresetRootFolder", info));
        // any_cast needs the exact type the slot was stored with, so a slot with another signature
        // makes the test fail with an exception.
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(relative);
        const std::vector<uint8_t>& data = model.params[kPresetPath].data;
        return std::string(data.begin(), data.end());
    };
    // The path is the root folder's, not the function presets' folder below
    // it.
    for (const Case& c : cases)
    {
        shared.mResourcesFolder = c.root;
        EXPECT_EQ(write("", c.relative), c.written) << c.root << " + " << c.relative;
    }

    // The root is the view's resources, or the samples' root (none without a
    // samples manager).
    shared.mResourcesFolder = "/res";
    EXPECT_EQ(write("", "a"), std::string("/res/a\0\0\0\0\0\0", 12));
    EXPECT_EQ(editor->GetPresetFolder(), "/res/fn");
    // Sample paths have an empty root without a samples manager, so the relative path is written
    // with no slash in front.
    EXPECT_EQ(write("is-sample-path=\"true\"", "a"), std::string("a\0\0\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(editor->GetPresetFolder(), "fn");
    RootOnlySamplesManager samples;
    shared.mSamplesManager = &samples;
    EXPECT_EQ(write("is-sample-path=\"true\"", "a"), std::string("/samples/a\0\0", 12));
    EXPECT_EQ(editor->GetPresetFolder(), "/samples/fn");
    // samples ends with this test while shared lives on in the fixture, so the pointer is taken
    // back.
    shared.mSamplesManager = nullptr;
}

TEST_F(FunctionEditorFixture, ModesNeedTheirRolesAndLoopPointsWriteTheirIndex)
{
    Build("", R"(<multiple_params param="Sustain" title="sustain-point"/>)");
    // rfind from position 0 gives 0 only if the error starts with the message, so text after it
    // does not matter.
    EXPECT_EQ(
        ErrorOf([&] { editor->SetFunctionMode(2); })
            .rfind("[FunctionEditor] Must declare parameters sustain-point and loopstart-point to use the "
                   "loopable envelope mode",
                   0),
        0u);
    // A refused mode leaves the old one in place. Mode 1 is then accepted, as it needs the sustain
    // role but not the loop start.
    EXPECT_EQ(editor->GetFunctionMode(), 0);
    editor->SetFunctionMode(1);
    Build("", R"(<multiple_params param="Snap" title="snap-to-grid"/>)");
    EXPECT_EQ(ErrorOf([&] { editor->SetFunctionMode(1); })
                  .rfind("[FunctionEditor] Must declare parameter sustain-point to use the envelope mode", 0),
              0u);

    // An index is written as a share of the limit less one: with a limit of 5, index 2 is 2 / 4 =
    // 0.5 and index 3 is 0.75. Index 5 is outside 0 to 4 and changes nothing.
    Build("points-limit=\"5\"");
    editor->SetFunctionMode(2);
    EXPECT_TRUE(editor->GetStartPin().isVisible());
    editor->SetSustainPoint(2);
    EXPECT_FLOAT_EQ(model.params[kSustain].value, 0.5f);
    editor->SetSustainPoint(5);
    EXPECT_EQ(editor->GetSustainIndex(), 2);
    // A loop start after the loop end swaps them.
    editor->SetLoopStartPoint(3);
    EXPECT_EQ(editor->GetSustainIndex(), 3);
    EXPECT_EQ(editor->GetLoopStartIndex(), 2);
    EXPECT_FLOAT_EQ(model.params[kSustain].value, 0.75f);
    EXPECT_FLOAT_EQ(model.params[kLoopStart].value, 0.5f);

    // With a limit of 1 that divisor would be 0, and index 0 must still give 0 and not a NaN.
    Build("points-limit=\"1\"");
    editor->SetSustainPoint(0);
    EXPECT_FLOAT_EQ(model.params[kSustain].value, 0.0f);
}

TEST_F(FunctionEditorFixture, ResetPutsTheDefaultPointsOnTheResetLevel)
{
    struct Case
    {
        std::string attributes;
        float bipolarParam;
        std::vector<juce::Point<float>> values;
    };
    // With edge continuity one point in the middle is enough, since the curve repeats; without it
    // the two ends need points of their own. A bipolar curve rests at 0.5, and a MIDI curve starts
    // as the straight line from 0 to 1.
    const std::vector<Case> cases{
        {"", 0.0f, {{0.5f, 0.0f}}},
        {"reset-value=\"0.25\"", 0.0f, {{0.5f, 0.25f}}},
        {"", 1.0f, {{0.5f, 0.5f}}},
        {"edge-continuity=\"false\"", 0.0f, {{0.0f, 0.0f}, {1.0f, 0.0f}}},
        {"edge-continuity=\"false\" midi-curve=\"true\"", 0.0f, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
    };
    for (const Case& c : cases)
    {
        model.params[kBipolar].value = c.bipolarParam;
        Build(c.attributes);
        editor->writes = 0;
        editor->Clear(true);
        const auto values = Values();
        ASSERT_EQ(values.size(), c.values.size()) << c.attributes;
        for (size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_NEAR(values[i].x, c.values[i].x, 1e-3f) << c.attributes << " point " << i;
            EXPECT_NEAR(values[i].y, c.values[i].y, 1e-3f) << c.attributes << " point " << i;
        }
        EXPECT_GE(editor->writes, 1);
        // Two child components per point: the point itself and the handle of its segment.
        EXPECT_EQ(editor->GetPointsContainer().getNumChildComponents(), static_cast<int>(2 * values.size()));
    }
}

// The slots that refresh the points' look leave every point filled with the
// unselected fill and drawn with the editor's border size.
TEST_F(FunctionEditorFixture, RefreshedPointsTakeTheUnselectedFillAndTheBorderSize)
{
    Build(R"(unselected-fill-point-color="ff102030" point-border-size="1.5")");
    const std::vector<std::pair<std::string, std::function<void()>>> refreshes = {
        {"Clear", [&] { editor->Clear(true); }},
        {"Shift", [&] { editor->Shift(1); }},
        {"SetFunctionMode", [&] { editor->SetFunctionMode(1); }},
        {"SetFunctionMode back", [&] { editor->SetFunctionMode(0); }},
    };
    for (const auto& [what, refresh] : refreshes)
    {
        SCOPED_TRACE(what);
        // Each refresh starts from points added afresh, so their look cannot come from the refresh
        // before. Clear(true) replaces the two by the default point, which is checked in the same
        // way.
        editor->Clear(false);
        editor->AddPointAt(120, 120);
        editor->AddPointAt(320, 60);
        refresh();
        ASSERT_FALSE(editor->GetPoints().empty());
        for (const FunctionPoint& record : editor->GetPoints())
        {
            EXPECT_TRUE(record.point->IsFilled());
            EXPECT_EQ(record.point->GetFillColour().getARGB(), 0xff102030u);
            EXPECT_FLOAT_EQ(record.point->GetBorderThickness(), 1.5f);
        }
    }
}

TEST_F(FunctionEditorFixture, AddingAndDeletingKeepTheLoopPointsOnTheirPoints)
{
    // Clear(true) leaves end points at 0 and 1, so the point added at pixel 220 gets index 1. The
    // limit of 4 then leaves room for one more.
    Build("edge-continuity=\"false\" points-limit=\"4\"");
    editor->Clear(true);
    editor->SetFunctionMode(2);
    editor->AddPointAt(220, 120);
    ASSERT_EQ(editor->GetPoints().size(), 3u);
    editor->SetSustainPoint(1);
    EXPECT_EQ(editor->GetLoopStartIndex(), 0);
    // A point before the sustain point moves it up with its point.
    editor->AddPointAt(120, 60);
    EXPECT_EQ(editor->GetSustainIndex(), 2);
    EXPECT_NE(editor->GetPressedPoint(), nullptr);
    EXPECT_NEAR(Values()[1].x, 0.25f, 1e-3f);
    // Full: nothing added, no pressed point.
    editor->AddPointAt(320, 60);
    EXPECT_EQ(editor->GetPoints().size(), 4u);
    EXPECT_EQ(editor->GetPressedPoint(), nullptr);

    // Neither end of a non-periodic function can go.
    editor->DeletePoint(0);
    editor->DeletePoint(3);
    EXPECT_EQ(editor->GetPoints().size(), 4u);
    // The loop end right after the loop start moves on to the next point.
    editor->SetLoopStartPoint(1);
    ASSERT_EQ(editor->GetSustainIndex(), 2);
    // Deleting index 2 would bring the sustain index down to 1, onto the loop start. It goes to
    // the point that followed instead, which held index 3 and now holds 2.
    editor->DeletePoint(2);
    EXPECT_EQ(editor->GetPoints().size(), 3u);
    EXPECT_EQ(editor->GetSustainIndex(), 2);
    EXPECT_EQ(editor->GetLoopStartIndex(), 1);
    EXPECT_EQ(editor->GetPointsContainer().getNumChildComponents(), 6);
    // A point stores its own index, so a deletion must renumber the points after it.
    for (size_t i = 0; i < editor->GetPoints().size(); ++i)
        EXPECT_EQ(editor->GetPoints()[i].point->GetIndex(), static_cast<int32_t>(i));
}

TEST_F(FunctionEditorFixture, DeletingTheOnlyPeriodicPointResetsAndSelectionEndsEmpty)
{
    // A periodic curve is not left without a point: deleting the last one brings the reset point
    // back, at level 0.25.
    Build("reset-value=\"0.25\"");
    editor->Clear(true);
    editor->DeletePoint(0);
    ASSERT_EQ(editor->GetPoints().size(), 1u);
    EXPECT_NEAR(Values()[0].y, 0.25f, 1e-3f);

    Build("edge-continuity=\"false\"");
    editor->Clear(true);
    editor->AddPointAt(120, 120);
    editor->AddPointAt(320, 120);
    // A press with Cmd adds the point to the selection and keeps the earlier ones. The handler is
    // called directly, with a position inside the point.
    const auto press = [&](size_t i)
    {
        DraggablePoint& point = *editor->GetPoints()[i].point;
        editor->PointPressed(point, static_cast<int32_t>(i), {},
                             EnvelopeTesting::MouseAt(point, 1, 1, juce::ModifierKeys::commandModifier));
    };
    press(0);
    press(1);
    press(2);
    EXPECT_EQ(editor->GetSelectedPoints().size(), 3u);
    // Of the four points the last was not selected, so together with the refused first one two
    // remain.
    editor->DeleteSelectedPoints();
    // The first point is refused; the others go; the selection ends empty.
    EXPECT_EQ(editor->GetPoints().size(), 2u);
    EXPECT_TRUE(editor->GetSelectedPoints().empty());
}

TEST_F(FunctionEditorFixture, DoubleAndShiftMoveEveryPointAndTheLoopIndexesFollow)
{
    Build("points-limit=\"8\"");
    editor->Clear(true);
    editor->AddPointAt(120, 60);
    editor->AddPointAt(320, 160);
    editor->AddPointAt(370, 100);
    ASSERT_EQ(editor->GetPoints().size(), 4u);
    // Doubling takes 4 points to 8, which just fits the limit. The second call would need 16, so
    // it changes nothing.
    editor->DoubleCurve();
    EXPECT_EQ(editor->GetPoints().size(), 8u);
    EXPECT_EQ(editor->GetPointsContainer().getNumChildComponents(), 16);
    editor->DoubleCurve();
    EXPECT_EQ(editor->GetPoints().size(), 8u);

    Build();
    editor->Clear(false);
    editor->AddPointAt(120, 120);
    editor->AddPointAt(420, 60);
    // 3.5 / 15 picks the item with index 3, so the grid has 4 columns and a shift of 1 moves by
    // 0.25. The point at 0.25 goes to 0.5. The one at 1.0 goes to 1.25 and wraps to 0.25, which
    // puts it first; its level 0.8 tells it apart.
    model.ChangeFromHost(kGridX, 3.5f / 15.0f);
    ASSERT_EQ(editor->GetGridStepsX(), 4);
    editor->SetSustainPoint(1);
    editor->Shift(1);
    const auto values = Values();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0].x, 0.25f, 1e-3f);
    EXPECT_NEAR(values[1].x, 0.5f, 1e-3f);
    // The point that was at 1.0 is first and still the sustain point.
    EXPECT_EQ(editor->GetSustainIndex(), 0);
    EXPECT_LT(values[0].y, values[1].y + 1.0f);
    EXPECT_NEAR(values[0].y, 0.8f, 1e-3f);
}

TEST_F(FunctionEditorFixture, LoopPinsMoveFromPointToPointWithinTheLoopRules)
{
    // Five points at x 20, 120, 220, 320 and 420; pins 14 pixels wide.
    const auto build = [&](const std::string& attributes)
    {
        Build("edge-continuity=\"false\" points-limit=\"8\" " + attributes);
        editor->Clear(true);
        for (const int x : {120, 220, 320})
            editor->AddPointAt(x, 120);
        editor->SetFunctionMode(2);
        editor->SetSustainPoint(2);
        editor->SetLoopStartPoint(1);
    };
    // The end pin stands left of its point, the start pin right of it.
    const auto drag = [&](int32_t kind, int x)
    {
        // The press must come first, since a drag moves only the pin that is grabbed. The position
        // is the pin's left edge: an end pin of 14 pixels meant for x 120 is dragged to 106.
        editor->OnPinPressed(kind);
        editor->OnPinDragged(kind, {kind == LooperPin::kEnd ? x - 14 : x, 0});
        editor->OnPinReleased(kind);
        return std::pair<int32_t, int32_t>(editor->GetLoopStartIndex(), editor->GetSustainIndex());
    };
    using Indexes = std::pair<int32_t, int32_t>;

    build("");
    ASSERT_EQ(editor->GetPoints().size(), 5u);
    ASSERT_EQ(editor->GetEndPin().getWidth(), 14);
    // Onto the loop start: one point after it. Onto the last point: the one
    // before it.
    EXPECT_EQ(drag(LooperPin::kEnd, 120), Indexes(1, 2));
    // Each drag goes on from the indexes the one before it left, so the order of these lines
    // counts.
    EXPECT_EQ(drag(LooperPin::kEnd, 420), Indexes(1, 3));
    // Halfway between two points the later one is taken; a pixel nearer the
    // earlier one takes that.
    EXPECT_EQ(drag(LooperPin::kEnd, 370), Indexes(1, 3));
    // Points 1 and 2 stand at 120 and 220, so the middle is 170: 169 takes point 1 and 171 takes
    // point 2.
    EXPECT_EQ(drag(LooperPin::kStart, 169), Indexes(1, 3));
    EXPECT_EQ(drag(LooperPin::kStart, 171), Indexes(2, 3));
    // The start pin stops one point before the loop end.
    EXPECT_EQ(drag(LooperPin::kStart, 420), Indexes(2, 3));
    // Only the pin pressed first moves, and only until it is released.
    editor->OnPinPressed(LooperPin::kStart);
    // This second press is ignored while the start pin is held, so dragging the end pin to 106
    // does nothing. After the release no pin is grabbed, which reads as -1, and dragging the start
    // pin has no effect either.
    editor->OnPinPressed(LooperPin::kEnd);
    editor->OnPinDragged(LooperPin::kEnd, {106, 0});
    editor->OnPinReleased(LooperPin::kStart);
    EXPECT_EQ(editor->GetGrabbedPin(), -1);
    editor->OnPinDragged(LooperPin::kStart, {20, 0});
    EXPECT_EQ(Indexes(editor->GetLoopStartIndex(), editor->GetSustainIndex()), Indexes(2, 3));

    build("loop-on-last-point=\"true\"");
    // Index 4 is the last point, which the end pin could not reach without this attribute.
    EXPECT_EQ(drag(LooperPin::kEnd, 420), Indexes(1, 4));
    // An empty loop: the start pin may reach the loop end, the end pin stays
    // on or after the loop start, and the loop end's write keeps it empty.
    build("support-empty-loop=\"true\"");
    EXPECT_EQ(drag(LooperPin::kStart, 220), Indexes(2, 2));
    EXPECT_EQ(drag(LooperPin::kEnd, 120), Indexes(2, 2));
}

TEST_F(FunctionEditorFixture, PointsFollowTheRenderScale)
{
    DeclarativeUI::RenderContext context;
    context.uiScale = 2.0f;
    xml =
        std::make_unique<Fragment>("<paramdata-functioneditor point-size=\"40\" segment-handle-size=\"30\">" +
                                   Params("") + "</paramdata-functioneditor>");
    editor = std::make_unique<RecordingFunctionEditor>(xml->Node(), "fn", shared, std::vector<std::string>{});
    editor->SetRenderContext(&context);
    editor->setBounds(0, 0, 440, 240);
    editor->UpdateAfterChildrenLoading();
    editor->UpdateChildrenBounds();
    editor->Clear(true);
    // Points of 80 pixels, handles of 60, a margin of half a point.
    ASSERT_EQ(editor->GetPoints().size(), 1u);
    EXPECT_EQ(editor->GetPoints()[0].point->getWidth(), 80);
    EXPECT_EQ(editor->GetPoints()[0].handle->getWidth(), 60);
    EXPECT_FLOAT_EQ(editor->margin, 40.0f);
    EXPECT_FLOAT_EQ(editor->GetPoints().margin, 40.0f);
    // Margins of 40 leave 360 x 160 pixels, so the default point (0.5, 0) stands at x 40 + 180 =
    // 220 and y 240 - 40 = 200. The pin width follows the drawable height: 0.07 * 160 = 11.2, cut
    // to 11.
    EXPECT_EQ(editor->GetPoints()[0].pixel, juce::Point<float>(220.0f, 200.0f));
    EXPECT_FLOAT_EQ(editor->GetPoints().snapThreshold.x, 360.0f / 64.0f);
    EXPECT_EQ(editor->GetStartPin().getWidth(), static_cast<int>(0.07f * 160.0f));
    // context ends with this test, before the editor in the fixture does, so it is detached first.
    editor->SetRenderContext(nullptr);
}

TEST_F(FunctionEditorFixture, TheMenuOffersTheFileBrowsersSaveAsAndTheDrawModesTheirPencil)
{
    const auto texts = [&]
    {
        std::vector<std::string> found;
        const juce::PopupMenu menu = editor->BuildEditorMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            found.push_back(it.getItem().text.toStdString());
        return found;
    };
    Build();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Reset", "Duplicate", "Horizontal Flip", "Vertical Flip"}));

    xml =
        std::make_unique<Fragment>("<paramdata-functioneditor>" + Params("") + "</paramdata-functioneditor>");
    editor = std::make_unique<RecordingFunctionEditor>(xml->Node(), "fn", shared, std::vector<std::string>{});
    MiniFileBrowser browser("files");
    // The browser is added before UpdateAfterChildrenLoading, so the editor can find it among its
    // children there.
    editor->addChildComponent(browser);
    editor->setBounds(0, 0, 440, 240);
    editor->UpdateAfterChildrenLoading();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Reset", "Duplicate", "Horizontal Flip", "Vertical Flip",
                                                 "Save as..."}));
    const juce::PopupMenu menu = editor->BuildEditorMenu();
    // The item carries its own action, so RunEditorMenuItem needs no case for it.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == "Save as...")
            EXPECT_TRUE(static_cast<bool>(it.getItem().action));

    // The draw modes show the pencil cursor, the plain mode the default one.
    constexpr uint32_t kDrawMode = 11;
    model.params[kDrawMode] = EnvelopeParam("Draw", 0.0f, {"off", "flat", "rise", "fall"});
    Build("", Params("") + R"(<multiple_params param="Draw" title="draw-mode"/>)");
    EXPECT_EQ(MakeDrawCursorImage().getBounds(), juce::Rectangle<int>(0, 0, 30, 30));
    model.ChangeFromHost(kDrawMode, 1.0f / 3.0f);
    EXPECT_TRUE(editor->getMouseCursor() == editor->GetDrawCursor());
    EXPECT_FALSE(editor->GetDrawCursor() == juce::MouseCursor(juce::MouseCursor::CopyingCursor));
    model.ChangeFromHost(kDrawMode, 0.0f);
    EXPECT_TRUE(editor->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
    editor->removeChildComponent(&browser);
}

TEST_F(FunctionEditorFixture, DraggingAHandleBendsTheSegmentAndWritesIt)
{
    Build("max-tension=\"10\"");
    editor->Clear(true);
    editor->AddPointAt(320, 60);
    BendableSegment& handle = *editor->GetPoints()[0].handle;
    editor->writes = 0;
    // The 25 asked for is beyond the limit of 10. The handle is held at 10, while the stored
    // tension comes from the 25: (1000 + 25) / 2000 = 0.5125, where a straight segment would have
    // 0.5.
    handle.SetCurvature(25.0f);
    editor->CurvatureChanged(0);
    editor->RefreshSegment(0);
    EXPECT_FLOAT_EQ(handle.GetCurvature(), 10.0f);
    EXPECT_FLOAT_EQ(editor->GetPoints()[0].tensionNorm, (1000.0f + 25.0f) / 2000.0f);
    EXPECT_EQ(editor->writes, 1);
    // With two points, index 2 wraps round to index 0.
    EXPECT_EQ(editor->GetPointPixelY(2), editor->GetPointPixelY(0));
}

// A vertical drag of 10 pixels up from a straight segment: ten times finer
// with the popup-menu click, the right button or Ctrl.
TEST_F(FunctionEditorFixture, HandlesBendFinerWithTheRightButtonOrCtrl)
{
    Build();
    editor->Clear(true);
    editor->AddPointAt(320, 60);
    BendableSegment& handle = *editor->GetPoints()[0].handle;
    // Each bend starts again from a straight segment, so the results can be compared. The last
    // argument of an event is the place of the press, which stays fixed while the mouse goes from
    // y 10 to y 0.
    const auto bend = [&](juce::ModifierKeys mods)
    {
        handle.SetCurvature(0.0f);
        handle.mouseDown(EnvelopeTesting::MouseAt(handle, 10.0f, 10.0f, mods, {10.0f, 10.0f}));
        handle.mouseDrag(EnvelopeTesting::MouseAt(handle, 10.0f, 0.0f, mods, {10.0f, 10.0f}));
        handle.mouseUp(EnvelopeTesting::MouseAt(handle, 10.0f, 0.0f, mods, {10.0f, 10.0f}));
        return handle.GetCurvature();
    };
    const float plain = bend({});
    const float right = bend(juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE(plain, 0.0f);
    EXPECT_LT(std::abs(right), std::abs(plain) / 5.0f);
    EXPECT_FLOAT_EQ(bend(juce::ModifierKeys::ctrlModifier), right);
}

// With snapping on, a click is taken to its grid line before the point
// takes its place: beyond a neighbour that lies between the two.
TEST_F(FunctionEditorFixture, AnAddedPointSnapsBeforeItTakesItsPlace)
{
    Build();
    editor->Clear(false);
    for (const int x : {100, 117, 300})
        editor->AddPointAt(x, 120);
    // Snapping is turned on after the three points are placed, so they stay off the grid lines.
    model.ChangeFromHost(kSnap, 1.0f);
    ASSERT_TRUE(editor->GetPoints().snapActive);
    // 16 columns of 25 pixels from 20: the line at 120 lies 4 pixels away.
    editor->AddPointAt(116, 120);
    std::vector<float> xs;
    for (const FunctionPoint& record : editor->GetPoints())
        xs.push_back(record.pixel.x);
    ASSERT_EQ(xs.size(), 4u);
    // The click at 116 lies before the neighbour at 117, its snapped place 120 after it. Placed by
    // the click, the new point would get index 1 and the order by x would break.
    EXPECT_NEAR(xs[1], 117.0f, 0.01f);
    EXPECT_NEAR(xs[2], 120.0f, 0.01f);
    EXPECT_EQ(editor->GetPressedPoint(), editor->GetPoints()[2].point.get());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST_F(FunctionEditorFixture, TheCurveIsSampledPerPixelOnlyWhereItBends)
{
    Build("edge-continuity=\"false\"");
    editor->Clear(false);
    editor->RebuildCurveIfDirty();
    // No point: a flat line across the middle, in upward y.
    ASSERT_EQ(editor->GetVertexCount(), 2);
    // Vertices are x, y pairs, so two of them are four floats. Upward y is counted from the bottom
    // edge: 240 - 120 = 120.
    const std::vector<float> flat(editor->GetVertexCache().begin(), editor->GetVertexCache().begin() + 4);
    EXPECT_EQ(flat, (std::vector<float>{20.0f, 120.0f, 420.0f, 120.0f}));
    EXPECT_EQ(editor->GetVertexCache().size(), 4u + 128u);
    editor->RebuildCurveIfDirty();
    EXPECT_FALSE(editor->IsCurveDirty());

    // One point at the top: a line along the top of the drawable area.
    editor->AddPointAt(200, 0);
    editor->RebuildCurveIfDirty();
    ASSERT_EQ(editor->GetVertexCount(), 2);
    // Pixel 0 lies above the drawable area, so the level is held at 1.0. That is 20 pixels from
    // the top, or 220 in upward y.
    EXPECT_EQ(editor->GetVertexCache()[1], 220.0f);

    // A straight segment costs two vertices, a bent one one per column.
    editor->Clear(true);
    editor->RebuildCurveIfDirty();
    const int32_t straight = editor->GetVertexCount();
    EXPECT_EQ(straight, 3);
    editor->GetPoints()[0].handle->SetCurvature(5.0f);
    editor->CurvatureChanged(0);
    editor->RefreshSegment(0);
    editor->RebuildCurveIfDirty();
    // The only segment of this curve spans the whole 400 pixels, so bending it gives 400 column
    // vertices and two more around them.
    EXPECT_EQ(editor->GetVertexCount(), 1 + 400 + 1);
}

TEST_F(FunctionEditorFixture, ThePlayheadFollowsTheSegmentAndWrapsIntoTheDrawableArea)
{
    model.params[7] = EnvelopeParam("Phase", 0.0f);
    // The parameter needs 32 named steps, so that a value of k / 31 selects step k.
    std::vector<std::string> steps;
    for (int i = 0; i < 32; ++i)
        steps.push_back(std::to_string(i));
    model.params[8] = EnvelopeParam("Next", 0.0f, steps);
    Build("", Params("") + R"(<multiple_params param="Phase" title="feedback-phase"/>)"
                           R"(<multiple_params param="Next" title="feedback-next-segment-index"/>)");
    editor->Clear(false);
    editor->AddPointAt(120, 220);
    editor->AddPointAt(320, 20);
    struct Case
    {
        float phase;
        float segment;
        bool valid;
        float centreX;
    };
    // The next-segment parameter has 32 steps.
    const float two = 2.0f / 31.0f;
    // Step k stands for the segment that ends at point k: step 1 runs from point 0 at 120 to point
    // 1 at 320, and a phase of 0.5 gives 220. Step 0 has no segment, so there is no marker.
    const std::vector<Case> cases{
        {0.5f, 0.0f, false, 0.0f},
        {0.5f, 1.0f / 31.0f, true, 220.0f},
        {0.0f, two, true, 320.0f},
        // From the last point toward the first one period on (x 520): at
        // 420 it is still on the right edge, at 470 it wraps back by 400.
        {0.5f, two, true, 420.0f},
        {0.75f, two, true, 70.0f},
    };
    for (const Case& c : cases)
    {
        model.ChangeFromHost(7, c.phase);
        model.ChangeFromHost(8, c.segment);
        const auto [rect, valid] = editor->GetFeedbackRect(1);
        EXPECT_EQ(valid, c.valid) << c.phase << " " << c.segment;
        if (valid)
        {
            EXPECT_NEAR(rect.getCentreX(), c.centreX, 0.5f) << c.phase << " " << c.segment;
        }
    }
    EXPECT_FLOAT_EQ(editor->FeedbackBandWidth(), 44.0f);
}

TEST_F(FunctionEditorFixture, TheSnapshotShowsGridCurveFillAndPoints)
{
    Build("grid-color=\"ff606060\" curve-color=\"ffff8020\"");
    // Four columns of 100 pixels put grid lines at 120, 220 and 320.
    model.ChangeFromHost(kGridX, 3.5f / 15.0f);
    editor->Clear(false);
    editor->AddPointAt(20, 220);
    editor->AddPointAt(170, 40);
    editor->AddPointAt(320, 160);
    editor->GetPoints()[1].handle->SetCurvature(4.0f);
    editor->CurvatureChanged(1);
    editor->RefreshSegment(1);
    const juce::Image image = EnvelopeTesting::Paint(*editor);
    // A grid column line at x = 120, the curve's colour on the segment to
    // the top point, fill under it, nothing above it.
    EXPECT_GT(image.getPixelAt(121, 200).getAlpha(), 0);
    // The straight segment from (20, 220) to (170, 40) has its middle at (95, 130). (95, 200) lies
    // below it, in the fill, and (60, 60) above it, where nothing is painted.
    const juce::Colour onCurve = image.getPixelAt(95, 130);
    EXPECT_GT(onCurve.getRed(), 200) << onCurve.toDisplayString(true);
    EXPECT_GT(image.getPixelAt(95, 200).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(60, 60).getAlpha(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST_F(FunctionEditorFixture, DraggingAPointMovesTheSelectionWithItAndShiftInvertsSnapping)
{
    Build();
    model.ChangeFromHost(kGridX, 3.5f / 15.0f);
    editor->Clear(false);
    editor->AddPointAt(120, 120);
    editor->AddPointAt(320, 120);
    DraggablePoint& first = *editor->GetPoints()[0].point;
    DraggablePoint& second = *editor->GetPoints()[1].point;
    const auto cmd = juce::ModifierKeys::commandModifier;
    // Cmd presses sent straight to the editor select both points. The plain press that follows
    // keeps the selection, or the second point would not move along.
    editor->PointPressed(first, 0, {}, EnvelopeTesting::MouseAt(first, 1, 1, cmd));
    editor->PointPressed(second, 1, {}, EnvelopeTesting::MouseAt(second, 1, 1, cmd));
    ASSERT_EQ(editor->GetSelectedPoints().size(), 2u);
    editor->writes = 0;

    // Snapping is off; Shift turns it on for this drag: 125 snaps to the
    // column at 120 (threshold 6.25 pixels), and the other selected point moves by the same offset.
    first.mouseDown(EnvelopeTesting::MouseAt(first, 20, 20, {}, {20, 20}));
    // Positions are within the point: pressed at 20 and dragged to 25 means 5 pixels to the right,
    // to 125.
    const juce::MouseEvent drag =
        EnvelopeTesting::MouseAt(first, 25, 20, juce::ModifierKeys::shiftModifier, {20, 20});
    first.mouseDrag(drag);
    EXPECT_TRUE(editor->GetPoints().snapActive);
    EXPECT_NEAR(editor->GetPoints()[0].pixel.x, 120.0f, 0.5f);
    EXPECT_NEAR(editor->GetPoints()[1].pixel.x, 320.0f, 0.5f);
    // The snapped point went back to 120, so 27 within it is 7 pixels from the press. Without
    // Shift snapping is off again, and both points move by 7.
    first.mouseDrag(EnvelopeTesting::MouseAt(first, 27, 20, {}, {20, 20}));
    EXPECT_FALSE(editor->GetPoints().snapActive);
    EXPECT_NEAR(editor->GetPoints()[0].pixel.x, 127.0f, 0.5f);
    EXPECT_NEAR(editor->GetPoints()[1].pixel.x, 327.0f, 0.5f);
    EXPECT_GE(editor->writes, 2);
    EXPECT_TRUE(editor->IsCurveDirty());
}

// A click on empty space adds a point that follows the mouse, filled with
// its role's colour until the release.
TEST_F(FunctionEditorFixture, AClickAddsAPointFilledWithItsRoleColourUntilTheRelease)
{
    // Four different colours, so the fill shows which attribute it came from.
    Build(R"(point-color="ff00ff00" selected-fill-point-color="ff0000ff" )"
          R"(unselected-fill-point-color="ff000000" point-specific-color="ffff00ff")");
    editor->Clear(false);
    editor->SetFunctionMode(1);
    const struct
    {
        juce::Point<float> at;
        uint32_t pressedFill;
        const char* what;
    } cases[] = {
        {{120.0f, 120.0f}, 0xFFFF00FFu, "the first point is the sustain point"},
        {{320.0f, 120.0f}, 0xFF00FF00u, "an ordinary point"},
    };
    for (const auto& c : cases)
    {
        editor->mouseDown(EnvelopeTesting::MouseAt(*editor, c.at.x, c.at.y, {}, c.at));
        DraggablePoint* added = editor->GetPressedPoint();
        ASSERT_NE(added, nullptr) << c.what;
        EXPECT_EQ(added->GetFillColour().getARGB(), c.pressedFill) << c.what;
        editor->mouseUp(EnvelopeTesting::MouseAt(*editor, c.at.x, c.at.y, {}, c.at));
        EXPECT_EQ(added->GetFillColour().getARGB(), 0xFF000000u) << c.what;
    }
    EXPECT_EQ(editor->GetPoints().size(), 2u);
}

// The draw modes: a click draws the column under the mouse as a step, a
// fast drag every column it passed.
TEST_F(FunctionEditorFixture, DrawModesStepTheColumnsTheMousePasses)
{
    // 16 columns; draw mode 1 of Off, Flat, Rise, Fall.
    model.params[9] = EnvelopeParam("DrawMode", 1.0f / 3.0f, {"Off", "Flat", "Rise", "Fall"});
    model.params[kGridX].value = 12.5f / 15.0f;
    Build("", Params("") + R"(<multiple_params param="DrawMode" title="draw-mode"/>)");
    editor->ParamChanged(9);
    editor->ParamChanged(kGridX);
    ASSERT_EQ(editor->GetDrawMode(), 1);
    ASSERT_EQ(editor->GetGridStepsX(), 16);
    editor->Clear(false);
    editor->AddPointAt(220, 220);
    ASSERT_EQ(editor->GetPoints().size(), 1u);

    // Column 3 at half height, over a single point at 0.
    const juce::Point<float> column3(20.0f + 3.5f * 25.0f, 120.0f);
    // The centre of column 3 is pixel 20 + 3.5 * 25 = 107.5. The single point at (0.5, 0) is
    // dropped, and its level 0 is held on both sides of the step from 3 / 16 to 4 / 16.
    editor->mouseDown(EnvelopeTesting::MouseAt(*editor, column3.x, column3.y, {}, column3));
    editor->mouseUp(EnvelopeTesting::MouseAt(*editor, column3.x, column3.y, {}, column3));
    const std::vector<juce::Point<float>> step{
        {0.1875f, 0.0f}, {0.1875f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.0f}};
    ASSERT_EQ(Values(), step);

    // From column 8 to column 12 in one move, at a quarter height.
    const juce::Point<float> column8(20.0f + 8.5f * 25.0f, 170.0f);
    editor->mouseDown(EnvelopeTesting::MouseAt(*editor, column8.x, column8.y, {}, column8));
    // The press drew column 8; this one event at column 12 must draw 9, 10, 11 and 12. The height
    // 170 is the level (220 - 170) / 200 = 0.25.
    editor->mouseDrag(EnvelopeTesting::MouseAt(*editor, 20.0f + 12.5f * 25.0f, 170.0f, {}, column8));
    editor->mouseUp(EnvelopeTesting::MouseAt(*editor, 20.0f + 12.5f * 25.0f, 170.0f, {}, column8));
    const std::vector<juce::Point<float>> values = Values();
    // Interpolates between the neighbours of x. The half-open test skips the two points of a jump,
    // which share one x, so nothing is divided by 0. Outside the points it gives -1, which matches
    // no expected level.
    const auto levelAt = [&values](float x)
    {
        for (size_t k = 1; k < values.size(); ++k)
            if (values[k - 1].x <= x && x < values[k].x)
                return values[k - 1].y + (values[k].y - values[k - 1].y) * (x - values[k - 1].x) /
                                             (values[k].x - values[k - 1].x);
        return -1.0f;
    };
    for (int column = 8; column <= 12; ++column)
        EXPECT_NEAR(levelAt((static_cast<float>(column) + 0.5f) / 16.0f), 0.25f, 1e-5f) << column;
    EXPECT_NEAR(levelAt(3.5f / 16.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(levelAt(6.0f / 16.0f), 0.0f, 1e-5f);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end(),
                               [](juce::Point<float> a, juce::Point<float> b) { return a.x < b.x; }));
}

// A drawn step reuses a point already at its place and level only at the
// start of the list; over fewer than two points it always adds four.
TEST_F(FunctionEditorFixture, AStepReusesAPointOnlyAtTheStartOfTheList)
{
    model.params[9] = EnvelopeParam("DrawMode", 1.0f / 3.0f, {"Off", "Flat", "Rise", "Fall"});
    model.params[kGridX].value = 12.5f / 15.0f;
    Build("", Params("") + R"(<multiple_params param="DrawMode" title="draw-mode"/>)");
    editor->ParamChanged(9);
    editor->ParamChanged(kGridX);
    struct Case
    {
        const char* what;
        std::vector<juce::Point<int>> before; // pixels
        std::vector<juce::Point<float>> after;
    };
    // First row: over one point the list is started again, so each edge gets two points of equal
    // level. Second row: the old level is 0.5 at both edges like the new one, which leaves one
    // wanted point per edge. At 0.1875 the existing point is not the first of the list, so a
    // second is added beside it; at 0.25 there was none. That makes 3 + 2 = 5.
    const std::vector<Case> cases = {
        {"one point at the level",
         {{220, 120}},
         {{0.1875f, 0.5f}, {0.1875f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}}},
        {"a point at the step's start after another",
         {{20, 220}, {95, 120}, {220, 120}},
         {{0.0f, 0.0f}, {0.1875f, 0.5f}, {0.1875f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        editor->Clear(false);
        for (const juce::Point<int> p : c.before)
            editor->AddPointAt(p.x, p.y);
        // Column 3 of 16 at half height.
        const juce::Point<float> column3(20.0f + 3.5f * 25.0f, 120.0f);
        editor->mouseDown(EnvelopeTesting::MouseAt(*editor, column3.x, column3.y, {}, column3));
        editor->mouseUp(EnvelopeTesting::MouseAt(*editor, column3.x, column3.y, {}, column3));
        const std::vector<juce::Point<float>> values = Values();
        ASSERT_EQ(values.size(), c.after.size());
        for (size_t k = 0; k < values.size(); ++k)
        {
            EXPECT_NEAR(values[k].x, c.after[k].x, 1e-5f) << k;
            EXPECT_NEAR(values[k].y, c.after[k].y, 1e-5f) << k;
        }
    }
}

// Records what the curve shader would be handed, in order.
class CurveUniformRecorder : public ICurveUniformSink
{
public:
    void SetUniform(const char* name, float value) override { Add(name, value); }
    void SetUniform(const char* name, int value) override { Add(name, static_cast<float>(value)); }
    // A colour keeps its four components. The overloads for single values store them as float, so
    // one kind of check serves ints as well.
    void SetUniform(const char* name, const std::array<float, 4>& value) override
    {
        names.emplace_back(name);
        values[name] = std::vector<float>(value.begin(), value.end());
    }
    // Gives the first component and throws for a name that was never set, so a missing uniform
    // fails the test.
    float Get(const std::string& name) const { return values.at(name).front(); }
    // Grows with each call and keeps the order, while values holds the latest value of a name.
    std::vector<std::string> names;
    std::map<std::string, std::vector<float>> values;

private:
    void Add(const char* name, float value)
    {
        names.emplace_back(name);
        values[name] = {value};
    }
};

TEST_F(FunctionEditorFixture, TheCurveShaderIsHandedTheDrawingsScaledValuesInOrder)
{
    model.params[7] = EnvelopeParam("Phase", 0.5f);
    std::vector<std::string> steps;
    for (int i = 0; i < 32; ++i)
        steps.push_back(std::to_string(i));
    model.params[8] = EnvelopeParam("Next", 0.0f, steps);
    model.params[9] = EnvelopeParam("Phase2", 0.5f);
    model.params[10] = EnvelopeParam("Next2", 0.0f, steps);
    const std::string feedback = R"(<multiple_params param="Phase" title="feedback-phase"/>)"
                                 R"(<multiple_params param="Next" title="feedback-next-segment-index"/>)";
    const std::string stereo =
        R"(<multiple_params param="Phase2" title="feedback-phase-additional"/>)"
        R"(<multiple_params param="Next2" title="feedback-next-segment-index-additional"/>)";
    // Makes a clock reading from seconds, so the test decides the time of each drawing and need
    // not wait.
    const auto at = [](double seconds)
    {
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds)));
    };

    struct Case
    {
        std::string attributes;
        bool stereoRoles;
        float scale;
        float thickness, glow, width, marginBottom;
        float type;
    };
    // With scale 0.25 the thickness 2.4 * 0.25 = 0.6 is raised to 1, the glow is 6 * 0.25 = 1.5
    // and the bottom margin 0.43 * 40 * 0.25 = 4.3. A feedback width of 8 becomes 2; one of 2
    // would be 0.5 and is raised to 1. Without that attribute the 44 does not scale.
    const Case cases[] = {
        // Scale 1: 2.4 and 6; a tenth of the 440-pixel width; 0.43 points.
        {"", false, 1.0f, 2.4f, 6.0f, 44.0f, 17.2f, 0.0f},
        // The line never thins below a pixel.
        {R"(feedback-width="8" feedback-type="hard-scanner")", false, 0.25f, 1.0f, 1.5f, 2.0f, 4.3f, 1.0f},
        {R"(feedback-width="2" feedback-type="vertical-bar")", false, 0.25f, 1.0f, 1.5f, 1.0f, 4.3f, 2.0f},
        // "point" markers go to the shader as the smooth scanner.
        {R"(feedback-type="point" stereo-feedback="true")", true, 2.0f, 4.8f, 12.0f, 44.0f, 34.4f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Build("curve-color=\"ffff0000\" feedback-color=\"80336699\" point-size=\"40\" " + c.attributes,
              Params("") + feedback + (c.stereoRoles ? stereo : ""));
        DeclarativeUI::RenderContext context;
        context.uiScale = c.scale;
        editor->SetRenderContext(&context);
        editor->Clear(false);
        editor->AddPointAt(120, 220);
        editor->AddPointAt(320, 20);
        // Step 0 gives the main channel no marker, while the second channel gets segment 1 at
        // phase 0.5.
        model.ChangeFromHost(8, 0.0f);
        model.ChangeFromHost(10, 1.0f / 31.0f);

        CurveUniformRecorder shader;
        SetFunctionTracerUniforms(shader, editor->ComputeCurveUniforms(at(100.0)));
        // Compared after the first call on a new recorder, because a further call would append the
        // names again.
        EXPECT_EQ(shader.names,
                  (std::vector<std::string>{"time", "looped", "thickness", "glow_size", "fill_under_curve",
                                            "alpha_fill", "bipolar", "color", "curve_feedback",
                                            "fill_feedback", "feedback_width", "feedback_x0", "feedback_x1",
                                            "feedback_color", "feedback_type", "stereo", "margin_bottom"}));
        EXPECT_FLOAT_EQ(shader.Get("time"), 0.0f) << "time starts at the first drawing";
        EXPECT_FLOAT_EQ(shader.Get("thickness"), c.thickness) << c.attributes;
        EXPECT_FLOAT_EQ(shader.Get("glow_size"), c.glow) << c.attributes;
        EXPECT_FLOAT_EQ(shader.Get("feedback_width"), c.width) << c.attributes;
        EXPECT_NEAR(shader.Get("margin_bottom"), c.marginBottom, 1e-4f) << c.attributes;
        EXPECT_FLOAT_EQ(shader.Get("feedback_type"), c.type) << c.attributes;
        EXPECT_FLOAT_EQ(shader.Get("looped"), 1.0f);
        EXPECT_FLOAT_EQ(shader.Get("fill_under_curve"), 1.0f);
        EXPECT_FLOAT_EQ(shader.Get("alpha_fill"), 1.0f);
        EXPECT_EQ(shader.values["color"], (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
        // Colours arrive as red, green, blue, alpha from 0 to 1, so 80336699 has its blue 99 at
        // index 2 and its alpha 80 at index 3.
        EXPECT_NEAR(shader.values["feedback_color"][2], 0x99 * 0.003921569f, 1e-6f);
        EXPECT_NEAR(shader.values["feedback_color"][3], 0x80 * 0.003921569f, 1e-6f);
        // No marker on the main channel: no feedback, x0 0; the second
        // channel counts only with stereo feedback.
        EXPECT_FLOAT_EQ(shader.Get("curve_feedback"), 0.0f);
        EXPECT_FLOAT_EQ(shader.Get("feedback_x0"), 0.0f);
        EXPECT_FLOAT_EQ(shader.Get("stereo"), c.stereoRoles ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(shader.Get("feedback_x1"), c.stereoRoles ? 220.0f : 0.0f) << c.attributes;

        // A marker on segment 1 halfway: x0 at its pixel centre, rounded
        // down; the running time adds the clock between drawings.
        model.ChangeFromHost(8, 1.0f / 31.0f);
        model.ChangeFromHost(kBipolar, 0.5f);
        SetFunctionTracerUniforms(shader, editor->ComputeCurveUniforms(at(100.25)));
        EXPECT_FLOAT_EQ(shader.Get("curve_feedback"), 1.0f);
        EXPECT_FLOAT_EQ(shader.Get("fill_feedback"), 1.0f);
        EXPECT_FLOAT_EQ(shader.Get("feedback_x0"), 220.0f);
        EXPECT_FLOAT_EQ(shader.Get("bipolar"), 1.0f);
        // Time is measured from the first drawing at 100.0: steps of 0.25 and 0.75 seconds add up
        // to 1.
        SetFunctionTracerUniforms(shader, editor->ComputeCurveUniforms(at(101.0)));
        EXPECT_NEAR(shader.Get("time"), 1.0f, 1e-6f);
        // context ends with this round of the loop while the editor lives on until the next Build,
        // so it is detached here. The bipolar value goes back to 0 because the cases share one
        // model.
        editor->SetRenderContext(nullptr);
        model.ChangeFromHost(kBipolar, 0.0f);
    }

    // Without edge continuity the curve is not looped.
    Build(R"(edge-continuity="false")", Params("") + feedback);
    CurveUniformRecorder shader;
    SetFunctionTracerUniforms(shader, editor->ComputeCurveUniforms(at(5.0)));
    EXPECT_FLOAT_EQ(shader.Get("looped"), 0.0f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
