#include "jucebrenviklib/src/toolkit/widgets/keyboards/SoftKeyboard.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/KeyboardTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace KeyboardTesting;

constexpr juce::uint32 kSoftKeyboardTestWhite = 0xFFEEEEEE;
constexpr juce::uint32 kSoftKeyboardTestBlack = 0xFF202020;
constexpr juce::uint32 kSoftKeyboardTestPressed = 0xFF3070D0;

// White keys 20 x 60, black keys 12 x 36, over the note parameters 100 ...
// of the fixture (Note60 ...).
class SoftKeyboardTest : public KeyboardFixture
{
protected:
    static std::string Templates(const std::string& title)
    {
        return "<ibutton title=\"" + title +
               R"( White Key Template" x="0" y="0" w="20" h="60" bg-color="FFEEEEEE" active-bg-color="FF3070D0"/>)" +
               "<ibutton title=\"" + title +
               R"( Black Key Template" x="0" y="0" w="12" h="36" bg-color="FF202020" active-bg-color="FF3070D0"/>)";
    }

    // A keyboard of the templates above; every build adds to the root, so
    // each has a title of its own.
    static std::string Element(const std::string& title, const std::string& attributes, int width = 140,
                               const std::string& children = "-")
    {
        return "<soft-keyboard title=\"" + title + R"(" x="0" y="0" w=")" + std::to_string(width) +
               R"(" h="60" param="Note60" )" + attributes + ">" +
               (children == "-" ? Templates(title) : children) + "</soft-keyboard>";
    }

    SoftKeyboard* Build12(const std::string& title, const std::string& extra = "")
    {
        const std::string error =
            Build(Element(title, R"(nb-keys="12" nb-keys-handled="24" first-midi-note="60" )" + extra));
        EXPECT_EQ(error, "");
        auto* keyboard = Find<SoftKeyboard>(title);
        if (keyboard != nullptr)
            TakeCalls();
        return keyboard;
    }

    static IButton& Key(SoftKeyboard& keyboard, int index)
    {
        return *keyboard.GetKeys().at(static_cast<size_t>(index));
    }

    static std::vector<std::string> Writes(std::initializer_list<std::pair<uint32_t, float>> writes)
    {
        std::vector<std::string> calls;
        for (const auto& [id, value] : writes)
        {
            const std::vector<std::string> one = NoteWrite(id, value);
            calls.insert(calls.end(), one.begin(), one.end());
        }
        return calls;
    }

    static void CallOffsetSlot(SoftKeyboard& keyboard, int offset)
    {
        SignalInfo info;
        ASSERT_TRUE(keyboard.GetSlot("SetStartNoteOffset", info));
        boost::any_cast<std::function<void(int)>>(info.object)(offset);
    }
};

TEST_F(SoftKeyboardTest, KeysAreLaidOutFromTheTemplates)
{
    // 15 white keys of 20 px over 15 x 20 + 14 x 2.5 px: 2.5 px between keys.
    struct Case
    {
        const char* stretch;
        int firstX;
        int widerEvery;
    };
    for (const Case& item : {Case{"1", 0, 2}, Case{"0", 3, 0}})
    {
        const std::string title = std::string("kb") + item.stretch;
        ASSERT_EQ(
            Build(Element(title,
                          std::string(R"(nb-keys="25" first-midi-note="48" stretch=")") + item.stretch + "\"",
                          335)),
            "");
        auto* keyboard = Find<SoftKeyboard>(title);
        ASSERT_NE(keyboard, nullptr);
        ASSERT_EQ(keyboard->GetKeys().size(), 25u);
        int whites = 0;
        int x = item.firstX;
        int blackX = 0;
        for (int i = 0; i < 25; ++i)
        {
            const IButton& key = Key(*keyboard, i);
            SCOPED_TRACE("key " + std::to_string(i) + (item.widerEvery != 0 ? " stretched" : ""));
            EXPECT_TRUE(key.IsMonostable());
            EXPECT_FALSE(key.IsBound());
            if (IKeyboard::IsBlackNote(48 + i))
            {
                EXPECT_EQ(key.getBounds(), juce::Rectangle<int>(blackX, 0, 12, 36));
                // Above both neighbours.
                const juce::Component& container = *keyboard->GetKeysContainer();
                EXPECT_GT(container.getIndexOfChildComponent(&key),
                          container.getIndexOfChildComponent(&Key(*keyboard, i + 1)));
                continue;
            }
            ++whites;
            const int extra = item.widerEvery != 0 && whites >= 3 && whites % 2 == 1 ? 1 : 0;
            EXPECT_EQ(key.getBounds(), juce::Rectangle<int>(x, 0, 20 + extra, 60));
            // A black key sits 15 px into the white key before it, one more
            // when that one was widened.
            blackX = x + 15 + extra;
            x += 22 + extra;
        }
        EXPECT_EQ(whites, 15);
        EXPECT_FALSE(keyboard->GetChild(title + " White Key Template", false)->isVisible());
        EXPECT_FALSE(keyboard->GetChild(title + " Black Key Template", false)->isVisible());
    }

    // Resizing scales the row, the keys keep their geometry.
    auto* keyboard = Find<SoftKeyboard>("kb1");
    keyboard->setSize(670, 120);
    EXPECT_EQ(Key(*keyboard, 2).getBounds(), juce::Rectangle<int>(22, 0, 20, 60));
    const juce::Image snapshot = keyboard->createComponentSnapshot(keyboard->getLocalBounds());
    EXPECT_TRUE(testing::MatchesApprovedPicture(snapshot, "soft_keyboard_scaled"));
    EXPECT_EQ(snapshot.getPixelAt(2 * 30, 110), juce::Colour(kSoftKeyboardTestWhite));
    EXPECT_EQ(snapshot.getPixelAt(2 * 20, 2 * 20), juce::Colour(kSoftKeyboardTestBlack));
}

TEST_F(SoftKeyboardTest, PressWritesTheVelocityAndReleaseWritesZero)
{
    SoftKeyboard* keyboard = Build12("kb");
    ASSERT_NE(keyboard, nullptr);
    struct Case
    {
        int key;
        int y;
        uint32_t id;
        float value;
    };
    // Top edge, middle and bottom edge of a white key; the top of a black one.
    for (const Case& item : {Case{0, 0, 100, 1.0f / 127.0f}, Case{2, 30, 102, 63.0f / 127.0f},
                             Case{4, 60, 104, 1.0f}, Case{1, 0, 101, 1.0f / 127.0f}})
    {
        IButton& key = Key(*keyboard, item.key);
        key.mouseDown(KeyEvent(key, 5, item.y));
        EXPECT_TRUE(key.GetToggleState()) << item.key;
        EXPECT_EQ(keyboard->GetHeldKeys(), (std::map<int32_t, int32_t>{{item.key, item.key}}));
        key.mouseUp(KeyEvent(key, 5, item.y));
        EXPECT_FALSE(key.GetToggleState()) << item.key;
        EXPECT_EQ(TakeCalls(), Writes({{item.id, item.value}, {item.id, 0.0f}})) << item.key;
    }
    EXPECT_TRUE(keyboard->GetHeldKeys().empty());
}

TEST_F(SoftKeyboardTest, GlissandoFollowsThePointerAndTheReleaseEndsTheLastNote)
{
    SoftKeyboard* keyboard = Build12("kb");
    ASSERT_NE(keyboard, nullptr);
    IButton& origin = Key(*keyboard, 0);
    origin.mouseDown(KeyEvent(origin, 5, 50));
    // Still C4; over the top of C#4 (black, above the white keys); over D4
    // below C#4; off the keys; back onto E4.
    for (const auto& [x, y] :
         {std::pair{8, 50}, std::pair{17, 10}, std::pair{25, 50}, std::pair{25, 80}, std::pair{47, 30}})
        origin.mouseDrag(KeyEvent(origin, x, y));
    EXPECT_EQ(keyboard->GetHeldKeys(), (std::map<int32_t, int32_t>{{0, 4}}));
    origin.mouseUp(KeyEvent(origin, 47, 30));
    // Velocities of a glissando are measured against the key reached.
    EXPECT_EQ(TakeCalls(), Writes({{100, 105.0f / 127.0f},
                                   {100, 0.0f},
                                   {101, 35.0f / 127.0f},
                                   {101, 0.0f},
                                   {102, 105.0f / 127.0f},
                                   {102, 0.0f},
                                   {104, 63.0f / 127.0f},
                                   {104, 0.0f}}));
    EXPECT_TRUE(keyboard->GetHeldKeys().empty());
    for (IButton* key : keyboard->GetKeys())
        EXPECT_FALSE(key->GetToggleState());
}

TEST_F(SoftKeyboardTest, StartNoteOffsetShiftsTheParametersAndAHeldNoteEndsWhereItStarted)
{
    SoftKeyboard* keyboard = Build12("kb", R"(start-note-offset="12")");
    ASSERT_NE(keyboard, nullptr);
    IButton& key = Key(*keyboard, 0);
    key.mouseDown(KeyEvent(key, 5, 60));
    EXPECT_EQ(TakeCalls(), Writes({{112, 1.0f}}));
    // Shifted back while held: the release still ends the note it started.
    CallOffsetSlot(*keyboard, 0);
    EXPECT_EQ(keyboard->GetStartNoteOffset(), 0);
    key.mouseUp(KeyEvent(key, 5, 60));
    EXPECT_EQ(TakeCalls(), Writes({{112, 0.0f}}));

    // A key shown pressed makes every key show its new parameter.
    model.ChangeFromHost(103, 0.5f);
    EXPECT_TRUE(Key(*keyboard, 3).GetToggleState());
    CallOffsetSlot(*keyboard, 12);
    EXPECT_FALSE(Key(*keyboard, 3).GetToggleState());
    // With none pressed nothing is shown again until a parameter changes.
    model.params[115].value = 0.5f;
    CallOffsetSlot(*keyboard, 11);
    EXPECT_FALSE(Key(*keyboard, 4).GetToggleState());
    model.ChangeFromHost(115, 0.7f);
    EXPECT_TRUE(Key(*keyboard, 4).GetToggleState());
    EXPECT_TRUE(TakeCalls().empty()) << "the echo writes nothing back";
}

TEST_F(SoftKeyboardTest, AKeyBeyondTheParametersPlaysNothing)
{
    ASSERT_EQ(Build(Element("kb", R"(nb-keys="12" first-midi-note="60" start-note-offset="6")")), "");
    auto* keyboard = Find<SoftKeyboard>("kb");
    ASSERT_NE(keyboard, nullptr);
    TakeCalls();
    ::Brenvik::testing::LogCapture capture({"gui"});
    IButton& last = Key(*keyboard, 11);
    last.mouseDown(KeyEvent(last, 5, 30));
    // Dragged onto B (key 5, parameter 11), then back.
    const juce::Point<int> onB = Key(*keyboard, 5).getBounds().getCentre() - last.getPosition();
    last.mouseDrag(KeyEvent(last, onB.x, 50));
    last.mouseDrag(KeyEvent(last, 5, 50));
    last.mouseUp(KeyEvent(last, 5, 50));
    EXPECT_EQ(TakeCalls(), Writes({{100 + 6 + 5, 105.0f / 127.0f}, {100 + 6 + 5, 0.0f}}));
    EXPECT_EQ(capture.Matching("Cannot find index 17 on the parameter controller list (size:12)").size(), 2u);

    // An offset as far as a slot can send: still nothing, and no overflow.
    CallOffsetSlot(*keyboard, 2147483647);
    last.mouseDown(KeyEvent(last, 5, 30));
    last.mouseUp(KeyEvent(last, 5, 30));
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(SoftKeyboardTest, KeysShowTheirParameterWhoeverSetsIt)
{
    model.params[101].value = 0.25f;
    SoftKeyboard* keyboard = Build12("kb");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(Key(*keyboard, 1).GetToggleState()) << "held before the build";
    model.ChangeFromHost(102, 0.5f);
    EXPECT_TRUE(Key(*keyboard, 2).GetToggleState());
    EXPECT_FLOAT_EQ(model.params[102].value, 0.5f);
    const juce::Image snapshot = keyboard->createComponentSnapshot(keyboard->getLocalBounds());
    EXPECT_TRUE(testing::MatchesApprovedPicture(snapshot, "soft_keyboard_held"));
    EXPECT_EQ(snapshot.getPixelAt(Key(*keyboard, 2).getX() + 10, 50), juce::Colour(kSoftKeyboardTestPressed));
    EXPECT_EQ(snapshot.getPixelAt(Key(*keyboard, 1).getX() + 6, 20), juce::Colour(kSoftKeyboardTestPressed));
    EXPECT_EQ(snapshot.getPixelAt(Key(*keyboard, 0).getX() + 5, 50), juce::Colour(kSoftKeyboardTestWhite));
    model.ChangeFromHost(102, 0.0f);
    EXPECT_FALSE(Key(*keyboard, 2).GetToggleState());
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(SoftKeyboardTest, PictureFormMakesItsTemplatesFromThePictures)
{
    WritePicture(folder / "keys/white_up.png", 20, 100, juce::Colour(kSoftKeyboardTestWhite));
    WritePicture(folder / "keys/white_down.png", 20, 100, juce::Colour(kSoftKeyboardTestPressed));
    WritePicture(folder / "keys/black_up.png", 12, 60, juce::Colour(kSoftKeyboardTestBlack));
    WritePicture(folder / "keys/black_down.png", 12, 60, juce::Colour(kSoftKeyboardTestPressed));
    const std::string pictures = R"(white-pressed="keys/white_down.png" white-released="keys/white_up.png" )"
                                 R"(black-pressed="keys/black_down.png" black-released="keys/black_up.png" )";
    ::Brenvik::testing::LogCapture capture({"gui"});
    ASSERT_EQ(
        Build(Element("pics", pictures + R"(nb-keys="12" first-midi-note="60" white-margin="2")", 147, "")),
        "");
    EXPECT_EQ(capture.Matching("Using old XML description for <soft-keyboard/>").size(), 1u);
    auto* keyboard = dynamic_cast<SoftKeyboardWithImages*>(Find<SoftKeyboard>("pics"));
    ASSERT_NE(keyboard, nullptr);
    // 7 white keys in 147 px: 21 px less the margin; the black keys keep
    // the pictures' proportions.
    EXPECT_EQ(Key(*keyboard, 0).getBounds().getWidth(), 19);
    EXPECT_EQ(Key(*keyboard, 1).getBounds().withZeroOrigin(), juce::Rectangle<int>(11, 36));
    EXPECT_EQ(Key(*keyboard, 0).GetImagePath(), keyboard->GetImagePath("WhiteReleased"));
    EXPECT_EQ(Key(*keyboard, 0).GetImagePath(IButton::kActiveImageKey),
              keyboard->GetImagePath("WhitePressed"));
}

TEST_F(SoftKeyboardTest, BadElementsFailTheBuild)
{
    WritePicture(folder / "keys/key.png", 20, 100, juce::Colours::white);
    const std::string pictures = R"(white-pressed="keys/key.png" white-released="keys/key.png" )"
                                 R"(black-pressed="keys/key.png" black-released="keys/key.png" )";
    struct Case
    {
        std::string attributes;
        std::string children;
        const char* message;
        // Refused before the keyboard exists.
        bool byCreator = false;
    };
    const Case cases[] = {
        {R"(nb-keys="12" first-midi-note="60")",
         R"(<ibutton title="bad0 White Key Template" x="0" y="0" w="20" h="60"/>)",
         "[SmartComponent] Mandatory child bad0 Black Key Template not found"},
        {R"(nb-keys="12" first-midi-note="60")",
         R"(<ibutton title="bad1 White Key Template" x="0" y="0" w="20" h="60"/>)"
         R"(<smartcomponent title="bad1 Black Key Template" x="0" y="0" w="12" h="36"/>)",
         "[SmartComponent] Mandatory child bad1 Black Key Template was found but didn't have the expected "
         "type"},
        {R"(first-midi-note="60")", "-", "Attribute (nb-keys) required not defined", true},
        {R"(nb-keys="12")", "-", "Attribute (first-midi-note) required not defined"},
        {R"(nb-keys="200" first-midi-note="0")", "-", "attribute nb-keys too big: 200 (max 128)", true},
        {R"(nb-keys="12" nb-keys-handled="0" first-midi-note="60")", "-", "Init failed, no param id defined",
         true},
        {pictures + R"(nb-keys="1" first-midi-note="61")", "", ": the keys hold no white note"},
        {R"(white-pressed="keys/none.png" nb-keys="12" first-midi-note="60")", "",
         "Attribute (white-released) required not defined"},
        {R"(white-pressed="keys/none.png" white-released="keys/key.png" black-pressed="keys/key.png" )"
         R"(black-released="keys/key.png" nb-keys="12" first-midi-note="60")",
         "", ": can't find image keys/none.png (white-pressed)"},
    };
    int index = 0;
    for (const Case& item : cases)
    {
        const std::string title = "bad" + std::to_string(index++);
        const std::string error = Build(Element(title, item.attributes, 140, item.children));
        EXPECT_NE(error.find(item.message), std::string::npos) << item.message << "\n" << error;
        if (item.byCreator)
        {
            EXPECT_EQ(Find<SoftKeyboard>(title), nullptr) << item.message;
        }
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
