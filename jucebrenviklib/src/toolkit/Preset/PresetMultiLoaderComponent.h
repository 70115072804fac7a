#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class MessagePopup;
class PresetLoaderComponent;

// What the element "presetmultiloader" says.
struct PresetMultiLoaderAttributes
{
    int32_t nbChild = 0;
    // The word for one voice in the reset question.
    std::string singleType = "single";
    // The factory preset a reset loads; empty: the voice's defaults.
    std::string resetPresetName;
};

// Throws CException without "nb-child".
PresetMultiLoaderAttributes ReadPresetMultiLoaderAttributes(const XmlNode* node, const std::string& name,
                                                            DeclarativeUI::SShared& shared);

// The view element "presetmultiloader": edits the children of a multi preset
// (or the parts of one child) voice by voice. Each voice n has a loader
// "PresetMultiLoader_Preset_Single<n>" and, optionally, previous, next,
// save, reset and single buttons and a group display. Voices whose presets
// share a name form a group: a preset picked for one voice goes to its whole
// group. Every change is written into the manager's children lists. A
// listener of its manager for its whole life. Message thread only.
class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener
{
public:
    struct VoiceEntry
    {
        int32_t index = -1;
        Button* nextButton = nullptr;
        Button* previousButton = nullptr;
        Button* saveButton = nullptr;
        Button* resetButton = nullptr;
        Button* singleButton = nullptr;
        PresetLoaderComponent* loader = nullptr;
        PresetDataId presetId;
        DeclarativeUI::SmartComponent* groupComponent = nullptr;
        int32_t groupId = -1;
        // The group suffix appended to the preset's name; empty for none.
        std::string nameSuffix;
    };

    PresetMultiLoaderComponent(const std::string& name, IPresetManager& presetManager,
                               const PresetMultiLoaderAttributes& attributes, uint32_t partIndex);
    ~PresetMultiLoaderComponent() override;

    // Finds the voices' children; throws CException without a voice's loader.
    void UpdateAfterChildrenLoading() override;
    // Finds the popups (throws CException when a required one is missing),
    // then refreshes.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* clicked, const juce::MouseEvent& e) override;

    void OnPresetListChanged() override;
    void OnPresetLoaded() override;
    void OnPresetModified(const PresetDataId& id, int32_t part, int32_t child) override;
    // The save popup's answer: voice saveVoiceIndex saved under id.
    void OnSaveRequested(const PresetDataId& id, bool confirmed) override;

    // What a click on one of the voice's components does; may throw.
    void HandleVoiceClick(const VoiceEntry& voice, DeclarativeUI::SmartComponent* clicked);
    void AssignGroupId(int32_t voice, int32_t group);
    void SetSingleName(const std::string& name, int32_t voice);
    void ChangeCurrentGroup(int32_t direction);
    void OnSinglePresetChanged(const std::string& loaderName);
    // Steps the voice's loader through its menu (no wrap-around).
    void StepVoice(int32_t voice, int32_t direction);
    void Refresh();
    void SendSingleStateChanged();
    void RefreshGroupNames(int32_t voice);
    void WriteVoicesToPresetManager();
    // Position g: the first voice of group g; free positions keep -1.
    std::vector<VoiceEntry> CollectGroups() const;
    PresetDataId GetVoicePresetId(int32_t voice) const;
    // The "Assign To" menu of the voice's group display, and its answer.
    juce::PopupMenu BuildGroupMenu() const;
    void GroupMenuChosen(int32_t voice, int32_t result);
    // The reset question; throws std::runtime_error without a message popup.
    void AskReset(int32_t voice);
    void ResetVoice(int32_t voice);

    const std::vector<VoiceEntry>& GetVoices() const { return mVoices; }
    int32_t GetCurrentGroupId() const { return mCurrentGroupId; }
    int32_t GetSaveVoiceIndex() const { return mSaveVoiceIndex; }
    const PresetMultiLoaderAttributes& GetAttributes() const { return mAttributes; }

private:
    const std::vector<PresetDataId>* ShownList() const;
    PresetDataId ParentId() const;
    std::vector<PresetDataId>* EditedList();
    std::string MarkedName(const PresetDataId& id) const;
    void SendModified(const PresetDataId& id, int32_t part, int32_t child);
    void SetGroupText(VoiceEntry& voice);
    // A callback that reaches this component only while it exists.
    template <typename F> std::function<bool()> WhileAlive(F&& body);

    PresetMultiLoaderAttributes mAttributes;
    IPresetManager& mPresetManager;
    PresetSavePopup* mSavePopup = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    int32_t mSaveVoiceIndex = -1;
    uint32_t mPartIndex = 0;
    std::vector<VoiceEntry> mVoices;
    int32_t mCurrentGroupId = -1;
    std::unique_ptr<boost::signals2::signal<void(int, int)>> mStateChangedSignal;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mGroupPresetNameSignal;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mGroupIdSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mWasResetSignal;
};

} // namespace Brenvik::JuceBrenvikLib
