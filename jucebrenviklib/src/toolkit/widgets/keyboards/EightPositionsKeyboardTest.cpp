/*
 * Builds keyboards from small generated pictures, drives them through host parameter changes and
 * mouse events, and compares positions, pixels, parameter writes and log lines. The fixture's
 * WriteKeys makes a folder of flat-coloured key pictures, Element makes the XML that points at it,
 * and Board and Part find the built keyboard and its key parts by name. Each position has its own
 * colour, so a single pixel tells which picture a key shows. The widget is twice as wide as the
 * pictures, so points in the widget are double those in the key layer. Calls recorded earlier are
 * emptied with TakeCalls before a gesture whose writes are compared.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/EightPositionsKeyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"

#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/KeyboardTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace KeyboardTesting;

// The colour of a position's picture, one hue per position; lower parts
// are darker.
juce::Colour EightPositionsTestColour(int position, bool lower, float brightness = 0.9f)
{
    // Hues are an eighth of a turn apart, so position 4 gets hue 0.5. Lower parts have half the
    // brightness, which keeps the two parts of a key at the same position distinguishable.
    return juce::Colour::fromHSV(static_cast<float>(position) / 8.0f, 0.8f,
                                 lower ? brightness * 0.5f : brightness, 1.0f);
}

// Supplies the pictures, the XML and the lookups the tests share. Pixel and hit checks depend on
// the geometry drawn by WriteKeys, so a change of a size or an edge there must be carried into the
// expected numbers.
class EightPositionsKeyboardTest : public KeyboardFixture
{
protected:
    // C4 to F4 side by side in a 52-px picture: white upper parts 10 x 40,
    // lower parts 10 x 60 drawn on their last 20 rows, black keys 6 x 25
    // drawn on their first 15 rows (their pressable 60 %).
    void WriteKeys(const std::string& relative, float brightness = 0.9f, int skipped = -1)
    {
        // The keyboard finds its picture folder through info.txt, so the file has to exist; here
        // it is empty.
        folder.Write(relative + "/info.txt", "");
        // Each pair is a note and the left edge of its pictures. F4 starts at 42 and is 10 wide,
        // which gives the 52 px total. Note 70 lies outside the six keys from 60 and must count
        // neither as a key nor towards the width.
        const std::pair<int, int> places[] = {{60, 0},  {61, 10}, {62, 16}, {63, 26},
                                              {64, 32}, {65, 42}, {70, 60}};
        for (const auto& [note, x] : places)
        {
            // Leaving one note out makes the number of key folders disagree with nb-keys.
            if (note == skipped)
                continue;
            const std::string keyFolder = relative + "/key_" + std::to_string(note) + "/";
            const bool black = IKeyboard::IsBlackNote(note);
            // A black key gets pictures for released and pressed only, since its neighbours do not
            // change how it looks; a white key gets all eight.
            for (int position = 0; position < (black ? 2 : 8); ++position)
            {
                // File names count from 1 while positions count from 0: position 4 of D4 is
                // "_pos_5_x_16.png".
                const std::string suffix =
                    "_pos_" + std::to_string(position + 1) + "_x_" + std::to_string(x) + ".png";
                const juce::Colour upper = EightPositionsTestColour(position, false, brightness);
                if (black)
                {
                    // 15 opaque rows out of 25 are what the keyboard later measures as the ratio
                    // 0.6.
                    WritePicture(folder / (keyFolder + "upper" + suffix), 6, 25,
                                 [upper](int, int y)
                                 { return y < 15 ? upper : juce::Colours::transparentBlack; });
                    continue;
                }
                WritePicture(folder / (keyFolder + "upper" + suffix), 10, 40, upper);
                const juce::Colour lower = EightPositionsTestColour(position, true, brightness);
                // The transparent first 40 rows lie over the upper part when both sit at the same
                // top, so clicks there must fall through to it.
                WritePicture(folder / (keyFolder + "lower" + suffix), 10, 60,
                             [lower](int, int y)
                             { return y >= 40 ? lower : juce::Colours::transparentBlack; });
            }
        }
    }

    static std::string Element(const std::string& title, const std::string& attributes,
                               const std::string& param = "Note60")
    {
        // Width 104 over 52 picture pixels gives a scale of 2. The height of 120 is what
        // block-key-height is divided by in the velocity test.
        return "<eight-positions-keyboard title=\"" + title +
               R"(" x="0" y="0" w="104" h="120" midi-first="60" nb-keys="6" param=")" + param + "\" " +
               attributes + "/>";
    }

    EightPositionsKeyboard* Board(const std::string& title = "kbd")
    {
        return Find<EightPositionsKeyboard>(title);
    }

    EightPositionsKeyboardKey* Part(int note, const char* part, const std::string& title = "kbd")
    {
        EightPositionsKeyboard* keyboard = Board(title);
        // Parts are named title_note_part, as in "kbd_62_Upper". The result is null when the
        // keyboard or the part does not exist, which is the normal answer for the lower part of a
        // black key.
        return keyboard == nullptr
                   ? nullptr
                   : dynamic_cast<EightPositionsKeyboardKey*>(keyboard->GetKeyLayer().GetChild(
                         title + "_" + std::to_string(note) + "_" + part, false));
    }
};

TEST_F(EightPositionsKeyboardTest, EachKeyHasItsPartsOnItsParameterInAScaledLayer)
{
    WriteKeys("epk");
    // A folder whose name does not begin with "key_" must be passed over and not make the build
    // fail.
    folder.Write("epk/zz_notes/readme.txt", "");
    ASSERT_EQ(Build(Element("kbd", R"(img-path="epk")")), "");
    EightPositionsKeyboard* keyboard = Board();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetKeys().size(), 6u);
    EXPECT_EQ(keyboard->GetImageWidth(), 52);
    EXPECT_EQ(keyboard->GetKeyLayer().getName(), "kbd_Transformed");
    // 104 widget pixels divided by 52 picture pixels.
    EXPECT_EQ(keyboard->GetKeyLayer().getTransform(), juce::AffineTransform::scale(2.0f));
    for (int note = 60; note < 66; ++note)
    {
        EightPositionsKeyboardKey* upper = Part(note, "Upper");
        ASSERT_NE(upper, nullptr) << note;
        // Note60 has id 100, so the key of note n is on 40 + n: D4, note 62, is on 102.
        EXPECT_EQ(upper->GetParameterController(-1).GetInterfaceParamId(), static_cast<uint32_t>(40 + note));
        EXPECT_EQ(Part(note, "Lower") != nullptr, !IKeyboard::IsBlackNote(note)) << note;
        EXPECT_EQ(upper->GetPosition(), 0);
    }
    // Bounds are in picture pixels, before the layer's scale, and both parts of a key start at row
    // 0.
    EXPECT_EQ(Part(61, "Upper")->getBounds(), juce::Rectangle<int>(10, 0, 6, 25));
    EXPECT_EQ(Part(62, "Upper")->getBounds(), juce::Rectangle<int>(16, 0, 10, 40));
    EXPECT_EQ(Part(62, "Lower")->getBounds(), juce::Rectangle<int>(16, 0, 10, 60));
    // Row 50 is inside the drawn rows 40 to 59 of a lower part; a pixel above row 40 would be
    // transparent.
    EXPECT_EQ(Part(62, "Lower")->GetPositionImage().getPixelAt(1, 50), EightPositionsTestColour(0, true));

    // Pictures decide what takes the mouse: the lower part's empty top lets
    // the upper part have it.
    EXPECT_EQ(keyboard->getComponentAt(juce::Point<int>(40, 20)), Part(62, "Upper"));
    // Halved, this point is (20, 50) in the layer, in the drawn rows of D4's lower part.
    EXPECT_EQ(keyboard->getComponentAt(juce::Point<int>(40, 100)), Part(62, "Lower"));
    // Halved, this is (12, 10), within C#4's columns 10 to 15 and its 15 opaque rows.
    EXPECT_EQ(keyboard->getComponentAt(juce::Point<int>(24, 20)), Part(61, "Upper"));
    // Halved, this is (12, 30), below the 25 rows of C#4 and between C4 and D4, so no key takes it
    // and the layer itself answers.
    EXPECT_EQ(keyboard->getComponentAt(juce::Point<int>(24, 60)), &keyboard->GetKeyLayer());
}

TEST_F(EightPositionsKeyboardTest, BadElementsAndFoldersFailTheBuild)
{
    // In turn: a picture name of the wrong form, a picture number above 8, a number that is not an
    // integer, one key folder too few, a discrete parameter, and a folder that does not exist. The
    // count of 5 in the fourth case also shows that note 70 is left out.
    const BadKeyboardCase cases[] = {
        {"key_60/key_60_up.png", -1, "", "Note60",
         "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"key_60/upper_pos_9_x_0.png", -1, "", "Note60",
         "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"key_60/upper_pos_x_x_0.png", -1, "", "Note60", "not an integer: \"x\""},
        {nullptr, 63, "", "Note60", "Nb keys in xml (6) is different of nb resources files (5)"},
        {nullptr, -1, "", "Mode",
         "Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part of the "
         "keys "
         "inactive due to a velocity < 0.5"},
        {nullptr, -1, R"(img-path="nowhere")", "Note60", ": key picture folder not found: nowhere/info.txt"},
    };
    int index = 0;
    for (const BadKeyboardCase& item : cases)
    {
        // Every case gets its own title and folder, so a bad picture written for one cannot spoil
        // the next.
        const std::string title = "bad" + std::to_string(index++);
        WriteKeys(title, 0.9f, item.missing);
        if (item.badFile != nullptr)
            WritePicture(folder / (title + "/" + item.badFile), 4, 4, juce::Colours::red);
        std::string attributes = item.attributes;
        // Cases without attributes of their own point at the folder just written for them.
        if (attributes.empty())
            attributes = "img-path=\"" + title + "\"";
        // The message is searched for within the error, so text in front of it, such as the
        // element's name, is allowed.
        const std::string error = Build(Element(title, attributes, item.param));
        EXPECT_NE(error.find(item.message), std::string::npos) << error;
        // A failed build must not leave a half-made keyboard in the view.
        EXPECT_EQ(Board(title), nullptr) << item.message;
    }
    std::string noKeys = Element("none", R"(img-path="bad0")");
    // The 11 characters replaced are exactly nb-keys="6". The folder bad0 still holds the first
    // case's bad picture, yet the error expected is the one about the count.
    noKeys.replace(noKeys.find(R"(nb-keys="6")"), 11, R"(nb-keys="0")");
    EXPECT_NE(Build(noKeys).find(": nb-keys must be between 1 and 128 (0)"), std::string::npos);
}

// Checks that the sum of states picks the picture. With C4, C#4 and D4 all held, D4 is at 1 + 2 +
// 4 = 7; letting C4 go takes 4 away and leaves 3.
TEST_F(EightPositionsKeyboardTest, PicturesFollowTheKeyAndItsLeftNeighbours)
{
    WriteKeys("epk");
    ASSERT_EQ(Build(Element("kbd", R"(img-path="epk")")), "");
    struct Step
    {
        uint32_t param;
        float value;
        int d4;
        int cSharp4;
        int f4;
    };
    // C4 held, then C#4 instead, then C4 C#4 D4, then C4 let go; E4 shades
    // F4, with no black key between.
    const Step steps[] = {
        {100, 0.3f, 4, 0, 0}, {100, 0.0f, 0, 0, 0}, {101, 1.0f, 2, 1, 0}, {100, 0.5f, 6, 1, 0},
        {102, 0.7f, 7, 1, 0}, {100, 0.0f, 3, 1, 0}, {104, 1.0f, 3, 1, 4}, {104, 0.0f, 3, 1, 0},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        // The change comes in through the parameter, not the mouse, and any value above 0 in the
        // steps, even 0.3, counts as pressed.
        model.ChangeFromHost(step.param, step.value);
        for (const char* part : {"Upper", "Lower"})
        {
            EightPositionsKeyboardKey* d4 = Part(62, part);
            EXPECT_EQ(d4->GetPosition(), step.d4) << "step " << index << " " << part;
            const bool lower = part[0] == 'L';
            // The position alone could change without a new picture being loaded, so the pixel is
            // compared as well.
            EXPECT_EQ(d4->GetPositionImage().getPixelAt(1, lower ? 50 : 1),
                      EightPositionsTestColour(step.d4, lower))
                << "step " << index << " " << part;
            EXPECT_EQ(Part(65, part)->GetPosition(), step.f4) << "step " << index << " " << part;
        }
        // C#4 stays at 1 when C4 goes down too: a black key answers to its own press only.
        EXPECT_EQ(Part(61, "Upper")->GetPosition(), step.cSharp4) << "step " << index;
        ++index;
    }

    model.ChangeFromHost(100, 1.0f);
    EightPositionsKeyboard* keyboard = Board();
    const juce::Image snapshot = keyboard->createComponentSnapshot(keyboard->getLocalBounds());
    EXPECT_TRUE(testing::MatchesApprovedPicture(snapshot, "eight_positions_c4_csharp4_d4"));
    // D4's upper part at position 7, its lower part too.
    EXPECT_EQ(snapshot.getPixelAt(42, 40), EightPositionsTestColour(7, false));
    // Halved, the point is (21, 55), in the drawn rows of D4's lower part.
    EXPECT_EQ(snapshot.getPixelAt(42, 110), EightPositionsTestColour(7, true));
}

TEST_F(EightPositionsKeyboardTest, PositionsAfterAMissingPictureAreNotUsed)
{
    WriteKeys("gap");
    // D4 has positions 1, 2 and 4 only (3 is missing).
    for (const char* part : {"upper", "lower"})
        for (int position = 3; position <= 8; ++position)
            if (position != 4)
                std::filesystem::remove(folder / ("gap/key_62/" + std::string(part) + "_pos_" +
                                                  std::to_string(position) + "_x_16.png"));
    ASSERT_EQ(Build(Element("kbd", R"(img-path="gap")")), "");
    EightPositionsKeyboardKey* d4 = Part(62, "Upper");
    // Pictures are taken in order up to the first gap: numbers 1 and 2 are kept, and number 4 is
    // ignored although its file exists. Keeping it would move it to the index of position 2.
    EXPECT_EQ(d4->GetPositionPaths().size(), 2u);
    model.ChangeFromHost(102, 1.0f);
    EXPECT_EQ(d4->GetPositionImage().getPixelAt(1, 1), EightPositionsTestColour(1, false));
    // C4 held: D4 would show position 5, which it does not have.
    model.ChangeFromHost(100, 1.0f);
    // The position still follows the keys, 1 for itself plus 4 for C4, even though no picture
    // exists for it.
    EXPECT_EQ(d4->GetPosition(), 5);
    EXPECT_FALSE(d4->GetPositionImage().isValid());
    // Without a picture the part shrinks to nothing, so it can neither be drawn nor clicked.
    EXPECT_TRUE(d4->getBounds().isEmpty());
    model.ChangeFromHost(100, 0.0f);
    EXPECT_EQ(d4->GetPositionImage().getPixelAt(1, 1), EightPositionsTestColour(1, false));
    // Going back to a position that has a picture must restore the bounds along with the image.
    EXPECT_EQ(d4->getBounds(), juce::Rectangle<int>(16, 0, 10, 40));
}

// Every event goes to the part where the drag began, so its coordinates stay relative to C4. That
// part starts at x 0, which makes them layer coordinates too.
TEST_F(EightPositionsKeyboardTest, GlissandoAlongTheLowerEdgePlaysTheWhiteKeys)
{
    WriteKeys("epk");
    ASSERT_EQ(Build(Element("kbd", R"(img-path="epk")")), "");
    EightPositionsKeyboardKey& origin = *Part(60, "Lower");
    TakeCalls();
    origin.mouseDown(KeyEvent(origin, 5, 55));
    // Over the gap below C#4 (nothing), D4, D4 again, then E4.
    for (const int x : {12, 21, 23, 35})
        origin.mouseDrag(KeyEvent(origin, x, 55));
    origin.mouseUp(KeyEvent(origin, 35, 55));
    // Row 55 of the 60 rows gives 55 / 60 * 127 = 116.4, cut down to 116.
    const float velocity = 116.0f / 127.0f;
    std::vector<std::string> expected;
    for (const auto& calls : {NoteWrite(100, velocity), NoteWrite(100, 0.0f), NoteWrite(102, velocity),
                              NoteWrite(102, 0.0f), NoteWrite(104, velocity), NoteWrite(104, 0.0f)})
        expected.insert(expected.end(), calls.begin(), calls.end());
    // Crossing the gap and moving within D4 add no writes: each note appears once with its
    // velocity and once with 0.
    EXPECT_EQ(TakeCalls(), expected);
    // Releasing the mouse must leave no note marked as held.
    EXPECT_TRUE(Board()->GetPressedNotes().empty());

    // Back left only once the pointer moved left of the last change.
    origin.mouseDown(KeyEvent(origin, 5, 55));
    origin.mouseDrag(KeyEvent(origin, 21, 55));
    TakeCalls();
    origin.mouseDrag(KeyEvent(origin, 22, 55));
    // From 21 to 22 the pointer is still on D4 and moves right, so nothing is written.
    EXPECT_TRUE(TakeCalls().empty());
    origin.mouseDrag(KeyEvent(origin, 8, 55));
    // At x 8 the pointer is over C4 and left of the change at 21: D4 is let go and C4 is played.
    EXPECT_EQ(TakeCalls().size(), 6u);
    origin.mouseUp(KeyEvent(origin, 8, 55));
}

// Velocity is 127 times the row over the pressable rows, cut to an integer. With 25 rows and ratio
// 0.6 there are 15: row 15 gives 127 and row 6 gives 50. With 30 / 120 = 0.25 there are 6.25: row
// 3 gives 60. With ratio 1, row 5 gives 25.
TEST_F(EightPositionsKeyboardTest, BlackKeyVelocityCountsItsPressablePartOnly)
{
    WriteKeys("epk");
    struct Case
    {
        const char* attributes;
        int y;
        float ratio;
        int velocity;
    };
    // From the picture (15 of 25 rows drawn), from block-key-height over
    // the widget's 120 px, and a height of 0 that must not divide by 0.
    const Case cases[] = {
        {"", 15, 0.6f, 127},
        {"", 6, 0.6f, 50},
        {R"(block-key-height="30")", 3, 0.25f, 60},
        {R"(block-key-height="0")", 5, 1.0f, 25},
    };
    int index = 0;
    for (const Case& item : cases)
    {
        // A ratio once learned stays with its keyboard, so each case builds a new one.
        const std::string title = "v" + std::to_string(index++);
        ASSERT_EQ(Build(Element(title, std::string(R"(img-path="epk" )") + item.attributes)), "");
        EightPositionsKeyboardKey& key = *Part(61, "Upper", title);
        TakeCalls();
        key.mouseDown(KeyEvent(key, 3, item.y));
        key.mouseUp(KeyEvent(key, 3, item.y));
        // Read after the click, because the first press is what measures the picture when no
        // height was given.
        EXPECT_FLOAT_EQ(Board(title)->GetBlackKeyRatio(), item.ratio) << item.attributes;
        // The factor is 1 / 127, which turns the velocity into a parameter value.
        std::vector<std::string> expected = NoteWrite(101, static_cast<float>(item.velocity) * 0.007874016f);
        const std::vector<std::string> release = NoteWrite(101, 0.0f);
        expected.insert(expected.end(), release.begin(), release.end());
        EXPECT_EQ(TakeCalls(), expected) << item.attributes << " y " << item.y;
    }
    // White keys: the top edge still plays.
    EXPECT_EQ(Board("v0")->ComputeVelocity(false, false, 0, 40), 1);
    EXPECT_EQ(Board("v0")->ComputeVelocity(false, false, 40, 40), 127);
}

// Two folders hold the same keys at different brightness, so the pixel tells which one was loaded.
TEST_F(EightPositionsKeyboardTest, PicturesFollowTheSizeFolder)
{
    WriteKeys("A/epk", 0.9f);
    WriteKeys("B/epk", 0.5f);
    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    // The image manager is one instance shared by all tests; its size is kept here and put back at
    // the end so that later tests find their pictures.
    const std::string previous = images.GetSize();
    images.SetSize("A");
    ASSERT_EQ(Build(Element("kbd", R"(img-path="__SIZE__/epk")")), "");
    EXPECT_EQ(Part(64, "Upper")->GetPositionImage().getPixelAt(1, 1),
              EightPositionsTestColour(0, false, 0.9f));
    images.SetSize("B");
    // Changing the size alone is not what reloads the keys; the refresh compares each picture's
    // path with the one loaded and finds it changed.
    Board()->RefreshTree();
    EXPECT_EQ(Part(64, "Upper")->GetPositionImage().getPixelAt(1, 1),
              EightPositionsTestColour(0, false, 0.5f));
    images.SetSize(previous);
}

// A captured line as "category level: text" (the time and thread left out).
std::string EightPositionsLogLine(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', start))
    {
        fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(line.substr(start));
    const auto trimmed = [](std::string text)
    {
        const size_t first = text.find_first_not_of(" \n");
        const size_t last = text.find_last_not_of(" \n");
        // A field of nothing but blanks gives an empty string, as there is no first character to
        // cut from.
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    // A line without the three fields is returned whole, so it shows up as it is in a failed
    // comparison.
    if (fields.size() < 3)
        return line;
    const size_t n = fields.size();
    return trimmed(fields[n - 3]) + " " + trimmed(fields[n - 2]) + ": " + trimmed(fields[n - 1]);
}

// The keyboards' log lines, with their category and level, read back.
TEST_F(EightPositionsKeyboardTest, LogLinesTellWhatTheKeyboardsCannotPlay)
{
    WriteKeys("epk");
    ASSERT_EQ(Build(Element("kbd", R"(img-path="epk")")), "");
    EightPositionsKeyboard* keyboard = Board();
    ASSERT_NE(keyboard, nullptr);
    const struct
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> lines;
    } cases[] = {
        {"a note without key",
         [&] { keyboard->NoteOnMouse(90, 100, 60); },
         {"midi error: Midi Note sent not enabled on EightPositionsKeyboard",
          "midi error: [LOG] ## inKeyNum = 90", "midi error: [LOG] ## inParentKey = 60"}},
        // No press on the key: its note, -1, printed unsigned.
        {"a release without press",
         [&] { keyboard->NoteOffMouse(61); },
         {"midi error: Midi Note sent not enabled on EightPositionsKeyboard",
          "midi error: [LOG] ## key = 4294967295"}},
    };
    for (const auto& c : cases)
    {
        // A capture made anew for each case holds only the lines of that one action.
        const ::Brenvik::testing::LogCapture capture({"midi", "gui", "gui_event"});
        c.act();
        std::vector<std::string> lines;
        for (const std::string& line : capture.Lines())
            lines.push_back(EightPositionsLogLine(line));
        // The whole list is compared, so an extra line or another order fails too.
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
