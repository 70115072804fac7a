/*
 * Builds the top bar of the sound designer window: a box that chooses which presets the tools work
 * on, and a button that starts validation. Pressing the box rebuilds its list through the preset
 * browser controller and then opens the popup. A choice is written into the shared
 * SoundDesignerModeController, which observers, the info bar and the validation task are then run
 * against. Exceptions from filling the list or fetching the presets are turned into a status
 * message, so they do not reach JUCE's event handling.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/ToolbarSoundDesigner.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace
{

constexpr int32_t kAllPacks = 2;
constexpr PresetModeFilter kAnyMode = PresetModeFilter::kBoth;
constexpr int32_t kValidationTab = 0;

// An error of the controller ends up in the status, never in the toolkit.
template <typename Action> void Guarded(SoundDesignerModeController& controller, Action&& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("sounddesign", kLogError, error.what());
        controller.SetStatus(error.what(), MessageKind::Error);
    }
}

} // namespace

ComboBoxSoundDesigner::ComboBoxSoundDesigner(SoundDesignerModeController& controller)
    : juce::ComboBox(juce::String()), mController(controller)
{
    setTextWhenNothingSelected("Select Bank");
    setJustificationType(juce::Justification::centred);
}

void ComboBoxSoundDesigner::FillPackList()
{
    // Without notification, so that emptying the list does not run comboBoxChanged and overwrite
    // the controller's choice.
    clear(juce::dontSendNotification);
    IPresetManager& manager = mController.GetPresetManager();
    if (!manager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(SoundDesignerModeController::kNoBrowserController);
    std::vector<std::string> packs =
        manager.GetPresetBrowserController().GetPackNames(kAllPacks, kAnyMode, mController.GetProductId());
    // Plain byte order: "Zeta" comes before "alpha".
    std::sort(packs.begin(), packs.end());
    // JUCE reserves id 0 for "nothing selected", so ids start at 1. With two packs they get 1 and
    // 2, the full result list 3 and the selection entry 4; the separator takes none.
    int id = 1;
    for (const std::string& pack : packs)
        addItem(juce::String::fromUTF8(pack.c_str()), id++);
    addSeparator();
    addItem(SoundDesignerModeController::kFullResultList, id++);
    addItem(kFromSelection, id);
}

void ComboBoxSoundDesigner::mouseDown(const juce::MouseEvent& /*event*/)
{
    // Guarded swallows the exception, so this flag is what tells success from failure. After a
    // failure the list has already been cleared and no popup opens.
    bool filled = false;
    Guarded(mController,
            [this, &filled]()
            {
                FillPackList();
                filled = true;
            });
    if (filled)
        showPopup();
}

ToolbarSoundDesigner::ToolbarSoundDesigner(SoundDesignerModeController& controller)
    : mController(controller), mComboBox(controller), mValidateButton("Refresh Validation")
{
    mValidateButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF0000FF));
    mValidateButton.addListener(this);
    addAndMakeVisible(mValidateButton);
    addAndMakeVisible(mComboBox);
    mComboBox.addListener(this);
    mValidateButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mValidateButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mValidateButton.setLookAndFeel(&mLookAndFeel);
    mComboBox.setLookAndFeel(CSingleton<ALookAndFeel>::GetInstance());
}

ToolbarSoundDesigner::~ToolbarSoundDesigner()
{
    // setLookAndFeel takes no ownership, so both children let go of their look-and-feel before the
    // members are destroyed.
    mValidateButton.setLookAndFeel(nullptr);
    mComboBox.setLookAndFeel(nullptr);
}

void ToolbarSoundDesigner::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x00000000));
}

void ToolbarSoundDesigner::resized()
{
    // Integer division: a width of 301 gives two halves of 150.
    const int half = getWidth() / 2;
    mComboBox.setBounds(0, 0, half, getHeight());
    mValidateButton.setBounds(half, 0, half, getHeight());
}

void ToolbarSoundDesigner::StartValidation()
{
    if (mController.currentTab != kValidationTab)
        return;
    // The task captures this, so the toolbar must still exist when it runs.
    mController.RunTask([this]() { mController.ValidatePack(); }, true);
}

void ToolbarSoundDesigner::buttonClicked(juce::Button* button)
{
    if (button == &mValidateButton)
        StartValidation();
}

void ToolbarSoundDesigner::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mComboBox)
        return;
    // The choice is recognised by its text, because the ids shift with the number of packs.
    const std::string chosen = mComboBox.getText().toStdString();
    mController.SetStatus("Loading Pack " + chosen, MessageKind::Success);
    if (chosen == ComboBoxSoundDesigner::kFromSelection ||
        chosen == SoundDesignerModeController::kFullResultList)
    {
        // Both result-list choices store the same selectedPack; only selectionOnly tells them
        // apart.
        mController.useResultList = true;
        mController.selectionOnly = chosen == ComboBoxSoundDesigner::kFromSelection;
        mController.selectedPack = SoundDesignerModeController::kFullResultList;
    }
    else
    {
        mController.useResultList = false;
        mController.selectionOnly = false;
        mController.selectedPack = chosen;
    }
    // A throw here replaces the "Loading Pack" status with the error text, and the steps below
    // still run.
    Guarded(mController,
            [this, &chosen]()
            {
                if (mController.GetPresetsToProcess().empty())
                    mController.SetStatus("No Preset in bank " + chosen, MessageKind::Error);
                else
                    mController.SetStatus("Selected Pack " + chosen, MessageKind::Success);
            });
    // The three choice fields must be set before this call, so that observers reading them see the
    // new choice.
    mController.NotifyObservers();
    mController.UpdateInfoBar();
    StartValidation();
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
