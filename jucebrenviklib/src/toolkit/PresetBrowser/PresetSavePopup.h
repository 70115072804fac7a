#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/PresetSaveAsHelper.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"

namespace Brenvik::JuceBrenvikLib
{

class BrowserCombobox;
class IPresetManager;
class SimpleFilledComponent;
class TextBox;

// Whoever saves what the save popup filled in.
class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    virtual void OnSaveRequested(const PresetDataId& id, bool confirmed) = 0;
    virtual void OnSavePopupClosed() {}
};

// The view element "preset-save-popup": the current sound's name, author,
// artist, bank, subtype, comment and characteristics, checked and, for an
// existing preset, confirmed before the listener saves it. It writes
// nothing itself. Message thread only.
class PresetSavePopup : public ATopLevelComponent,
                        public PopupsHelper,
                        public PresetSaveAsHelper,
                        private juce::Timer
{
public:
    // Without a preset manager (a view built on its own) it stays unbound.
    PresetSavePopup(const std::string& name, IPresetManager* presetManager);
    ~PresetSavePopup() override;

    static PresetSavePopup* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared, IPresetManager* presetManager);

    // Binds the children; throws CException when a required one is missing.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // childIndex 0: no part of a multi preset.
    void OpenForPreset(const PresetDataId& id, SavePopupListener* listener, int childIndex);
    void Open();
    void Close();

    // The id the fields describe.
    PresetDataId BuildSaveId() override;
    void OnOkClicked();
    // The checks of a save, in order; true stops it.
    bool CheckBankName(const PresetDataId& id) override;
    bool CheckCaseOverwrite(const PresetDataId& id) override;
    bool CheckFactoryOverwrite(const PresetDataId& id) override;
    bool ConfirmOverwrite(const PresetDataId& id) override;
    bool OnOverwriteConfirmed();
    bool OnOverwriteCanceled();
    bool PresetExists(const PresetDataId& id);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool accepted) override;
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component) override;
    void CloseComponent() override;

    // Half a second after opening: the name box takes the keys, its text
    // selected, unless a field took them first.
    void timerCallback() override;

    TextBox* GetNameBox() const { return mNameBox; }
    TextBox* GetAuthorBox() const { return mAuthorBox; }
    BrowserCombobox* GetBankSelector() const { return mBankSelector; }
    BrowserCombobox* GetSubtypeSelector() const { return mSubtypeSelector; }
    TextBox* GetCommentBox() const { return mCommentBox; }
    DeclarativeUI::SmartComponent* GetTitle() const { return mTitle; }
    bool IsBound() const { return mNameBox != nullptr; }

    static constexpr const char* kFactoryOverwriteMessage =
        "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and BANK "
        "name. This will erase the FACTORY preset. Are you sure you want to overwrite it ? This operation "
        "cannot be reverted.";

private:
    // The text fields and lists (the first kFieldCount), then Cancel and Ok;
    // null where the view has none.
    static constexpr std::ptrdiff_t kFieldCount = 6;
    std::array<DeclarativeUI::SmartComponent*, 8> Children() const;
    void StartNameEditing();
    void AskOverwrite(const std::string& message);
    std::vector<std::string> GetBankNames();
    // The characteristics the presets carry, with the product's own, by
    // category.
    std::map<std::string, std::vector<std::string>> GetCharacteristics();

    SavePopupListener* mListener = nullptr;
    TextBox* mNameBox = nullptr;
    TextBox* mAuthorBox = nullptr;
    TextBox* mArtistBox = nullptr;
    BrowserCombobox* mBankSelector = nullptr;
    BrowserCombobox* mSubtypeSelector = nullptr;
    TextBox* mCommentBox = nullptr;
    std::vector<std::pair<std::string, SimpleFilledComponent*>> mCharacteristicViewers;
    DeclarativeUI::SmartComponent* mCancelButton = nullptr;
    DeclarativeUI::SmartComponent* mOkButton = nullptr;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    bool mEditableCharacteristics = true;
    bool mClosing = false;
};

} // namespace Brenvik::JuceBrenvikLib
