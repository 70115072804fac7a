/*
 * Tests the keyboard selector from XML to pixels, with a model standing behind its parameters.
 * Most tests build a selector through the fixture, set notes as the host would or send mouse
 * events straight to the handlers, then compare the widget's state, the model's recorded writes
 * and the emitted signals. Painting tests render the component and check single pixels as well as
 * an approved picture. Parameters are bound by fixed ids that the helpers below share, so
 * selectors built in one test hang on the same model values.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/KeyboardSelector.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::Fragment;

// The text begins and ends with a space so that it can be joined directly to the tag name and to
// further attributes.
constexpr const char* kKeyboardSelectorColours =
    R"( white-inactive="FF808080" white-active="FFFFFFFF" black-inactive="FF000000" black-active="FF0000FF" )";

// "<multiple_params>" binding role title to the model's parameter id.
std::string KeyboardSelectorParam(const std::string& title, int id)
{
    return "<multiple_params param=\"p" + std::to_string(id) + "\" title=\"" + title + "\"/>";
}

// FirstNote 10, LastNote 11, RootNote 12, LowFading 13, HighFading 14; the
// keys' pressed parameters from 20.
std::string KeyboardSelectorZoneParams()
{
    return KeyboardSelectorParam("FirstNote", 10) + KeyboardSelectorParam("LastNote", 11);
}

std::string KeyboardSelectorFadeParams()
{
    return KeyboardSelectorParam("LowFading", 13) + KeyboardSelectorParam("HighFading", 14);
}

float KeyboardSelectorNoteValue(int note)
{
    // The model holds notes as fractions of 127, so note 40 appears as 0.314961 in the recorded
    // writes.
    return static_cast<float>(note) / 127.0f;
}

// Owns the JUCE set-up and the model that the selectors built by a test refer to. Selectors are
// locals of the test body, so they are destroyed before either of them.
class KeyboardSelectorTest : public ::testing::Test
{
protected:
    // The selector of "<keyboardselector attributes>params</...>" with the
    // four required colours, sized w x h. Throws what creation throws.
    std::unique_ptr<KeyboardSelector> Build(const std::string& attributes, const std::string& params = "",
                                            int width = 150, int height = 60)
    {
        const Fragment fragment("<keyboardselector" + std::string(kKeyboardSelectorColours) + attributes +
                                ">" + params + "</keyboardselector>");
        std::unique_ptr<KeyboardSelector> selector(
            KeyboardSelector::Create(fragment.Node(), "kbd", builder.shared));
        // The size is set last, after creation. Key rectangles depend on it, so expected pixels
        // hold only for the width and height passed in.
        selector->setSize(width, height);
        return selector;
    }

    std::string BuildError(const std::string& attributes, const std::string& params = "")
    {
        // The selector is dropped as soon as it is built; only the error text matters, and it is
        // empty when creation succeeds.
        return DeclarativeUI::testing::ErrorOf([&] { Build(attributes, params); });
    }

    // The model's value for a note, as the host sends it.
    void HostNote(uint32_t id, int note)
    {
        builder.model.ChangeFromHost(id, KeyboardSelectorNoteValue(note));
    }

    // Where the pointer must be for the note (x alone decides).
    static int XOf(const KeyboardSelector& selector, int note)
    {
        // Scans from the left, so the result is the first column where the note wins. For a white
        // key with a black one below it, that column lies to the right of the black key.
        for (int x = 0; x < selector.getWidth(); ++x)
            if (selector.GetNoteAt(x) == note)
                return x;
        // This marks the test as failed but does not stop it; the caller goes on with x = -1.
        ADD_FAILURE() << "no x for note " << note;
        return -1;
    }

    static juce::MouseEvent At(KeyboardSelector& selector, int x, int y, bool down)
    {
        // The flag sets only the left button modifier. Whether the event acts as a press, drag or
        // release depends on the handler the test passes it to.
        return SliderTesting::SliderTestEvent(
            selector, static_cast<float>(x), static_cast<float>(y),
            down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(), 1);
    }

    std::vector<std::string> Writes()
    {
        // Reading also clears the record, so each call returns just the writes made since the last
        // one. Tests call it once without using the result to discard what their set-up wrote.
        std::vector<std::string> writes = builder.model.Gestures();
        builder.model.calls.clear();
        return writes;
    }

    // Must stay declared before the builder: members are destroyed in reverse order, so JUCE
    // outlives the model and whatever the builder shares.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

TEST_F(KeyboardSelectorTest, KeyRangeMustRunFromWhiteKeyToWhiteKeyInsideMidi)
{
    // The last key is first + count - 1. From 36, 25 keys end on 60, a C, while 26 end on 61, a
    // black key. From 37, 24 keys also end on 60, so only the first key is at fault there.
    const std::pair<std::string, std::string> cases[] = {
        {R"(first-key="36" nb-keys="25")", ""},
        {R"(nb-keys="128")", ""},
        {R"(first-key="36" nb-keys="26")", "kbd: last key must be white"},
        {R"(first-key="37" nb-keys="24")", "kbd: first key must be white"},
        // Its last key, 129, counts as white: only the range refuses it.
        {R"(first-key="120" nb-keys="10")", "kbd: keys must be in [0,127]"},
        // An empty keyboard would have no key width; below C its "last key"
        // is white, below D black.
        {R"(first-key="12" nb-keys="0")", "kbd: nb-keys must be at least 1"},
        {R"(first-key="2" nb-keys="0")", "kbd: last key must be white"},
        {R"(first-key="0" nb-keys="0")", "kbd: last key must be white"},
        {R"(first-key="36")", "kbd: Attribute (nb-keys) required not defined"},
        {R"(nb-keys="129")", "attribute nb-keys too big: 129 (max 128)"},
        {R"(first-key="128" nb-keys="1")", "attribute first-key too big: 128 (max 127)"},
    };
    for (const auto& [attributes, error] : cases)
    {
        // Cases that must succeed need their own branch, because searching for an empty text finds
        // it in every message.
        const std::string message = BuildError(attributes);
        if (error.empty())
            EXPECT_EQ(message, "") << attributes;
        else
            EXPECT_NE(message.find(error), std::string::npos) << attributes << " gave " << message;
    }
    EXPECT_NE(DeclarativeUI::testing::ErrorOf(
                  [&]
                  {
                      // Written out in full because Build supplies all four required colours and
                      // so could not leave one missing.
                      const Fragment noColour(
                          R"(<keyboardselector nb-keys="25" white-inactive="FF000000"/>)");
                      // Creation is expected to throw; the delete releases the selector if it does
                      // not.
                      delete KeyboardSelector::Create(noColour.Node(), "kbd", builder.shared);
                  })
                  .find("Attribute (white-active) required not defined"),
              std::string::npos);
}

TEST_F(KeyboardSelectorTest, BindingsTheWidgetCannotWorkWithAreRefused)
{
    const std::string keys = R"( first-key="48" nb-keys="25")";
    // Each entry breaks a single rule: half a zone, half a fade pair, NotePressed ahead of other
    // roles, and a role the widget does not know.
    const std::pair<std::string, std::string> cases[] = {
        {KeyboardSelectorParam("FirstNote", 10),
         "kbd: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
        {KeyboardSelectorParam("LowFading", 13), "kbd: You need to provide both 2 fading parameters or none"},
        {KeyboardSelectorParam("NotePressed", 20) + KeyboardSelectorZoneParams(),
         "kbd: NotePressed must be the last parameter."},
        {KeyboardSelectorParam("Velocity", 10), "kbd : unsupported parameter Velocity"},
    };
    for (const auto& [params, error] : cases)
    {
        const std::string message = BuildError(keys, params);
        EXPECT_NE(message.find(error), std::string::npos) << params << " gave " << message;
    }
    // A real keyboard has to write key presses, so the flag is refused without a NotePressed
    // binding.
    EXPECT_NE(BuildError(keys + R"( is-real-kbd="1")").find("kbd: Can't be real kbd if no note linked"),
              std::string::npos);
    // The complete set is accepted when NotePressed comes last.
    EXPECT_EQ(BuildError(keys, KeyboardSelectorZoneParams() + KeyboardSelectorFadeParams() +
                                   KeyboardSelectorParam("NotePressed", 20)),
              "");
}

TEST_F(KeyboardSelectorTest, UnsetColoursAndFlagsFollowTheColoursGiven)
{
    const auto plain = Build(R"( nb-keys="25" fading-color="80102030")");
    const KeyboardSelectorAttributes& a = plain->GetAttributes();
    const juce::Colour whiteInactive(0xFF808080u);
    const juce::Colour whiteActive(0xFFFFFFFFu);
    // A pressed key in the zone lies 70 percent of the way from the inactive to the active colour,
    // and one outside it 30 percent.
    EXPECT_EQ(a.whitePressedActive, whiteInactive.interpolatedWith(whiteActive, 0.7f));
    EXPECT_EQ(a.whitePressedInactive, whiteInactive.interpolatedWith(whiteActive, 0.3f));
    EXPECT_EQ(a.blackPressedActive,
              juce::Colour(0xFF000000u).interpolatedWith(juce::Colour(0xFF0000FFu), 0.7f));
    // The marker stands out: the inactive colour over active keys and back.
    EXPECT_EQ(a.rootInactive, whiteActive);
    EXPECT_EQ(a.rootActive, whiteInactive);
    // The bar has no colour of its own here, so it takes the fading colour, alpha included.
    EXPECT_EQ(a.fadingBarColour.getARGB(), 0x80102030u);
    EXPECT_EQ(a.cBorderColour.getARGB(), 0u);
    EXPECT_FALSE(a.dontDisplayIfAllRangeAvailable);

    // Being a real keyboard switches on hiding for a full zone by default. The fading colour is
    // not given either, and comes out fully transparent.
    const auto real = Build(R"( nb-keys="25" is-real-kbd="true")", KeyboardSelectorParam("NotePressed", 20));
    EXPECT_TRUE(real->GetAttributes().dontDisplayIfAllRangeAvailable);
    EXPECT_EQ(real->GetAttributes().fadingColour.getARGB(), 0x00FFFFFFu);
}

TEST_F(KeyboardSelectorTest, KeyGeometry)
{
    // 75 white keys of 10 pixels: every C sharp is centred 9.5 pixels right
    // of its C.
    const auto full = Build(R"( nb-keys="128")", "", 750, 60);
    EXPECT_EQ(full->GetWhiteKeyCount(), 75);
    EXPECT_EQ(full->GetKeyRect(0), juce::Rectangle<int>(0, 0, 9, 60));
    EXPECT_EQ(full->GetKeyRect(1), juce::Rectangle<int>(6, 0, 7, 30));
    // White keys close the rounding gap on their left.
    EXPECT_EQ(full->GetKeyRect(12), juce::Rectangle<int>(69, 0, 10, 60));
    EXPECT_EQ(full->GetKeyRect(13), juce::Rectangle<int>(76, 0, 7, 30));
    // The last key stops one pixel short of the 750 wide widget, leaving column 749 for the
    // closing line that DrawWhiteKeys paints.
    EXPECT_EQ(full->GetKeyRect(127).getRight(), 749);

    // With the fade strip the keys take the lower 80 %.
    const auto faded = Build(R"( first-key="48" nb-keys="25")", KeyboardSelectorFadeParams(), 150, 100);
    EXPECT_FLOAT_EQ(faded->GetFadeStripRatio(), 0.2f);
    EXPECT_EQ(faded->GetKeyRect(48).getHeight(), 80);
    // A note off the keyboard has an empty rectangle, which lets callers ask for a neighbour
    // beyond either end.
    EXPECT_EQ(faded->GetKeyRect(47), juce::Rectangle<int>());

    // With constant spacing each of the 25 notes gets 250 / 25 = 10 pixels, and black keys are as
    // tall as white ones.
    const auto columns = Build(R"( first-key="48" nb-keys="25" constant-spaced-notes="1")", "", 250, 60);
    EXPECT_EQ(columns->GetKeyRect(48), juce::Rectangle<int>(0, 0, 10, 60));
    EXPECT_EQ(columns->GetKeyRect(49), juce::Rectangle<int>(10, 0, 10, 60));

    // The marker, 0.7 white keys wide, sits in the white part of its key.
    const auto rooted = Build(R"( first-key="48" nb-keys="25")", KeyboardSelectorParam("RootNote", 12));
    HostNote(12, 60);
    // Black keys end at y = 30, so the white part runs from 30 to 60 and the marker, from 40 to
    // 50, is centred in it. Note 60 is the eighth white key, which puts it at x = 70.
    EXPECT_EQ(rooted->GetRootMarker(), juce::Rectangle<int>(70, 40, 8, 10));
    // Note 100 is above the last key, 72, so there is no marker to draw or to grab.
    HostNote(12, 100);
    EXPECT_TRUE(rooted->GetRootMarker().isEmpty());
}

TEST_F(KeyboardSelectorTest, NoteUnderThePointerComesFromXAlone)
{
    const auto low = Build(R"( first-key="48" nb-keys="25")");
    // Keys 103 to 127 end on the highest MIDI note, where no note above the last key exists.
    const auto high = Build(R"( first-key="103" nb-keys="25")");
    const std::tuple<KeyboardSelector*, int, int> cases[] = {
        {low.get(), 3, 48},
        // The C sharp covers the right part of the C.
        {low.get(), 8, 49},
        {low.get(), 14, 50},
        {low.get(), -20, 48},
        // Right of the last key: one note above it, or 127 at the top.
        {low.get(), 400, 73},
        {high.get(), 400, 127},
    };
    for (const auto& [selector, x, note] : cases)
        EXPECT_EQ(selector->GetNoteAt(x), note) << selector->GetAttributes().firstKey << " at " << x;
}

TEST_F(KeyboardSelectorTest, ZoneEndsPushEachOtherAndFadesMeetQuietly)
{
    const auto selector = Build(R"( first-key="36" nb-keys="61")",
                                KeyboardSelectorZoneParams() + KeyboardSelectorFadeParams(), 360, 100);
    // The last note is raised first so that setting the first note to 40 does not push it along.
    HostNote(11, 60);
    HostNote(10, 40);
    EXPECT_EQ(selector->GetFirstNote(), 40);
    EXPECT_EQ(selector->GetLastNote(), 60);

    // Fade-in 15 ends at 55; a fade-out of 10 would start at 50: it is cut
    // back to 5, without telling anyone, so that both meet at 55.
    HostNote(13, 15);
    Writes();
    HostNote(14, 10);
    // The value is 5/127. The entry lacks the trailing n seen on writes made by drags and by the
    // zone slot.
    EXPECT_EQ(Writes(), std::vector<std::string>{"set 14=0.0393701"});
    EXPECT_EQ(selector->GetHighFadeStart(), 55);
    EXPECT_EQ(selector->GetLowFadeEnd(), 55);

    // FirstNote past LastNote takes LastNote along, and the other way round.
    HostNote(10, 70);
    // The pushed end has to reach the model too; otherwise the parameter and the widget would
    // disagree about the zone.
    EXPECT_EQ(builder.model.params[11].value, KeyboardSelectorNoteValue(70));
    EXPECT_EQ(selector->GetLastNote(), 70);
    HostNote(11, 30);
    EXPECT_EQ(builder.model.params[10].value, KeyboardSelectorNoteValue(30));
    EXPECT_EQ(selector->GetFirstNote(), 30);
    EXPECT_EQ(selector->GetLastNote(), 30);
}

TEST_F(KeyboardSelectorTest, PressedKeysFollowTheirParameters)
{
    const auto selector = Build(R"( first-key="48" nb-keys="25")", KeyboardSelectorParam("NotePressed", 20));
    // The binding names only the first key's parameter and the others follow in note order: id 22
    // is 48 + 2 = 50, and id 44 is 72, the last key. A half value already counts as pressed.
    builder.model.ChangeFromHost(22, 0.5f);
    builder.model.ChangeFromHost(44, 1.0f);
    EXPECT_TRUE(selector->IsNotePressed(50));
    EXPECT_TRUE(selector->IsNotePressed(72));
    builder.model.ChangeFromHost(22, 0.0f);
    EXPECT_FALSE(selector->IsNotePressed(50));
}

TEST_F(KeyboardSelectorTest, ZoneSlotsTakeTheLowByteOfTheirArguments)
{
    const auto selector = Build(R"( nb-keys="128")");
    const auto setZone = [&](int first, int last)
    {
        SignalInfo info;
        // A failed ASSERT returns from this lambda alone, so the calling loop would carry on.
        ASSERT_TRUE(selector->GetSlot("SetActiveZone", info));
        // The cast needs the exact function type the slot was stored with; another signature makes
        // it throw.
        boost::any_cast<std::function<void(int, int)>>(info.object)(first, last);
    };
    // 200 fits in a byte and is limited to 127, while 300 wraps to 300 - 256 = 44. The ends may
    // therefore cross, which is how an empty zone is held. In the last case 316 and 582 wrap to 60
    // and 70.
    const std::tuple<int, int, int, int> cases[] = {
        {40, 50, 40, 50},
        {200, 300, 127, 44},
        // -1 is the byte 255: no zone.
        {-1, -1, 127, 0},
        {127, 255, 127, 0},
        {256 + 60, 512 + 70, 60, 70},
    };
    for (const auto& [first, last, wantFirst, wantLast] : cases)
    {
        setZone(first, last);
        EXPECT_EQ(selector->GetFirstNote(), wantFirst) << first << "," << last;
        EXPECT_EQ(selector->GetLastNote(), wantLast) << first << "," << last;
    }
    selector->SetActiveNote(64);
    EXPECT_EQ(selector->GetFirstNote(), 64);
    EXPECT_EQ(selector->GetLastNote(), 64);
    // Clearing the note gives the same crossed pair, 127 and 0, as clearing the zone.
    selector->SetActiveNote(-1);
    EXPECT_EQ(selector->GetFirstNote(), 127);
    EXPECT_EQ(selector->GetLastNote(), 0);

    const auto bound = Build(R"( nb-keys="128")", KeyboardSelectorZoneParams());
    // With the last note at 127, writing 40 as the first note pushes nothing, so exactly two
    // writes are expected.
    HostNote(11, 127);
    Writes();
    bound->SetActiveZone(40, 50);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"set 10=0.314961 n", "set 11=0.393701 n"}));
}

TEST_F(KeyboardSelectorTest, ColourSlotsParseHexText)
{
    const auto selector = Build(R"( nb-keys="25")");
    const auto call = [&](const std::string& slot, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(selector->GetSlot(slot, info)) << slot;
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    };
    call("SetAllPressedColor", "FF00FF00");
    // This is a reference into the selector, so the checks further down see the colours set by
    // later calls.
    const KeyboardSelectorAttributes& a = selector->GetAttributes();
    for (const juce::Colour colour :
         {a.whitePressedActive, a.whitePressedInactive, a.blackPressedActive, a.blackPressedInactive})
        EXPECT_EQ(colour.getARGB(), 0xFF00FF00u);
    // Text that is not a colour does not throw; it gives transparent white.
    call("SetWhiteActiveColor", "no colour");
    EXPECT_EQ(a.whiteActive.getARGB(), 0x00FFFFFFu);
    call("SetBlackActiveColor", "0x80FF0000");
    EXPECT_EQ(a.blackActive.getARGB(), 0x80FF0000u);
}

TEST_F(KeyboardSelectorTest, DraggingAZoneEndWritesItAndTellsOfIt)
{
    // Keys 0 to 60 hold 36 white ones, so each is 10 pixels wide.
    const auto selector = Build(R"( first-key="0" nb-keys="61")", KeyboardSelectorZoneParams(), 360, 60);
    HostNote(11, 35);
    HostNote(10, 5);
    std::vector<std::pair<int, int>> zones;
    SignalInfo info;
    ASSERT_TRUE(selector->GetSignal("ActiveZoneDragged", info));
    // The any holds a pointer to a signal, not a copy, so the connection is made on the very
    // signal the selector emits.
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.object)
        ->connect([&](int first, int last) { zones.emplace_back(first, last); });
    DeclarativeUI::SShared shared;
    selector->InitAfterAllGUILoaded(shared);
    // Loading the view reports the crossed pair 127 and 0 once, the same report that ends each
    // drag. It is cleared so that the later list holds mouse events alone.
    EXPECT_EQ(zones, (std::vector<std::pair<int, int>>{{127, 0}}));
    zones.clear();

    // Within 6 notes of the low end of a long zone the press takes the
    // first note at once, and tells even when it did not change.
    const int x8 = XOf(*selector, 8);
    selector->mouseDown(At(*selector, x8, 50, true));
    EXPECT_EQ(selector->GetInteractionMode(), 0);
    EXPECT_EQ(selector->GetFirstNote(), 8);
    selector->mouseUp(At(*selector, x8, 50, false));
    selector->mouseDown(At(*selector, x8, 50, true));
    // A drag tells only of changes.
    selector->mouseDrag(At(*selector, x8, 50, true));
    selector->mouseDrag(At(*selector, XOf(*selector, 7), 50, true));
    selector->mouseUp(At(*selector, 0, 50, false));
    // In order: the first press moves the end from 5 to 8, the release reports no zone, the second
    // press reports 8 again, the drag on the same note is silent, the drag to 7 reports, and the
    // release closes.
    EXPECT_EQ(zones, (std::vector<std::pair<int, int>>{{8, 35}, {127, 0}, {8, 35}, {7, 35}, {127, 0}}));

    // Right of the last key the last note goes one above it.
    selector->mouseDown(At(*selector, XOf(*selector, 40), 50, true));
    EXPECT_EQ(selector->GetInteractionMode(), 1);
    selector->mouseDrag(At(*selector, 500, 50, true));
    selector->mouseUp(At(*selector, 500, 50, false));
    EXPECT_EQ(selector->GetLastNote(), 61);
    EXPECT_EQ(builder.model.params[11].value, KeyboardSelectorNoteValue(61));
}

TEST_F(KeyboardSelectorTest, MovingTheZoneKeepsItsWidthAndStopsAtNoteZero)
{
    const auto selector = Build(R"( first-key="0" nb-keys="61")", KeyboardSelectorZoneParams(), 360, 60);
    // The zone is short, so a press on 13 takes all of it, although the same distance from the low
    // end of a long zone would take the first note.
    HostNote(11, 16);
    HostNote(10, 10);
    // A step longer than the zone: the first note passes the old last note.
    selector->mouseDown(At(*selector, XOf(*selector, 13), 50, true));
    EXPECT_EQ(selector->GetInteractionMode(), KeyboardSelector::kMoveZoneMode);
    // From 13 to 21 is a step of 8, moving 10 and 16 to 18 and 24. Writing the new first note must
    // not let the pushing of ends spoil the width.
    selector->mouseDrag(At(*selector, XOf(*selector, 21), 50, true));
    EXPECT_EQ(selector->GetFirstNote(), 18);
    EXPECT_EQ(selector->GetLastNote(), 24);
    // Going on to note 0 would put the first note at -3. It stops at 0 and the last note at 6, so
    // the width of 6 survives.
    selector->mouseDrag(At(*selector, 0, 50, true));
    EXPECT_EQ(selector->GetFirstNote(), 0);
    EXPECT_EQ(selector->GetLastNote(), 6);
    selector->mouseUp(At(*selector, 0, 50, false));
    // Disarmed: a later drag of nothing moves nothing.
    Writes();
    // The release ended the move, so a drag without a new press must write nothing.
    selector->mouseDrag(At(*selector, 200, 50, true));
    EXPECT_EQ(Writes(), std::vector<std::string>{});
}

TEST_F(KeyboardSelectorTest, RootMarkerAndFadeWidthsFollowTheirDrags)
{
    const auto selector = Build(R"( first-key="0" nb-keys="61")",
                                KeyboardSelectorZoneParams() + KeyboardSelectorParam("RootNote", 12) +
                                    KeyboardSelectorFadeParams(),
                                360, 100);
    HostNote(11, 40);
    HostNote(10, 10);
    HostNote(12, 24);
    std::vector<int> roots;
    SignalInfo info;
    ASSERT_TRUE(selector->GetSignal("RootNoteDragged", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int note) { roots.push_back(note); });

    // Unlike zone presses, taking the marker depends on y as well, so the press aims at its
    // centre.
    const juce::Point<int> marker = selector->GetRootMarker().getCentre();
    selector->mouseDown(At(*selector, marker.x, marker.y, true));
    EXPECT_EQ(selector->GetInteractionMode(), 2);
    selector->mouseDrag(At(*selector, XOf(*selector, 28), marker.y, true));
    selector->mouseUp(At(*selector, 0, 0, false));
    // The press reports the current root, the drag the new one, and the release 255, which is
    // outside the note range. The root itself stays at 28.
    EXPECT_EQ(roots, (std::vector<int>{24, 28, 255}));
    EXPECT_EQ(selector->GetRootNote(), 28);

    // In the fade strip the nearer fade end is taken: the fade-in here.
    Writes();
    // The strip is the top fifth of the 100 pixel height, so y = 5 lies inside it.
    selector->mouseDown(At(*selector, XOf(*selector, 11), 5, true));
    EXPECT_EQ(selector->GetInteractionMode(), 3);
    selector->mouseDrag(At(*selector, XOf(*selector, 14), 5, true));
    selector->mouseDrag(At(*selector, 0, 5, true));
    selector->mouseUp(At(*selector, 0, 5, false));
    // Widths count from the first note, 10: note 11 gives 1/127, note 14 gives 4/127, and note 0,
    // below the zone, gives 0 and not a negative width.
    EXPECT_EQ(Writes(),
              (std::vector<std::string>{"set 13=0.00787402 n", "set 13=0.0314961 n", "set 13=0 n"}));
}

TEST_F(KeyboardSelectorTest, RealKeyboardHoldsOneKeyAtATime)
{
    const auto selector =
        Build(R"( first-key="48" nb-keys="25" is-real-kbd="1")", KeyboardSelectorParam("NotePressed", 20));
    Writes();
    selector->mouseDown(At(*selector, XOf(*selector, 50), 50, true));
    EXPECT_EQ(selector->GetHeldKey(), 50);
    EXPECT_TRUE(selector->IsNotePressed(50));
    selector->mouseDrag(At(*selector, XOf(*selector, 50), 50, true));
    // Staying on the same key writes nothing. Moving to 52 releases 50 before it presses 52, so
    // two keys are never down together.
    selector->mouseDrag(At(*selector, XOf(*selector, 52), 50, true));
    // Right of the last key there is nothing to press: the key stays held.
    selector->mouseDrag(At(*selector, 400, 50, true));
    selector->mouseUp(At(*selector, 400, 50, false));
    // Ids follow the keys from 20 for note 48, so note 50 is id 22 and note 52 is id 24.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"set 22=1 n", "set 22=0 n", "set 24=1 n", "set 24=0 n"}));
    EXPECT_EQ(selector->GetHeldKey(), KeyboardSelector::kNoNote);
    EXPECT_FALSE(selector->IsNotePressed(52));
}

// ---- Painting ----

juce::Image KeyboardSelectorSnapshot(KeyboardSelector& selector, const std::string& name)
{
    // A scale of 1 makes one image pixel equal one widget pixel, so probes can use key coordinates
    // directly.
    const juce::Image image = selector.createComponentSnapshot(selector.getLocalBounds(), true, 1.0f);
    // A mismatch is recorded without stopping the test, and the image is still returned for the
    // pixel checks.
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
    return image;
}

// Pixel and colour as "AARRGGBB", so that a failure reads as colours.
std::string KeyboardSelectorPixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).toDisplayString(true).toStdString();
}

TEST_F(KeyboardSelectorTest, KeysShowZoneAndPressedColours)
{
    // 15 white keys of 10 pixels from C3; the zone runs from E3 to E4.
    const std::string colours =
        R"( first-key="48" nb-keys="25" white-pressed-active="FFFFFF00" white-pressed-inactive="FF808000"
            black-pressed-active="FF00FFFF" black-pressed-inactive="FF008080")";
    const std::string params = KeyboardSelectorZoneParams() + KeyboardSelectorParam("NotePressed", 20);
    const auto selector = Build(colours, params);
    // Both selectors are bound to the same parameters, so each host change below reaches the two
    // of them.
    const auto bordered = Build(colours + R"( c-border-color="FFFF0000")", params);
    HostNote(11, 64);
    HostNote(10, 52);
    // Key parameters start at 20 for note 48, so id 25 is note 53 and id 21 is note 49.
    builder.model.ChangeFromHost(25, 1.0f); // F3, in the zone
    builder.model.ChangeFromHost(21, 1.0f); // C#3, outside
    const juce::Image image = KeyboardSelectorSnapshot(*selector, "zone");

    struct Probe
    {
        int x;
        int y;
        const char* colour;
        const char* what;
    };
    // Rows at y = 50 lie below the black keys and show white keys and separators; rows at y = 10
    // cross the black keys. Separators stand at 9, 19, 29 and so on, one pixel left of each 10
    // pixel step.
    const Probe probes[] = {
        {14, 50, "FF808080", "D3 outside"},
        {24, 50, "FFFFFFFF", "E3 inside"},
        {34, 50, "FFFFFF00", "F3 pressed inside"},
        {20, 10, "FF000000", "D#3 outside"},
        {39, 10, "FF0000FF", "F#3 inside"},
        {9, 10, "FF008080", "C#3 pressed outside"},
        // The black key just below the zone is outlined on the zone's side.
        {24, 10, "FF808080", "contour right of D#3"},
        {21, 30, "FF808080", "contour under D#3"},
        {9, 50, "FF000000", "separator between inactive keys"},
        {19, 50, "FF0000FF", "separator left of the zone"},
        {69, 50, "FF0000FF", "C4 separator in the zone"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(KeyboardSelectorPixel(image, p.x, p.y), p.colour) << p.what;

    // A C border colour marks every C, in the zone or not.
    const juce::Image withC = KeyboardSelectorSnapshot(*bordered, "c_border");
    // C4 is the eighth white key, so its separator is at 70 - 1 = 69. The first C has its own at
    // 0, and the E at 19 keeps the zone colour.
    EXPECT_EQ(KeyboardSelectorPixel(withC, 69, 50), "FFFF0000");
    EXPECT_EQ(KeyboardSelectorPixel(withC, 0, 50), "FFFF0000");
    EXPECT_EQ(KeyboardSelectorPixel(withC, 19, 50), "FF0000FF");
}

TEST_F(KeyboardSelectorTest, ZoneOutlineCoversTheWhiteKeysOfTheZone)
{
    const auto selector = Build(R"( first-key="36" nb-keys="25")");
    // From C#: the outline starts at the D above; to A#: it ends at the A below.
    selector->SetActiveZone(37, 58);
    const juce::Image image = KeyboardSelectorSnapshot(*selector, "outline");
    // Row 59 is the bottom line. D is the second white key, so the outline begins at 10, and A
    // below A# is the thirteenth, so it ends before 130.
    EXPECT_EQ(KeyboardSelectorPixel(image, 9, 59), "FF000000");
    EXPECT_EQ(KeyboardSelectorPixel(image, 10, 59), "FF0000FF");
    // Column 15 lies between two black keys, where the top line is visible.
    EXPECT_EQ(KeyboardSelectorPixel(image, 15, 0), "FF0000FF");
    EXPECT_EQ(KeyboardSelectorPixel(image, 129, 59), "FF0000FF");
    EXPECT_EQ(KeyboardSelectorPixel(image, 130, 59), "FF000000");
}

TEST_F(KeyboardSelectorTest, OutlinedBlackKeyHasAnInsetFill)
{
    // C#4 is a 20 x 60 key at (9, 0).
    const auto selector = Build(R"( first-key="60" nb-keys="13" black-width="1" fill-black-notes="0"
                                    black-h-reduc="3")",
                                "", 160, 120);
    // The probes below rely on this exact rectangle, so the test stops here if the geometry
    // differs. Eight white keys on 160 pixels are 20 wide each.
    ASSERT_EQ(selector->GetKeyRect(61), juce::Rectangle<int>(9, 0, 20, 60));
    const juce::Image image = KeyboardSelectorSnapshot(*selector, "outlined");
    juce::Rectangle<int> filled;
    int count = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 9; x < 29; ++x)
            if (image.getPixelAt(x, y).getARGB() == 0xFFFFFFFFu)
            {
                // The first white pixel starts the rectangle and later ones widen it. A count
                // equal to the area of the final rectangle then proves that the fill has no holes.
                filled = count++ == 0 ? juce::Rectangle<int>(x, y, 1, 1)
                                      : filled.getUnion(juce::Rectangle<int>(x, y, 1, 1));
            }
    EXPECT_EQ(count, 18 * 54);
    // One pixel off each side turns 20 into 18, and 3 rows off top and bottom turn 60 into 54.
    EXPECT_EQ(filled, juce::Rectangle<int>(10, 3, 18, 54));
    EXPECT_EQ(KeyboardSelectorPixel(image, 9, 30), "FF0000FF");
    EXPECT_EQ(KeyboardSelectorPixel(image, 28, 59), "FF0000FF");
    // Between the outline and the inset fill nothing is painted.
    EXPECT_EQ(image.getPixelAt(10, 1).getAlpha(), 0);
}

TEST_F(KeyboardSelectorTest, WholeRangeZoneCanHideTheKeys)
{
    const auto selector = Build(R"( first-key="36" nb-keys="25" dontDisplayIfAllRangeAvailable="1")");
    // A single pixel that is not fully transparent counts as painted, so the hidden case also
    // proves that the background leaves no trace.
    const auto painted = [&](const std::string& name)
    {
        const juce::Image image = KeyboardSelectorSnapshot(*selector, name);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return true;
        return false;
    };
    selector->SetActiveZone(0, 127);
    EXPECT_FALSE(painted("hidden"));
    // 60 is the last key, not one above it.
    selector->SetActiveZone(36, 60);
    EXPECT_TRUE(painted("shown"));
}

TEST_F(KeyboardSelectorTest, FadeWedgesAndBarBrightenWhileAFadeIsHovered)
{
    const auto selector =
        Build(R"( first-key="48" nb-keys="25" fading-color="FF202020" fading-bar-color="FF404040")",
              KeyboardSelectorZoneParams() + KeyboardSelectorFadeParams(), 150, 100);
    // The fade-in ends at 52 + 2 = 54 and the fade-out starts at 64 - 3 = 61.
    HostNote(11, 64);
    HostNote(10, 52);
    HostNote(13, 2);
    HostNote(14, 3);
    // The bar runs from F#3 (the fade-in's end) to C#4 (the fade-out's start).
    const juce::Image still = KeyboardSelectorSnapshot(*selector, "fades");
    EXPECT_EQ(KeyboardSelectorPixel(still, 50, 10), "FF404040");
    // This column is inside the strip but left of the bar, and the strip stays transparent there.
    EXPECT_EQ(KeyboardSelectorPixel(still, 34, 10).substr(0, 2), "00");
    // Row 30 is below the 20 pixel strip, in the wedge that covers the start of the zone.
    EXPECT_EQ(KeyboardSelectorPixel(still, 27, 30), "FF202020");

    // No button is down: moving the pointer over the strip is enough to select the nearer fade,
    // and painting reads that same mode.
    selector->mouseMove(At(*selector, 50, 5, false));
    EXPECT_EQ(selector->GetInteractionMode(), 3);
    const juce::Colour hovered = KeyboardSelectorSnapshot(*selector, "fades_hover").getPixelAt(50, 10);
    // The bar goes 20 percent towards white: 64 + 0.2 * (255 - 64) is about 102.
    EXPECT_NEAR(hovered.getRed(), 102, 1);
    selector->mouseExit(At(*selector, 200, 5, false));
    // The same approved picture is used again, so leaving the widget has to restore every pixel,
    // not only the probed one.
    EXPECT_EQ(KeyboardSelectorPixel(KeyboardSelectorSnapshot(*selector, "fades"), 50, 10), "FF404040");
}

// Goes through the view XML, so that the tag name and the common attributes are covered as well,
// which direct creation skips.
class KeyboardSelectorFactoryTest : public ButtonTesting::ButtonFixture
{
};

TEST_F(KeyboardSelectorFactoryTest, ViewXmlBuildsTheSelector)
{
    // The fixture returns the error text, empty on success; the test stops here on an error
    // because there would be no widget to look up.
    ASSERT_EQ(Build(std::string(R"(<keyboardselector title="range" x="0" y="0" w="150" h="60" nb-keys="25"
                                     first-key="48")") +
                    kKeyboardSelectorColours + "/>"),
              "");
    const auto* selector = Find<KeyboardSelector>("range");
    ASSERT_NE(selector, nullptr);
    // The size comes from w and h here: 15 white keys on 150 pixels give steps of 10, and the
    // first key fills 9 of them.
    EXPECT_EQ(selector->GetKeyRect(48), juce::Rectangle<int>(0, 0, 9, 60));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
