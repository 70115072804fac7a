/*
 * Exercises the combo box through its public methods, slots and signals, over a recording
 * parameter model. The fixture builds boxes from view XML; the tests then drive them with host
 * changes, slot calls, menu results or mouse presses, and read back tables, texts, recorded
 * gestures, pixels or log lines. Item i of a parameter with n items sits at the normalised value i
 * / (n - 1), so the four items of Mode (id 5) are at 0, 1/3, 2/3 and 1. A new build drops the
 * components of the one before it, so a box pointer must not be used after a later Make or
 * ErrorFor.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ComboboxTest = ComboboxTesting::ComboboxFixture;
using ComboboxTesting::ButtonSignal;
using ComboboxTesting::ButtonSlot;

// The two tables are inverses of each other and keep one entry per parameter item, however few
// rows are shown. With "2_0-1" the rows hold items 2, 0 and 1, so item 0 is at row 1, item 1 at
// row 2 and item 2 at row 0; item 3 is hidden and gets -1, as does the unused fourth row.
TEST_F(ComboboxTest, DisplayOptionsBuildTheTables)
{
    struct Case
    {
        std::string attributes;
        std::string children;
        // Indexed by row and giving the item, with -1 past the last row in use.
        std::vector<int32_t> displayToParam;
        // Indexed by item and giving the row, with -1 for an item that is not shown.
        std::vector<int32_t> paramToDisplay;
        // Counts the rows of the main list only: the sub-menu case places four rows in the tables
        // but expects 2 here.
        size_t mainCount;
    };
    // An underscore separates entries and a hyphen spans an inclusive range. A range that runs
    // downwards adds nothing, so "3-1_0" leaves item 0 as the single row. Excluding A gives the
    // same tables as asking for "1-3".
    const std::vector<Case> cases = {
        {"", "", {0, 1, 2, 3}, {0, 1, 2, 3}, 4},
        {R"(display-order="2_0-1")", "", {2, 0, 1, -1}, {1, 2, 0, -1}, 3},
        {R"(display-order="1-3")", "", {1, 2, 3, -1}, {-1, 0, 1, 2}, 3},
        {R"(display-order="3-1_0")", "", {0, -1, -1, -1}, {0, -1, -1, -1}, 1},
        {R"(exclude-elements="A")", "", {1, 2, 3, -1}, {-1, 0, 1, 2}, 3},
        // Sub-menu entries continue after the main list; one without an
        // order is ignored.
        {R"(display-order="0-1")",
         R"(<submenu title="More" display-order="3_2"/><submenu title="None"/>)",
         {0, 1, 3, 2},
         {0, 1, 3, 2},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + c.children);
        Combobox* box = Make(c.attributes, "Mode", c.children);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetDisplayToParam(), c.displayToParam);
        EXPECT_EQ(box->GetParamToDisplay(), c.paramToDisplay);
        EXPECT_EQ(box->GetMainCount(), c.mainCount);
    }
}

// A bad option refuses the whole box at build time instead of being dropped. The expected text is
// searched for inside the builder's error, so whatever surrounds it is not checked.
TEST_F(ComboboxTest, BadDisplayOptionsAreRefusedWithTheirMessages)
{
    struct Case
    {
        std::string attributes;
        std::string children;
        std::string message;
    };
    // Some numbers follow from 32-bit integers: "-3" is reported as 4294967293, which is 2^32 - 3,
    // and 4000000000 is above the signed maximum of 2147483647, so it does not count as a number.
    // "0_1_2_3_0" names five rows for four items. The sub-menu that fails at indexDisplay 4
    // follows a main list that already fills rows 0 to 3. Item names are compared with their case,
    // so "a" does not find "A", and in "B,Z" the valid B does not save the unknown Z.
    const std::vector<Case> cases = {
        {R"(display-order="01-3")", "", "display-order 01-3 attribute on component c not well formed"},
        {R"(display-order="0_1_2_3_0")", "",
         "display-order 0_1_2_3_0 attribute on component c not well formed (idxVstX_idxVstY_...)"},
        {R"(display-order="-3")", "",
         "display-order attribute on component c out of order for indexParam 4294967293"},
        {R"(display-order="4")", "", "display-order attribute on component c out of order for indexParam 4"},
        // Bounded before it is expanded.
        {R"(display-order="0-2000000000")", "",
         "display-order 0-2000000000 attribute on component c not well formed (idxVstX_idxVstY_...)"},
        {R"(display-order="x")", "", "display-order x attribute on component c: 'x' is not a number"},
        {R"(display-order="0-4000000000")", "", "'4000000000' is not a number"},
        {R"(display-order="0" exclude-elements="A")", "",
         "c: display-order and exclude-elements are not compatible"},
        {R"(exclude-elements="a")", "", "c: exclude-elements: 'a' not found in text array."},
        {R"(disable-elements="B,Z")", "", "c: disable-elements: 'Z' not found in text array."},
        {R"(renamed-elements="A,Alpha;B")", "", "c: renamed-elements badly formatted"},
        {R"(renamed-elements="Q,Alpha")", "", "c: renamed-elements: 'Q' not found in text array."},
        {"", R"(<submenu title="More" display-order="0"/>)",
         "display-order 0 attribute on component c out of order for indexDisplay 4"},
        {R"(display-order="0")", R"(<submenu title="More" display-order="-2-1"/>)",
         "display-order -2-1 attribute on component c not well formed"},
        {R"(display-order="0")", R"(<submenu title="More" display-order="7"/>)",
         "display-order attribute on component c out of order for indexParam 7"},
        {"", "", "should be discrete but isn't"},
        {"",
         R"(<multiple_params title="main-param" param="Mode"/>)"
         R"(<multiple_params title="additional-param" param="Five"/>)",
         "have 5 discrete values but this not match to the component nb values (2)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + c.children);
        // The expected message selects the parameter: a text containing "discrete" is tried on the
        // continuous Switch, the others on Mode. A new case whose message has that word moves to
        // Switch without further notice.
        const std::string param = c.message.find("discrete") != std::string::npos ? "Switch" : "Mode";
        const std::string error = ErrorFor(c.attributes, param, c.children);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refused box must not stay reachable under its name either.
        EXPECT_EQ(builder.FindComponent("c"), nullptr);
    }
}

// Covers the way from a host value to the shown item, then which of several replacement texts
// wins.
TEST_F(ComboboxTest, FollowsTheParameterAndShowsItsText)
{
    Combobox* box = Make(R"(renamed-elements="A,Alpha")");
    ASSERT_NE(box, nullptr);
    std::vector<int> switched;
    std::vector<int> discrete;
    ButtonSignal<void(int)>(*box, "SwitchIdx").connect([&](int index) { switched.push_back(index); });
    ButtonSignal<void(int)>(*box, "DiscreteParameterValueChanged")
        .connect([&](int index) { discrete.push_back(index); });

    struct Case
    {
        float value;
        int32_t item;
        std::string text;
        bool logged;
    };
    // The value is scaled by 3 and rounded: 0.5 gives 1.5 and so item 2. Values below 0 or above 1
    // end at the first or last item, and NaN counts as the first; these three also leave a log
    // line. The items are still announced when they do not change, as the three cases in a row
    // that give item 0 show.
    const std::vector<Case> cases = {
        {1.0f, 3, "D", false},
        {0.5f, 2, "C", false},
        {0.0f, 0, "Alpha", false},
        {-0.5f, 0, "Alpha", true},
        {std::numeric_limits<float>::quiet_NaN(), 0, "Alpha", true},
        {1.5f, 3, "D", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Brenvik::testing::LogCapture log;
        // The handler appends, so the list is emptied before each change to prove that one change
        // gives exactly one signal.
        discrete.clear();
        model.ChangeFromHost(5, c.value);
        EXPECT_EQ(box->GetParamIdxDisplayed(), c.item);
        EXPECT_EQ(box->GetText(), c.text);
        EXPECT_EQ(discrete, std::vector<int>{c.item});
        // This prefix is shared by the messages for negative and for too large values, so one
        // search covers the out-of-range cases.
        EXPECT_EQ(!log.Matching("Combobox updated to a").empty(), c.logged);
    }
    EXPECT_FALSE(switched.empty());

    // An override is shown while no replacement of the item exists.
    model.ChangeFromHost(5, 1.0f / 3.0f);
    // The parameter is at 1/3, item 1, so the new text for that item shows at once.
    ButtonSlot<void(const std::string&, int)>(*box, "SetItemText")("Beta", 1);
    EXPECT_EQ(box->GetText(), "Beta");
    // Item 0 already has the replacement "Alpha" from the XML, which outranks the text set here
    // once the item becomes current.
    ButtonSlot<void(const std::string&, int)>(*box, "SetItemText")("Zero", 0);
    model.ChangeFromHost(5, 0.0f);
    EXPECT_EQ(box->GetText(), "Alpha");
    // Unlike the renamed-elements attribute, where one bad entry refuses the box, the slot applies
    // the good entry and passes over "bad" and the unknown Q. The new replacement takes the place
    // of "Alpha" immediately.
    ButtonSlot<void(const std::string&)>(*box, "AddRenamedElements")("A,First;bad;Q,x");
    EXPECT_EQ(box->GetText(), "First");
}

// The parameter may hold an item that the display order leaves out. The box then reports -1
// instead of picking a neighbour.
TEST_F(ComboboxTest, AHiddenCurrentItemHasNoDisplayPosition)
{
    Combobox* box = Make(R"(display-order="2_0-1")");
    ASSERT_NE(box, nullptr);
    model.ChangeFromHost(5, 1.0f);
    EXPECT_EQ(box->GetDisplayValue(), -1);
    EXPECT_EQ(box->GetParamIdxDisplayed(), -1);
    // Menu ids are the row plus 1, not the item: C is item 2 but has id 1, because 0 is kept for a
    // dismissed menu. No row carries a tick, since the current item D is not among them.
    const std::vector<std::string> rows = Rows(box->BuildPopupMenu().menu);
    EXPECT_EQ(rows, (std::vector<std::string>{"[Display Mode]", "C=1", "A=2", "B=3"}));
    // Stepping from nowhere starts at the first row.
    ButtonSlot<void()>(*box, "SetNextItem")();
    // Row 0 holds item 2, hence 2/3.
    EXPECT_FLOAT_EQ(model.params[5].value, 2.0f / 3.0f);
}

// A choice is written between a begin and an end. Choosing the current item again keeps that pair
// but leaves out the write, unless force-notify-param is set; the three signals fire in both
// cases.
TEST_F(ComboboxTest, ChoosingWritesOneGestureAndReChoosingOnlySignals)
{
    for (const bool force : {false, true})
    {
        SCOPED_TRACE(force);
        Combobox* box = Make(force ? R"(force-notify-param="1")" : "");
        ASSERT_NE(box, nullptr);
        std::vector<std::string> events;
        ButtonSignal<void(int, float)>(*box, "ParameterValueChangedWithParamId")
            .connect([&](int id, float value)
                     { events.push_back("changed " + std::to_string(id) + " " + std::to_string(value)); });
        ButtonSignal<void(int)>(*box, "ClickOnItem")
            .connect([&](int p) { events.push_back("click " + std::to_string(p)); });
        ButtonSignal<void(const std::string&)>(*box, "ClickOnItemString")
            .connect([&](const std::string& text) { events.push_back("text " + text); });

        // The first pass leaves the model at 2/3, so the value is put back to 0 directly. The next
        // choice is then a real change in both passes.
        model.params[5].value = 0.0f;
        model.calls.clear();
        // Id 3 is row 2, and without a display order that is item 2: C, at 2/3.
        box->ApplyMenuResult(3, 0);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"begin 5", "set 5=0.666667 n", "end 5"}));
        EXPECT_EQ(events, (std::vector<std::string>{"changed 5 0.666667", "click 2", "text C"}));
        EXPECT_EQ(box->GetText(), "C");

        model.calls.clear();
        events.clear();
        // The same id again, now that the parameter already holds item 2.
        box->ApplyMenuResult(3, 0);
        if (force)
            EXPECT_EQ(Calls(), (std::vector<std::string>{"begin 5", "set 5=0.666667 n", "end 5"}));
        else
            EXPECT_EQ(Calls(), (std::vector<std::string>{"begin 5", "end 5"}));
        EXPECT_EQ(events.size(), 3u);

        // Dismissed: nothing at all.
        model.calls.clear();
        events.clear();
        box->ApplyMenuResult(0, 0);
        EXPECT_TRUE(Calls().empty());
        EXPECT_TRUE(events.empty());
        // The handlers hold this pass's events by reference, so the box is removed before that
        // list goes out of scope.
        root.DeleteChild(box);
    }
}

// Stepping moves through the rows and wraps at both ends, while switching and disabling take item
// indices and ignore the display order.
TEST_F(ComboboxTest, SlotsStepSwitchAndDisable)
{
    Combobox* box = Make(R"(display-order="1-3")");
    ASSERT_NE(box, nullptr);
    const auto next = ButtonSlot<void()>(*box, "SetNextItem");
    const auto previous = ButtonSlot<void()>(*box, "SetPreviousItem");
    const auto switchTo = ButtonSlot<void(int)>(*box, "SwitchToIdx");

    // Value 1/3 is item 1, which "1-3" puts in row 0. Stepping back therefore wraps to the last
    // row, item 3 at 1.0, and stepping forward wraps to item 1 again.
    model.ChangeFromHost(5, 1.0f / 3.0f);
    previous();
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f);
    next();
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f / 3.0f);
    next();
    EXPECT_FLOAT_EQ(model.params[5].value, 2.0f / 3.0f);

    model.calls.clear();
    // Item 0 has no row here and can still be switched to. The write comes alone, without the
    // begin and end that a menu choice records.
    switchTo(0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"set 5=0 n"});
    // Indices outside the items are clamped: 99 becomes item 3 and -4 becomes item 0.
    switchTo(99);
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f);
    switchTo(-4);
    EXPECT_FLOAT_EQ(model.params[5].value, 0.0f);

    const auto disable = ButtonSlot<void(int, int)>(*box, "SetItemDisabled");
    disable(2, 1);
    // Unlike switching, disabling does not clamp: 9 and -1 are ignored, so neither the last nor
    // the first item is affected by them.
    disable(9, 1);
    disable(-1, 1);
    EXPECT_TRUE(box->IsItemDisabled(2));
    EXPECT_FALSE(box->IsItemDisabled(9));
    ButtonSlot<void(int)>(*box, "SetAllItemDisabled")(1);
    // The hidden item 0 is covered as well as the last one.
    EXPECT_TRUE(box->IsItemDisabled(0) && box->IsItemDisabled(3));
    // Enabling all also lifts the flag that was set for item 2 on its own.
    ButtonSlot<void(int)>(*box, "SetAllItemDisabled")(0);
    EXPECT_FALSE(box->IsItemDisabled(2));

    // A single item writes 0.
    Combobox* single = Make("", "Single");
    ASSERT_NE(single, nullptr);
    // Starting from 0.5 makes the 0 below proof of a write. With one item the divisor n - 1 is 0,
    // so the value cannot come from the usual division.
    model.params[6].value = 0.5f;
    ButtonSlot<void(int)>(*single, "SwitchToIdx")(3);
    EXPECT_FLOAT_EQ(model.params[6].value, 0.0f);
}

// Tables and disabled flags are indexed by item, so they lose their meaning when the count
// changes. The box goes back to showing all items in order, and the display-order from the XML is
// not applied again.
TEST_F(ComboboxTest, ANewItemCountRebuildsTheTablesAndClearsDisabledItems)
{
    Combobox* box = Make(R"(display-order="2_0" disable-elements="A")");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsItemDisabled(0));
    // Replacing the items in the model tells the box nothing. The host change after it does, even
    // though the value stays 0.
    model.params[5].items = {"A", "B", "C", "D", "E"};
    model.ChangeFromHost(5, 0.0f);
    EXPECT_EQ(box->GetDisplayToParam(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(box->IsItemDisabled(0));
}

// A press can be used up by the model's hook before a menu opens, and a disabled box or one with
// show-popup="0" opens none.
TEST_F(ComboboxTest, PressOpensTheMenuUnlessTakenOrDisabled)
{
    Combobox* box = Make("");
    ASSERT_NE(box, nullptr);
    // Returns whether the press opened a menu, and closes it so that the next press starts without
    // one.
    const auto press = [&](juce::ModifierKeys mods)
    {
        box->mouseDown(SliderTesting::SliderTestEvent(*box, 5, 5, mods, 1, {5.0f, 5.0f}));
        return CloseMenus();
    };
    EXPECT_TRUE(press(juce::ModifierKeys::leftButtonModifier));
    model.takePress = true;
    model.calls.clear();
    EXPECT_FALSE(press(juce::ModifierKeys::rightButtonModifier));
    // The hook call is the single thing recorded: a press that was taken starts no gesture.
    EXPECT_EQ(Calls(), std::vector<std::string>{"hook 5 popup"});
    model.takePress = false;
    box->setEnabled(false);
    EXPECT_FALSE(press(juce::ModifierKeys::leftButtonModifier));
    box->setEnabled(true);

    Combobox* silent = Make(R"(show-popup="0")");
    ASSERT_NE(silent, nullptr);
    // The lambda refers to the variable box, so assigning the new box redirects it. The first one
    // went away when silent was built.
    box = silent;
    EXPECT_FALSE(press(juce::ModifierKeys::leftButtonModifier));
}

// Checks the colour slot on rendered pixels, as the colour itself is not read back.
TEST_F(ComboboxTest, ColourSlotsSetTheGlyphColours)
{
    Combobox* box = Make(R"(display-drop-down="1" drop-down-color="FFFFFFFF")");
    ASSERT_NE(box, nullptr);
    box->setSize(120, 20);
    const auto glyphHasGreen = [&]
    {
        const juce::Image image = box->createComponentSnapshot(box->getLocalBounds());
        // The glyph's area may reach beyond the box, so it is clipped to stay within the image.
        // The snapshot is taken at scale 1, which lets component coordinates serve as pixel
        // coordinates.
        const juce::Rectangle<int> area = box->GetDropDownArea().getIntersection(box->getLocalBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const juce::Colour c = image.getPixelAt(x, y); c.getGreen() > 200 && c.getRed() < 60)
                    return true;
        return false;
    };
    // The white glyph from the XML has full green but also full red, so it does not count as
    // green.
    EXPECT_FALSE(glyphHasGreen());
    ButtonSlot<void(const std::string&)>(*box, "SetDropDownColor")("FF00FF00");
    EXPECT_TRUE(glyphHasGreen());
    testing::SaveSnapshot(box->createComponentSnapshot(box->getLocalBounds()), "combobox-green-glyph");
    // Text that is no colour must not leave the previous green in place.
    ButtonSlot<void(const std::string&)>(*box, "SetDropDownColor")("no colour");
    EXPECT_FALSE(glyphHasGreen());
}

TEST_F(ComboboxTest, PaintsTheCurrentItemText)
{
    // Set before the box is built, so the text B must come from the initial reading of the
    // parameter, with no host change to trigger it.
    model.params[5].value = 1.0f / 3.0f;
    // The product's look: a style with a hover border and an arrow drawable.
    Combobox* box = Make(R"(text-color="FFFFFFFF" bg-color="FF202020" border-color="FF808080" )"
                         R"(border-thickness="1" rounded-corners-size="4" hover-border-color="FFF29B38" )"
                         R"(text-fontsize="11" text-justify="l" text-x="8" text-w="THIS_W - 26")",
                         "Mode",
                         R"(<graphics><drawable title="arrow" x="PW - 18" y="0" w="12" h="PH" text="v" )"
                         R"(text-color="FF00FF00"/></graphics>)");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "B");
    const juce::Image image = box->createComponentSnapshot(box->getLocalBounds());
    testing::SaveSnapshot(image, "combobox-text");
    int light = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            light += image.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(light, 5) << "the item's text";
}

// In learn mode an overlay is drawn over the whole box at half opacity: a plain colour until an
// image is loaded, then the image.
TEST_F(ComboboxTest, TheLearnOverlayCoversTheBoxWithItsImageOrItsColour)
{
    Combobox* box = Make(R"(bg-color="FF202020")");
    ASSERT_NE(box, nullptr);
    box->setSize(120, 20);
    // Away from the item's text.
    const auto corner = [&]
    { return box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f).getPixelAt(110, 3); };
    // Blending rounds, so each channel may differ by 2; alpha is not compared.
    const auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
               std::abs(a.getBlue() - b.getBlue()) <= 2;
    };
    const juce::Colour ground(0xff202020u);
    EXPECT_TRUE(near(corner(), ground));

    BasicMidiAssignmentManager manager;
    MidiAssignable& learn = box->GetMidiAssignable(-1);
    learn.SetManager(&manager);
    learn.SetLearnModeOn(true);
    const juce::Colour tint = juce::Colours::blueviolet.withAlpha(0.5f);
    // Half of blueviolet (138, 43, 226) over the ground (32, 32, 32) gives about (85, 37, 129).
    EXPECT_TRUE(near(corner(), ground.overlaidWith(tint))) << corner().toDisplayString(true);

    // An image loaded under the overlay key is stretched over the whole box
    // at the overlay's opacity.
    juce::Image green(juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
    green.clear(green.getBounds(), juce::Colour(0xff00ff00u));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(green, png);
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    const std::string path =
        folder.Write("learn.png", std::string(static_cast<const char*>(png.getData()), png.getDataSize()));
    ButtonSlot<void(const std::string&)>(*box, "SetImage")(path);
    const juce::Colour covered = corner();
    // Half of pure green over the same ground gives about (16, 143, 16). The 4 x 4 image must have
    // been stretched to reach the sampled point at (110, 3).
    EXPECT_TRUE(near(covered, ground.overlaidWith(juce::Colour(0xff00ff00u).withAlpha(0.5f))))
        << covered.toDisplayString(true);

    // Nothing covers a disabled box.
    box->setEnabled(false);
    EXPECT_FALSE(near(corner(), covered));
}

// Every line the combo box logs, with its category, level and place.
TEST_F(ComboboxTest, LogLinesNameTheirPlaceCategoryAndLevel)
{
    // A parameter the controller does not know.
    model.params[9] = {"Lost", {"X", "Y"}, 0.0f, 0.0f, 0, {}};
    // The builder still resolves "Lost", since it looks names up in the model itself, so the box
    // gets built and the parameter is found invalid only when pressed.
    model.params[9].named = false;
    // Both boxes come from one build, because a second Make would remove the first.
    ASSERT_EQ(Build(R"(<combobox title="c" x="10" y="10" w="120" h="20" param="Mode"/>)"
                    R"(<combobox title="l" x="10" y="40" w="120" h="20" param="Lost"/>)"),
              "");
    auto* box = dynamic_cast<Combobox*>(builder.FindComponent("c"));
    auto* lost = dynamic_cast<Combobox*>(builder.FindComponent("l"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(lost, nullptr);

    struct Case
    {
        std::function<void()> cause;
        std::string category;
        std::string line;
    };
    const std::vector<Case> cases = {
        {[&] { model.ChangeFromHost(5, -0.5f); }, "gui",
         "Combobox.cpp:@ [UpdateViewFromModel] Combobox updated to a negative value"},
        {[&] { model.ChangeFromHost(5, 1.5f); }, "gui",
         "Combobox.cpp:@ [UpdateViewFromModel] Combobox updated to a > 1 value"},
        {[&] { ButtonSlot<void(const std::string&)>(*box, "AddRenamedElements")("bad"); }, "gui",
         "Combobox.cpp:@ [AddRenamedElements] Combobox c received a badly formatted replacement text: bad"},
        {[&] { ButtonSlot<void(const std::string&)>(*box, "AddRenamedElements")("Q,x"); }, "gui",
         "Combobox.cpp:@ [AddRenamedElements] Combobox c received a non valid replacement text: Q"},
        {[&]
         {
             lost->mouseDown(SliderTesting::SliderTestEvent(
                 *lost, 5, 5, juce::ModifierKeys::leftButtonModifier, 1, {5.0f, 5.0f}));
         },
         "parameters", "Combobox.cpp:@ [mouseDown] invalid controller for param 9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The capture is limited to the expected category and to error level, so a match confirms
        // those along with the text.
        Brenvik::testing::LogCapture log({c.category}, kLogError);
        c.cause();
        // Exactly one line: a message logged twice for one cause fails as well.
        EXPECT_EQ(log.MatchingPlaced(c.line).size(), 1u)
            << (log.Lines().empty() ? std::string("nothing logged") : log.Lines().back());
        EXPECT_FALSE(CloseMenus()) << "an invalid controller opens no menu";
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
