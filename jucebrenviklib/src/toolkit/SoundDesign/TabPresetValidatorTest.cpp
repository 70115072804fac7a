/*
 * Tests the groups and rows of findings, the info bar that reports on them, and the Validation
 * page that holds them. The tests call buttonClicked, mouseDown, FixNextFinding and timerCallback
 * themselves instead of waiting for real input and timers, so they can check the state between two
 * steps of a run. Layout and hover tests use invented findings, while the repair tests write
 * presets, validate them and look for the renamed files. Where a bar takes part, its timerCallback
 * is also what brings a finished run back to Idle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jucebrenviklib/src/core/PresetBrowser/fixtures/LoadingHost.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/BottomInfoBar.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabPresetValidator.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/fixtures/SoundDesignViewRig.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::PageTest
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::SoundDesignViewRig;
using C = PresetCheckCode;

// A limit, not an expected duration: a validation that hangs fails the test instead of blocking
// it.
constexpr std::chrono::seconds kBound{10};

// Tests vary the pack, the name and the comment; the other fields are the same for all presets
// made here.
PresetData PresetOf(const std::string& pack, const std::string& name, const std::string& comment)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.isFactory = true;
    preset.id.instrumentId = 51;
    preset.id.soundDesigner = "Brenvik";
    preset.id.type = "Bass";
    preset.id.subtype = "Bass Line";
    preset.id.comment = comment;
    return preset;
}

// Invents findings without running a check. Their paths name files that nothing here writes, so a
// test that loads or repairs one has to put in a real path first.
std::vector<PresetCheckEntry> Findings(size_t count, C code)
{
    std::vector<PresetCheckEntry> findings;
    for (size_t k = 0; k < count; ++k)
    {
        PresetCheckEntry entry;
        entry.code = code;
        entry.preset = PresetOf("Pack", "Preset " + std::to_string(k), "");
        entry.message = "finding " + std::to_string(k);
        entry.path = "/presets/Morv V/Factory/Pack/Preset " + std::to_string(k);
        entry.listedPath = entry.path;
        findings.push_back(entry);
    }
    return findings;
}

// Runs a validation to its end on behalf of a test. A page that observes the controller has its
// groups once this returns, so it must be created before the call. A failed assertion ends this
// helper but not the calling test.
void Validate(SoundDesignerModeController& controller, const std::string& pack)
{
    controller.selectedPack = pack;
    controller.RunTask([&controller]() { controller.ValidatePack(); }, true);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    ASSERT_TRUE(controller.CompleteFinishedTask());
}

TEST(ValidationResultGroupsTest, AGroupSizesItselfByItsFindingsAndCollapses)
{
    SoundDesignViewRig rig;
    SoundDesignerModeController controller(rig.manager, 51, {});
    GroupPresetToValidate three(ToCode(C::kNameUnderscore), Findings(3, C::kNameUnderscore), true, controller,
                                nullptr, 400.0f, 500.0f);
    EXPECT_EQ(three.getHeight(), 100);
    // The title ends in the number of findings. Code 4 is kNameUnderscore here, which is why its
    // message is looked up by that number.
    EXPECT_EQ(three.GetTitle().getText().toStdString(), *FindPresetCheckMessage(4) + " (3) ");
    EXPECT_TRUE(three.GetFixAllButton().isVisible());
    three.setSize(400, 100);
    // The list follows the height given to the group: 77 of 100, and 40 of 60.
    EXPECT_EQ(three.GetListBox().getHeight(), 77);
    three.setSize(400, 60);
    EXPECT_EQ(three.GetListBox().getHeight(), 40);
    three.setSize(400, 100);
    int layouts = 0;
    three.onLayoutChanged = [&layouts]() { ++layouts; };
    // The state is set without a notification and the handler is called by hand, so the click is
    // handled once and the layout count stays exact.
    three.GetToggle().setToggleState(true, juce::dontSendNotification);
    three.buttonClicked(&three.GetToggle());
    EXPECT_EQ(three.getHeight(), 20);
    EXPECT_FALSE(three.GetListBox().isVisible());
    // The group opens again to its former 100, although the test does not touch the toggle state
    // in between. Closing and opening report one layout change each, hence the 2 below.
    three.buttonClicked(&three.GetToggle());
    EXPECT_EQ(three.getHeight(), 100);
    EXPECT_EQ(layouts, 2);

    GroupPresetToValidate thirty(ToCode(C::kNameUnderscore), Findings(30, C::kNameUnderscore), true,
                                 controller, nullptr, 400.0f, 500.0f);
    // Ten times the findings do not give ten times the height: a long group stops growing and
    // leaves the rest to the list's scrolling.
    EXPECT_EQ(thirty.getHeight(), 255);

    // Beyond the repairable checks, and outside sound-design mode, no fixes.
    GroupPresetToValidate guideline(ToCode(C::kGuideline), Findings(2, C::kGuideline), false, controller,
                                    nullptr, 400.0f, 500.0f);
    EXPECT_FALSE(guideline.IsFixable());
    EXPECT_FALSE(guideline.GetFixAllButton().isVisible());
    // The group is passed as a candidate for fixing, but the manager's mode decides as well.
    // Comparing with the manager's own answer keeps the check valid in either mode.
    WrapperLib::PresetManager plain(nullptr);
    SoundDesignerModeController listener(plain, 51, {});
    GroupPresetToValidate locked(ToCode(C::kHardwareMapping), Findings(1, C::kHardwareMapping), true,
                                 listener, nullptr, 400.0f, 500.0f);
    EXPECT_EQ(locked.IsFixable(), plain.IsSoundDesignMode());
    // Help texts exist for the checks that have one.
    EXPECT_EQ(three.GetHelpText(), "");
    GroupPresetToValidate characteristics(ToCode(C::kCharacteristics), Findings(1, C::kCharacteristics), true,
                                          controller, nullptr, 400.0f, 500.0f);
    EXPECT_EQ(characteristics.GetHelpText(), "[HELP] " + *FindPresetCheckFix(10));
}

// Builds an event by hand, with the component as both receiver and origin. The click count tells a
// single click, 1, from a double click, 2; entering and leaving use the default 0.
juce::MouseEvent MouseOn(juce::Component& component, int clicks = 0)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, {}, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &component, &component, juce::Time(0), {}, juce::Time(0),
                            clicks, false);
}

TEST(ValidationResultGroupsTest, FixAllShowsItsHelpTextWhileHoveredAndTakesItBackWhenLeftOrDestroyed)
{
    WrapperLib::PresetManager manager(nullptr);
    SoundDesignerModeController controller(manager, 51, {});
    BottomInfoBar bar(controller);
    bar.setSize(400, 40);
    controller.SetStatus("Night Pack is valid !", MessageKind::Success);
    // Lets the flash of the status fade out completely, so that a flash seen later can't be left
    // over from it.
    for (int tick = 0; tick < 100; ++tick)
        bar.timerCallback();
    ASSERT_FLOAT_EQ(bar.GetFade(), 1.0f);
    const std::string help = "[HELP] " + *FindPresetCheckFix(ToCode(C::kCharacteristics));
    struct Case
    {
        C check;
        bool overButton;
        bool destroyed;
        std::string shown;
    };
    // The cases are: over the button of a check with a help text; over the group but beside the
    // button; over the button of a check without one; and again the first, with the group
    // destroyed in place of a mouse exit.
    for (const Case& c :
         {Case{C::kCharacteristics, true, false, help}, Case{C::kCharacteristics, false, false, ""},
          Case{C::kNameUnderscore, true, false, ""}, Case{C::kCharacteristics, true, true, help}})
    {
        SCOPED_TRACE(::testing::Message() << ToCode(c.check) << (c.overButton ? " button" : " group")
                                          << (c.destroyed ? " destroyed" : " left"));
        // Made anew for each case and on the heap, so that the last case can destroy it while its
        // help text is showing.
        auto group = std::make_unique<GroupPresetToValidate>(ToCode(c.check), Findings(2, c.check), true,
                                                             controller, nullptr, 400.0f, 500.0f);
        juce::Component& target = c.overButton ? static_cast<juce::Component&>(group->GetFixAllButton())
                                               : static_cast<juce::Component&>(*group);
        group->mouseEnter(MouseOn(target));
        // An empty expectation means that hovering changes nothing and the status text stays.
        EXPECT_EQ(bar.GetLabel().getText().toStdString(),
                  c.shown.empty() ? "Night Pack is valid !" : c.shown);
        // A page rebuild deletes the button under the mouse: no exit follows.
        if (c.destroyed)
            group.reset();
        else
            group->mouseExit(MouseOn(target));
        EXPECT_EQ(bar.GetLabel().getText(), "Night Pack is valid !");
        EXPECT_EQ(bar.GetFlashColour(), juce::Colour(0xFF008000));
        // The flash colour is still the green of the status, but the painted pixel is black: the
        // status text comes back without flashing again.
        const juce::Image look = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
        EXPECT_EQ(look.getPixelAt(2, 2), juce::Colour(0xFF000000));
    }
}

TEST(ValidationResultGroupsTest, ARowClickSelectsADoubleClickLoadsAndAFailedPressShowsInTheBar)
{
    SoundDesignViewRig rig;
    const std::string file = rig.Write(PresetOf("Fix Pack", "first_one", "A long enough comment here."));
    SoundDesignerModeController controller(rig.manager, 51, {});
    BottomInfoBar bar(controller);
    bar.setSize(400, 40);
    std::vector<PresetCheckEntry> findings = Findings(2, C::kNameUnderscore);
    // Just the first finding gets the path of the preset on disk; the rows below are pressed
    // through row 0.
    findings[0].path = file;
    findings[0].listedPath = file;
    GroupPresetToValidate group(ToCode(C::kNameUnderscore), findings, /*fixCandidate=*/true, controller,
                                nullptr, 400.0f, 500.0f);
    // The size comes before the row is fetched, because a JUCE list box has components just for
    // the rows on screen.
    group.setSize(400, 100);
    auto* row = dynamic_cast<LinePresetToValidate*>(group.GetListBox().getComponentForRowNumber(0));
    ASSERT_NE(row, nullptr);

    // No browser yet: the press fails, and the bar, long faded, says why.
    for (const bool fix : {true, false})
    {
        SCOPED_TRACE(fix ? "Fix" : "double click");
        controller.SetStatus("Night Pack is valid !", MessageKind::Success);
        // Ticks until the bar stops its own timer. A timer that runs after the press was therefore
        // started by the failure, not by the status set above. The count of 100 keeps a bar that
        // does not stop from looping forever.
        for (int tick = 0; tick < 100 && bar.isTimerRunning(); ++tick)
            bar.timerCallback();
        ASSERT_FALSE(bar.isTimerRunning());
        if (fix)
            row->buttonClicked(&row->GetFixButton());
        else
            row->GetText().mouseDown(MouseOn(row->GetText(), 2));
        EXPECT_TRUE(bar.isTimerRunning());
        bar.timerCallback();
        EXPECT_EQ(bar.GetLabel().getText(), SoundDesignerModeController::kNoBrowserController);
        EXPECT_EQ(bar.GetFlashColour(), juce::Colour(0xFFFF0000));
    }
    // A failed fix leaves the preset under its old name.
    EXPECT_TRUE(fs::exists(file));

    std::vector<PresetLoadRequest> loads;
    // From here on there is a browser, and the requests that reach its loader are recorded instead
    // of loading a preset.
    Brenvik::testing::LoadThrough(rig.Start(),
                                  [&loads](const PresetLoadRequest& request)
                                  {
                                      loads.push_back(request);
                                      return true;
                                  });
    // Starts without a selection, so that the one found below comes from the single click.
    group.GetListBox().deselectAllRows();
    row->GetText().mouseDown(MouseOn(row->GetText(), 1));
    EXPECT_TRUE(group.GetListBox().isRowSelected(0));
    EXPECT_EQ(row->GetText().findColour(juce::Label::textColourId), juce::Colour(0xFF000000));
    // A single click selects without loading; the double click that follows makes the one request.
    EXPECT_TRUE(loads.empty());
    row->GetText().mouseDown(MouseOn(row->GetText(), 2));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(fs::path(loads[0].path), fs::path(file));
    EXPECT_EQ(loads[0].part, 0);
    EXPECT_EQ(loads[0].origin, PresetLoadOrigin::kImmediate);
    EXPECT_EQ(loads[0].flags, PresetLoadFlags::kRequest);
}

TEST(ValidationResultGroupsTest, FixAllRepairsFindingByFindingUntilCancelled)
{
    SoundDesignViewRig rig;
    // The underscore in the names is what the check finds, and the repair replaces it with a
    // space: first_one becomes "first one".
    for (const char* name : {"first_one", "second_one", "third_one"})
        rig.Write(PresetOf("Fix Pack", name, "A long enough comment here."));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, 51, {});
    BottomInfoBar bar(controller);
    bar.setSize(400, 40);
    Validate(controller, "Fix Pack");
    const auto findings = controller.errors.entries.find(C::kNameUnderscore);
    ASSERT_NE(findings, controller.errors.entries.end());
    ASSERT_EQ(findings->second.size(), 3u);
    // Without a page, no rebuild can replace the group in the middle of the run.
    GroupPresetToValidate group(ToCode(C::kNameUnderscore), findings->second, true, controller, nullptr,
                                400.0f, 500.0f);
    const std::string bank = rig.root + "/Morv V/Factory/Fix Pack/";
    group.buttonClicked(&group.GetFixAllButton());
    EXPECT_EQ(controller.GetTaskState(), TaskState::Running);
    EXPECT_EQ(controller.GetStatus().text, "Fixing...");
    // The first finding is repaired at the click; each finding is followed
    // by a pause in which the bar repaints and CANCEL can be pressed.
    EXPECT_NEAR(controller.GetProgress(), 1.0 / 3.0, 1e-9);
    EXPECT_TRUE(fs::exists(bank + "first one"));
    EXPECT_EQ(group.GetFixAllPauseMilliseconds(), 100);
    // A second press while the run goes on is refused, and says so.
    group.buttonClicked(&group.GetFixAllButton());
    EXPECT_EQ(controller.GetStatus().text, SoundDesignerModeController::kTaskRunning);
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Info);
    // Neither the progress nor the second file has moved, so the refused press did not advance the
    // run.
    EXPECT_NEAR(controller.GetProgress(), 1.0 / 3.0, 1e-9);
    EXPECT_TRUE(fs::exists(bank + "second_one"));
    // The button just asks for the end. The run notices it at its next step, which repairs
    // nothing, returns false and reports the cancellation.
    bar.buttonClicked(&bar.GetCancelButton());
    EXPECT_FALSE(group.FixNextFinding());
    EXPECT_EQ(controller.GetStatus().text, "Fixing cancelled");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Info);
    // A cancelled run also ends at full progress, although one of three findings was repaired.
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);
    EXPECT_EQ(controller.GetTaskState(), TaskState::Finished);
    // A pause of 0 means that no further step is scheduled.
    EXPECT_EQ(group.GetFixAllPauseMilliseconds(), 0);
    EXPECT_TRUE(fs::exists(bank + "first one"));
    EXPECT_FALSE(fs::exists(bank + "first_one"));
    EXPECT_TRUE(fs::exists(bank + "second_one"));
    bar.timerCallback();
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);

    // Again, to the end: the one already fixed saves once more.
    GroupPresetToValidate again(ToCode(C::kNameUnderscore), controller.errors.entries.at(C::kNameUnderscore),
                                true, controller, nullptr, 400.0f, 500.0f);
    again.buttonClicked(&again.GetFixAllButton());
    // This run takes in two findings, so the repair done at the click brings the progress to 1 /
    // 2.
    EXPECT_NEAR(controller.GetProgress(), 0.5, 1e-9);
    int steps = 0;
    // The call that repairs the second finding returns true, and the next one returns false and
    // ends the run, hence one counted step. The limit of 10 stops a run that would not end.
    while (again.FixNextFinding() && steps < 10)
        ++steps;
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(controller.GetStatus().text, "Fixed 2 Presets");
    EXPECT_TRUE(fs::exists(bank + "third one"));
}

TEST(ValidationResultGroupsTest, ARowFixDuringFixAllEndsTheRunInsteadOfLeavingItRunning)
{
    SoundDesignViewRig rig;
    for (const char* name : {"first_one", "second_one", "third_one"})
        rig.Write(PresetOf("Fix Pack", name, "A long enough comment here."));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, 51, {});
    BottomInfoBar bar(controller);
    bar.setSize(400, 40);
    // Created before Validate so that it observes the controller and builds its groups when the
    // validation is completed.
    TabPresetValidator page(controller, 1000.0f, 800.0f);
    Validate(controller, "Fix Pack");
    const auto& groups = page.GetErrorsContainer().GetGroups();
    // Looked up by its check, because the presets may fail other checks too and the position of
    // the group is not fixed.
    const auto running =
        std::find_if(groups.begin(), groups.end(),
                     [](const auto& group) { return group->GetCheckId() == ToCode(C::kNameUnderscore); });
    ASSERT_NE(running, groups.end());
    GroupPresetToValidate& group = **running;
    group.buttonClicked(&group.GetFixAllButton());
    ASSERT_EQ(controller.GetTaskState(), TaskState::Running);
    // The third finding, while the run has repaired just the first. The second is thus left for a
    // step that must not happen any more.
    auto* row = dynamic_cast<LinePresetToValidate*>(group.GetListBox().getComponentForRowNumber(2));
    ASSERT_NE(row, nullptr);
    // The row's report rebuilds the page, the running group with it.
    row->buttonClicked(&row->GetFixButton());
    EXPECT_EQ(controller.GetTaskState(), TaskState::Finished);
    EXPECT_EQ(controller.GetStatus().text, "Fixing cancelled");
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);
    bar.timerCallback();
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);
    const std::string bank = rig.root + "/Morv V/Factory/Fix Pack/";
    EXPECT_TRUE(fs::exists(bank + "first one"));
    EXPECT_TRUE(fs::exists(bank + "third one"));
    // Still under its old name: the run ended before it got to this preset.
    EXPECT_TRUE(fs::exists(bank + "second_one"));
}

TEST(TabPresetValidatorTest, TheAreasStandSideBySideOnAWidePageAndStackOtherwise)
{
    SoundDesignViewRig rig;
    SoundDesignerModeController controller(rig.manager, 51, {});
    TabPresetValidator page(controller, 1000.0f, 800.0f);
    EXPECT_FALSE(page.GetErrorsFrame().isVisible());
    // The button takes the bottom 40 of 800, so it starts at 760, even before there are results.
    EXPECT_EQ(page.GetExportButton().getBounds(), juce::Rectangle<int>(0, 760, 1000, 40));

    // The results are put straight into the controller; no task runs, and OnTaskEnded is called by
    // hand.
    controller.warnings.entries[C::kCommentFinalStop] = Findings(2, C::kCommentFinalStop);
    // Fixes the layout whatever display the machine has, or if it has none.
    page.SetWideOverride(1);
    // The page ignores the end of a task that belongs to another tab, so the warnings already
    // stored are not shown yet.
    page.OnTaskEnded(1);
    EXPECT_TRUE(page.GetWarningsContainer().GetGroups().empty());
    page.OnTaskEnded(0);
    EXPECT_EQ(page.GetWarningsContainer().GetGroups().size(), 1u);
    EXPECT_FALSE(page.GetErrorsFrame().isVisible());
    EXPECT_EQ(page.GetWarningsFrame().getBounds(), juce::Rectangle<int>(0, 0, 1000, 760));

    controller.errors.entries[C::kNameUnderscore] = Findings(3, C::kNameUnderscore);
    controller.errors.entries[C::kNotFactory] = Findings(1, C::kNotFactory);
    // Both areas are refilled from scratch. The single warnings area now shares the page and moves
    // from x 0 to x 500.
    page.OnTaskEnded(0);
    EXPECT_EQ(page.GetErrorsContainer().GetGroups().size(), 2u);
    EXPECT_EQ(page.GetErrorsFrame().getBounds(), juce::Rectangle<int>(0, 0, 500, 760));
    EXPECT_EQ(page.GetWarningsFrame().getBounds(), juce::Rectangle<int>(500, 0, 500, 760));
    // Inset by 15 at the left and the top: 500 - 15 gives the width 485 and 760 - 30 the height
    // 730.
    EXPECT_EQ(page.GetErrorsViewport().getBounds(), juce::Rectangle<int>(15, 15, 485, 730));
    // Setting the override does not lay anything out. The change of size after it does, so the
    // order matters, here and before the picture.
    page.SetWideOverride(0);
    page.setSize(900, 800);
    // Stacked, each area gets 800 / 2 - 20 = 380, which leaves the last 40 for the export button.
    EXPECT_EQ(page.GetErrorsFrame().getBounds(), juce::Rectangle<int>(0, 0, 900, 380));
    EXPECT_EQ(page.GetWarningsFrame().getBounds(), juce::Rectangle<int>(0, 380, 900, 380));

    // One selected row on the whole page.
    const auto& groups = page.GetErrorsContainer().GetGroups();
    groups[0]->GetListBox().selectRow(0);
    page.GetWarningsContainer().GetGroups()[0]->GetListBox().selectRow(1);
    // Called with the warnings group, so the row selected there stays and the one among the errors
    // is cleared.
    page.DeselectOtherGroups(page.GetWarningsContainer().GetGroups()[0].get());
    EXPECT_EQ(groups[0]->GetListBox().getNumSelectedRows(), 0);
    EXPECT_EQ(page.GetWarningsContainer().GetGroups()[0]->GetListBox().getNumSelectedRows(), 1);
    // A click on a row's text does the same.
    auto* row = dynamic_cast<LinePresetToValidate*>(groups[0]->GetListBox().getComponentForRowNumber(2));
    ASSERT_NE(row, nullptr);
    row->GetText().mouseDown(MouseOn(row->GetText(), 1));
    EXPECT_TRUE(groups[0]->GetListBox().isRowSelected(2));
    EXPECT_EQ(page.GetWarningsContainer().GetGroups()[0]->GetListBox().getNumSelectedRows(), 0);
    auto* warning = dynamic_cast<LinePresetToValidate*>(
        page.GetWarningsContainer().GetGroups()[0]->GetListBox().getComponentForRowNumber(1));
    ASSERT_NE(warning, nullptr);
    // The same in the other direction: a click among the warnings clears the errors' row.
    warning->GetText().mouseDown(MouseOn(warning->GetText(), 1));
    EXPECT_EQ(groups[0]->GetListBox().getNumSelectedRows(), 0);
    EXPECT_TRUE(page.GetWarningsContainer().GetGroups()[0]->GetListBox().isRowSelected(1));

    page.SetWideOverride(1);
    page.setSize(1000, 600);
    const juce::Image picture = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(testing::HalfSize(picture), "page"));
}

TEST(TabPresetValidatorTest, TheExportWritesEveryFindingAsACsvLine)
{
    SoundDesignViewRig rig;
    SoundDesignerModeController controller(rig.manager, 51, {});
    TabPresetValidator page(controller, 1000.0f, 800.0f);
    controller.selectedPack = "Night Pack";
    const std::string path = rig.root + "/results.csv";
    // Exported before there are findings, to check the frame of the file alone: the title, the
    // column line and the empty lines.
    ASSERT_TRUE(page.ExportValidationResultsTo(path));
    std::ifstream clean(path);
    std::string text{std::istreambuf_iterator<char>(clean), {}};
    const std::string header =
        "\n\nPreset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n\n\n";
    ASSERT_GE(text.size(), header.size());
    // The title's end holds the current time, so the start and the tail of the text are compared
    // separately.
    EXPECT_EQ(text.rfind("Validation of bank Night Pack on ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - header.size()), header);

    PresetCheckEntry entry;
    entry.code = C::kCommentFinalStop;
    entry.message = "Comment, no stop";
    // Commas and quotes stand in the fields on purpose. The name and the bank have to come out
    // quoted, while the comment and the message lose their commas.
    entry.preset = PresetOf("Bank, Two", "Pad \"Soft\"", "Warm, wide");
    entry.preset.id.characteristics["Styles"] = {"Ambient", "Cinematic"};
    controller.warnings.entries[entry.code].push_back(entry);
    // A copy with a few changes: an instrument id that yields no name, no styles, and a plain name
    // and bank that need no quotes.
    PresetCheckEntry foreign = entry;
    foreign.code = C::kNotFactory;
    foreign.preset.id.instrumentId = 105;
    foreign.preset.id.characteristics.clear();
    foreign.preset.id.name = "Other";
    foreign.preset.id.pack = "Bank";
    // Added after the warning but filed under the errors, so its place in the text comes from the
    // kind of result and not from the order of insertion.
    controller.errors.entries[foreign.code].push_back(foreign);
    const std::string csv = page.ValidationResultsCsv();
    const std::string description1 = *FindPresetCheckMessage(1);
    // The export strips the commas from the check's description, so the expected text has to lose
    // them too.
    std::string stripped = description1;
    stripped.erase(std::remove(stripped.begin(), stripped.end(), ','), stripped.end());
    EXPECT_NE(csv.find("\"Pad \"\"Soft\"\"\",Brenvik,\"Bank, Two\",Morv,Bass,Warm wide," + stripped +
                       ",Comment no stop, Ambient, Cinematic\n"),
              std::string::npos)
        << csv;
    // The two commas in a row are the empty instrument column, which keeps the type in its place.
    EXPECT_NE(csv.find("Other,Brenvik,Bank,,Bass,Warm wide,"), std::string::npos) << csv;
    // The errors come first, the warnings after an empty line.
    EXPECT_LT(csv.find("Other,"), csv.find("\"Pad"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::PageTest
