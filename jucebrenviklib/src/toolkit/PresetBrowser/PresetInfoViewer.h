#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetInfoData.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class BrowserCombobox;
class MessagePopup;
class PresetBrowserController;
class SmartFilledComponent;
class TextBox;

// The information of the presets selected in the browser, or of the current
// preset: name, bank, type, designer, comment and characteristics, edited in
// the boxes and lists of its view, saved into the preset files and the database through the
// browser controller, and the deletion of the selection after a
// confirmation. Element "preset-viewer". Message thread only.
class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener
{
public:
    static constexpr const char* kAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr const char* kExtraCharacters = "+,;:!?=<>#/\\\"";

    // Throws std::runtime_error while the manager has no browser controller.
    PresetInfoViewer(const std::string& name, IPresetManager& manager);
    ~PresetInfoViewer() override;

    // The three characteristic sets of the view, by category.
    static constexpr std::pair<const char*, const char*> kCharacteristicSets[] = {
        {"Styles", "Characteristics Set Styles"},
        {"Genres", "Characteristics Set Genres"},
        {"Characteristics", "Characteristics Set Characteristics"}};

    const PresetInfoData& GetShown() const { return mShown; }
    // Whether the sets end in an item that a new characteristic is typed
    // into.
    void SetEditableCharacteristics(bool on) { mEditableCharacteristics = on; }
    // Every characteristic the sets offer, by category.
    const std::map<std::string, std::vector<std::string>>& GetCatalogue() const
    {
        return mAllCharacteristics;
    }
    // Shows the selected presets, or the current one.
    void UpdateInfo();
    // Applies the boxes' texts to every described preset; false, with the
    // reason in the message popup, when the controller refuses them.
    bool SaveChanges();
    // Asks, then deletes the selected presets.
    void DeletePreset();
    void EnableEditing(bool on);

    // Value 0 does nothing; otherwise the edits are applied first and the
    // current preset is saved through "Save".
    void SavePreset(int value);
    // A sound designer's round: save the edits, then on to the next preset.
    void SaveAndLoadNextPreset();

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // Validated, the edit is saved; cancelled, the keys go back to the list.
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool accepted) override;
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override {}
    // The name box follows the current preset's name while it shows that
    // preset and is not typed in.
    void OnPresetModified(const PresetDataId& id, int32_t child, int32_t subChild) override;
    // Sound-designer mode only: "d" next preset, "z" save and stop editing,
    // "q" edit.
    bool keyPressed(const juce::KeyPress& key) override;

private:
    void ShowInfo();
    bool IsMultipleSelection() const;
    // The view lists names, the sets their catalogue with names selected.
    void ShowCharacteristics(const std::map<std::string, std::vector<std::string>>& names);
    // A set was switched: the view lists what the sets hold.
    void AddOrRemoveCharacteristicsView(const std::string& name, int on);
    // The view was switched: the sets follow it.
    void AddOrRemoveCharacteristicsSet(const std::string& name, int on);
    // Saves what the sets hold; true when the characteristics were written.
    bool SaveCharacteristicSets(PresetBrowserModel& model);
    // The record of the preset that plays, from the preset manager's
    // identity of it, also when the database holds no row of it.
    PresetInfoData InfoFromCurrentPreset(PresetBrowserModel& model);
    bool IsPlaylistPreset() const;
    // Hands the keys to the browser's result list when the panel has them.
    void GiveFocusToResultList();
    void OpenPopup(int32_t type, const std::string& title, const std::string& message, bool askFirst,
                   std::function<void()> onOk);

    IPresetManager& mPresetManager;
    PresetBrowserController* mController;
    PresetInfoData mShown;
    // mShown was read from the sound that plays, no row being lit.
    bool mShowsCurrentPreset = false;
    bool mEditing = false;
    TextBox* mNameBox = nullptr;
    TextBox* mDesignerBox = nullptr;
    // Optional; typed in only in sound-designer mode.
    TextBox* mArtistBox = nullptr;
    bool mArtistCleared = false;
    TextBox* mCommentsBox = nullptr;
    // Optional: the song and the preset of a playlist's current preset.
    DeclarativeUI::SmartComponent* mPlaylistTitle = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    SmartFilledComponent* mCharacteristicsView = nullptr;
    std::vector<std::pair<std::string, SmartFilledComponent*>> mCharacteristicSets;
    std::map<std::string, std::vector<std::string>> mAllCharacteristics;
    bool mEditableCharacteristics = true;
    std::unique_ptr<boost::signals2::signal<void()>> mSaveSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mSaveAsSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mDisableEditSignal;
};

} // namespace Brenvik::JuceBrenvikLib
