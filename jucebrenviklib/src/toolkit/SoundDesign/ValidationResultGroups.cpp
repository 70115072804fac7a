/*
 * Shows the findings of one preset check as a collapsible list and repairs them, singly or in one
 * run. The group owns the findings and is the list box's model; a row component holds a copy of
 * its finding and reaches selection, preset loading and the controller through the group. A repair
 * is FixPreset followed by SaveFixedPreset; "Fix All" does this for one finding per timer step and
 * keeps its place in mNextFix, mFixFailed and mFixing. Status, progress and task state live in the
 * controller, so a run has to end by setting Finished there. Reporting a result can make the page
 * delete the group or row that reported it.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/ValidationResultGroups.h"

#include <stdexcept>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/basics/PresetCheckCodes.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabPresetValidator.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace
{

const juce::Colour kWhite(0xFFFFFFFF);
const juce::Colour kBlack(0xFF000000);

// Decodes the text as UTF-8, because juce::String's plain const char* constructor expects ASCII
// and would garble accented letters. The result ends at the first null byte.
juce::String ToJuce(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

} // namespace

std::string CheckDescriptionOf(int32_t checkId)
{
    if (const std::string* description = FindPresetCheckMessage(checkId))
        return *description;
    // An unknown id costs a warning, not an exception, so the group still gets a title: id 42
    // becomes "Check 42".
    BRENVIK_LOG("sounddesign", kLogWarning, "no description for the check ", checkId);
    return "Check " + std::to_string(checkId);
}

CustomLabelListener::CustomLabelListener(GroupPresetToValidate& group, int32_t row, std::string path)
    : mGroup(group), mRow(row), mPath(std::move(path))
{
}

// The list box reuses row components, so one label serves different findings over time. Index and
// path change together, else a click would select one row and a double click load another row's
// preset.
void CustomLabelListener::SetRow(int32_t row, const std::string& path)
{
    mRow = row;
    mPath = path;
}

void CustomLabelListener::mouseDown(const juce::MouseEvent& event)
{
    // The label covers the row and receives the press itself, so the selection has to be handed on
    // to the list box here.
    mGroup.GetListBox().selectRowsBasedOnModifierKeys(mRow, event.mods, false);
    // Exactly two: a single click just selects, and a third quick press, counted as 3, does not
    // load the preset again.
    if (event.getNumberOfClicks() == 2)
        mGroup.LoadPreset(mPath);
}

LinePresetToValidate::LinePresetToValidate(GroupPresetToValidate& group, const PresetCheckEntry& finding,
                                           int32_t row, bool fixable)
    : mFinding(finding), mGroup(group), mFixable(fixable), mText(group, row, finding.path)
{
    mText.setText(ToJuce(finding.message), juce::dontSendNotification);
    mText.setColour(juce::Label::textColourId, kWhite);
    addAndMakeVisible(mText);
    if (mFixable)
    {
        mFixButton.setButtonText("Fix");
        mFixButton.addListener(this);
        // Added after the label and so lying above it: the label spans the whole row and would
        // otherwise take the button's clicks.
        addAndMakeVisible(mFixButton);
    }
    mFixButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    mFixButton.setColour(juce::TextButton::textColourOffId, kWhite);
    mFixButton.setLookAndFeel(&mLookAndFeel);
}

LinePresetToValidate::~LinePresetToValidate()
{
    // JUCE expects that no component still uses a look-and-feel when that object is destroyed, so
    // the button lets go of it first.
    mFixButton.setLookAndFeel(nullptr);
}

// Replaces what depends on the row: finding, text, index, path and colour. mFixable stays, as it
// is the same for all rows of a group.
void LinePresetToValidate::Show(const PresetCheckEntry& finding, int32_t row, bool selected)
{
    mFinding = finding;
    mText.setText(ToJuce(finding.message), juce::dontSendNotification);
    mText.SetRow(row, finding.path);
    // The group paints a selected row white, so its text turns black to stay readable.
    mText.setColour(juce::Label::textColourId, selected ? kBlack : kWhite);
}

void LinePresetToValidate::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    mText.setBounds(0, 0, width, height);
    // The button lies over the label's right end. In a row 300 wide and 25 high it starts at x 270
    // and y 1 (25 / 16) and is 22 high (25 - 25 / 8).
    if (mFixable)
        mFixButton.setBounds(width - static_cast<int>(mButtonWidth), height / 16,
                             static_cast<int>(mButtonWidth), height - height / 8);
}

void LinePresetToValidate::buttonClicked(juce::Button* button)
{
    if (button != &mFixButton)
        return;
    // Controller and finding are kept in locals because saving can delete this row; the catch
    // block reads both and must not go through members.
    SoundDesignerModeController& controller = mGroup.GetController();
    PresetCheckEntry finding = mFinding;
    try
    {
        controller.FixPreset(finding);
        // Reports and tells the page, which rebuilds this row's group: this
        // row is touched no more.
        controller.SaveFixedPreset(finding, true);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("sounddesign", kLogError, "fixing ", finding.preset.id.name, " failed: ", error.what());
        // The bar shows a new status only while its timer runs.
        controller.SetStatus(error.what(), MessageKind::Error);
        controller.UpdateInfoBar();
    }
}

// Sets up header and list and picks its own height. A new component has width 0, so the group
// stays without width until it is given one, which runs resized() again.
GroupPresetToValidate::GroupPresetToValidate(int32_t checkId, std::vector<PresetCheckEntry> findings,
                                             bool fixCandidate, SoundDesignerModeController& controller,
                                             TabPresetValidator* page, float /*width*/, float maximumHeight)
    : mPage(page), mFixable(fixCandidate), mController(controller), mFindings(std::move(findings)),
      mListBox(juce::String(), this), mCheckId(checkId)
{
    const std::string description = CheckDescriptionOf(checkId);
    // Without a help text mHelpText stays empty, which switches off both mouse handlers for "Fix
    // All".
    if (const std::string* help = FindPresetCheckFix(checkId))
        mHelpText = "[HELP] " + *help;
    // A candidate is fixable in sound-design mode only. The rows are built with this narrowed
    // flag, so "Fix" and "Fix All" follow the same rule.
    if (mFixable)
        mFixable = mController.GetPresetManager().IsSoundDesignMode();
    if (mFixable && !mFindings.empty())
    {
        mFixAllButton.addListener(this);
        // Sends the button's enter and exit events to this group's mouseEnter and mouseExit. These
        // also receive the group's own events, hence their test of eventComponent.
        mFixAllButton.addMouseListener(this, false);
        mFixAllButton.setName(ToJuce(description));
        mFixAllButton.setButtonText("Fix All");
        mFixAllButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
        mFixAllButton.setColour(juce::TextButton::textColourOffId, kWhite);
        mFixAllButton.setLookAndFeel(&mLookAndFeel);
        addAndMakeVisible(mFixAllButton);
    }
    mToggle.setLookAndFeel(&mLookAndFeel);
    mToggle.addListener(this);
    addAndMakeVisible(mToggle);
    mTitle.setFont(juce::Font(20.0f, juce::Font::plain));
    mTitle.setColour(juce::Label::textColourId, kWhite);
    mTitle.setText(ToJuce(description + " (" + std::to_string(mFindings.size()) + ") "),
                   juce::dontSendNotification);
    addAndMakeVisible(mTitle);
    addAndMakeVisible(mListBox);
    mListBox.setColour(juce::ListBox::outlineColourId, juce::Colour(0xFF808080));
    mListBox.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xFF27272D));
    mListBox.setOutlineThickness(1);
    mListBox.setMultipleSelectionEnabled(false);
    mListBox.setRowHeight(kRowHeight);
    mListBox.getViewport()->setSingleStepSizes(20, kRowHeight);
    mListBox.getViewport()->setScrollBarThickness(10);
    mListBox.getViewport()->getVerticalScrollBar().setLookAndFeel(&mLookAndFeel);
    mListBox.updateContent();
    const int rows = static_cast<int>(mFindings.size()) * kRowHeight;
    // Rows that would reach maximumHeight get half of it and scroll. With a maximum of 400, 10
    // rows take 250 + 20 + 5 = 275, while 16 rows (400) or more get 200 + 5 = 205.
    const int height = static_cast<float>(rows) >= maximumHeight
                           ? static_cast<int>(maximumHeight * 0.5f) + kSpacing
                           : rows + kHeaderHeight + kSpacing;
    setSize(getWidth(), height);
}

GroupPresetToValidate::~GroupPresetToValidate()
{
    stopTimer();
    // A deleted button hears no mouse exit, and the page rebuilds its groups
    // under the mouse (after "Fix All" too): the bar takes its message back.
    if (ISoundDesignInfoBar* bar = mController.GetInfoBar(); bar != nullptr && mShowingHelp)
        bar->RestoreMessage();
    // The page rebuilt its groups during a run (a row's "Fix" tells it):
    // the run ends here as cancelled, else the task would stay running for
    // good. The bar's next tick tells the observers.
    if (mFixing)
    {
        mController.SetProgress(1.0);
        mController.SetStatus("Fixing cancelled", MessageKind::Info);
        mController.SetTaskState(TaskState::Finished);
    }
    // The look-and-feel is released everywhere before the members go. For "Fix All" this runs even
    // if the constructor never set it up; removing what was not added changes nothing.
    mListBox.getViewport()->getVerticalScrollBar().setLookAndFeel(nullptr);
    mFixAllButton.removeMouseListener(this);
    mFixAllButton.setLookAndFeel(nullptr);
    mToggle.setLookAndFeel(nullptr);
}

int GroupPresetToValidate::getNumRows()
{
    return static_cast<int>(mFindings.size());
}

void GroupPresetToValidate::paintListBoxItem(int /*row*/, juce::Graphics& g, int /*width*/, int /*height*/,
                                             bool selected)
{
    // Only the selected background is painted here; the row component above it draws text and
    // button.
    if (selected)
        g.fillAll(kWhite);
}

// By JUCE's contract the existing component belongs to this method: it is either returned for
// reuse or deleted. The list box owns what is returned.
juce::Component* GroupPresetToValidate::refreshComponentForRow(int row, bool selected,
                                                               juce::Component* existing)
{
    const bool inRange = row >= 0 && row < getNumRows();
    // The list box can ask for rows past the end, for instance when it is taller than its content;
    // such a row gets no component.
    if (!inRange)
    {
        delete existing;
        return nullptr;
    }
    auto* line = dynamic_cast<LinePresetToValidate*>(existing);
    // A null cast means either no component yet or one of another type; deleting null is harmless,
    // so both cases share this branch.
    if (line == nullptr)
    {
        delete existing;
        line = new LinePresetToValidate(*this, mFindings[static_cast<size_t>(row)], row, mFixable);
    }
    line->Show(mFindings[static_cast<size_t>(row)], row, selected);
    // Runs at each refresh of a selected row, not just at the click, so the other groups lose
    // their selection however the row became selected.
    if (selected)
        RowSelected();
    return line;
}

void GroupPresetToValidate::RowSelected()
{
    if (mPage != nullptr)
        mPage->DeselectOtherGroups(this);
}

void GroupPresetToValidate::LoadPreset(const std::string& path)
{
    IPresetManager& manager = mController.GetPresetManager();
    if (!manager.BrowserHooks().HasPresetBrowser())
    {
        // Shown in the bar: thrown from a mouse handler it would end the host.
        mController.SetStatus(SoundDesignerModeController::kNoBrowserController, MessageKind::Error);
        mController.UpdateInfoBar();
        return;
    }
    manager.GetPresetBrowserController().LoadPresetFromPath(PresetLoadOrigin::kImmediate, 0, path,
                                                            PresetLoadFlags::kEditor);
}

void GroupPresetToValidate::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // A 12 by 12 square at y 4 is centred in the header of 20.
    mToggle.setBounds(0, 4, kIndent, kIndent);
    mFixAllButton.setBounds(width - kFixAllWidth, 0, kFixAllWidth, kHeaderHeight);
    // At width 300 the title spans 12 to 232 and "Fix All" starts at 260, so the two do not
    // overlap.
    mTitle.setBounds(kIndent, 0, width - 80, kHeaderHeight);
    const int rows = getNumRows() * kRowHeight;
    // A list that fits gets 2 extra pixels for its outline of 1 above and below: 3 rows in a group
    // 100 high give 75 + 2 = 77. With 20 rows and a height of 205 it gets the remaining 185 and
    // scrolls.
    const int listHeight = rows < height - kHeaderHeight ? rows + 2 : height - kHeaderHeight;
    if (mListBox.isVisible())
        mListBox.setBounds(kIndent, kHeaderHeight, width - kIndent, listHeight);
}

void GroupPresetToValidate::buttonClicked(juce::Button* button)
{
    if (button == &mToggle)
    {
        // Saved before the list is hidden, as the collapsed group shrinks to the header and its
        // old height would be lost.
        if (mListBox.isVisible())
            mSavedHeight = getHeight();
        mListBox.setVisible(!mListBox.isVisible());
        const int width = getWidth();
        if (!mListBox.isVisible())
        {
            mListBox.setBounds(kIndent, kHeaderHeight, 0, 0);
            setSize(width, kHeaderHeight);
        }
        else
        {
            const int rows = getNumRows() * kRowHeight;
            if (rows < getHeight() - 30)
            {
                mListBox.setBounds(kIndent, kHeaderHeight, width - kIndent, rows);
                setSize(width, rows + 30);
            }
            else
            {
                mListBox.setBounds(kIndent, kHeaderHeight, width - kIndent, mSavedHeight - 30);
                // A changed size runs resized(), which computes the list's bounds anew. With 3
                // rows and a saved height of 100 the list ends 77 high, not the 70 set just
                // before.
                setSize(width, mSavedHeight);
            }
        }
        // The callback must leave this group alive, as repaint() still follows.
        if (onLayoutChanged)
            onLayoutChanged();
        repaint();
        return;
    }
    if (button != &mFixAllButton)
        return;
    // Refused while a task runs, as every task request is.
    if (mController.GetTaskState() == TaskState::Running)
    {
        mController.SetStatus(SoundDesignerModeController::kTaskRunning, MessageKind::Info);
        mController.UpdateInfoBar();
        return;
    }
    // A task that is Finished but not yet Idle again also blocks a new run, here without a
    // message.
    if (!mFixing && mController.GetTaskState() == TaskState::Idle)
    {
        mController.SetStatus("Fixing...", MessageKind::Success);
        mController.SetProgress(0.0);
        mController.SetTaskState(TaskState::Running);
        mController.UpdateInfoBar();
        mNextFix = 0;
        mFixFailed = false;
        // Set before the first step, because FixNextFinding returns at once while mFixing is
        // false.
        mFixing = true;
        // The first finding is repaired at once, then a pause follows each
        // one; a false answer may have destroyed this group.
        if (FixNextFinding())
            startTimer(kFixAllTickMilliseconds);
    }
}

void GroupPresetToValidate::timerCallback()
{
    // The pause is counted from the end of the step, however long the step
    // took. The last step may have destroyed this group: it stops the timer
    // itself.
    if (FixNextFinding())
        startTimer(kFixAllTickMilliseconds);
}

// Does one step of the run. With 3 findings, calls one to three repair and return true; the fourth
// finds none left, reports the result and returns false.
bool GroupPresetToValidate::FixNextFinding()
{
    if (!mFixing)
        return false;
    // Asked between findings, so a cancel does not interrupt a repair that has begun.
    if (mController.IsCancelRequested())
    {
        FinishFixAll(true);
        return false;
    }
    if (mNextFix < mFindings.size())
    {
        // The index moves on before the repair, so a finding that throws is counted as failed and
        // not tried again.
        PresetCheckEntry finding = mFindings[mNextFix++];
        try
        {
            // Saved only if the repair returned true. The row's "Fix" passes true to have the save
            // reported; here the report waits for FinishFixAll.
            if (!mController.FixPreset(finding) || !mController.SaveFixedPreset(finding, false))
                mFixFailed = true;
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("sounddesign", kLogError, "fixing ", finding.preset.id.name,
                        " failed: ", error.what());
            mFixFailed = true;
        }
        // Failed findings count too: with 4 findings each step adds 0.25. The size cannot be 0
        // inside this branch.
        mController.AddProgress(1.0 / static_cast<double>(mFindings.size()));
        return true;
    }
    FinishFixAll(false);
    return false;
}

void GroupPresetToValidate::FinishFixAll(bool cancelled)
{
    // Cleared before the observers are told: the destructor may run during that call and would
    // otherwise report the ended run as cancelled.
    mFixing = false;
    stopTimer();
    if (cancelled)
    {
        // A cancelled run has steps left, so the progress is filled up by hand.
        mController.SetProgress(1.0);
        mController.SetStatus("Fixing cancelled", MessageKind::Info);
    }
    else if (mFixFailed)
    {
        mController.SetStatus("Some Fixes failed", MessageKind::Info);
    }
    else
    {
        mController.SetStatus("Fixed " + std::to_string(mFindings.size()) + " Presets", MessageKind::Success);
    }
    // The page rebuilds its groups, this one too: nothing of it is touched
    // after the observers were told.
    SoundDesignerModeController& controller = mController;
    controller.TellTaskEnded();
    controller.SetTaskState(TaskState::Finished);
}

void GroupPresetToValidate::mouseEnter(const juce::MouseEvent& event)
{
    if (event.eventComponent != &mFixAllButton || mHelpText.empty())
        return;
    if (ISoundDesignInfoBar* bar = mController.GetInfoBar())
    {
        bar->ShowHelpText(mHelpText);
        // Set only when a bar took the text, so the destructor gives back a message only if this
        // group replaced one.
        mShowingHelp = true;
    }
}

void GroupPresetToValidate::mouseExit(const juce::MouseEvent& event)
{
    if (event.eventComponent != &mFixAllButton || mHelpText.empty())
        return;
    mShowingHelp = false;
    if (ISoundDesignInfoBar* bar = mController.GetInfoBar())
        bar->RestoreMessage();
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
