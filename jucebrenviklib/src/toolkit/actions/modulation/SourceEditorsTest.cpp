/*
 * Builds slot and matrix source editors from view XML and checks them through a parameter model
 * whose values the tests set and read directly. The fixture creates the parameters and the XML; a
 * test then routes sources, hands the editor an owner and calls UpdateEditor, which lays out the
 * knobs from the current routings. Drags, hovers and timers are driven by calling the handlers
 * directly, so the order of calls in a test is the order of events under test. The drop target
 * tests add a destination component that registers with the editor and creates, withdraws or keeps
 * routings as a drag enters, leaves or drops.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DraggableModulationContainer.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationEditorTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SidechainDropZone.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace ModulationEditorTesting;

// Also the divisor of the source selectors: 0 selects no source and source s sits at (s + 1) / 6,
// so source 0 is 1/6 and source 5 is 1.0. The nb-src='6' written in the XML and the six colours
// below have to change together with it.
constexpr int kEditorSources = 6;
// One colour for each source, in index order. Tests recognise a source by it: 1 is 0xFF00C000, 3
// is 0xFFFFC000 and 4 is 0xFFC000FF.
constexpr const char* kEditorColours = "0xFFFF0000,0xFF00C000,0xFF2060FF,0xFFFFC000,0xFFC000FF,0xFF00C0C0";

// Slot ids: amount of slot j of destination d is 100 + 10d + j, its source
// selector 200 + 10d + j. Matrix cells (6 sources x 3 destinations):
// amounts from 400, sidechain selectors from 500, sidechain amounts from 600.
class SourceEditorsTest : public ModulationEditorRig
{
protected:
    // The parameters have to exist before a test builds its view, because the XML refers to them
    // by name, such as A100 or M400.
    SourceEditorsTest()
    {
        // Two destinations with six slots each, matching nb-dest='2' in BuildSlots: amounts 100 to
        // 105 and 110 to 115, selectors 200 to 205 and 210 to 215.
        AddSlotParams(2, 6, kEditorSources);
        const std::vector<std::string> selector = SourceSelector(kEditorSources);
        // 18 is 6 sources times 3 destinations. A cell's offset is source + 6 * destination, so
        // source 2 to destination 1 is cell 8: amount 408, sidechain selector 508 and sidechain
        // amount 608.
        for (uint32_t cell = 0; cell < 18; ++cell)
        {
            // Amounts rest at 0.5, the editors' kNoAmount, and selectors at 0, so a matrix starts
            // without routings or sidechains.
            model.params[400 + cell] = {"M" + std::to_string(400 + cell), {}, 0.5f, 0.5f, 0, {}};
            model.params[500 + cell] = {"SC" + std::to_string(500 + cell), selector, 0.0f, 0.0f, 0, {}};
            model.params[600 + cell] = {"SCA" + std::to_string(600 + cell), {}, 0.5f, 0.5f, 0, {}};
        }
        // These two stand for the current source and destination of the matrix editor. Both start
        // at 0, which leaves the editor free to open.
        model.params[700] = {"CurSrc", {}, 0.0f, 0.0f, 0, {}};
        model.params[701] = {"CurDest", {"None", "D1", "D2", "D3"}, 0.0f, 0.0f, 0, {}};
        model.params[800] = {"Target", {}, 0.3f, 0.0f, 0, {}};
    }

    // knobs amount knobs (and as many sidechain knobs when sidechains),
    // inside a background unless bare.
    static std::string Knobs(int knobs, bool sidechains)
    {
        std::string xml;
        // The titles count from 1 while GetAmountKnobs and GetSidechainKnobs index from 0: "E
        // Amount 1" is knob 0.
        for (int i = 1; i <= knobs; ++i)
        {
            // The knobs share position 0,0 and parameter A100 on purpose: the editor places them
            // and binds them to the amounts of the routings, so a knob that was not laid out shows
            // up at once in the position checks.
            xml += "<softknob title='E Amount " + std::to_string(i) +
                   "' x='0' y='0' w='60' h='60' param='A100' bg-color='0xFF000000'/>";
            if (sidechains)
                xml += "<softknob title='E Sidechain " + std::to_string(i) +
                       "' x='0' y='0' w='30' h='30' param='A100'/>";
        }
        return xml;
    }

    // Returns the error text of the build, empty on success, so tests compare it with "" before
    // they touch the editor. The extra XML comes after the editor element, as its sibling.
    std::string BuildSlots(int knobs, const std::string& attributes = "", bool background = true,
                           bool sidechains = false, const std::string& extra = "")
    {
        std::string children = Knobs(knobs, sidechains);
        if (background)
            children =
                "<smartcomponent title='E Background' x='0' y='0' w='380' h='280' bg-color='0xFF282828' "
                "border-thickness='2' border-color='0xFF808080' corner-size='6'>" +
                children + "</smartcomponent>";
        // src-limit='6' is added only when the caller gives none, since an XML element may not
        // carry the same attribute twice. Only the first amount and first selector of a
        // destination are declared; the editor counts the further slots from there, so A100 also
        // leads to 101 to 105.
        return Build("<source-editor-with-slots title='E' x='0' y='0' w='390' h='290' nb-src='6' nb-dest='2' "
                     "src-colors='" +
                     std::string(kEditorColours) + "' " + attributes +
                     (attributes.find("src-limit") == std::string::npos ? " src-limit='6'" : "") +
                     ">"
                     "<multiple_params param='A100' title='dest0-amount-first'/>"
                     "<multiple_params param='S200' title='dest0-src-first'/>"
                     "<multiple_params param='A110' title='dest1-amount-first'/>"
                     "<multiple_params param='S210' title='dest1-src-first'/>" +
                     children + "</source-editor-with-slots>" + extra);
    }

    // The caller passes the multiple_params elements, so a test decides which roles are declared.
    // A role left out has no cells: without first-sidechain, for example, there is nothing to
    // assign a sidechain to.
    std::string BuildMatrix(const std::string& params, int knobs = 4, const std::string& extra = "")
    {
        return Build(
            "<source-editor-with-matrix title='E' x='0' y='0' w='390' h='290' nb-src='6' nb-dest='3' "
            "src-colors='" +
            std::string(kEditorColours) + "'>" + params +
            "<smartcomponent title='E Background' x='0' y='0' w='380' h='280'>" + Knobs(knobs, true) +
            "</smartcomponent></source-editor-with-matrix>" + extra);
    }

    // Finds the component titled "E" anew on each call. Only valid after a successful build. The
    // default type serves what both editors share; tests that need CellId or the assign methods
    // name the derived class.
    template <typename T = SourceEditorBase> T& Editor()
    {
        auto* editor = dynamic_cast<T*>(builder->FindComponent("E"));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // Slot j of destination 0 routes source src.
    void Route(uint32_t slot, int src, float amount = 0.7f)
    {
        // Source 3 gives 4/6. The values are written straight into the model, so an editor that is
        // already open shows them only after its next UpdateEditor.
        model.params[200 + slot].value = static_cast<float>(src + 1) / kEditorSources;
        // The default 0.7 differs from both 0.5 (no amount) and 0.625 (the amount the editor
        // assigns), so a check can tell a routing made here from one made by a drag. Passing 0.5
        // leaves the slot free although it names a source.
        model.params[100 + slot].value = amount;
    }

    // Lists the positions of the visible knobs as "x,y x,y", relative to the knobs' parent. With a
    // background that is the background and not the editor, which is why the first knob reads
    // 10,10 even though the background itself starts at 15,15. Hidden knobs are left out, so the
    // text also checks how many are shown.
    std::string KnobPositions()
    {
        std::string text;
        for (SoftKnob* knob : Editor().GetAmountKnobs())
            if (knob->isVisible())
                text += (text.empty() ? "" : " ") + std::to_string(knob->getX()) + "," +
                        std::to_string(knob->getY());
        return text;
    }
};

// An invalid declaration has to come back as error text from the build. The rows go just past a
// bound: sources count from 0, so with six of them index 6 is the first one refused, and
// 'src-bipolar=1,6' fails on its second entry only.
TEST_F(SourceEditorsTest, ConstructionFaultsAreRefused)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    } cases[] = {
        {"src-colors='red'", "[SourceEditorBase] must define a color for each source through the attribute "
                             "src-colors(SourceEditorAttributes:21)"},
        {"src-tooltips='a,b'",
         "[SourceEditorBase] if defined, src-tooltips must declare a tooltip text for each "
         "source(SourceEditorAttributes:25)"},
        {"src-bipolar='1,6'", "[SourceEditorBase] source index 6 out of range(SourceEditorAttributes:38)"},
        {"src-displayed='7'", "[SourceEditorBase] source index 7 out of range"},
        {"max-knob-per-row='0'", "[SourceEditorBase] max-knob-per-row must be at least 1"},
        {"max-knob-per-row='256'", "attribute max-knob-per-row too big: 256 (max 255)"},
    };
    for (const Case& c : cases)
    {
        const std::string attributes = c.attributes;
        // A second src-colors would be a malformed element.
        const std::string error =
            attributes.rfind("src-colors", 0) == 0
                ? Build("<source-editor-with-slots title='E' nb-src='6' nb-dest='2' " + attributes + "/>")
                : BuildSlots(4, attributes);
        // Searches for a part of the text, since the build may put its own words around the
        // message. Rows that end in a bracketed tag check that tag as well, so they follow its
        // number.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << " gave " << error;
    }
    // Two things are wrong here, the missing nb-src and the single colour. The missing attribute
    // has to be the one reported: without the number of sources the colour list cannot be judged.
    EXPECT_NE(Build("<source-editor-with-slots title='E' nb-dest='2' src-colors='red'/>")
                  .find("Attribute (nb-src) required not defined"),
              std::string::npos);
}

// The colour, tooltip and bipolar slots change their source's entry and
// nothing for a source the lists do not hold.
TEST_F(SourceEditorsTest, SourceSlotsChangeOnlyTheSourcesOfTheirLists)
{
    ASSERT_EQ(BuildSlots(4), "");
    SourceEditorBase& editor = Editor();
    // Fetches the slot by name and calls it the way a connected signal would. The any_cast needs
    // the exact function type and throws for any other, so changing the slot's parameter types
    // breaks this test at run time, not when compiling.
    const auto colourSlot = [&editor](const std::string& text, int source)
    {
        SignalInfo info;
        ASSERT_TRUE(editor.GetSlot("SetSrcColor", info));
        boost::any_cast<std::function<void(const std::string&, int)>>(info.object)(text, source);
    };
    // A copy, taken before the first change, to compare with after the calls that must leave the
    // list alone.
    const std::vector<juce::Colour> before = editor.GetSrcColors();
    // A colour text of view XML, a mix among them.
    colourSlot("mix(0xFF000000,0xFFFFFFFF,0.5)", 1);
    EXPECT_EQ(editor.GetSrcColors()[1],
              juce::Colour(0xFF000000).interpolatedWith(juce::Colour(0xFFFFFFFF), 0.5f));
    // 5 is the last valid source; 6 and -1 below lie just outside the list on either side and must
    // neither write nor make it grow.
    colourSlot("0xFF112233", 5);
    EXPECT_EQ(editor.GetSrcColors()[5], juce::Colour(0xFF112233));
    for (const int source : {6, -1})
        colourSlot("0xFF445566", source);
    {
        Brenvik::testing::LogCapture log({"gui"}, kLogError);
        // The missing closing bracket makes the text unreadable as a colour: one error is logged
        // in "gui" and source 2 keeps the colour it had.
        colourSlot("mix(0xFF000000", 2);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_EQ(editor.GetSrcColors()[2], before[2]);
    EXPECT_EQ(editor.GetSrcColors().size(), before.size());

    SignalInfo info;
    ASSERT_TRUE(editor.GetSlot("SetSrcIsBipolar", info));
    const auto bipolar = boost::any_cast<std::function<void(int, int)>>(info.object);
    bipolar(3, 1);
    // Source 6 is past the list, so the call changes nothing and IsSrcBipolar answers false for it
    // instead of reading beyond the end.
    bipolar(6, 1);
    EXPECT_TRUE(editor.IsSrcBipolar(3));
    EXPECT_FALSE(editor.IsSrcBipolar(6));
}

// Checks the size of the editor and the place of its knobs for one and two rows. A row takes up to
// four knobs here. A short last row is centred under the full one: one knob starts at 10 + (240 -
// 60) / 2 = 100, two start at 10 + (240 - 120) / 2 = 70.
TEST_F(SourceEditorsTest, GridCentresAShortLastRow)
{
    struct Case
    {
        int routings;
        juce::Rectangle<int> bounds;
        const char* knobs;
    } cases[] = {
        // One row shrinks the editor to three columns: 3 x 60 + 2 x 10 + 2 x 15.
        {3, {5, 74, 230, 110}, "10,10 70,10 130,10"},
        // The fifth sits alone, half a step left of column 2; x clamps at 0.
        {5, {0, 74, 290, 170}, "10,10 70,10 130,10 190,10 100,70"},
        {6, {0, 74, 290, 170}, "10,10 70,10 130,10 190,10 70,70 130,70"},
    };
    ASSERT_EQ(BuildSlots(6), "");
    // The owner's centre is x = 120 and its bottom y = 90. An editor 230 wide starts at 120 - 115
    // = 5; one 290 wide would start at -25 and is held at 0.
    EditorTestOwner owner({100, 50, 40, 40});
    for (const Case& c : cases)
    {
        // Writes the six slots again for each case. Slots beyond the routings keep a source but
        // get 0.5, so this also checks that an amount of none hides the knob whatever the selector
        // says.
        for (uint32_t slot = 0; slot < 6; ++slot)
            Route(slot, static_cast<int>(slot), slot < static_cast<uint32_t>(c.routings) ? 0.7f : 0.5f);
        Editor().SetOwner(&owner);
        Editor().UpdateEditor();
        const juce::Rectangle<int> b = Editor().getBounds();
        EXPECT_EQ(b, c.bounds) << c.routings;
        EXPECT_EQ(KnobPositions(), c.knobs) << c.routings;
        EXPECT_TRUE(Editor().isVisible());
        // The background lies 15 pixels inside the editor on every side. Together with its own
        // padding of 10 this gives the heights: 60 + 20 + 30 = 110 for one row and 120 + 20 + 30 =
        // 170 for two.
        EXPECT_EQ(Editor().GetBackground()->getBounds(),
                  juce::Rectangle<int>(15, 15, b.getWidth() - 30, b.getHeight() - 30));
    }
    // The knobs take the routings' colours and amount parameters.
    const std::vector<SoftKnob*>& knobs = Editor().GetAmountKnobs();
    // The state is still that of the last case, six routings with source n in slot n, so knob 1
    // shows the colour of source 1 and knob 5 edits amount 105.
    EXPECT_EQ(knobs[1]->GetBackground().GetColour(), juce::Colour(0xFF00C000u));
    EXPECT_EQ(knobs[5]->GetParamIdFromIdx(0), 105);
    testing::SaveSnapshot(Editor().createComponentSnapshot(Editor().getLocalBounds()), "source-editor-six");
}

// With three routings the editor is 230 x 110. Its x is the owner's centre minus 115, held between
// 0 and 400 - 230 = 170: a centre of 20 gives 0, and a centre of 390 gives 170 instead of 275. Its
// y is the owner's bottom minus 16 when opened below, so that the background, 15 pixels further
// in, starts one pixel over that edge: 90 - 16 = 74.
TEST_F(SourceEditorsTest, EditorOpensNextToItsOwnerInsideTheParent)
{
    struct Case
    {
        juce::Rectangle<int> owner;
        juce::Point<int> position;
    } cases[] = {
        // Below the owner, the background one pixel over its bottom edge.
        {{100, 50, 40, 40}, {5, 74}},
        // Near the bottom: above it, the bottom edge one pixel below its top.
        {{100, 280, 40, 20}, {5, 280 - 110 + 1}},
        {{0, 50, 40, 40}, {0, 74}},
        {{380, 50, 20, 40}, {400 - 230, 74}},
    };
    ASSERT_EQ(BuildSlots(4), "");
    for (uint32_t slot = 0; slot < 3; ++slot)
        Route(slot, static_cast<int>(slot));
    for (const Case& c : cases)
    {
        EditorTestOwner owner(c.owner);
        Editor().SetOwner(&owner);
        Editor().UpdateEditor();
        EXPECT_EQ(Editor().getPosition(), c.position) << c.owner.toString();
    }
}

// Without a background the margin of 15 goes: 60 + 2 x 10 = 80 in both directions, x = 120 - 40 =
// 80 and y = 90 - 1 = 89, now with the editor's own edge one pixel over the owner.
TEST_F(SourceEditorsTest, EditorWithoutBackgroundHasNoMargin)
{
    ASSERT_EQ(BuildSlots(4, "", false, true), "");
    Route(0, 2);
    EditorTestOwner owner({100, 50, 40, 40});
    Editor().SetOwner(&owner);
    Editor().UpdateEditor();
    EXPECT_EQ(Editor().getBounds(), juce::Rectangle<int>(80, 89, 80, 80));
    // One drop zone for each of the four knobs, hidden or not. They are children of the editor
    // here because there is no background to hold them, and their names are built from the
    // editor's title.
    ASSERT_EQ(Editor().GetDropZones().size(), 4u);
    EXPECT_EQ(Editor().GetDropZones()[0]->getParentComponent(), &Editor());
    EXPECT_EQ(Editor().GetDropZones()[0]->getName(), "EDrop Amount 1");
}

TEST_F(SourceEditorsTest, NoRoutingHidesTheEditor)
{
    ASSERT_EQ(BuildSlots(4), "");
    EditorTestOwner owner({100, 50, 40, 40});
    Editor().SetOwner(&owner);
    // Shown first, so that the check below proves UpdateEditor hid it and does not pass just
    // because the editor had never been opened.
    Editor().setVisible(true);
    Editor().UpdateEditor();
    EXPECT_FALSE(Editor().isVisible());
}

// Pins the signals sent on entering and leaving a knob, with their order and arguments, because
// listeners outside the editor depend on both.
TEST_F(SourceEditorsTest, HoveringAKnobSignalsTheRouting)
{
    ASSERT_EQ(BuildSlots(4, "src-limit='4'"), "");
    Route(0, 1);
    // Source 5 lies above src-limit='4' but below nb-src. Its routing is still shown and reported
    // as EditedModAmountSrc 5; the limit only shortens the run of SrcAssignedToCurrentDst.
    Route(1, 5);
    EditorTestOwner owner({100, 50, 40, 40}, 0);
    Editor().SetOwner(&owner);
    Editor().UpdateEditor();

    std::vector<std::string> emitted;
    SourceEditorBase& editor = Editor();
    editor.SetOwner(&owner);
    SignalInfo info;
    // Connects after the first UpdateEditor, so what that call sent is not recorded. The assertion
    // inside the lambda leaves only the lambda, not the test.
    const auto record = [&](const char* name)
    {
        ASSERT_TRUE(editor.GetSignal(name, info));
        // The pointer form of any_cast gives null for another type instead of throwing. That lets
        // one helper try both signatures in turn, two ints first and then one.
        auto* signal = boost::any_cast<boost::signals2::signal<void(int, int)>*>(&info.object);
        if (signal != nullptr)
            (*signal)->connect(
                [&emitted, name](int a, int b) {
                    emitted.push_back(std::string(name) + " " + std::to_string(a) + "," + std::to_string(b));
                });
        auto* single = boost::any_cast<boost::signals2::signal<void(int)>*>(&info.object);
        if (single != nullptr)
            (*single)->connect([&emitted, name](int a)
                               { emitted.push_back(std::string(name) + " " + std::to_string(a)); });
    };
    for (const char* name : {"SrcAssignedToCurrentDst", "OneAmountIsHovered", "EditedModAmountId",
                             "EditedModAmountDestId", "EditedModAmountSrc"})
        record(name);

    const juce::MouseEvent e = SliderTesting::SliderTestEvent(*editor.GetAmountKnobs()[1], 1, 1, {}, 1);
    // Knob 1 shows slot 1 of destination 0, hence amount id 101.
    editor.onSmartComponentMouseEnter(editor.GetAmountKnobs()[1], e);
    // Assigned sources are those below src-limit (4), not below nb-src.
    EXPECT_EQ(emitted, (std::vector<std::string>{"SrcAssignedToCurrentDst 0,0", "SrcAssignedToCurrentDst 0,1",
                                                 "SrcAssignedToCurrentDst 0,2", "SrcAssignedToCurrentDst 0,3",
                                                 "OneAmountIsHovered 1", "EditedModAmountId 101,0",
                                                 "EditedModAmountDestId 1,0", "EditedModAmountSrc 5"}));
    // Cleared so that the next comparison sees only what leaving the knob sends.
    emitted.clear();
    editor.onSmartComponentMouseExit(editor.GetAmountKnobs()[1], e);
    // Leaving is completed by a timer. Calling it by hand spares the test the wait and needs no
    // message loop.
    editor.timerCallback(SourceEditorBase::kLeaveTimer);
    EXPECT_EQ(emitted, (std::vector<std::string>{"EditedModAmountDestId 0,0", "OneAmountIsHovered 0"}));
}

// Each knob shows its source's name and its amount under it, in the room
// "caption-height" adds to each row; outside a drag the pointer reaches
// what the pop-up covers everywhere but on its knobs, so that a control
// under the pop-up stays at hand.
TEST_F(SourceEditorsTest, KnobsShowTheirSourceAndAmountAndLetThePointerPassAroundThem)
{
    // Uses its own XML because the source name and value label of a knob are found by title: "E
    // Source 1" and "E Value 1" belong to "E Amount 1". Two sets are built and one routing is
    // made, so the second set has to stay hidden.
    std::string knobs;
    for (int i = 1; i <= 2; ++i)
    {
        const std::string n = std::to_string(i);
        knobs += "<softknob title='E Amount " + n +
                 "' x='0' y='0' w='60' h='60' param='A100'/>"
                 "<smartcomponent title='E Source " +
                 n +
                 "' x='0' y='0' w='10' h='10'/>"
                 "<param-label title='E Value " +
                 n + "' x='0' y='0' w='10' h='10' param='A100' min-val='-100' max-val='100' unit='%'/>";
    }
    ASSERT_EQ(
        Build("<source-editor-with-slots title='E' x='0' y='0' w='390' h='290' nb-src='6' nb-dest='2' "
              "src-limit='2' caption-height='20' src-tooltips='Fn 1,Fn 2,Vel,Key,Wheel,Env' src-colors='" +
              std::string(kEditorColours) +
              "'><multiple_params param='A100' title='dest0-amount-first'/>"
              "<multiple_params param='S200' title='dest0-src-first'/>"
              "<multiple_params param='A110' title='dest1-amount-first'/>"
              "<multiple_params param='S210' title='dest1-src-first'/>"
              "<smartcomponent title='E Background' x='0' y='0' w='380' h='280'>" +
              knobs + "</smartcomponent></source-editor-with-slots>"),
        "");
    // Source 4 takes the fifth tooltip, "Wheel". On the label's scale from -100 to 100, an amount
    // of 0.75 is 0.75 x 200 - 100 = 50.
    Route(0, 4, 0.75f);
    EditorTestOwner owner({100, 50, 40, 40});
    Editor().SetOwner(&owner);
    Editor().UpdateEditor();
    DeclarativeUI::SmartComponent& background = *Editor().GetBackground();
    // One knob: 2 x 10 of margin, 2 x 0 of gap, the knob and its caption.
    EXPECT_EQ(background.getHeight(), 20 + 60 + 20);
    SoftKnob& knob = *Editor().GetAmountKnobs()[0];
    DeclarativeUI::SmartComponent* source = builder->FindComponent("E Source 1");
    DeclarativeUI::SmartComponent* value = builder->FindComponent("E Value 1");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(source->isVisible());
    EXPECT_EQ(source->GetText(), "Wheel");
    EXPECT_EQ(value->GetText(), "50 %");
    // The 20 pixels of caption-height are shared equally: the name takes the upper 10 right under
    // the knob, the value the lower 10, both as wide as the knob.
    EXPECT_EQ(source->getBounds(), juce::Rectangle<int>(knob.getX(), knob.getBottom(), 60, 10));
    EXPECT_EQ(value->getBounds(), juce::Rectangle<int>(knob.getX(), knob.getBottom() + 10, 60, 10));
    EXPECT_FALSE(builder->FindComponent("E Source 2")->isVisible());
    // The caption follows the amount, wherever it is changed.
    model.ChangeFromHost(100, 0.25f);
    // 0.25 x 200 - 100 = -50. There is no UpdateEditor in between, so the label has to follow the
    // parameter by itself.
    EXPECT_EQ(value->GetText(), "-50 %");

    // getComponentAt gives the deepest visible component that accepts the point, and null when the
    // editor itself lets it pass. Null therefore means that a click would reach whatever lies
    // beneath.
    const auto hit = [&](juce::Point<int> at) { return Editor().getComponentAt(at); };
    // The points are converted to the editor's coordinates, since the knob, the background and the
    // caption each count from their own corner.
    const juce::Point<int> onKnob = Editor().getLocalPoint(&knob, knob.getLocalBounds().getCentre());
    const juce::Point<int> onBackground = Editor().getLocalPoint(&background, juce::Point<int>(3, 3));
    const juce::Point<int> onCaption = Editor().getLocalPoint(source, juce::Point<int>(5, 5));
    EXPECT_EQ(hit(onKnob), &knob);
    EXPECT_EQ(hit(onBackground), nullptr);
    EXPECT_EQ(hit(onCaption), nullptr);
    // A dragged source is dropped on the pop-up itself too.
    Editor().SetDragInProgress(true);
    Editor().UpdateEditor();
    EXPECT_EQ(hit(onBackground), &background);
    Editor().SetDragInProgress(false);
    // The hit area depends on the drag flag in both directions; were it left on after a drag, the
    // pop-up would go on blocking the controls it covers.
    Editor().UpdateEditor();
    EXPECT_EQ(hit(onBackground), nullptr);
}

// A slot counts as free when its amount is 0.5, whatever source its selector names. Assigning
// picks the lowest free slot, writes amount and selector, and returns the id of the amount.
// Removing writes 0.5 and selector 0.
TEST_F(SourceEditorsTest, SlotEditorAssignsTheFirstFreeSlot)
{
    ASSERT_EQ(BuildSlots(6), "");
    SourceEditorWithSlots& editor = Editor<SourceEditorWithSlots>();
    Route(0, 1);
    // Slot 1 holds a source at no amount: it is free.
    model.params[201].value = 3.0f / kEditorSources;
    EXPECT_EQ(editor.AssignSrc(4, 0), 101);
    // 0.625 is a quarter of the way from none (0.5) to full (1.0), enough for a new routing to be
    // heard and seen at once.
    EXPECT_FLOAT_EQ(model.params[101].value, 0.625f);
    EXPECT_FLOAT_EQ(model.params[201].value, 5.0f / kEditorSources);
    editor.RemoveModulation(101);
    EXPECT_FLOAT_EQ(model.params[101].value, 0.5f);
    EXPECT_FLOAT_EQ(model.params[201].value, 0.0f);

    for (uint32_t slot = 0; slot < 6; ++slot)
        Route(slot, static_cast<int>(slot));
    // Forgets the calls made so far, so that the loop below looks only at those of the refused
    // assignment.
    model.calls.clear();
    EXPECT_FALSE(editor.AssignSrc(4, 0).has_value());
    // rfind with position 0 tests whether the text starts with "set". With no slot free, the
    // editor may read parameters but must not write one, or it would overwrite a routing in use.
    for (const std::string& call : model.calls)
        EXPECT_NE(call.rfind("set", 0), 0u) << call;
}

// Adds a destination "D" for the editor "E", bound to destination 0. It holds a knob that displays
// the modulation, with A100 as its first amount. Destination and editor find each other by name
// while the view is built.
class DropTargetTest : public SourceEditorsTest
{
protected:
    std::string BuildWithTarget(const std::string& editorAttributes = "")
    {
        return BuildSlots(
            6, editorAttributes, true, true,
            "<modulation_drag_dest title='D' x='100' y='50' w='40' h='40' source-editor-name='E' "
            "dest-index='0'><softknob title='K' x='0' y='0' w='40' h='40' param='Target' "
            "type='modulation'><multiple_params param='A100' title='mod-amount'/></softknob>"
            "</modulation_drag_dest>");
    }
    ModulationDragDestComponent& Target()
    {
        auto* target = dynamic_cast<ModulationDragDestComponent*>(builder->FindComponent("D"));
        EXPECT_NE(target, nullptr);
        return *target;
    }
};

// While a source is dragged every destination shows that it takes it: an
// outline around it, gone when the drag ends; other drags show nothing.
TEST_F(DropTargetTest, ADraggedSourceOutlinesEveryDropTarget)
{
    ASSERT_EQ(
        BuildSlots(6, "", true, true,
                   "<draggable_modulation_container title='C' x='0' y='0' w='300' h='200'>"
                   "<modulation_drag_dest title='D' x='100' y='50' w='40' h='40' source-editor-name='E' "
                   "dest-index='0' drop-highlight-color='0xFFFF0000'><softknob title='K' x='0' y='0' w='40' "
                   "h='40' param='Target' type='modulation'><multiple_params param='A100' "
                   "title='mod-amount'/></softknob></modulation_drag_dest></draggable_modulation_container>"),
        "");
    auto* container = dynamic_cast<DraggableModulationContainer*>(builder->FindComponent("C"));
    ASSERT_NE(container, nullptr);
    ModulationDragDestComponent& target = Target();
    // Draws the target and reads a pixel at its left edge, halfway down, where only the outline
    // can be red. The limits leave room for blending at the edge.
    const auto outlined = [&target]
    {
        const juce::Image shot = target.createComponentSnapshot(target.getLocalBounds());
        return shot.getPixelAt(1, 20).getRed() > 200 && shot.getPixelAt(1, 20).getGreen() < 60;
    };
    EXPECT_FALSE(outlined());
    EditorTestDragSource source(3);
    container->dragOperationStarted(EditorTestDragOf(source));
    EXPECT_TRUE(target.IsDropHighlighted());
    EXPECT_TRUE(outlined());
    container->dragOperationEnded(EditorTestDragOf(source));
    EXPECT_FALSE(target.IsDropHighlighted());
    EXPECT_FALSE(outlined());

    // A plain component is not a modulation source, so starting to drag it must leave the target
    // without its outline.
    juce::Component other;
    container->dragOperationStarted(EditorTestDragOf(other));
    EXPECT_FALSE(target.IsDropHighlighted());
}

// Follows one drag twice. Entering the destination writes the routing at once and remembers it as
// pending; leaving takes back exactly that one; dropping only clears the pending mark, so the
// parameters stay as entering wrote them.
TEST_F(DropTargetTest, DragCreatesTheRoutingLeavingUndoesItDroppingKeepsIt)
{
    ASSERT_EQ(BuildWithTarget(), "");
    // Checked first: had the destination not registered while the view was built, the checks below
    // would miss for a reason that has nothing to do with dragging.
    ASSERT_EQ(Editor().GetDropTargets(0).size(), 1u);
    ASSERT_EQ(Target().GetDisplays().size(), 1u);
    Route(0, 1);
    EditorTestDragSource source(3);

    Target().itemDragEnter(EditorTestDragOf(source));
    // Slot 0 is taken by source 1, so source 3 goes to slot 1: amount 101, and selector 201 at (3
    // + 1) / 6.
    EXPECT_FLOAT_EQ(model.params[101].value, 0.625f);
    EXPECT_FLOAT_EQ(model.params[201].value, 4.0f / kEditorSources);
    EXPECT_EQ(Editor().GetPendingAssignment(), 101);
    EXPECT_TRUE(Editor().isVisible());
    // The routing without a sidechain offers its drop zone in the dragged
    // source's colour; the new routing offers none.
    EXPECT_TRUE(Editor().GetDropZones()[0]->isVisible());
    EXPECT_FALSE(Editor().GetDropZones()[1]->isVisible());
    EXPECT_EQ(Editor().GetDropZones()[0]->GetInner().GetBorder().GetColour(), juce::Colour(0xFFFFC000u));
    testing::SaveSnapshot(Editor().createComponentSnapshot(Editor().getLocalBounds()), "source-editor-drag");

    Target().itemDragExit(EditorTestDragOf(source));
    EXPECT_FLOAT_EQ(model.params[101].value, 0.5f);
    EXPECT_FALSE(Editor().GetPendingAssignment().has_value());
    // Closed, although source 1 is still routed: the drag opened the editor, and leaving for
    // somewhere other than the editor ends that.
    EXPECT_FALSE(Editor().isVisible());

    Target().itemDragEnter(EditorTestDragOf(source));
    Target().itemDropped(EditorTestDragOf(source));
    EXPECT_FLOAT_EQ(model.params[101].value, 0.625f);
    EXPECT_FALSE(Editor().IsDragInProgress());
    EXPECT_FALSE(Editor().GetPendingAssignment().has_value());
}

// A source that already reaches the destination gets no second slot. Nothing is pending then, and
// that is what protects the user's own routing: leaving undoes only a pending assignment, so
// amount 100 keeps its 0.7.
TEST_F(DropTargetTest, DragOfARoutedSourceCreatesNothing)
{
    ASSERT_EQ(BuildWithTarget(), "");
    Route(0, 3);
    EditorTestDragSource source(3);
    Target().itemDragEnter(EditorTestDragOf(source));
    EXPECT_FALSE(Editor().GetPendingAssignment().has_value());
    EXPECT_FLOAT_EQ(model.params[101].value, 0.5f);
    EXPECT_TRUE(Editor().isVisible());
    Target().itemDragExit(EditorTestDragOf(source));
    EXPECT_FLOAT_EQ(model.params[100].value, 0.7f);
}

// Moving from the destination into the editor withdraws the pending routing, just as leaving does,
// but keeps the editor open so that the source can be dropped on the zone of an existing routing.
TEST_F(DropTargetTest, DragIntoTheEditorKeepsItOpenForTheDropZones)
{
    ASSERT_EQ(BuildWithTarget(), "");
    Route(0, 1);
    EditorTestDragSource source(3);
    Target().itemDragEnter(EditorTestDragOf(source));
    // Has to be set before itemDragExit, which looks at what the drag is over to tell a move into
    // the editor from a real departure.
    source.over = &Editor();
    Target().itemDragExit(EditorTestDragOf(source));
    EXPECT_FLOAT_EQ(model.params[101].value, 0.5f);
    EXPECT_TRUE(Editor().IsDragOverEditor());
    EXPECT_TRUE(Editor().isVisible());
    // The first routing stays where it was, its zone under the drag.
    EXPECT_TRUE(Editor().GetDropZones()[0]->isVisible());
    EXPECT_FALSE(Editor().GetAmountKnobs()[1]->isVisible());
    // A drop on the editor beside the zones routes nothing and just ends the drag, which takes the
    // zones away.
    Editor().itemDropped(EditorTestDragOf(source));
    EXPECT_FALSE(Editor().GetDropZones()[0]->isVisible());
    EXPECT_FALSE(Editor().IsDragOverEditor());
}

// Resting on a knob previews its routing on the destination's own display, with the colour and
// polarity of its source. The preview waits for the hover timer, called by hand here, but leaving
// resets it at once, without a timer.
TEST_F(DropTargetTest, HoveredKnobShowsOnTheDestinationAndLeavingResetsIt)
{
    ASSERT_EQ(BuildWithTarget("src-bipolar='1'"), "");
    Route(0, 1);
    // The real destination is the owner here, not a test owner, because the preview goes to the
    // displays that this destination holds.
    Editor().SetOwner(&Target());
    Editor().UpdateEditor();
    SoftKnob* knob = Editor().GetAmountKnobs()[0];
    const juce::MouseEvent e = SliderTesting::SliderTestEvent(*knob, 1, 1, {}, 1);
    Editor().onSmartComponentMouseEnter(knob, e);
    Editor().timerCallback(SourceEditorBase::kKnobHoverTimer);
    WithModulationDisplay& display = *Target().GetDisplays()[0];
    EXPECT_TRUE(display.IsInAssignMode());
    EXPECT_EQ(display.GetModColour(), juce::Colour(0xFF00C000u));
    EXPECT_TRUE(display.IsAmountBipolar());
    Editor().onSmartComponentMouseExit(knob, e);
    EXPECT_FALSE(display.IsInAssignMode());
}

// A wrong editor name does not fail the build: the view still works, the destination has no
// editor, and a single warning is logged.
TEST_F(DropTargetTest, AnUnknownSourceEditorIsLoggedAndNothingRegisters)
{
    // Created before the build, because the lookup happens during it and a later capture would
    // miss the line.
    Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    ASSERT_EQ(BuildSlots(6, "", true, true,
                         "<modulation_drag_dest title='D' x='100' y='50' w='40' h='40' "
                         "source-editor-name='Nobody' dest-index='0'><softknob title='K' x='0' y='0' w='40' "
                         "h='40' param='Target' type='modulation'><multiple_params param='A100' "
                         "title='mod-amount'/></softknob></modulation_drag_dest>"),
              "");
    // Keeps only the lines about the lookup, so that other warnings in "gui" do not disturb the
    // count.
    std::vector<Brenvik::testing::LogCapture::Entry> found;
    for (const std::string& line : log.Lines())
        if (line.find("[ModulationDragDest] Source Editor Component not found in the map") !=
            std::string::npos)
            found.push_back(Brenvik::testing::LogCapture::Split(line));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].category, "gui");
    EXPECT_EQ(found[0].level, "warning");
    // The line names the operation that looked the editor up.
    EXPECT_NE(found[0].text.find("[InitSourceEditorRef] [ModulationDragDest]"), std::string::npos)
        << found[0].text;
    EXPECT_EQ(Target().GetSourceEditor(), nullptr);
    EXPECT_TRUE(Editor().GetDropTargets(0).empty());
}

// The editor holds its destinations without owning them, so a destination has to take itself off
// the list when destroyed.
TEST_F(DropTargetTest, DestroyedDropTargetLeavesTheRegistry)
{
    ASSERT_EQ(BuildWithTarget(), "");
    ASSERT_EQ(Editor().GetDropTargets(0).size(), 1u);
    std::unique_ptr<DeclarativeUI::SmartComponent> target(root.RemoveChild("D", false).release());
    ASSERT_NE(target, nullptr);
    target.reset();
    EXPECT_TRUE(Editor().GetDropTargets(0).empty());
    // Must run through without touching the destroyed destination; an entry left behind would be
    // followed here.
    Editor().UpdateDropTargets(0, 1, 101);
}

// Takes the editor through opening and closing with an owner whose hovered state the test
// controls. Both timers look at that state again when they fire, so a state that has changed in
// the meantime wins over the one that started them.
TEST_F(DropTargetTest, OpensAfterTheDelayOnlyWhileHovered)
{
    ASSERT_EQ(BuildWithTarget(), "");
    Route(0, 1);
    EditorTestOwner owner({100, 50, 40, 40});
    Editor().TakeForOwnerOnHover(owner);
    EXPECT_TRUE(Editor().isTimerRunning(IModulationEditor::kOpenTimer));
    // A quick pass opens nothing.
    Editor().timerCallback(IModulationEditor::kOpenTimer);
    EXPECT_FALSE(Editor().isVisible());
    owner.hovered = true;
    Editor().TakeForOwnerOnHover(owner);
    Editor().timerCallback(IModulationEditor::kOpenTimer);
    EXPECT_TRUE(Editor().isVisible());
    EXPECT_FALSE(Editor().isTimerRunning(IModulationEditor::kOpenTimer));

    // Leaving straight onto the owner keeps it; elsewhere closes it 50 ms later.
    // The close waits while the screen's pointer lies between the owner and
    // the editor: the suite runs on a display of its own, whose pointer no
    // other test moves there.
    const juce::MouseEvent onOwner =
        SliderTesting::SliderTestEvent(Editor(), 20 - Editor().getX() + 100, 60 - Editor().getY(), {}, 1);
    // The event's position is relative to the editor. Taking off the editor's own position makes
    // it the point 120,60 of the parent, which lies in the owner's area from 100,50 to 140,90.
    Editor().OnMouseExitGroup(onOwner);
    EXPECT_FALSE(Editor().isTimerRunning(IModulationEditor::kCloseTimer));
    const juce::MouseEvent away = SliderTesting::SliderTestEvent(Editor(), -50, -50, {}, 2);
    Editor().OnMouseExitGroup(away);
    EXPECT_TRUE(Editor().isTimerRunning(IModulationEditor::kCloseTimer));
    Editor().timerCallback(IModulationEditor::kCloseTimer);
    EXPECT_TRUE(Editor().isVisible()) << "the owner is still hovered";
    owner.hovered = false;
    Editor().timerCallback(IModulationEditor::kCloseTimer);
    EXPECT_FALSE(Editor().isVisible());
}

// Source 2 is assigned before source 0, yet the routings come back ordered by source, because the
// matrix is read cell by cell and keeps no order of assignment.
TEST_F(SourceEditorsTest, MatrixReadsRoutingsWithSidechains)
{
    const std::string params = "<multiple_params param='M400' title='first-amount'/>"
                               "<multiple_params param='SC500' title='first-sidechain'/>"
                               "<multiple_params param='SCA600' title='first-sidechain-amount'/>";
    ASSERT_EQ(BuildMatrix(params), "");
    auto& editor = Editor<SourceEditorWithMatrix>();
    EXPECT_EQ(editor.CellId(SourceEditorWithMatrix::kFirstAmount, 2, 1), 400 + 2 + 6);
    // Source 2 to destination 1, scaled by source 4.
    EXPECT_EQ(editor.AssignSrc(2, 1), 408);
    // Assigning a sidechain returns the id of its selector, 508, and sets the amount in the
    // matching cell, 608, to 0.75.
    EXPECT_EQ(editor.AssignSidechain(2, 1, 4, std::nullopt), 508);
    EXPECT_FLOAT_EQ(model.params[608].value, 0.75f);
    EXPECT_EQ(editor.AssignSrc(0, 1), 406);
    const std::vector<SourceEditorBase::ModulationInfo> routings = editor.GetModulationsForDest(1);
    ASSERT_EQ(routings.size(), 2u);
    EXPECT_EQ(routings[0].src, 0);
    EXPECT_FALSE(routings[0].sidechain.has_value());
    EXPECT_EQ(routings[1].src, 2);
    ASSERT_TRUE(routings[1].sidechain.has_value());
    EXPECT_EQ(routings[1].sidechain->src, 4);
    EXPECT_EQ(routings[1].sidechain->amountParamId, 608);
    // Undeclared activation: present, -1.
    EXPECT_EQ(routings[1].activatedParamId, -1);

    // A row with a sidechain gets a band under it: 60 + 30 high.
    EditorTestOwner owner({100, 50, 40, 40}, 1);
    editor.SetOwner(&owner);
    // Source 0 sits in column 0 and source 2 in column 1. The sidechain knob, 30 wide, is centred
    // under its amount knob: 70 + (60 - 30) / 2 = 85, at y = 10 + 60 = 70. Column 0 has no
    // sidechain and shows no small knob.
    editor.UpdateEditor();
    EXPECT_EQ(editor.GetBackground()->getHeight(), 20 + 60 + 30);
    EXPECT_TRUE(editor.GetSidechainKnobs()[1]->isVisible());
    EXPECT_EQ(editor.GetSidechainKnobs()[1]->getBounds(), juce::Rectangle<int>(70 + 15, 10 + 60, 30, 30));
    EXPECT_FALSE(editor.GetSidechainKnobs()[0]->isVisible());
    testing::SaveSnapshot(editor.createComponentSnapshot(editor.getLocalBounds()), "source-editor-sidechain");

    // Amount back to none: the sidechain goes with it.
    editor.RemoveModulation(408);
    editor.CleanUpSidechain(2, 1, std::nullopt);
    EXPECT_FLOAT_EQ(model.params[508].value, 0.0f);

    // 6 and 3 are the first indices out of range. The check matters because the plain sum would
    // name another cell: source 6 of destination 0 would be 406, which belongs to source 0 of
    // destination 1.
    Brenvik::testing::LogCapture log({"param"}, kLogError);
    EXPECT_EQ(editor.CellId(SourceEditorWithMatrix::kFirstAmount, 6, 0), -1);
    EXPECT_EQ(editor.CellId(SourceEditorWithMatrix::kFirstAmount, 0, 3), -1);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("SourceEditorWithMatrix: out of range src index."), std::string::npos);
    EXPECT_NE(log.Lines()[1].find("SourceEditorWithMatrix: out of range dest index."), std::string::npos);
}

// Either of the two parameters is enough to keep the editor closed. A change away from 0 closes an
// open editor at once, without UpdateEditor, and UpdateEditor cannot open it again until both are
// back at 0.
TEST_F(SourceEditorsTest, MatrixStaysClosedWhileASourceOrDestinationIsCurrent)
{
    const std::string params = "<multiple_params param='M400' title='first-amount'/>"
                               "<multiple_params param='CurSrc' title='current-mod-src'/>"
                               "<multiple_params param='CurDest' title='current-mod-dest'/>";
    ASSERT_EQ(BuildMatrix(params), "");
    auto& editor = Editor<SourceEditorWithMatrix>();
    EXPECT_EQ(editor.GetNbDest(), 3u);
    // Cell 400 routes source 0 to destination 0. Without a routing the editor would be hidden
    // anyway and the checks below would prove nothing.
    model.params[400].value = 0.7f;
    EditorTestOwner owner({100, 50, 40, 40}, 0);
    editor.SetOwner(&owner);
    editor.UpdateEditor();
    ASSERT_TRUE(editor.isVisible());

    // Goes through ChangeFromHost and not straight into the model, because the editor has to be
    // told of the change to close by itself.
    model.ChangeFromHost(700, 0.4f);
    EXPECT_FALSE(editor.isVisible());
    editor.UpdateEditor();
    EXPECT_FALSE(editor.isVisible());
    model.ChangeFromHost(701, 1.0f);
    model.ChangeFromHost(700, 0.0f);
    editor.UpdateEditor();
    EXPECT_FALSE(editor.isVisible()) << "the destination is still current";
    model.ChangeFromHost(701, 0.0f);
    editor.UpdateEditor();
    EXPECT_TRUE(editor.isVisible());

    // first-amount is the one role the matrix cannot do without: the ids of its amounts are
    // counted from it, so the build is refused.
    EXPECT_NE(BuildMatrix("<multiple_params param='CurSrc' title='current-mod-src'/>")
                  .find("E: Missing required parameter ."),
              std::string::npos);
}

// Dropping a source on the zone of a routing makes it that routing's sidechain. As with the
// destination, entering writes it as pending, leaving clears it and dropping keeps it.
TEST_F(SourceEditorsTest, SidechainZoneRoutesWhileHeldAndKeepsItOnDrop)
{
    const std::string params = "<multiple_params param='M400' title='first-amount'/>"
                               "<multiple_params param='SC500' title='first-sidechain'/>"
                               "<multiple_params param='SCA600' title='first-sidechain-amount'/>";
    ASSERT_EQ(
        BuildMatrix(params, 4,
                    "<modulation_drag_dest title='D' x='100' y='50' w='40' h='40' source-editor-name='E' "
                    "dest-index='1'><softknob title='K' x='0' y='0' w='40' h='40' param='Target' "
                    "type='modulation'><multiple_params param='M400' title='mod-amount'/></softknob>"
                    "</modulation_drag_dest>"),
        "");
    auto& editor = Editor<SourceEditorWithMatrix>();
    auto* target = dynamic_cast<ModulationDragDestComponent*>(builder->FindComponent("D"));
    ASSERT_NE(target, nullptr);
    // Source 2 reaches destination 1; source 4 is dragged onto it, then into
    // the editor, onto the zone of that routing.
    model.params[408].value = 0.7f;
    EditorTestDragSource source(4);
    // Entering the destination first routes source 4 itself, in cell 410; moving on into the
    // editor withdraws that and leaves source 2 as the only routing.
    target->itemDragEnter(EditorTestDragOf(source));
    source.over = &editor;
    target->itemDragExit(EditorTestDragOf(source));
    ASSERT_TRUE(editor.isVisible());
    SidechainDropZone& zone = *editor.GetDropZones()[0];
    ASSERT_TRUE(zone.isVisible());
    ASSERT_EQ(zone.GetSrc(), 2);
    // Kept to prove that leaving the zone restores its own colour and does not just remove the
    // tint.
    const juce::Colour background = zone.GetInner().GetBackground().GetColour();

    zone.itemDragEnter(EditorTestDragOf(source));
    EXPECT_EQ(editor.GetPendingSidechain(), 508);
    EXPECT_FLOAT_EQ(model.params[608].value, 0.75f);
    // The dragged source 4 is written to the selector as (4 + 1) / 6. The zone takes that source's
    // colour at half opacity, 0x80 in place of 0xFF.
    EXPECT_FLOAT_EQ(model.params[508].value, 5.0f / kEditorSources);
    EXPECT_EQ(zone.GetInner().GetBackground().GetColour(), juce::Colour(0x80C000FFu));
    testing::SaveSnapshot(editor.createComponentSnapshot(editor.getLocalBounds()),
                          "source-editor-sidechain-zone");
    zone.itemDragExit(EditorTestDragOf(source));
    EXPECT_FLOAT_EQ(model.params[508].value, 0.0f);
    EXPECT_FALSE(editor.GetPendingSidechain().has_value());
    EXPECT_EQ(zone.GetInner().GetBackground().GetColour(), background);

    zone.itemDragEnter(EditorTestDragOf(source));
    zone.itemDropped(EditorTestDragOf(source));
    EXPECT_FLOAT_EQ(model.params[508].value, 5.0f / kEditorSources);
    EXPECT_FALSE(editor.GetPendingSidechain().has_value());
    EXPECT_FALSE(editor.IsDragInProgress());
    EXPECT_TRUE(editor.isVisible());
    // The routing now has its sidechain, so the small knob takes the place of the zone.
    EXPECT_FALSE(zone.isVisible());
    EXPECT_TRUE(editor.GetSidechainKnobs()[0]->isVisible());

    // A routing with its sidechain gets no second one; the zone still tints.
    EditorTestDragSource other(3);
    // Called directly although the zone is hidden. Source 3 must not replace source 4, so the
    // selector stays at 5/6 and nothing is pending that a later exit could clear.
    zone.itemDragEnter(EditorTestDragOf(other));
    EXPECT_FALSE(editor.GetPendingSidechain().has_value());
    EXPECT_FLOAT_EQ(model.params[508].value, 5.0f / kEditorSources);
    EXPECT_EQ(zone.GetInner().GetBackground().GetColour(), juce::Colour(0x80FFC000u));

    // Drags of anything else are ignored.
    juce::Component stranger;
    EXPECT_FALSE(zone.isInterestedInDragSource(EditorTestDragOf(stranger)));
    zone.itemDragEnter(EditorTestDragOf(stranger));
    EXPECT_FALSE(editor.GetPendingSidechain().has_value());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
