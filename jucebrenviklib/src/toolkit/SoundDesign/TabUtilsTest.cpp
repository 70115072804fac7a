/*
 * Tests the page with a real controller on a rig that writes preset files and supplies the preset
 * manager. Presets that must be known from the start are written before the rig starts; the
 * controller and then the page come after, so the page is destroyed before the controller it
 * observes. Clicks and choices are made by calling the page's handlers directly. What they did is
 * read from the controls, the controller's status and flags, or the preset file, and a started
 * task has to be waited for and completed first.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabUtils.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/fixtures/SoundDesignViewRig.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::UtilitiesTest
{
namespace
{

using Brenvik::testing::SoundDesignViewRig;

constexpr int32_t kProduct = 51;
// The check test mixes instruments 5, 7 and 60 in its packs, so it runs the controller with this
// product and not with kProduct.
constexpr int32_t kAnyProduct = 60;

// Type, subtype and the factory flag are the same for all presets made here, so tests differ just
// in pack, name, instrument and designer.
PresetData MakePreset(const std::string& pack, const std::string& name, int32_t instrument,
                      const std::string& designer = "Brenvik")
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.isFactory = true;
    preset.id.instrumentId = instrument;
    preset.id.soundDesigner = designer;
    preset.id.type = "Bass";
    preset.id.subtype = "Bass Line";
    return preset;
}

TEST(TabUtilsTest, ThePageLaysItsRowsOutInBands)
{
    SoundDesignViewRig rig;
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, {});
    TabUtils page(&controller);
    // At this size the fractions used by resized divide without a remainder: a fifth of the width
    // is 200, a twentieth 50, and a 32nd of the height 20.
    page.setSize(1000, 640);
    struct Case
    {
        juce::Component* part;
        juce::Rectangle<int> bounds;
    };
    // Rows start 40 apart, a band of 20 and a gap of 20. The title at 240 is 24 high with no gap
    // after it, so the parameter controls start at 264 and the row after them at 304. Controls
    // that are not shown are checked too, as they get bounds all the same.
    const Case cases[] = {
        {&page.affixLabel, {0, 0, 200, 20}},
        {&page.affixEditor, {200, 0, 300, 20}},
        {&page.affixPositionBox, {500, 0, 200, 20}},
        {&page.affixActionBox, {700, 0, 200, 20}},
        {&page.affixOkButton, {900, 0, 100, 20}},
        {&page.formatNameLabel, {0, 40, 200, 20}},
        {&page.formatNameButton, {500, 40, 100, 20}},
        {&page.instrumentLabel, {0, 80, 200, 20}},
        {&page.instrumentBox, {500, 80, 400, 20}},
        {&page.instrumentSetButton, {900, 80, 100, 20}},
        {&page.convertToMultiButton, {10, 120, 250, 20}},
        {&page.resetMacrosLabel, {10, 160, 250, 20}},
        {&page.resetMacroButtons[0], {250, 160, 50, 20}},
        {&page.resetMacroButtons[4], {450, 160, 50, 20}},
        {&page.renameMacroButtons[2], {350, 200, 50, 20}},
        {&page.reformatAllButton, {550, 200, 150, 20}},
        {&page.getSetLabel, {0, 240, 1000, 24}},
        {&page.checkButton, {0, 264, 100, 20}},
        {&page.parameterEditor, {100, 264, 200, 20}},
        {&page.operatorBox, {300, 264, 200, 20}},
        {&page.valueEditor, {500, 264, 200, 20}},
        {&page.getSetButton, {700, 264, 100, 20}},
        {&page.resetResultListButton, {800, 264, 100, 20}},
        {&page.duplicateFxBox, {200, 304, 300, 20}},
        {&page.variationLabel, {0, 344, 200, 20}},
        {&page.variationBox, {200, 344, 300, 20}},
        {&page.convertVariationButton, {500, 344, 200, 20}},
        {&page.designersLabel, {0, 384, 200, 20}},
        {&page.designersBox, {200, 384, 200, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.part->getBounds(), c.bounds)
            << c.part->getBounds().toString() << " for " << c.bounds.toString();

    // Under 32 pixels the bands are empty but the parameter title's frame.
    page.setSize(1000, 20);
    EXPECT_EQ(page.affixLabel.getHeight(), 0);
    // 20 / 32 is 0 in whole numbers, so the title's band is just twice the frame thickness of 2.
    // At a height of 3 that band is cut to the 3 pixels the page has.
    EXPECT_EQ(page.getSetLabel.getBounds(), juce::Rectangle<int>(0, 0, 1000, 4));
    page.setSize(1000, 3);
    EXPECT_EQ(page.getSetLabel.getHeight(), 3);
}

TEST(TabUtilsTest, TheControlsStartAsTheRowsNeedThem)
{
    SoundDesignViewRig rig;
    // Two presets share a designer and the third has a name in small letters, which shows both the
    // dropped duplicate and the sort order in the designers box.
    rig.Write(MakePreset("A Pack", "One", kProduct, "brenvik"));
    rig.Write(MakePreset("A Pack", "Two", kProduct, "Ana"));
    rig.Write(MakePreset("A Pack", "Three", kProduct, "Ana"));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, {});
    TabUtils page(&controller);

    // Item ids start at 2, so the constructor's choice of id 1 selects nothing.
    EXPECT_EQ(page.instrumentBox.getSelectedId(), 0);
    EXPECT_EQ(page.instrumentBox.getTextWhenNothingSelected(), "Instrument");
    EXPECT_EQ(page.instrumentBox.getItemId(0), 2);
    EXPECT_EQ(page.designersBox.getNumItems(), 3);
    EXPECT_EQ(page.designersBox.getItemText(0), "ALL");
    EXPECT_EQ(page.designersBox.getItemText(1), "Ana");
    // ALL has id 1 and the sorted names follow, so the third item has id 3.
    EXPECT_EQ(page.designersBox.getItemId(2), 3);
    EXPECT_EQ(page.resetMacroButtons[0].getButtonText(), "All");
    EXPECT_EQ(page.renameMacroButtons[3].getButtonText(), "3");
    // The product is no effect: no variation row; the hidden rows stay off.
    EXPECT_EQ(page.variationBox.getParentComponent(), nullptr);
    EXPECT_EQ(page.convertToMultiButton.getParentComponent(), nullptr);
    EXPECT_EQ(page.duplicateFxBox.getParentComponent(), nullptr);
    EXPECT_EQ(page.getSetButton.getButtonText(), "GET");

    // "=" and "New" set, and let any text in; the others get.
    struct Mode
    {
        int id;
        const char* button;
        const char* typed;
        const char* kept;
    };
    // The order matters: going from a set operator back to a comparison shows that the limits
    // return, and the last mode leaves == chosen for the checks after the loop. The final value
    // has eleven digits, of which ten are kept.
    for (const Mode& mode : {Mode{7, "SET", "warm 1", "warm 1"}, Mode{4, "GET", "0.5x5", "0.55"},
                             Mode{8, "SET", "x", "x"}, Mode{1, "GET", "12345678901", "1234567890"}})
    {
        page.operatorBox.setSelectedId(mode.id, juce::dontSendNotification);
        // The choice was made without a notification, so the handler is called by hand and the
        // test need not run the message loop.
        page.comboBoxChanged(&page.operatorBox);
        EXPECT_EQ(page.getSetButton.getButtonText(), mode.button);
        page.valueEditor.clear();
        // insertTextAtCaret goes through the input limits as typing does; setText would bypass
        // them.
        page.valueEditor.insertTextAtCaret(mode.typed);
        EXPECT_EQ(page.valueEditor.getText(), mode.kept);
    }

    // A comparison needs a whole number.
    for (const char* value : {"", "."})
    {
        // Neither text can be read as a number. The state stays Idle because the click ends before
        // a task is started.
        page.valueEditor.setText(value, juce::dontSendNotification);
        page.buttonClicked(&page.getSetButton);
        EXPECT_EQ(controller.GetStatus().text, "Wrong value") << value;
        EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);
    }
    // A whole number starts the filter of the operator; a number too small
    // for a float, typed while setting, is compared as the nearest one.
    page.operatorBox.setSelectedId(3, juce::dontSendNotification);
    page.comboBoxChanged(&page.operatorBox);
    page.parameterEditor.GetTextEditor().setText("Cutoff", juce::dontSendNotification);
    for (const char* value : {"0.25", "1e-40"})
    {
        // setText bypasses the limits, so the e and the minus sign of the second value get into
        // the field although a comparison is chosen.
        page.valueEditor.setText(value, juce::dontSendNotification);
        page.buttonClicked(&page.getSetButton);
        // The filter runs on a worker, so its end is awaited, and the task is completed before the
        // status is read. The status text shows that the value was accepted and the filter ran
        // through.
        ASSERT_TRUE(controller.WaitForTask(std::chrono::seconds(10))) << value;
        EXPECT_TRUE(controller.CompleteFinishedTask()) << value;
        EXPECT_EQ(controller.GetStatus().text, "No preset match") << value;
    }
}

TEST(TabUtilsTest, CheckTellsWhetherThePresetsShareOneInstrument)
{
    SoundDesignViewRig rig;
    struct Case
    {
        const char* pack;
        std::vector<int32_t> instruments;
        bool same;
        bool multi;
    };
    // The cases share one controller and their order counts: the check raises
    // sameInstrumentIsMulti but does not lower it, so the cases after Players expect it to be true
    // whatever their own instruments are.
    const Case cases[] = {
        {"Same", {5, 5, 5}, true, false},
        {"Mixed", {5, 7}, false, false},
        {"Players", {60, 60}, true, true},
        {"Empty", {}, true, true},
        // An unreadable preset (0) is passed over first, differs after.
        {"Unreadable first", {0, 5, 5}, true, true},
        {"Unreadable between", {5, 0, 5}, false, true},
    };
    std::vector<std::string> broken;
    for (const Case& c : cases)
    {
        int k = 0;
        for (int32_t instrument : c.instruments)
        {
            // A 0 in the table marks a preset to be broken later; it is written with instrument 5
            // first, so that it is a valid file while the rig starts.
            const std::string path =
                rig.Write(MakePreset(c.pack, "P" + std::to_string(k++), instrument ? instrument : 5));
            if (instrument == 0)
                broken.push_back(path);
        }
    }
    rig.Start();
    // Replacing the content after the start makes the read fail during the check, which then sees
    // instrument 0 for these presets.
    for (const std::string& path : broken)
        std::ofstream(path, std::ios::trunc) << "broken";
    SoundDesignerModeController controller(rig.manager, kAnyProduct, {});
    TabUtils page(&controller);
    for (const Case& c : cases)
    {
        // The pack chosen here decides which presets the check goes through, so the cases do not
        // mix.
        controller.selectedPack = c.pack;
        page.buttonClicked(&page.checkButton);
        EXPECT_EQ(controller.allSameInstrument, c.same) << c.pack;
        EXPECT_EQ(controller.sameInstrumentIsMulti, c.multi) << c.pack;
        EXPECT_EQ(controller.GetStatus().text, c.same ? "All presets shared the same instrument"
                                                      : "All presets doesnt share the same instrument");
    }
}

TEST(TabUtilsTest, AMacroButtonStartsItsTaskForItsMacro)
{
    SoundDesignViewRig rig;
    const std::string path = rig.Write(MakePreset("Macro Pack", "Keys", kProduct));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, {});
    controller.selectedPack = "Macro Pack";
    TabUtils page(&controller);
    // The button labelled 3 passes index 2 with the single flag, and the controller stores the
    // name under __Macro3_Name, counted from one.
    page.buttonClicked(&page.renameMacroButtons[3]);
    // Renaming runs on a worker, so the test handles messages until the controller reports the end
    // of the task.
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil(
        [&controller]() { return controller.GetTaskState() == TaskState::Finished; }));
    ASSERT_TRUE(controller.CompleteFinishedTask());
    PresetData read;
    // Reading the file again shows that the new name was saved, not just held in memory. The
    // missing name of macro 1 shows that one macro was renamed and not all of them.
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_EQ(read.paramTexts.at("__Macro3_Name"), "Time");
    EXPECT_EQ(read.paramTexts.count("__Macro1_Name"), 0u);
}

TEST(TabUtilsTest, ThePresetsToProcessFillTheBaseBoxOnAPackChange)
{
    SoundDesignViewRig rig;
    rig.Write(MakePreset("A Pack", "One", kProduct));
    rig.Write(MakePreset("A Pack", "Two", kProduct));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, {});
    TabUtils page(&controller);
    controller.selectedPack = "A Pack";
    // The page registered itself in its constructor, so this call reaches its Notify, which asks
    // for the presets of the pack just selected.
    controller.NotifyObservers();
    ASSERT_EQ(page.duplicateFxBox.getNumItems(), 2);
    EXPECT_EQ(page.duplicateFxBox.getItemText(0), "One");
    // Ids count from 1 in list order, so the second preset has id 2.
    EXPECT_EQ(page.duplicateFxBox.getItemId(1), 2);
}

TEST(TabUtilsTest, ThePagePicture)
{
    SoundDesignViewRig rig;
    rig.Write(MakePreset("A Pack", "One", kProduct, "Ana"));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, {});
    TabUtils page(&controller);
    // The picture is compared at this fixed size, so a change to the layout, the colours or the
    // texts set here needs a new approved picture.
    page.setSize(900, 640);
    page.affixEditor.setText("_old", juce::dontSendNotification);
    page.valueEditor.setText("0.5", juce::dontSendNotification);
    // A scale of 1.0 gives one image pixel for each page pixel, whatever the scale of the display.
    const juce::Image picture = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "utilities"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::UtilitiesTest
