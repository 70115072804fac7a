/*
 * Runs the list against real files in a test folder and a recording owner, so each test can
 * compare the exact calls a click or key caused. The rig builds the list from XML inside a
 * zoomable parent, and every test then fills it through SetFolder. The three tests cover filtering
 * and layout, then cueing, loading and keys, then removal and painting.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleList.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Records each call as a short text in order and does nothing else. It never marks a row in
// return, so any change of index or colour in the tests comes from the list or from the test's own
// calls.
struct NewSampleFilesOwner : NewSampleList::Owner
{
    void FocusBankList() override { heard.push_back("focus banks"); }
    void SelectSample(const std::string& path, bool clear, uint64_t depth) override
    {
        // Gives "load a.wav@0" or "clear No sample@0": the verb shows the clear flag and the
        // number after @ is the depth.
        heard.push_back((clear ? "clear " : "load ") + fs::path(path).filename().string() + "@" +
                        std::to_string(depth));
    }
    void CueSample(const std::string& path, uint64_t) override
    {
        // An empty path has an empty file name, so cueing the entry for no sample is heard as "cue
        // " with nothing after it.
        heard.push_back("cue " + fs::path(path).filename().string());
    }
    // Keeps the full path, unlike the others, so a test can check that the right file would go.
    void DeleteSampleFile(const std::string& path) override { heard.push_back("delete " + path); }
    void OnSampleDoubleClicked(const std::string& path) override
    {
        heard.push_back("double " + fs::path(path).filename().string());
    }
    std::vector<std::string> heard;
};

// The base rig is constructed first, so its folder exists before the files are written. Files come
// before the components, and the owner is attached last, once the list can be found.
struct NewSampleFilesRig : testing::SampleListViewRig
{
    fs::path bank;
    NewSampleFilesOwner owner;
    NewSampleList* list = nullptr;

    explicit NewSampleFilesRig(const std::string& attributes = "", const std::string& styles = "")
    {
        bank = fs::path(folder.Path()) / "Samples/Factory/Kits";
        // Creates the bank and, inside it, a folder whose name ends in .wav, to prove that folders
        // are left out even when the extension fits.
        fs::create_directories(bank / "d.wav");
        // b.WAV and B.wav are two files only where the file system tells case apart, which the
        // expected rows rely on.
        for (const char* name : {"b.WAV", "a.wav", "B.wav", "c.mp3"})
            testing::WriteSampleWav(bank / name);
        std::ofstream(bank / "notes") << "no extension";
        // The extra attributes are pasted into the list's own tag, so they must be written as
        // name="value" pairs.
        BuildComponents(
            "list.xml",
            R"(<zoomablecomponent title="Scroll" attached_comp="Samples" zooming="0" x="0" y="0" w="200" h="150">)"
            R"(<newsamplelist title="Samples" x="0" y="0" w="200" h="150" )" +
                attributes + "/></zoomablecomponent>",
            styles);
        list = &Find<NewSampleList>("Samples");
        list->SetOwner(&owner);
    }
    // Writes the file names in row order, each followed by a space, with a star after the selected
    // one, as in "B.wav a.wav* ". The check for index 0 or more guards the lookup when nothing is
    // selected.
    std::string Rows() const
    {
        std::string text;
        for (const auto& item : list->GetItems())
            text += fs::path(item->getName().toStdString()).filename().string() +
                    (list->GetSelectedIndex(true) >= 0 &&
                             item.get() ==
                                 list->GetItems()[static_cast<size_t>(list->GetSelectedIndex(true))].get()
                         ? "* "
                         : " ");
        return text;
    }
    // Calls the handler directly, so no window or keyboard focus is needed.
    bool Press(int key) { return list->keyPressed(juce::KeyPress(key)); }
};

TEST(NewSampleListTest, AcceptedFilesAreListedInByteOrderUnderTheEmptyEntry)
{
    EXPECT_EQ(NewSampleList::ExtensionsOfWildcard("*.WAV;;*.aif"),
              (std::vector<std::string>{".wav", ".aif"}));
    EXPECT_EQ(NewSampleList::ExtensionsOfWildcard(";*.wav;;"), (std::vector<std::string>{"", ".wav", ""}));
    // Extensions that differ only in case end up equal, and the repeat is kept.
    EXPECT_EQ(NewSampleList::ExtensionsOfWildcard("*.wav;*.WAV"), (std::vector<std::string>{".wav", ".wav"}));

    NewSampleFilesRig rig;
    EXPECT_EQ(rig.list->GetAcceptedExtensions(), (std::vector<std::string>{".wav"}));
    rig.list->SetEmptyItemName("No sample");
    rig.list->SetFolder(rig.bank.string(), false, false, true);
    // Bytes: capitals first; c.mp3, the folder d.wav and notes are no
    // samples.
    EXPECT_EQ(rig.Rows(), "No sample B.wav a.wav b.WAV ");
    // Laid out once when built: rows show names without extension.
    EXPECT_EQ(rig.list->GetItems()[1]->GetText(), "B");
    // Rows 30 high, 3.1 % narrower than the list, one spare row of height.
    EXPECT_EQ(rig.list->getHeight(), 5 * 30);
    // Row 1 starts one row height down, and its width is 200 less 6, the whole part of 6.2.
    EXPECT_EQ(rig.list->GetItems()[1]->getBounds(), juce::Rectangle<int>(0, 30, 194, 30));
    const NewSampleBrowserItem& empty = *rig.list->GetItems()[0];
    EXPECT_TRUE(empty.ClearsSample());
    EXPECT_EQ(empty.GetRemoveButton(), nullptr);
    EXPECT_NE(rig.list->GetItems()[1]->GetRemoveButton(), nullptr);
    // The same folder again is not read again unless forced.
    testing::WriteSampleWav(rig.bank / "e.wav");
    // The unforced call leaves all 4 rows, including the entry for no sample, although its last
    // argument now asks for none.
    rig.list->SetFolder(rig.bank.string(), false, true, false);
    EXPECT_EQ(rig.list->GetItems().size(), 4u);
    // Forcing brings in e.wav, drops the entry for no sample and makes the rows read-only, hence
    // no remove button on the first.
    rig.list->SetFolder(rig.bank.string(), true, true, false);
    EXPECT_EQ(rig.Rows(), "B.wav a.wav b.WAV e.wav ");
    EXPECT_EQ(rig.list->GetItems()[0]->GetRemoveButton(), nullptr);

    // The trailing separator adds the empty extension, so notes is accepted beside c.mp3. Two rows
    // plus the spare one give 3 * 20, and the set padding of 10 leaves a width of 190.
    NewSampleFilesRig loops(R"(wildcard="*.mp3;" item-height="20" item-padding-x="10" sample-type="loop")");
    loops.list->SetFolder(loops.bank.string(), false, false, false);
    EXPECT_EQ(loops.Rows(), "c.mp3 notes ");
    EXPECT_EQ(loops.list->getHeight(), 3 * 20);
    EXPECT_EQ(loops.list->GetItems()[0]->getWidth(), 190);
    EXPECT_EQ(loops.list->GetRemovalQuestion((loops.bank / "Kick 01.wav").string()),
              "Are you sure you want to delete loop Kick 01.wav? This will affect all presets using this "
              "loop.\nIf this loop was used in the current preset, it will be removed as well.");

    // A style lends the list its look and flags, never which files it
    // shows or the word for them.
    NewSampleFilesRig styled(R"(predefined-style="Loops")",
                             R"(<predefined-style title="Loops" wildcard="*.mp3" sample-type="loop" )"
                             R"(item-height="20" use-cue-item="1"/>)");
    styled.list->SetFolder(styled.bank.string(), /*force=*/false, /*readOnly=*/false,
                           /*withAdditionalElement=*/false);
    EXPECT_EQ(styled.Rows(), "B.wav a.wav b.WAV ");
    EXPECT_EQ(styled.list->getHeight(), 4 * 20);
    EXPECT_TRUE(styled.list->UsesCueItem());
    // 38 characters reach exactly to the end of "sample", enough to show that the style's "loop"
    // was not taken.
    EXPECT_EQ(styled.list->GetRemovalQuestion((styled.bank / "a.wav").string()).substr(0, 38),
              "Are you sure you want to delete sample");
}

// Goes from keys to clicks to marks set by name, emptying the record in between so each stage is
// compared alone.
TEST(NewSampleListTest, KeysCueAndClicksLoadOrCueAsTheListIsSetUp)
{
    NewSampleFilesRig rig(R"(use-cue-item="1")");
    rig.list->SetEmptyItemName("No sample");
    rig.list->SetFolder(rig.bank.string(), false, false, true);
    // No cued row: up and down go to the first; up on the first stays; down
    // on the last wraps.
    EXPECT_TRUE(rig.Press(juce::KeyPress::upKey));
    // The second press on the first row is silent, which is why "cue " is heard only once before
    // "cue B.wav".
    EXPECT_TRUE(rig.Press(juce::KeyPress::upKey));
    EXPECT_EQ(rig.list->GetSelectedIndex(false), 0);
    // From index 0 the four presses go to 1, 2, 3 and back to 0, the last one cueing the entry for
    // no sample again.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(rig.Press(juce::KeyPress::downKey));
    }
    EXPECT_EQ(rig.list->GetSelectedIndex(false), 0);
    EXPECT_TRUE(rig.Press(juce::KeyPress::returnKey)); // nothing selected: nothing loaded
    EXPECT_TRUE(rig.Press(juce::KeyPress::leftKey));
    EXPECT_FALSE(rig.Press('x'));
    // The entry for no sample cues nothing.
    EXPECT_EQ(rig.owner.heard, (std::vector<std::string>{"cue ", "cue B.wav", "cue a.wav", "cue b.WAV",
                                                         "cue ", "focus banks"}));

    // A click cues, a double click loads and reports; the empty entry clears.
    rig.owner.heard.clear();
    // Index 2, because the entry for no sample and B.wav come before it.
    NewSampleBrowserItem& a = *rig.list->GetItems()[2];
    rig.list->onSmartComponentClicked(&a, a.MakeSyntheticMouseEvent());
    rig.list->onSmartComponentDoubleClicked(&a, a.MakeSyntheticMouseEvent());
    // Passing true for load gets past cueing, so the owner is told to clear instead of being sent
    // an empty cue.
    rig.list->SelectItem(rig.list->GetItems()[0].get(), true);
    EXPECT_EQ(rig.owner.heard,
              (std::vector<std::string>{"cue a.wav", "load a.wav@0", "double a.wav", "clear No sample@0"}));

    // Cue marks only the border; the selection keeps its own look, and an
    // empty name clears it without the cue.
    const std::string b = (rig.bank / "b.WAV").string();
    // Two distinct colours are set by hand so the hover checks below can tell the selected row
    // from the cued one.
    rig.list->GetStyle().selectedBackgroundColour = juce::Colour(0xFF3A4550);
    rig.list->GetStyle().hoverColour = juce::Colour(0xFF505860);
    // Cue and selection are put on different rows, 3 and 2, to show that neither call disturbs the
    // other's index.
    rig.list->SelectItemByName(b, true);
    rig.list->SelectItemByName((rig.bank / "a.wav").string(), false);
    EXPECT_EQ(rig.list->GetCueName(), b);
    EXPECT_EQ(rig.list->GetSelectedIndex(false), 3);
    EXPECT_EQ(rig.Rows(), "No sample B.wav a.wav* b.WAV ");
    // The chosen row keeps the selected background under the pointer too.
    EXPECT_EQ(rig.list->GetItems()[2]->GetRowHoverColour(), juce::Colour(0xFF3A4550));
    EXPECT_EQ(rig.list->GetItems()[3]->GetRowHoverColour(), juce::Colour(0xFF505860));
    rig.owner.heard.clear();
    // Return loads the selected a.wav, not the cued b.WAV.
    EXPECT_TRUE(rig.Press(juce::KeyPress::returnKey));
    EXPECT_EQ(rig.owner.heard, std::vector<std::string>{"load a.wav@0"});
    rig.list->SelectItemByName("", false);
    EXPECT_EQ(rig.list->GetSelectedIndex(true), -1);
    EXPECT_EQ(rig.list->GetSelectedIndex(false), 3);

    // Without cueing a click loads; a double click closes only when asked.
    for (const auto& [attributes, expected] :
         {std::pair<std::string, std::vector<std::string>>{"", {"load a.wav@0"}},
          {R"(close-on-item-double-click="1")", {"load a.wav@0", "double a.wav"}}})
    {
        // A fresh rig for each case, since the attributes are read only when the list is built.
        // Both cases hear one load, from the single click.
        NewSampleFilesRig plain(attributes);
        plain.list->SetFolder(plain.bank.string(), false, false, false);
        NewSampleBrowserItem& row = *plain.list->GetItems()[1];
        plain.list->onSmartComponentClicked(&row, row.MakeSyntheticMouseEvent());
        plain.list->onSmartComponentDoubleClicked(&row, row.MakeSyntheticMouseEvent());
        EXPECT_EQ(plain.owner.heard, expected) << attributes;
    }
}

TEST(NewSampleListTest, RemovalAsksFirstAndTheLastLineFollowsTheSelection)
{
    // Thickness 1 and an opaque selected colour make the last line a single exact pixel colour
    // that can be compared below.
    NewSampleFilesRig rig(
        R"(text-color="#FFC8CCD0" border-thickness="1" text-color-selected="#FFFFB040" border-color-selected="#FFFFB040" text-justify="l" text-x="10" display-icon="0")");
    rig.list->SetFolder(rig.bank.string(), false, false, false);
    NewSampleBrowserItem& a = *rig.list->GetItems()[1];
    // The remove button shows only while the pointer is over the row.
    EXPECT_FALSE(a.GetRemoveButton()->isVisible());
    a.OnMouseEnterGroup(a.MakeSyntheticMouseEvent());
    EXPECT_TRUE(a.GetRemoveButton()->isVisible());
    EXPECT_TRUE(a.IsHovered());
    a.OnMouseExitGroup(a.MakeSyntheticMouseEvent());
    EXPECT_FALSE(a.GetRemoveButton()->isVisible());
    // A click on the remove button only opens the question, so nothing may be heard until a button
    // of the popup is pressed.
    a.onSmartComponentClicked(a.GetRemoveButton(), a.MakeSyntheticMouseEvent());
    EXPECT_EQ(rig.owner.heard, std::vector<std::string>{});
    MessagePopup& popup = *rig.list->GetMessagePopup();
    EXPECT_EQ(
        popup.GetMessageComponent()->GetText().rfind("Are you sure you want to delete sample a.wav?", 0), 0u);
    // Button 0 confirms, and only then does the owner get the delete with the full path.
    popup.OnButtonClicked(popup.GetButtonComponent(0));
    EXPECT_EQ(rig.owner.heard, std::vector<std::string>{"delete " + (rig.bank / "a.wav").string()});

    // b.WAV is row 2 of 3, the last one, which the highlighted line depends on.
    rig.list->SelectItemByName((rig.bank / "b.WAV").string(), false);
    juce::Image image(juce::Image::ARGB, 200, 150, true);
    {
        juce::Graphics g(image);
        // The faint lines are translucent, so they need a known, opaque background to give the
        // same picture every time.
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.list->paintEntireComponent(g, false);
    }
    // The line under the selected last row takes the selected colour.
    const juce::Rectangle<int> last = rig.list->GetItems().back()->getBounds();
    // Three rows of 30 end at y = 90, and the list is 120 high, so the line lies inside the spare
    // row. An unselected last row would leave a faint blend here instead.
    EXPECT_EQ(image.getPixelAt(last.getCentreX(), last.getBottom()), juce::Colour(0xFFFFB040));
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "new-sample-list"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
