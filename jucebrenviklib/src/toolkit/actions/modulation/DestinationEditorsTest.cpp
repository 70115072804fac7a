/*
 * Exercises the destination editors end to end: a test builds a GUI from XML text, writes routings
 * straight into the model's parameters, opens the editor for a source and compares the rows on
 * show. The fixture supplies parameters with fixed ids, so an expected id such as 121 tells
 * destination and slot at once. A write to the model shows up only after Open or UpdateEditor,
 * which is why the tests call one of them after changing a routing. Signals and slots are reached
 * by name through the editor, as other components would reach them.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/DestinationEditors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationEditorTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditors.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace ModulationEditorTesting;

// 4 sources, 3 destinations. Slots: the amount of slot j of destination d is
// 100 + 10d + j, its source selector 200 + 10d + j. Matrix cells from 400
// (source-major within a destination), source switches from 450.
constexpr int kDestEditorSources = 4;

// Holds the parameter layout, the XML builders and the helpers that route, open and read back.
// Build has to succeed before Editor() is used, and a test may build again with the same model,
// whose values then carry over.
class DestinationEditorsTest : public ModulationEditorRig
{
protected:
    DestinationEditorsTest()
    {
        // Three destinations with two slots each, and selectors for four sources.
        AddSlotParams(3, 2, kDestEditorSources);
        // Twelve cells are 4 sources times 3 destinations: source s of destination d is 400 + 4d +
        // s. They start at 0.5, which is kNoAmount, so a matrix has no routing until a test
        // changes a cell.
        for (uint32_t cell = 0; cell < 12; ++cell)
            model.params[400 + cell] = {"M" + std::to_string(400 + cell), {}, 0.5f, 0.5f, 0, {}};
        for (uint32_t s = 0; s < 4; ++s)
            model.params[450 + s] = {"On" + std::to_string(450 + s), {"Off", "On"}, 1.0f, 1.0f, 0, {}};
        // The value texts of this parameter serve as destination names when a matrix element gives
        // it the role "dest-names".
        model.params[460] = {"Names", {"Cut", "Drv", "Pan"}, 0.0f, 0.0f, 0, {}};
        // Cell switches use the same layout as the amounts, 20 ids higher: the amount 405 has the
        // switch 425.
        for (uint32_t cell = 0; cell < 12; ++cell)
            model.params[420 + cell] = {"Act" + std::to_string(420 + cell), {"Off", "On"}, 1.0f, 1.0f, 0, {}};
        // A selector of five items, "no source" and the four sources. No XML role refers to it as
        // a routing's sidechain, so a test has to bind it by hand.
        model.params[470] = {"ScSrc", SourceSelector(kDestEditorSources), 0.0f, 0.0f, 0, {}};
        // The parameter of the knob that stands for a modulated control in the tests with a source
        // editor.
        model.params[800] = {"Target", {}, 0.3f, 0.0f, 0, {}};
    }

    // rows rows of text and amount bar, the first with sidechain controls
    // when sidechain, each with an on/off button when onOff.
    static std::string Rows(int rows, bool sidechain = false, bool onOff = false)
    {
        std::string xml;
        for (int n = 1; n <= rows; ++n)
        {
            // Row titles count from 1, while GetRows() counts from 0. They begin with the editor's
            // title DE, so an editor built under another title would need other row titles.
            const std::string prefix = "DE Dest " + std::to_string(n) + " ";
            // Rows are 22 px high at a pitch of 26, which puts the third at y 58. All amount bars
            // start out on A100; the ids the tests expect appear only once the editor has bound a
            // routing.
            xml += "<smartcomponent title='" + prefix + "Container' x='6' y='" +
                   std::to_string(6 + 26 * (n - 1)) +
                   "' w='188' h='22' bg-color='0xFF303038' corner-size='4'>"
                   "<smartcomponent title='" +
                   prefix +
                   "Text' x='6' y='0' w='80' h='22' text='?' text-fontsize='13' text-color='0xFFE8E8E8' "
                   "text-justify='l'/>"
                   "<softbar title='" +
                   prefix +
                   "Amount' x='90' y='6' w='90' h='10' horizontal='true' param='A100' bg-color='0xFF202020' "
                   "fg-color='0xFF40A0FF'/>";
            // Bound to the first cell's switch in all rows, so a different id later on proves that
            // the editor rebound the button.
            if (onOff)
                xml += "<buttoncontrolled title='" + prefix +
                       "OffOn' x='180' y='0' w='8' h='8' param='Act420'/>";
            // Only the first row gets sidechain controls, which leaves the other rows to show that
            // these are optional.
            if (sidechain && n == 1)
                xml += "<softknob title='" + prefix +
                       "Sidechain Source' x='0' y='0' w='4' h='4' param='ScSrc'/>"
                       "<softbar title='" +
                       prefix +
                       "Sidechain Amount' x='0' y='18' w='40' h='4' param='A100'/>"
                       "<smartcomponent title='" +
                       prefix + "Sidechain Amount Border' x='0' y='16' w='44' h='6'/>";
            xml += "</smartcomponent>";
        }
        return xml;
    }

    // Names just the first slot of each destination. The second is the id after it, so amount 101
    // belongs to destination 0 and amount 121 to destination 2. There are no activation roles,
    // hence the -1 the rows test expects.
    static std::string SlotParams()
    {
        return "<multiple_params param='A100' title='dest0-amount-first'/>"
               "<multiple_params param='S200' title='dest0-src-first'/>"
               "<multiple_params param='A110' title='dest1-amount-first'/>"
               "<multiple_params param='S210' title='dest1-src-first'/>"
               "<multiple_params param='A120' title='dest2-amount-first'/>"
               "<multiple_params param='S220' title='dest2-src-first'/>";
    }

    // Returns the builder's error text, empty on success. The number of rows is independent of
    // nb-dest, which stays 3, so a test can offer fewer rows than there are routings. children
    // goes inside the editor after its rows, extra after its closing tag as a sibling.
    std::string BuildSlots(int rows, const std::string& attributes = "dest-names='Cutoff,Drive,Pan'",
                           const std::string& children = "", const std::string& extra = "")
    {
        return Build("<destination-editor-with-slots title='DE' x='0' y='0' w='200' h='" +
                     std::to_string(12 + 26 * rows) +
                     "' nb-src='4' nb-dest='3' src-limit='2' bg-color='0xFF202024' " + attributes + ">" +
                     SlotParams() + Rows(rows) + children + "</destination-editor-with-slots>" + extra);
    }

    // Like BuildSlots, but always with three rows. The first amount id is enough for the whole
    // matrix; further roles come in through params. With onOff the editor also gets a button whose
    // title has no row number, the one for the source as a whole.
    std::string BuildMatrix(const std::string& attributes, const std::string& params, bool sidechain = false,
                            bool onOff = false)
    {
        return Build(
            "<destination-editor-with-matrix title='DE' x='0' y='0' w='200' h='100' nb-src='4' "
            "nb-dest='3' " +
            attributes + "><multiple_params param='M400' title='first-amount'/>" + params +
            Rows(3, sidechain, onOff) +
            (onOff ? "<buttoncontrolled title='DE OffOn' x='0' y='0' w='8' h='8' param='On450'/>" : "") +
            "</destination-editor-with-matrix>");
    }

    // Looks the editor up on each call, so it follows a rebuild, whereas a reference kept from
    // before still means the earlier component. The type argument gives access to what only a
    // concrete editor has.
    template <typename T = DestinationEditorBase> T& Editor()
    {
        auto* editor = dynamic_cast<T*>(builder->FindComponent("DE"));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // Slot j of destination d routes source src.
    void Route(uint32_t dest, uint32_t slot, int src, float amount = 0.7f)
    {
        // Aims at the middle of the selector item to stay clear of its edges. Source 1 is item 2
        // of five: 2.5 / 5 = 0.5, halfway between 0.4 and 0.6.
        model.params[200 + 10 * dest + slot].value =
            (static_cast<float>(src + 1) + 0.5f) / (kDestEditorSources + 1);
        // The default 0.7 differs from kNoAmount. Passing 0.5 leaves the source selected but makes
        // the slot no routing.
        model.params[100 + 10 * dest + slot].value = amount;
    }

    // Opens the editor the way an owner would: the owner comes first, because UpdateEditor takes
    // the source and the position from it. The default bounds end at y 60, where the editor then
    // appears.
    void Open(int32_t source, juce::Rectangle<int> bounds = {20, 40, 40, 20})
    {
        owner = std::make_unique<EditorTestOwner>(bounds, source);
        Editor().SetOwner(owner.get());
        Editor().UpdateEditor();
    }

    // The rows on show as "text:amount id".
    std::string ShownRows()
    {
        // Reads the id from the bar rather than from GetShown(), so it checks what the row is
        // really bound to. Hidden rows are left out, since they may still hold an earlier routing.
        std::string text;
        for (const DestinationEditorBase::DestinationRow& row : Editor().GetRows())
            if (row.container->isVisible())
                text += (text.empty() ? "" : " ") + row.text->GetText() + ":" +
                        std::to_string(row.amount->GetParamIdFromIdx(0));
        return text;
    }

    // Connects to the named signals and logs their emissions into one list, so the order across
    // different signals can be compared too. The handlers keep the name as a pointer, so callers
    // must pass string literals. It returns void because the ASSERT macros need that.
    void Record(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            SignalInfo info;
            ASSERT_TRUE(Editor().GetSignal(name, info)) << name;
            // The pointer form of any_cast gives null on another signature instead of throwing,
            // which the next check reports with the signal's name.
            auto* signal = boost::any_cast<boost::signals2::signal<void(int, int)>*>(&info.object);
            ASSERT_NE(signal, nullptr) << name;
            (*signal)->connect(
                [this, name](int a, int b) {
                    emitted.push_back(std::string(name) + " " + std::to_string(a) + "," + std::to_string(b));
                });
        }
    }

    // A member, because the editor is given a raw pointer and uses the owner after Open has
    // returned.
    std::unique_ptr<EditorTestOwner> owner;
    // One entry per emission, as "name a,b". Tests clear it between steps to see the emissions of
    // the last step alone.
    std::vector<std::string> emitted;
};

// Pins the message of each refused declaration. Too few names are refused by the constructor,
// while too many, or none at all, pass it and are refused once the children have loaded.
TEST_F(DestinationEditorsTest, DeclarationFaultsAreRefused)
{
    struct Case
    {
        // Attributes added to an otherwise valid editor, so that the fault under test is the sole
        // one. The offset 2147483648 is one above the largest int32_t.
        std::string xml;
        const char* error;
    } cases[] = {
        {"dest-names='a,b'", "[DestinationEditorBase] dest-names: Must declare 3 destination names. Only 2 "
                             "destination names are declared(DestinationEditorBase:30)"},
        {"dest-names='a,b,c,d'",
         "[DestinationEditorBase] wrong number of destination names defined 4 (param) vs 3 "
         "(gui attribute)(UpdateAfterChildrenLoading:70)"},
        {"", "wrong number of destination names defined 0 (param) vs 3 (gui attribute)"},
        {"dest-names='a,b,c' offset-x-from-source='2147483648'", "attribute offset-x-from-source too big"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildSlots(2, c.xml);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave " << error;
    }
    // The container has neither a text nor an amount bar inside, so it is found as a row but
    // cannot serve as one.
    EXPECT_NE(BuildSlots(0, "dest-names='a,b,c'",
                         "<smartcomponent title='DE Dest 1 Container' x='0' y='0' w='10' h='10'/>")
                  .find("[DestinationEditorBase] must define a Text component and an Amount "
                        "Slider(UpdateAfterChildrenLoading:54)"),
              std::string::npos);
    // Group ids are stored in 8 bits, which makes 256 the first that does not fit.
    EXPECT_NE(BuildSlots(1, "dest-names='a,b,c'", "<content><dest-group id='256'/></content>")
                  .find("attribute id too big: 256 (max 255)"),
              std::string::npos);
    // 65537 is kMaxDests plus one. The element has no names and no parameters either, so this also
    // shows that the limit is reported ahead of those.
    EXPECT_NE(Build("<destination-editor-with-slots title='DE' nb-src='1' nb-dest='65537'/>")
                  .find("[DestinationEditorBase] nb-dest above 65536 is not supported"),
              std::string::npos);
}

// Covers automatic and explicit ids, both range pairs, an oversized parent and a second content
// element.
TEST_F(DestinationEditorsTest, GroupsTakeIdsRangesAndParents)
{
    ASSERT_EQ(
        BuildSlots(1, "dest-names='a,b,c'",
                   "<content>"
                   "<dest-group name='first' dests='0,1'/>"
                   "<dest-group name='second' dest-from='1' dest-to='2' dest-from2='0' dest-to2='1'/>"
                   "<dest-group id='7' name='seven' dest-from='2' dest-to='2' dest-from2='0' dest-to2='2'/>"
                   "<dest-group name='eight' dest-from='0' dest-to='2147483647' parent='300'/>"
                   "</content>"
                   "<content><dest-group name='again' dests='2'/></content>"),
        "");
    const DestinationEditorBase& editor = Editor();
    // A group without an id takes the one after its predecessor, so "eight" follows 7. The second
    // content element starts again at 0, and "again" replaces the name "first".
    EXPECT_EQ(editor.GetGroupNames(),
              (std::map<uint8_t, std::string>{{0, "again"}, {1, "second"}, {7, "seven"}, {8, "eight"}}));
    // A range ending past the last destination stops there; a first pair
    // from == to adds nothing and ends the ranges.
    EXPECT_EQ(editor.GetGroupsOf(0), (std::set<uint8_t>{0, 1, 8, 44}));
    // Destination 1 is in 0 through the list of "first", which survives the renaming, and in 1
    // through "second". "eight" covers all destinations. Its parent 300 keeps the low 8 bits, 300
    // - 256 = 44, and that group has members but no name.
    EXPECT_EQ(editor.GetGroupsOf(1), (std::set<uint8_t>{0, 1, 8, 44}));
    EXPECT_EQ(editor.GetGroupsOf(2), (std::set<uint8_t>{0, 1, 8, 44}));
    // Index 3 is the first past the end. The range up to 2147483647 must not have created an entry
    // for it.
    EXPECT_TRUE(editor.GetGroupsOf(3).empty());
}

TEST_F(DestinationEditorsTest, RowsShowTheSourcesRoutingsInOrder)
{
    ASSERT_EQ(BuildSlots(3), "");
    // Routed out of order on purpose: destination 2 before destination 0. The rows must still come
    // in destination order.
    Route(2, 0, 1);
    Route(0, 1, 1);
    Route(1, 0, 3);
    // A source at no amount is no routing.
    Route(1, 1, 1, 0.5f);
    Open(1);
    EXPECT_TRUE(Editor().isVisible());
    // Slot 1 of destination 0 is 101 and slot 0 of destination 2 is 120. Destination 1 is missing,
    // since one of its slots holds source 3 and the other has no amount.
    EXPECT_EQ(ShownRows(), "Cutoff:101 Pan:120");
    EXPECT_EQ(Editor().GetShown()[1].activationParamId, -1);

    // Ten routings for eight rows is three for two here: the first two stay.
    ASSERT_EQ(BuildSlots(2), "");
    // The model kept its values over the rebuild. Destination 1 now moves from source 3 to source
    // 1, which gives the ids 101, 110 and 120, and the last finds no row.
    Route(1, 0, 1);
    Open(1);
    EXPECT_EQ(ShownRows(), "Cutoff:101 Drive:110");

    // A source without routings hides the editor and leaves the rows.
    Open(0);
    EXPECT_FALSE(Editor().isVisible());
    // Rows are not rebound when there is nothing to show, so the second bar still has the id from
    // the previous opening.
    EXPECT_EQ(Editor().GetRows()[1].amount->GetParamIdFromIdx(0), 110);
}

// The rows lie two levels below the editor here, inside the content of a zoomable view, and must
// be found there as well.
TEST_F(DestinationEditorsTest, ScrolledRowsStartOverWhenTheEditorOpensForAnotherSource)
{
    // Three rows in a zoomable view a row and a half high, first shown 10 px down.
    ASSERT_EQ(Build("<destination-editor-with-slots title='DE' x='0' y='0' w='200' h='40' nb-src='4' "
                    "nb-dest='3' src-limit='2' dest-names='Cutoff,Drive,Pan'>" +
                    SlotParams() +
                    "<zoomablecomponent title='DE Zoom' x='0' y='0' w='200' h='34' attached_comp='DE Rows' "
                    "show-scrollbar='0' default-scroll-y='10'><smartcomponent title='DE Rows' x='0' y='0' "
                    "w='200' h='90' check-bounds='0'>" +
                    Rows(3) + "</smartcomponent></zoomablecomponent></destination-editor-with-slots>"),
              "");
    ASSERT_EQ(Editor().GetZoomables().size(), 1u);
    ZoomableComponent& zoomable = *Editor().GetZoomables().front();
    // Source 1 gets one slot in each destination, source 2 the second slot of destination 2, whose
    // amount is 121.
    Route(0, 0, 1);
    Route(1, 0, 1);
    Route(2, 0, 1);
    Route(2, 1, 2);
    Open(1);
    EXPECT_EQ(ShownRows(), "Cutoff:100 Drive:110 Pan:120");
    zoomable.ScrollToProportion(0.0, 1.0);
    // The bottom of the range: content of 90 px in a view of 34 px can scroll by 56.
    ASSERT_EQ(zoomable.GetViewport().getViewPosition(), juce::Point<int>(0, 56));
    Open(2);
    EXPECT_EQ(ShownRows(), "Pan:121");
    // Back at default-scroll-y, not at 0 and not at the 56 left from source 1.
    EXPECT_EQ(zoomable.GetViewport().getViewPosition(), juce::Point<int>(0, 10));
}

// The editor's left edge is the owner's plus the offset, its top the owner's bottom edge, and the
// result is kept inside the parent.
TEST_F(DestinationEditorsTest, EditorOpensBelowItsOwnerInsideTheParent)
{
    // With the owner at x 20 an offset of -30 would give -10 and stops at 0, while -5 gives 15. In
    // the last case 300 + 50 = 350 stops at 200, where the right edge of the 200 px wide editor is
    // at 400.
    struct Case
    {
        const char* offset;
        juce::Rectangle<int> owner;
        juce::Point<int> position;
    } cases[] = {
        {"0", {20, 40, 40, 20}, {20, 60}},
        {"-30", {20, 40, 40, 20}, {0, 60}},
        {"-5", {20, 40, 40, 20}, {15, 60}},
        {"50", {300, 10, 40, 20}, {200, 30}},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(BuildSlots(2, std::string("dest-names='a,b,c' offset-x-from-source='") + c.offset + "'"),
                  "");
        // The editor hides for a source without routings, so the one opened here needs at least
        // one.
        Route(0, 0, 2);
        Open(2, c.owner);
        EXPECT_EQ(Editor().getPosition(), c.position) << c.offset;
    }
}

// Group "filter" is 0 and "amp" is 1. Destination 2 is listed in "amp" alone but belongs to both,
// because the parent 0 takes in the destinations of its child.
TEST_F(DestinationEditorsTest, VisibilitySignalsTheEditedDestinationsAndGroups)
{
    ASSERT_EQ(BuildSlots(3, "dest-names='a,b,c'",
                         "<content><dest-group name='filter' dests='0'/><dest-group name='amp' dests='2' "
                         "parent='0'/></content>"),
              "");
    // Slot 1 of destination 2, whose amount has the id 121.
    Route(2, 1, 1);
    // Done after the build, as the signals belong to the editor just made, and before Open, whose
    // emissions are wanted.
    Record({"DestIsEdited", "GrouptIsEdited", "DestSwitchModId", "AmountIsHovered"});
    Open(1);
    // The first number is 1 for on and 0 for off, the second the destination or group.
    // DestSwitchModId differs: it carries the amount's parameter id and the destination. No bar is
    // hovered yet, so the hover signal reports 0.
    EXPECT_EQ(emitted,
              (std::vector<std::string>{"DestIsEdited 1,2", "DestSwitchModId 121,2", "GrouptIsEdited 1,0",
                                        "GrouptIsEdited 1,1", "AmountIsHovered 0,2"}));
    emitted.clear();
    Editor().CloseComponent();
    // Closing turns off all three destinations and both groups, not just those that were lit, so
    // nothing stays on from an earlier routing. The hover signal goes out for the shown
    // destination alone.
    EXPECT_EQ(emitted,
              (std::vector<std::string>{"DestIsEdited 0,0", "DestIsEdited 0,1", "DestIsEdited 0,2",
                                        "GrouptIsEdited 0,0", "GrouptIsEdited 0,1", "AmountIsHovered 0,2"}));

    // Hovering a row's bar lights that destination and its groups.
    Open(1);
    emitted.clear();
    // Row 0 is destination 2, the one routing of source 1. Rows follow the routings, not the
    // destination indices.
    SoftBar* bar = Editor().GetRows()[0].amount;
    const juce::MouseEvent e = SliderTesting::SliderTestEvent(*bar, 1, 1, {}, 1);
    Editor().onSmartComponentMouseEnter(bar, e);
    // All groups go off before those of the hovered destination go on. In the opposite order the
    // groups just lit would be dark again.
    EXPECT_EQ(emitted,
              (std::vector<std::string>{"GrouptIsEdited 0,0", "GrouptIsEdited 0,1", "AmountIsHovered 1,2",
                                        "GrouptIsEdited 1,0", "GrouptIsEdited 1,1"}));
}

TEST_F(DestinationEditorsTest, DestinationNamesChangeThroughTheirSlot)
{
    ASSERT_EQ(BuildSlots(2), "");
    Route(1, 0, 0);
    Open(0);
    SignalInfo info;
    ASSERT_TRUE(Editor().GetSlot("SetDestName", info));
    // The type must match the registered slot exactly, or any_cast gives null. That is why the
    // name is a const reference here.
    auto* slot = boost::any_cast<std::function<void(const std::string&, int)>>(&info.object);
    ASSERT_NE(slot, nullptr);
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    (*slot)("Nowhere", 3);
    (*slot)("Nowhere", -1);
    // The indices 3 and -1 lie just outside 0 to 2. Both are logged, and neither changes a name.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("[DestinationEditorBase] Slot SetDestNameused with an invalid index 3"),
              std::string::npos);
    (*slot)("Gain", 1);
    EXPECT_EQ(ShownRows(), "Drive:110") << "rows keep their text until the next update";
    Editor().UpdateEditor();
    EXPECT_EQ(ShownRows(), "Gain:110");
}

TEST_F(DestinationEditorsTest, MatrixEditorTakesNamesFromItsParameterAndHidesDestinations)
{
    const std::string params = "<multiple_params param='Names' title='dest-names'/>"
                               "<multiple_params param='On450' title='first-source-activated'/>";
    // The element has no dest-names attribute, so the names can come only from the parameter. They
    // also have to pass the check against nb-dest, which is 3.
    ASSERT_EQ(BuildMatrix("allow-hiding-dests='true'", params), "");
    auto& editor = Editor<DestinationEditorWithMatrix>();
    EXPECT_EQ(editor.GetDestinationNames(), (std::vector<std::string>{"Cut", "Drv", "Pan"}));
    // Source 2 reaches destinations 0 and 2.
    model.params[400 + 2].value = 0.8f;
    // Destination 2 starts 2 * 4 = 8 cells after destination 0. An amount below 0.5 is a routing
    // just like one above it.
    model.params[400 + 2 + 8].value = 0.3f;
    Open(2);
    EXPECT_EQ(ShownRows(), "Cut:402 Pan:410");
    // The switches are counted by source from 450, so source 2 has 452.
    EXPECT_EQ(editor.GetSourceActivationParamId(2), 452);

    SignalInfo info;
    ASSERT_TRUE(editor.GetSlot("HideDest", info));
    auto* hide = boost::any_cast<std::function<void(int, int)>>(&info.object);
    ASSERT_NE(hide, nullptr);
    (*hide)(0, 1);
    // Begins after the valid call, so the single line expected below belongs to destination 3.
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    (*hide)(3, 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    // Hiding changes no row by itself; the list is read anew here.
    editor.UpdateEditor();
    EXPECT_EQ(ShownRows(), "Pan:410");
    (*hide)(0, 256);
    editor.UpdateEditor();
    EXPECT_EQ(ShownRows(), "Cut:402 Pan:410") << "hide keeps its low 8 bits";
    // An unknown source has no cells to read.
    Open(9);
    // Source 9 of 4 gives an empty list, which hides the editor just as a source without routings
    // does.
    EXPECT_FALSE(editor.isVisible());

    // Without the attribute there is no slot; names from XML stay.
    ASSERT_EQ(BuildMatrix("dest-names='x,y,z'", ""), "");
    // Editor() is called again because the reference above means the editor of the first build.
    EXPECT_FALSE(Editor().GetSlot("HideDest", info));
    EXPECT_EQ(Editor().GetDestinationNames(), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(DestinationEditorsTest, OnOffButtonsFollowTheRoutingAndTheSource)
{
    const std::string params = "<multiple_params param='Act420' title='first-activated'/>"
                               "<multiple_params param='On450' title='first-source-activated'/>";
    ASSERT_EQ(BuildMatrix("dest-names='a,b,c'", params, false, true), "");
    ASSERT_NE(Editor().GetGlobalOnOff(), nullptr);
    // Cell 405 is source 1 at destination 1: 400 + 4 * 1 + 1.
    model.params[401 + 4].value = 0.2f;
    Open(1);
    const DestinationEditorBase::DestinationRow& row = Editor().GetRows()[0];
    ASSERT_NE(row.onOff, nullptr);
    // The switch of cell 5 is 420 + 5 = 425, no longer the 420 from the XML. The source's own
    // switch is 450 + 1 = 451.
    EXPECT_EQ(row.onOff->GetParamIdFromIdx(0), 425);
    EXPECT_EQ(Editor().GetGlobalOnOff()->GetParamIdFromIdx(0), 451);
}

// The colours come from the source editor named by source-editor-name. A sidechain amount takes
// the colour of the sidechain source, not that of the source the editor is open for.
TEST_F(DestinationEditorsTest, SidechainSourceShowsItsAmountInTheSourceColour)
{
    ASSERT_EQ(
        Build("<source-editor-with-matrix title='SE' x='0' y='0' w='10' h='10' nb-src='4' nb-dest='3' "
              "src-colors='0xFFFF0000,0xFF00C000,0xFF2060FF,0xFFFFC000'>"
              "<multiple_params param='M400' title='first-amount'/></source-editor-with-matrix>"
              "<destination-editor-with-matrix title='DE' x='0' y='0' w='200' h='100' nb-src='4' nb-dest='3' "
              "dest-names='a,b,c' source-editor-name='SE'><multiple_params param='M400' "
              "title='first-amount'/>" +
              Rows(3, true) + "</destination-editor-with-matrix>"),
        "");
    // Cell 401 is source 1 at destination 0, which fills the first row, the one with sidechain
    // controls.
    model.params[401].value = 0.8f;
    Open(1);
    const DestinationEditorBase::DestinationRow& row = Editor().GetRows()[0];
    ASSERT_NE(row.sidechainSource, nullptr);
    ASSERT_NE(row.sidechainBorder, nullptr);
    // The editors bind no sidechain: the amount hides.
    EXPECT_FALSE(row.sidechainAmount->isVisible());

    // Item 3 is source 2.
    row.sidechainSource->SetParamIdAtIdx(0, 470, false);
    // The middle of item 3 of five: 3.5 / 5 = 0.7.
    model.params[470].value = 3.5f / 5.0f;
    const juce::MouseEvent e = SliderTesting::SliderTestEvent(*row.sidechainSourceComponent, 1, 1, {}, 1);
    // The handler is called directly, with the component that was clicked. It is the sidechain
    // selector, so the row reads the selector again and updates amount and border.
    Editor().onSmartComponentDoubleClicked(row.sidechainSourceComponent, e);
    EXPECT_TRUE(row.sidechainAmount->isVisible());
    EXPECT_TRUE(row.sidechainBorder->isVisible());
    // The third colour in src-colors, for source 2. Source 1, for which the editor is open, would
    // give 0xFF00C000.
    EXPECT_EQ(row.sidechainAmount->GetForeground().GetColour(), juce::Colour(0xFF2060FFu));
    EXPECT_EQ(row.sidechainBorder->GetBorder().GetColour(), juce::Colour(0xFF2060FFu));

    // Item 0, no source: hidden, colour kept.
    model.params[470].value = 0.0f;
    // A drag on the selector refreshes the row as a double click does.
    Editor().onSmartComponentMouseDrag(row.sidechainSourceComponent, e);
    EXPECT_FALSE(row.sidechainAmount->isVisible());
    EXPECT_EQ(row.sidechainAmount->GetForeground().GetColour(), juce::Colour(0xFF2060FFu));
}

// Adds what the editor works with in a full GUI: a source editor with colours, a control that
// shows the modulation of destination 2, and two drag sources.
class DestinationEditorWithTargetTest : public DestinationEditorsTest
{
protected:
    // The additions are siblings after the destination editor and find each other by title. S2
    // names the source editor SE as its destination editor, a wrong type that one test relies on.
    std::string BuildWithSourceEditor()
    {
        return BuildSlots(
            3, "dest-names='Cutoff,Drive,Pan' source-editor-name='SE'", "",
            "<source-editor-with-slots title='SE' x='0' y='0' w='10' h='10' nb-src='4' nb-dest='3' "
            "src-limit='2' "
            "src-colors='0xFFFF0000,0xFF00C000,0xFF2060FF,0xFFFFC000'>" +
                SlotParams() +
                "</source-editor-with-slots>"
                "<modulation_drag_dest title='D' x='250' y='50' w='40' h='40' source-editor-name='SE' "
                "dest-index='2'><softknob title='K' x='0' y='0' w='40' h='40' param='Target' "
                "type='modulation'><multiple_params param='A100' title='mod-amount'/></softknob>"
                "</modulation_drag_dest>"
                "<draggable_modulation_container title='C' x='0' y='200' w='400' h='100'>"
                "<modulation_drag_source title='S1' x='10' y='10' w='30' h='30' source-index='1' "
                "destination-editor-name='DE'/>"
                "<modulation_drag_source title='S2' x='50' y='10' w='30' h='30' source-index='2' "
                "destination-editor-name='SE'/></draggable_modulation_container>");
    }
    // The modulation display of the knob inside D. D has dest-index 2, so it reacts to routings of
    // that destination.
    WithModulationDisplay& Display()
    {
        auto* target = dynamic_cast<ModulationDragDestComponent*>(builder->FindComponent("D"));
        EXPECT_NE(target, nullptr);
        return *target->GetDisplays().at(0);
    }
};

TEST_F(DestinationEditorWithTargetTest, OpenEditorShowsTheRoutingsOnTheirDestinations)
{
    ASSERT_EQ(BuildWithSourceEditor(), "");
    ASSERT_NE(Editor().GetSourceEditor(), nullptr);
    // Destination 2 is the one D stands for; a routing elsewhere would leave its display alone.
    Route(2, 1, 1);
    Open(1);
    EXPECT_TRUE(Display().IsInAssignMode());
    // The second entry in src-colors, the colour of source 1.
    EXPECT_EQ(Display().GetModColour(), juce::Colour(0xFF00C000u));
    Editor().CloseComponent();
    EXPECT_FALSE(Display().IsInAssignMode());

    // Hovering another row's bar resets this destination; its own shows it.
    Route(0, 0, 1);
    Open(1);
    // With destination 0 routed too, row 0 is destination 0 and row 1 is destination 2, the one on
    // display.
    const std::vector<DestinationEditorBase::DestinationRow>& rows = Editor().GetRows();
    const juce::MouseEvent e = SliderTesting::SliderTestEvent(*rows[0].amount, 1, 1, {}, 1);
    Editor().onSmartComponentMouseEnter(rows[0].amount, e);
    EXPECT_FALSE(Display().IsInAssignMode());
    // The event was made on the bar of row 0 and is used again here. The component passed along
    // with it tells which row is hovered.
    Editor().onSmartComponentMouseEnter(rows[1].amount, e);
    EXPECT_TRUE(Display().IsInAssignMode());
    Editor().onSmartComponentMouseExit(rows[1].amount, e);
    // Leaving the bar ends the display even though the editor is still open.
    EXPECT_FALSE(Display().IsInAssignMode());
}

TEST_F(DestinationEditorWithTargetTest, DragSourceOpensOnlyADestinationEditor)
{
    ASSERT_EQ(BuildWithSourceEditor(), "");
    auto* first = dynamic_cast<ModulationDragSource*>(builder->FindComponent("S1"));
    auto* second = dynamic_cast<ModulationDragSource*>(builder->FindComponent("S2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetDestinationEditor(), &Editor());
    EXPECT_EQ(second->GetDestinationEditor(), nullptr) << "a source editor is no destination editor";

    // Resting on the source opens its routings below it 50 ms later.
    Route(1, 0, 1);
    Editor().TakeForOwnerOnHover(*first);
    first->OnMouseEnterGroup(SliderTesting::SliderTestEvent(*first, 1, 1, {}, 1));
    // Calls the timer's handler directly, so the test does not wait for the delay.
    Editor().timerCallback(IModulationEditor::kOpenTimer);
    EXPECT_TRUE(Editor().isVisible());
    EXPECT_EQ(ShownRows(), "Drive:110");
    // S1 lies at (10, 10) in a container at y 200 and is 30 px high, so its bottom edge in the
    // parent is 200 + 10 + 30 = 240.
    EXPECT_EQ(Editor().getPosition(), juce::Point<int>(10, 240));
}

// Checks single pixels rather than a whole reference image.
TEST_F(DestinationEditorsTest, EditorOfThreeRowsLooksRight)
{
    ASSERT_EQ(BuildSlots(3), "");
    Route(0, 0, 1, 0.9f);
    Route(1, 1, 1, 0.25f);
    Route(2, 0, 1, 0.6f);
    Open(1);
    // Confirms the bindings first, so that a wrong pixel below points to drawing and not to
    // routing.
    ASSERT_EQ(ShownRows(), "Cutoff:100 Drive:111 Pan:120");
    const juce::Image image = Editor().createComponentSnapshot(Editor().getLocalBounds());
    testing::SaveSnapshot(image, "destination-editor-three");
    // Bars at x 96 to 186 of the editor fill from the left to their amount.
    struct Pixel
    {
        // The bars are 90 px wide from x 96, so 0.9 fills to 177, 0.25 to about 118 and 0.6 to
        // 150. The points at 100 and 183, 115 and 141, and 140 lie on either side of these ends.
        // (100, 60) is the third row's container above its bar, and (20, 85) the editor's
        // background below the last row, which ends at y 80.
        int x, y;
        juce::uint32 argb;
    } pixels[] = {
        {100, 17, 0xFF40A0FFu}, {183, 17, 0xFF202020u}, {115, 43, 0xFF40A0FFu}, {141, 43, 0xFF202020u},
        {100, 60, 0xFF303038u}, {140, 69, 0xFF40A0FFu}, {20, 85, 0xFF202024u},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), p.argb) << p.x << "," << p.y;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
