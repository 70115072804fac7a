/*
 * Draws small key pictures into a temporary folder, builds keyboards from XML text over a
 * recording parameter model and checks the resulting keys. WriteKeys or WritePicture lays out the
 * files first, Build then turns Element's text into widgets, and Key fetches a single key from the
 * built view. Mouse events or host changes drive the keys, and TakeCalls returns the parameter
 * writes they caused. Tests that compare writes call TakeCalls once beforehand, so that whatever
 * the build recorded is dropped. Parameter ids lie 40 above note numbers: note 60 is parameter
 * 100.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/Keyboard.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/KeyboardTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace KeyboardTesting;

// Three distinct colours, so that one pixel of a snapshot tells which picture was drawn there.
constexpr juce::uint32 kKeyboardTestUp = 0xFFE0E0E0;
constexpr juce::uint32 kKeyboardTestUpBlack = 0xFF202020;
constexpr juce::uint32 kKeyboardTestDown = 0xFF3070D0;

class KeyboardTest : public KeyboardFixture
{
protected:
    // Side by side, 10 px apart from x: released pictures 10 x 40 and
    // pressed ones 10 x 50 (8 x 40 once fitted to a 40-px keyboard).
    void WriteKeys(const std::string& relative, int first, int count, int x = 0, int skipped = -1)
    {
        for (int note = first; note < first + count; ++note, x += 10)
        {
            // The loop header still moves x on, so a left-out key leaves a 10 px hole and its
            // neighbours keep their places.
            if (note == skipped)
                continue;
            // The file name carries the place: with first 60 and x 0, note 61 gives
            // 61_bounds_10_20.png.
            const std::string bounds =
                std::to_string(note) + "_bounds_" + std::to_string(x) + "_" + std::to_string(x + 10) + ".png";
            const bool black = IKeyboard::IsBlackNote(note);
            WritePicture(folder / (relative + "/key_up_" + bounds), 10, 40,
                         juce::Colour(black ? kKeyboardTestUpBlack : kKeyboardTestUp));
            WritePicture(folder / (relative + "/key_down_" + bounds), 10, 50,
                         juce::Colour(kKeyboardTestDown));
        }
    }

    // Each build adds to the root: every keyboard has a title of its own.
    static std::string Element(const std::string& title, const std::string& attributes,
                               const std::string& param = "Note60")
    {
        // 120 px hold twelve keys of 10 px, and the height of 40 is what the taller pressed
        // pictures are fitted to.
        return "<keyboard title=\"" + title + R"(" x="0" y="0" w="120" h="40" midi-first="60" param=")" +
               param + "\" " + attributes + "/>";
    }

    // Children are named title_note. The result is null when the keyboard was not built, has no
    // such child or holds another type under that name.
    KeyboardKey* Key(int note, const std::string& title = "kbd")
    {
        auto* keyboard = Find<Keyboard>(title);
        return keyboard == nullptr ? nullptr
                                   : dynamic_cast<KeyboardKey*>(
                                         keyboard->GetChild(title + "_" + std::to_string(note), false));
    }
};

TEST_F(KeyboardTest, OneKeyPerNoteOfTheFolderEachOnItsParameter)
{
    // Thirteen notes are drawn for an element of twelve: neither note 72 nor the text file beside
    // the pictures may become a child.
    WriteKeys("keys", 60, 13);
    folder.Write("keys/info.txt", "not a key");
    ASSERT_EQ(Build(Element("kbd", R"(img-path="keys" nb-keys="12")")), "");
    auto* keyboard = Find<Keyboard>("kbd");
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->GetRecordedChildren().size(), 12u);
    for (int note = 60; note < 72; ++note)
    {
        KeyboardKey* key = Key(note);
        ASSERT_NE(key, nullptr) << note;
        EXPECT_EQ(key->GetParameterController(-1).GetInterfaceParamId(), static_cast<uint32_t>(40 + note));
        // Nothing is pressed yet, so each key has the 10 px width of its released picture.
        EXPECT_EQ(key->getBounds(), juce::Rectangle<int>((note - 60) * 10, 0, 10, 40)) << note;
    }
    EXPECT_FALSE(keyboard->HasSplitKeys());

    // The lowest key's x is the keyboard's left edge.
    WriteKeys("shifted", 60, 12, 7);
    ASSERT_EQ(Build(Element("shifted", R"(img-path="shifted" nb-keys="12")")), "");
    EXPECT_EQ(Find<Keyboard>("shifted")->GetXOffset(), 7);
    // Note 61 is drawn at x 17 in this folder and lands at 17 - 7 = 10 inside the keyboard.
    EXPECT_EQ(Key(61, "shifted")->getX(), 10);
}

TEST_F(KeyboardTest, KeysMadeInCodeShowTheViewsLearnOverlay)
{
    WriteKeys("keys", 60, 12);
    ASSERT_EQ(Build(Element("kbd", R"(img-path="keys" nb-keys="12")")), "");
    // The first and the last key stand for the row.
    for (int note : {60, 71})
    {
        // The record is asked for by the key's own parameter id, 100 and 111 here.
        MidiAssignable& record = Key(note)->GetMidiAssignable(40 + note);
        record.SetLearnModeOn(true);
        juce::Image image(juce::Image::ARGB, 10, 40, true);
        juce::Graphics g(image);
        EXPECT_TRUE(record.PaintOverlay(g)) << note;
    }
}

TEST_F(KeyboardTest, BadElementsAndFoldersFailTheBuild)
{
    // Each row spoils one thing in an otherwise complete set of twelve keys; leaving out note 65,
    // for instance, leaves 11 pictures against nb-keys 12.
    const BadKeyboardCase cases[] = {
        {nullptr, 65, R"(nb-keys="12")", "Note60",
         "Nb keys in xml (12) is different of nb resources files (11)"},
        {"key_side_60_bounds_0_10.png", -1, R"(nb-keys="12")", "Note60",
         "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"key_up_60_bounds_0_10_left.png", -1, R"(nb-keys="12")", "Note60",
         "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND_top "},
        {"key_up_abc_bounds_0_10.png", -1, R"(nb-keys="12")", "Note60", "not an integer: \"abc\""},
        {nullptr, -1, R"(nb-keys="0")", "Note60", ": nb-keys must be between 1 and 128 (0)"},
        {nullptr, -1, R"(nb-keys="12")", "Mode",
         "Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys inactive due "
         "to a "
         "velocity < 0.5"},
        {nullptr, -1, R"(nb-keys="12" img-path="nowhere")", "Note60",
         ": key picture folder not found: nowhere"},
        {nullptr, -1, "", "Note60", "Attribute (nb-keys) required not defined"},
    };
    int index = 0;
    for (const BadKeyboardCase& item : cases)
    {
        // The title doubles as the folder name, so a bad file from one case cannot spoil the next.
        const std::string title = "bad" + std::to_string(index++);
        WriteKeys(title, 60, 12, 0, item.missing);
        if (item.badFile != nullptr)
            WritePicture(folder / (title + "/" + item.badFile), 10, 40, juce::Colours::red);
        std::string attributes = item.attributes;
        // The row that names a folder of its own keeps it; the others are pointed at the folder
        // just written.
        if (attributes.find("img-path") == std::string::npos)
            attributes += " img-path=\"" + title + "\"";
        const std::string error = Build(Element(title, attributes, item.param));
        // Only a part of the text is compared, as some messages start with a prefix that the table
        // leaves out.
        EXPECT_NE(error.find(item.message), std::string::npos) << error;
        EXPECT_EQ(Find<Keyboard>(title), nullptr) << item.message;
    }
}

TEST_F(KeyboardTest, VelocityGrowsWithTheClickDepthAndABlackKeyCountsDouble)
{
    WriteKeys("keys", 60, 12);
    ASSERT_EQ(Build(Element("kbd", R"(img-path="keys" nb-keys="12")")), "");
    auto* keyboard = Find<Keyboard>("kbd");
    struct Case
    {
        bool black;
        bool second;
        int position;
        int extent;
        int velocity;
    };
    // Velocity is position / extent of 127, cut to a whole number and held within 1 to 127: 20 of
    // 40 gives 63.5, so 63. A black key reaches 127 at half depth, unless the second flag is set,
    // which brings 20 of 40 back to 63. An extent of zero gives full velocity instead of a
    // division.
    const Case cases[] = {
        {false, false, 0, 40, 1},    {false, false, 20, 40, 63}, {false, false, 40, 40, 127},
        {false, false, 55, 40, 127}, {true, false, 20, 40, 127}, {true, false, 10, 40, 63},
        {true, true, 20, 40, 63},    {false, false, 5, 0, 127},  {false, false, -3, 40, 1},
    };
    for (const Case& item : cases)
        EXPECT_EQ(keyboard->ComputeVelocity(item.black, item.second, item.position, item.extent),
                  item.velocity)
            << item.position << "/" << item.extent << (item.black ? " black" : "");

    // Half-way down the black key C#4, then the very top of C4.
    TakeCalls();
    Key(61)->mouseDown(KeyEvent(*Key(61), 5, 20));
    Key(61)->mouseUp(KeyEvent(*Key(61), 5, 20));
    // The top edge still gives velocity 1: a write of 0 is what a release looks like.
    Key(60)->mouseDown(KeyEvent(*Key(60), 5, 0));
    std::vector<std::string> expected = NoteWrite(101, 1.0f);
    for (const auto& calls : {NoteWrite(101, 0.0f), NoteWrite(100, 1.0f / 127.0f)})
        expected.insert(expected.end(), calls.begin(), calls.end());
    EXPECT_EQ(TakeCalls(), expected);
    // C4 is not released here, so its parameter keeps the last value written.
    EXPECT_FLOAT_EQ(model.params[100].value, 1.0f / 127.0f);
}

TEST_F(KeyboardTest, GlissandoReleasesEachNoteBeforeTheNext)
{
    WriteKeys("keys", 60, 12);
    ASSERT_EQ(Build(Element("kbd", R"(img-path="keys" nb-keys="12")")), "");
    KeyboardKey& origin = *Key(60);
    TakeCalls();
    // 39 of 40 px gives 39 * 127 / 40 = 123.8, cut to 123. The notes reached by dragging get the
    // same value, C#4 included: doubling would have taken it to 127.
    origin.mouseDown(KeyEvent(origin, 5, 39));
    // Over C#4, still over C#4, then over D4; events stay the origin's.
    origin.mouseDrag(KeyEvent(origin, 15, 39));
    // A move inside the note already sounding must add no write.
    origin.mouseDrag(KeyEvent(origin, 17, 39));
    origin.mouseDrag(KeyEvent(origin, 25, 39));
    // The release also goes to the key where the drag began, yet it must end D4, the note sounding
    // by then.
    origin.mouseUp(KeyEvent(origin, 25, 39));
    const float velocity = 123.0f / 127.0f;
    std::vector<std::string> expected;
    for (const auto& calls : {NoteWrite(100, velocity), NoteWrite(100, 0.0f), NoteWrite(101, velocity),
                              NoteWrite(101, 0.0f), NoteWrite(102, velocity), NoteWrite(102, 0.0f)})
        expected.insert(expected.end(), calls.begin(), calls.end());
    EXPECT_EQ(TakeCalls(), expected);
    EXPECT_TRUE(Find<Keyboard>("kbd")->GetPressedNotes().empty());
}

TEST_F(KeyboardTest, SplitKeysChangeNoteOnlyPastTheDragMargin)
{
    // C4 and D4 made of a top and a bottom picture, C#4 of one.
    for (const auto& [note, x] : {std::pair{60, 0}, std::pair{61, 10}, std::pair{62, 16}})
        for (const char* state : {"up", "down"})
        {
            const std::string stem = "split/key_" + std::string(state) + "_" + std::to_string(note) +
                                     "_bounds_" + std::to_string(x) + "_0";
            const int width = note == 61 ? 6 : 10;
            if (note == 61)
                WritePicture(folder / (stem + ".png"), width, 40, juce::Colours::black);
            else
                for (const char* part : {"_top.png", "_bottom.png"})
                    WritePicture(folder / (stem + part), width, 40, juce::Colours::white);
        }
    // Five released pictures make three keys, since a top and a bottom part count as one.
    ASSERT_EQ(Build(Element("split", R"(img-path="split" nb-keys="3")")), "");
    auto* keyboard = Find<Keyboard>("split");
    ASSERT_TRUE(keyboard->HasSplitKeys());
    ASSERT_NE(keyboard->GetChild("split_60_Bottom", false), nullptr);
    EXPECT_EQ(keyboard->GetChild("split_61_Bottom", false), nullptr);

    KeyboardKey& origin = *Key(60, "split");
    TakeCalls();
    // 35 of 40 px gives velocity 111.
    origin.mouseDown(KeyEvent(origin, 5, 35));
    // Over C#4 but within 10 px; then up by more than 10 px; over D4 but
    // neither right nor down by more than 10 px; then down.
    for (const auto& [x, y] : {std::pair{12, 35}, std::pair{14, 20}, std::pair{18, 20}, std::pair{18, 31}})
        origin.mouseDrag(KeyEvent(origin, x, y));
    origin.mouseUp(KeyEvent(origin, 18, 31));
    std::vector<std::string> expected;
    for (const auto& calls :
         {NoteWrite(100, 111.0f / 127.0f), NoteWrite(100, 0.0f), NoteWrite(101, 63.0f / 127.0f),
          NoteWrite(101, 0.0f), NoteWrite(102, 98.0f / 127.0f), NoteWrite(102, 0.0f)})
        expected.insert(expected.end(), calls.begin(), calls.end());
    EXPECT_EQ(TakeCalls(), expected);
    EXPECT_TRUE(keyboard->GetPressedNotes().empty());
}

TEST_F(KeyboardTest, KeysShowTheirParameterWhoeverSetsIt)
{
    WriteKeys("keys", 60, 12);
    // The value is set before the build, so the key has to read its parameter on creation and not
    // wait for a change.
    model.params[103].value = 0.5f;
    ASSERT_EQ(Build(Element("kbd", R"(img-path="keys" nb-keys="12")")), "");
    // Held before the build: pressed at once.
    EXPECT_TRUE(Key(63)->GetToggleState());
    // The 10 x 50 pressed picture is scaled by 0.8 to the height of 40, so the width drops to 8
    // while x stays.
    EXPECT_EQ(Key(63)->getBounds(), juce::Rectangle<int>(30, 0, 8, 40));

    model.ChangeFromHost(101, 0.3f);
    // A value well below one half is enough: a key is not a 0.5 switch.
    EXPECT_TRUE(Key(61)->GetToggleState());
    EXPECT_EQ(Key(61)->getBounds(), juce::Rectangle<int>(10, 0, 8, 40));
    model.ChangeFromHost(101, 0.0f);
    EXPECT_FALSE(Key(61)->GetToggleState());
    EXPECT_EQ(Key(61)->getBounds(), juce::Rectangle<int>(10, 0, 10, 40));

    auto* keyboard = Find<Keyboard>("kbd");
    const juce::Image snapshot = keyboard->createComponentSnapshot(keyboard->getLocalBounds());
    EXPECT_TRUE(testing::MatchesApprovedPicture(snapshot, "keyboard_held_63"));
    // D#4, still held, covers x 30 to 38 and shows the pressed colour.
    EXPECT_EQ(snapshot.getPixelAt(33, 20), juce::Colour(kKeyboardTestDown));
    EXPECT_EQ(snapshot.getPixelAt(15, 20), juce::Colour(kKeyboardTestUpBlack));
    // Column 39 belongs to D#4's released picture only. It must be transparent, or the released
    // picture would be showing beneath the pressed one.
    EXPECT_EQ(snapshot.getPixelAt(39, 20).getAlpha(), 0);
}

TEST_F(KeyboardTest, AdjustedSpacingEvensTheGapsBetweenWhiteKeys)
{
    // C4 D4 E4 F4 at 0, 13, 28, 42: gaps of 3, 5 and 4 px; the black keys
    // are out of the way.
    const std::pair<int, int> places[] = {{60, 0}, {61, 100}, {62, 13}, {63, 110}, {64, 28}, {65, 42}};
    // The gaps are measured between pressed pictures.
    for (const auto& [note, x] : places)
        for (const char* state : {"up", "down"})
            WritePicture(folder / ("spaced/key_" + std::string(state) + "_" + std::to_string(note) +
                                   "_bounds_" + std::to_string(x) + "_0.png"),
                         IKeyboard::IsBlackNote(note) ? 6 : 10, 40, juce::Colours::white);
    struct Case
    {
        int minimal;
        int widths[3];
    };
    // With no minimum the smallest gap, 3 px, is used throughout: widths 10, 12 and 11 end at 10,
    // 25 and 39, just 3 px before 13, 28 and 42. A minimum of 4 takes one more pixel from each
    // key.
    for (const Case& item : {Case{0, {10, 12, 11}}, Case{4, {9, 11, 10}}})
    {
        const std::string title = "spaced" + std::to_string(item.minimal);
        ASSERT_EQ(
            Build(Element(title, R"(nb-keys="6" img-path="spaced" adjust-spacing="1" minimal-spacing=")" +
                                     std::to_string(item.minimal) + "\"")),
            "");
        int index = 0;
        for (const int note : {60, 62, 64})
            EXPECT_EQ(Key(note, title)->getWidth(), item.widths[index++])
                << note << " minimal " << item.minimal;
        // F4 has no white key after it, so there is no gap to even out and it keeps its drawn
        // width.
        EXPECT_EQ(Key(65, title)->getWidth(), 10);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
