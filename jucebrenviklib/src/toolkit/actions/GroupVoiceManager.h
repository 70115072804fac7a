#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

class Button;
class Combobox;
class IPresetManager;

// Sorts a fixed number of voices into groups. Each voice has a combo box
// holding its group and an edit button; the edit buttons are lit for the
// voices of the edited group, held by a discrete parameter. A voice's combo
// box opens a menu that moves it into a group in use or a new one, which
// first takes over the edited group's settings. Every change of the edited
// group is signalled by "CurrentEditedGroupChanged". Message thread only.
class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public Signals,
                          public Slots,
                          public IViewControlled
{
public:
    struct GroupVoice
    {
        int32_t index = 0;
        Button* editButton = nullptr;
        Combobox* groupCombobox = nullptr;
    };

    // presetManager may be null: new groups then start without the edited
    // group's settings. Throws the binding's errors.
    GroupVoiceManager(const std::string& name, int32_t nbVoices, IPresetManager* presetManager,
                      DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~GroupVoiceManager() override;

    // Builds one from its "groupvoicemanager" element (a const XmlNode*);
    // throws CException on any fault. The caller owns the result.
    static GroupVoiceManager* Create(const void* node, const std::string& name, IPresetManager* presetManager,
                                     DeclarativeUI::SShared& shared);

    // Listens to both and appends the voice; throws CException once there
    // are more voices than nb-voices (the voice stays appended).
    void AddVoice(Button* editButton, Combobox* groupCombobox);

    // The group of a voice; 0, logged, for a bad voice or group.
    int32_t GetVoiceGroupIdx(int32_t voice);
    // The edited group becomes the first voice's group.
    void EditFirstVoiceGroup();
    void UpdateEditButtons();
    // The menu of groups a voice can be moved to; item ids are group + 1,
    // and nb-voices + 1 for a new group.
    juce::PopupMenu BuildGroupMenu();
    // What the menu of a voice does with its chosen item id (0: dismissed).
    void AssignVoiceFromMenu(int32_t voice, int32_t itemId);

    int32_t GetCurrentGroup() const { return mCurrentGroup; }
    const std::vector<GroupVoice>& GetVoices() const { return mVoices; }
    void SetGroupPrefix(std::string prefix) { mGroupPrefix = std::move(prefix); }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override { EditFirstVoiceGroup(); }

    // The edited-group parameter changed.
    virtual void UpdateViewFromModel();
    void ParamChanged(uint32_t) override { UpdateViewFromModel(); }
    void ShowDisplayValue(uint32_t, float) override {}
    std::string GetWidgetValueText(uint32_t) override { return {}; }

private:
    void CopyEditedGroupTo(int32_t group);
    void LeaveVoices();

    IPresetManager* mPresetManager = nullptr;
    int32_t mNbVoices = 0;
    std::vector<GroupVoice> mVoices;
    int32_t mCurrentGroup = -1;
    std::string mGroupPrefix = "G";
    boost::signals2::signal<void(int)> mCurrentEditedGroupChangedSignal;
    // Tells an open menu whether the manager still exists.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Brenvik::JuceBrenvikLib
