#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/EditorFileChooser.h"

namespace Brenvik::JuceBrenvikLib
{

class Combobox;
class IParameterController;
class MessagePopup;
class TextBox;

// The MIDI configuration toolbar: shows the current configuration's name
// ("*" once edited) in its child "Toolbar_MidiConfig_ConfigName", and its
// child "Toolbar_MidiConfig_MidiMenu" opens the configuration menu: make
// the current one the controller's default or go back to the factory's,
// import or export one, and switch to a factory or user configuration.
// Switching republishes the assignments through "ParamIdMidiAssignmentChanged"
// so that every learnable widget shows its own. It saves under a name typed
// in the popup "MidiSavePopup" and asks in the shared "MessagePopup" before
// overwriting, deleting or leaving unsaved edits; the popups answer through
// callbacks. The editor's combo box "Midi_Settings_Select_MidiController"
// lists the known controllers first; a pick there, after the unsaved-changes
// question, selects that controller's configuration. It offers the int
// signals "ShowHideFader" (0 for the controllers without faders, once their
// configuration loaded) and "ShowHideMidiAssign" (never emitted). Message
// thread only.
class BrenvikToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public MidiConfigManager::IListener,
                                 public juce::MultiTimer
{
public:
    // The menu's item ids; a configuration's item is kFirstConfigItem plus
    // its place in the factory then the user list.
    enum MenuItem : int
    {
        kSetDefaultItem = 1,
        kResetDefaultItem,
        kImportItem,
        kExportItem,
        kSaveAsItem,
        kSaveItem,
        kDeleteItem,
        kFirstConfigItem = 100,
    };

    // Without a manager the toolbar shows nothing and its menu stays shut.
    BrenvikToolbarMidiConfig(const std::string& name, IMidiAssignmentManager* manager,
                             std::unique_ptr<IParameterController> changedParam, std::string extension);
    ~BrenvikToolbarMidiConfig() override;
    BrenvikToolbarMidiConfig(const BrenvikToolbarMidiConfig&) = delete;
    BrenvikToolbarMidiConfig& operator=(const BrenvikToolbarMidiConfig&) = delete;

    // The widget factory's creator for "toolbar_midiconfig" ("extension":
    // the file type of imported and exported configurations).
    static BrenvikToolbarMidiConfig* Create(const XmlNode* node, const std::string& name,
                                            DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;

    // The menu as it stands now, and what choosing one of its items does.
    juce::PopupMenu BuildMenu() const;
    void RunMenuItem(int item);

    void RefreshConfigName();
    // Now and once the edit's caller is done: an edit the caller then
    // writes to the user's file loses its "*".
    void RefreshAfterEdit();
    void SelectMidiConfig(const MidiConfigId& id);
    // One record per assignment of the current configuration, for the
    // widgets; the clear writes each as unassigned, then a closing record.
    void PublishCurrentAssignments();
    void ClearPublishedAssignments();
    // Where the file dialogs' answers land.
    void ImportFrom(const juce::File& file);
    void ExportTo(const juce::File& file);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // The name editor's keys, told by the box (it remakes its editor).
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* component) override;

    // The save popup and its questions.
    void RestoreMidiSavePopupDefaultState();
    void OpenSavePopup();
    void SaveCurrentConfig_Ok();
    void SaveCurrentConfig();
    // Runs pending, once the question closed, only after "Discard".
    void OpenWarningMidiConfigNotSaved(std::function<void()> pending);
    void OpenDeleteQuestion();
    // The controller selector's menu, after the unsaved-changes question.
    void OnControllerSelectorClicked();
    // The selector menu's answer (0: dismissed): the item, then that
    // controller's configuration.
    void ApplyControllerPick(int result, int additionalId);
    Combobox* GetControllerSelector() const { return mControllerSelector; }
    // The item positions the selector shows: the known controllers in their
    // table's order, then the positions after them. Throws CException when
    // a known controller is not among items.
    static std::vector<int32_t> ControllerDisplayOrder(const std::vector<std::string>& items);
    bool DeleteCurrentConfig();

    // Timer 0 puts the name editor into editing; timer 1, 200 ms after the
    // menu closed, tells the menu button the mouse left it; timer 2 shows
    // the name again after an assignment edit.
    void timerCallback(int timerId) override;

    void OnMidiConfigChanged() override { RefreshConfigName(); }
    void OnMidiLearnParamSelected(int32_t, bool) override {}
    void OnMidiAssignmentChanged(int32_t, int32_t, int32_t, bool, float, float) override
    {
        RefreshAfterEdit();
    }
    void OnMidiAssignmentRangeChanged(int32_t, int32_t, bool, float, float) override { RefreshAfterEdit(); }
    void OnMidiAssignmentRelativeChanged(int32_t, bool) override { RefreshAfterEdit(); }
    void OnMidiConfigReserved() override {}
    void OnFallbackConfigLoaded() override;

private:
    struct ConfigItem
    {
        std::string name;
        bool factory = false;
    };
    std::vector<ConfigItem> ListedConfigs() const;
    std::string RememberedName() const;
    // The factory configuration the connected controller's kind starts on.
    std::string KindDefaultName() const;
    int32_t Family() const;
    // The configuration menu at the menu button, answered asynchronously.
    void OpenMenu();
    // pending at once, or after the unsaved-changes question when the
    // current configuration is modified.
    void AskBeforeLeaving(std::function<void()> pending);
    void StartImport();
    void ForgetSavePopupChildren();
    std::string TypedName() const;
    void HideSavePopup();
    void RunAfterSaveAction();
    // f (cc, channel, entry) for each assignment of the current configuration.
    template <typename F> void ForEachAssignment(F f) const;
    void WriteRecord(int32_t paramId, int32_t cc, int32_t channel, float min, float max, bool relative);
    // The current configuration's assignments, one "midi" line each.
    void LogCurrentAssignments() const;

    IMidiAssignmentManager* mManager;
    std::unique_ptr<IParameterController> mChangedParam;
    std::string mExtension;
    DeclarativeUI::SmartComponent* mMenuButton = nullptr;
    DeclarativeUI::SmartComponent* mConfigName = nullptr;
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    TextBox* mNameEditor = nullptr;
    DeclarativeUI::SmartComponent* mOkButton = nullptr;
    DeclarativeUI::SmartComponent* mCancelButton = nullptr;
    DeclarativeUI::SmartComponent* mDiscardButton = nullptr;
    DeclarativeUI::SmartComponent* mSaveTitle = nullptr;
    std::string mDefaultSaveTitle;
    DeclarativeUI::SmartComponent* mNameLabel = nullptr;
    std::string mDefaultNameLabelText;
    std::function<void()> mAfterSaveAction;
    MessagePopup* mMessagePopup = nullptr;
    Combobox* mControllerSelector = nullptr;
    juce::File mLastExportFolder;
    // Inside the editor, as every file dialog of the editor: a window of its
    // own would get no keys from the host's window.
    std::unique_ptr<EditorFileChooser> mChooser;
    boost::signals2::signal<void(int)> mShowHideFaderSignal;
    boost::signals2::signal<void(int)> mShowHideMidiAssignSignal;
};

} // namespace Brenvik::JuceBrenvikLib
