#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SDLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/ValidationResultGroups.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The scrolled content of one result area: its groups, owned, as children.
class PresetValidatorContainer : public juce::Component
{
public:
    ~PresetValidatorContainer() override { Clear(); }
    // Destroys the groups, last first.
    void Clear();
    void Add(std::unique_ptr<GroupPresetToValidate> group);
    const std::vector<std::unique_ptr<GroupPresetToValidate>>& GetGroups() const { return mGroups; }

private:
    std::vector<std::unique_ptr<GroupPresetToValidate>> mGroups;
};

// The Validation page: the last validation's errors and warnings, one group
// per failed check, side by side on a wide page and stacked otherwise, and
// the CSV export of all findings.
class TabPresetValidator : public juce::Component, public juce::Button::Listener, public ObserverSoundDesigner
{
public:
    TabPresetValidator(SoundDesignerModeController& controller, float width, float height);
    ~TabPresetValidator() override;

    void OnTaskEnded(const int32_t& tab) override;
    void Notify() override {}
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void FillContainerComponent(PresetValidatorContainer& container,
                                const PresetCheckResultContainer& results);
    void DeselectOtherGroups(GroupPresetToValidate* group);
    // Asks for the file, then writes it.
    void ExportValidationResults();
    // Writes the CSV through a temporary file beside path; false when it
    // cannot be written (path then stays as it was).
    bool ExportValidationResultsTo(const std::string& path);
    // The CSV text of the current results.
    std::string ValidationResultsCsv() const;

    // Whether the areas stand side by side: half the main display's user
    // area fits the page's width.
    bool IsWide() const;
    // Tests decide the page's width class without a display.
    void SetWideOverride(int wide) { mWideOverride = wide; }

    PresetValidatorContainer& GetErrorsContainer() { return mErrorsContainer; }
    PresetValidatorContainer& GetWarningsContainer() { return mWarningsContainer; }
    juce::GroupComponent& GetErrorsFrame() { return mErrorsFrame; }
    juce::GroupComponent& GetWarningsFrame() { return mWarningsFrame; }
    juce::Viewport& GetErrorsViewport() { return mErrorsViewport; }
    juce::TextButton& GetExportButton() { return mExportButton; }

private:
    void LayoutResultArea(bool errors, bool alone, bool wide);

    SDLookAndFeel mLookAndFeel;
    juce::GroupComponent mWarningsFrame;
    juce::GroupComponent mErrorsFrame;
    juce::Viewport mWarningsViewport;
    juce::Viewport mErrorsViewport;
    PresetValidatorContainer mWarningsContainer;
    PresetValidatorContainer mErrorsContainer;
    juce::TextButton mExportButton{"Export"};
    SoundDesignerModeController& mController;
    juce::Colour mBackground{0xFF27272D};
    std::unique_ptr<juce::FileChooser> mChooser;
    int mWideOverride = -1;
};

// One line of the validation CSV per finding of results.
void WriteResultRows(std::string& out, const PresetCheckResultContainer& results);

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
