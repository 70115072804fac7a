#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SDLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

class GroupPresetToValidate;
class TabPresetValidator;

// The title of a check's group: its description, or "Check <id>" for an id
// the table lacks.
std::string CheckDescriptionOf(int32_t checkId);

// A row's text: a click selects the row, a double click loads the preset.
class CustomLabelListener : public juce::Label
{
public:
    CustomLabelListener(GroupPresetToValidate& group, int32_t row, std::string path);
    void mouseDown(const juce::MouseEvent& event) override;
    void textWasEdited() override {}

    void SetRow(int32_t row, const std::string& path);
    int32_t GetRow() const { return mRow; }

private:
    GroupPresetToValidate& mGroup;
    int32_t mRow;
    std::string mPath;
};

// One failing preset: the finding's message and, when repairable, "Fix".
class LinePresetToValidate : public juce::Component, public juce::Button::Listener
{
public:
    LinePresetToValidate(GroupPresetToValidate& group, const PresetCheckEntry& finding, int32_t row,
                         bool fixable);
    ~LinePresetToValidate() override;

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    // Another finding of the list in this row.
    void Show(const PresetCheckEntry& finding, int32_t row, bool selected);

    CustomLabelListener& GetText() { return mText; }
    juce::TextButton& GetFixButton() { return mFixButton; }

private:
    SDLookAndFeel mLookAndFeel;
    PresetCheckEntry mFinding;
    GroupPresetToValidate& mGroup;
    bool mFixable;
    CustomLabelListener mText;
    juce::TextButton mFixButton;
    float mButtonWidth = 30.0f;
};

// The findings of one check: a header with a collapse toggle, the title
// with the count and, where repairable in sound-design mode, "Fix All";
// below it one row per failing preset.
class GroupPresetToValidate : public juce::Component,
                              public juce::ListBoxModel,
                              public juce::Button::Listener,
                              private juce::Timer
{
public:
    static constexpr int kFixAllWidth = 40;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kSpacing = 5;
    static constexpr int kRowHeight = 25;
    static constexpr int kIndent = 12;

    // page may be null (a group shown alone).
    GroupPresetToValidate(int32_t checkId, std::vector<PresetCheckEntry> findings, bool fixCandidate,
                          SoundDesignerModeController& controller, TabPresetValidator* page, float width,
                          float maximumHeight);
    ~GroupPresetToValidate() override;

    // Set by the page: the group collapsed or expanded.
    std::function<void()> onLayoutChanged;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void buttonClicked(juce::Button* button) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void resized() override;

    // "Fix All" repairs one finding per step, with a pause after each, so
    // the bar repaints and its cancel button works in between; true while
    // the run goes on.
    bool FixNextFinding();
    // A row's double click.
    void LoadPreset(const std::string& path);

    SoundDesignerModeController& GetController() { return mController; }
    juce::ListBox& GetListBox() { return mListBox; }
    juce::ToggleButton& GetToggle() { return mToggle; }
    juce::TextButton& GetFixAllButton() { return mFixAllButton; }
    const juce::Label& GetTitle() const { return mTitle; }
    const std::string& GetHelpText() const { return mHelpText; }
    bool IsFixable() const { return mFixable; }
    int32_t GetCheckId() const { return mCheckId; }
    // Keeps the selection on this group only.
    void RowSelected();

    // The pause that follows each finding of a running "Fix All", 0 when none runs.
    int GetFixAllPauseMilliseconds() const { return isTimerRunning() ? getTimerInterval() : 0; }

    static constexpr int kFixAllTickMilliseconds = 100;

private:
    void timerCallback() override;
    void FinishFixAll(bool cancelled);

    SDLookAndFeel mLookAndFeel;
    TabPresetValidator* mPage;
    bool mFixable;
    SoundDesignerModeController& mController;
    std::vector<PresetCheckEntry> mFindings;
    juce::ListBox mListBox;
    int mSavedHeight = 0;
    juce::ToggleButton mToggle;
    juce::TextButton mFixAllButton;
    juce::Label mTitle;
    std::string mHelpText;
    int32_t mCheckId;
    // The "Fix All" run: the next finding and whether one failed.
    size_t mNextFix = 0;
    bool mFixFailed = false;
    bool mFixing = false;
    // The bar shows this group's help text: the mouse is over "Fix All".
    bool mShowingHelp = false;
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
