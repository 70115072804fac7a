/*
 * Tests the sample list on real files, with a recording owner in place of the browser. The rig
 * writes a bank folder, builds the list inside a zoomable parent from XML and connects the owner,
 * but leaves the filling to each test. A test calls Populate and then LayoutItems before it looks
 * at rows, keys or pixels. Keys and clicks go straight to the handlers, and the owner's log keeps
 * their order, so a missing, extra or misplaced call shows up.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleList.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Logs each call as one short line. Choices and confirmations are cut down to the file name, so
// the expected text does not depend on where the folder lies; a deletion keeps the full path,
// which is checked too.
struct SampleFilesOwner : SampleList::Owner
{
    void FocusBankList(const juce::KeyPress&) override { heard.push_back("focus banks"); }
    void OnSampleSelected(const std::string& path, bool additional) override
    {
        heard.push_back((additional ? "default " : "chose ") + fs::path(path).filename().string());
    }
    void DeleteSample(const std::string& path) override { heard.push_back("delete " + path); }
    void OnSampleConfirmed(const std::string& path) override
    {
        heard.push_back("confirm " + fs::path(path).filename().string());
    }
    std::vector<std::string> heard;
};

// The constructor leaves the list empty but ready: folder, owner and extra entry are set, and the
// test decides how to call Populate.
struct SampleFilesRig : testing::SampleListViewRig
{
    fs::path bank;
    SampleFilesOwner owner;
    SampleList* list = nullptr;

    explicit SampleFilesRig(const std::string& attributes = "")
    {
        bank = fs::path(folder.Path()) / "Samples/Factory/Kits";
        // Creates the missing parents and the bank along with a folder that is named like a
        // sample, so that a filter looking at names alone would be caught.
        fs::create_directories(bank / "Sub.wav");
        // Kick.WAV tests the case of extensions, and loop.aif is left out unless the wildcard
        // names it.
        for (const char* name : {"snare.wav", "Kick.WAV", "hat.wav", "loop.aif"})
            testing::WriteSampleWav(bank / name);
        std::ofstream(bank / "notes.txt") << "not a sample";
        std::ofstream(bank / "README") << "no extension";
        // The attributes are placed inside the samplelist tag, so a test can set its own wildcard,
        // height or colours.
        BuildComponents(
            "list.xml",
            R"(<zoomablecomponent title="Scroll" attached_comp="Samples" zooming="0" x="0" y="0" w="200" h="150">)"
            R"(<samplelist title="Samples" x="0" y="0" w="200" h="150" )" +
                attributes + "/></zoomablecomponent>");
        list = &Find<SampleList>("Samples");
        list->SetOwner(&owner);
        list->SetFolderPath(bank.string());
        list->SetAdditionalElementText("No sample");
    }
    std::string Rows() const
    {
        std::string text;
        for (const auto& item : list->GetItems())
            text += item->GetText() + " ";
        return text;
    }
};

TEST(SampleListTest, AcceptedFilesAreListedByFullPathWithExtensionsComparedInLowerCase)
{
    EXPECT_EQ(SampleList::ExtensionsOfWildcard("*.WAV;*.aif;"),
              (std::vector<std::string>{".wav", ".aif", ""}));
    SampleFilesRig rig;
    EXPECT_EQ(rig.list->GetAcceptedExtensions(), (std::vector<std::string>{".wav"}));
    EXPECT_EQ(rig.list->GetItemHeight(), 30.0f);
    rig.list->Populate(false, true);
    // Four rows are listed, yet the height is that of five, because LayoutItems adds one.
    EXPECT_EQ(rig.list->LayoutItems(), 5 * 30);
    // Sorted by bytes: the capital first; the folder Sub.wav is no sample.
    EXPECT_EQ(rig.Rows(), "No sample Kick hat snare ");
    EXPECT_EQ(rig.list->GetItems()[1]->getName().toStdString(), (rig.bank / "Kick.WAV").string());
    // 200 * 0.969 is 193.8, cut to 193.
    EXPECT_EQ(rig.list->GetItems()[1]->getWidth(), 193);
    // The entry for no sample cannot be deleted, so it has no button; a writable file has one.
    EXPECT_EQ(rig.list->GetItems()[0]->GetRemoveButton(), nullptr);
    EXPECT_NE(rig.list->GetItems()[1]->GetRemoveButton(), nullptr);

    // The trailing ';' accepts files without extension, which brings in README but not notes.txt.
    // That makes five rows, and six heights of 20.
    SampleFilesRig both(R"(wildcard="*.wav;*.AIF;" item-height="20" sample-type="loop")");
    both.list->Populate(true, false);
    EXPECT_EQ(both.list->LayoutItems(), 6 * 20);
    EXPECT_EQ(both.Rows(), "Kick README hat loop snare ");
    // Populated as read-only, so even a file row has no remove button.
    EXPECT_EQ(both.list->GetItems()[0]->GetRemoveButton(), nullptr);
    EXPECT_EQ(
        both.list->GetRemovalQuestion((both.bank / "hat.wav").string()),
        "Are you sure you want to delete loop hat ? This will affect all presets using this loop.\nIf this "
        "loop was used in the current preset, it will be removed as well.");
}

TEST(SampleListTest, ChoosingKeysAndDoubleClicksReachTheOwner)
{
    SampleFilesRig rig;
    rig.list->Populate(false, true);
    rig.list->LayoutItems();
    // Calls the handler directly, so the list needs neither a window nor the keyboard focus.
    const auto press = [&](int key) { return rig.list->keyPressed(juce::KeyPress(key)); };
    EXPECT_TRUE(press(juce::KeyPress::returnKey)); // nothing selected: nothing confirmed
    // With nothing selected yet, the first step down lands on row 0, the "No sample" entry.
    EXPECT_TRUE(press(juce::KeyPress::downKey));
    EXPECT_TRUE(press(juce::KeyPress::upKey)); // on the first: stays
    EXPECT_TRUE(press(juce::KeyPress::downKey));
    EXPECT_EQ(rig.list->GetSelectedIndex(), 1);
    // Rows are found by the name without extension, since LayoutItems has switched extensions off.
    // Kick is already selected, and the log below shows no second "chose" for it.
    rig.list->SelectItemByName("Kick");
    EXPECT_TRUE(press(juce::KeyPress::returnKey));
    EXPECT_TRUE(press(juce::KeyPress::leftKey));
    // An unused key returns false, which in JUCE lets the parent components have it.
    EXPECT_FALSE(press('x'));
    // Row 3 is snare.wav while Kick is selected: a double click confirms its own row.
    rig.list->OnItemDoubleClicked(rig.list->GetItems()[3].get());
    EXPECT_EQ(rig.owner.heard,
              (std::vector<std::string>{"default No sample", "chose Kick.WAV", "confirm Kick", "focus banks",
                                        "confirm snare.wav"}));

    // A removal reaches the owner only after "Ok".
    SampleBrowserItem& hat = *rig.list->GetItems()[2];
    // Clicking the remove button only opens the question; the next line answers it with the first
    // button.
    hat.onSmartComponentClicked(hat.GetRemoveButton(), hat.MakeSyntheticMouseEvent());
    rig.list->GetMessagePopup()->OnButtonClicked(rig.list->GetMessagePopup()->GetButtonComponent(0));
    EXPECT_EQ(rig.owner.heard.back(), "delete " + (rig.bank / "hat.wav").string());
}

TEST(SampleListTest, TheSelectedSampleIsFramedBySeparatorLines)
{
    SampleFilesRig rig(
        R"(text-color="#FFC8CCD0" border-thickness="1" text-color-selected="#FFFFB040" text-justify="l" text-x="10")");
    rig.list->Populate(false, true);
    rig.list->LayoutItems();
    // The rows are 30 high and hat is row 2, so the highlighted lines lie at y 60 and y 90.
    rig.list->SelectItemByName("hat");
    juce::Image image(juce::Image::ARGB, 200, 150, true);
    {
        // The graphics context ends with this block, so drawing is over before the picture is
        // compared.
        juce::Graphics g(image);
        // An opaque ground, because the ordinary separator lines are mostly transparent and their
        // final colour depends on what lies below.
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.list->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-list"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
