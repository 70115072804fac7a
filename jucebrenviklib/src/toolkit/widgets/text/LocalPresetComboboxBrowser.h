#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/actions/LocalPresetManager.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxView.h"

namespace Brenvik::JuceBrenvikLib
{

class MessagePopup;
class TextInputPopup;

// A combo box whose drop-down lists the local presets of one target of a
// LocalPresetManager, factory presets first: a choice loads it; the menu can
// save, save under a new name, delete user presets after a confirmation and
// end with one custom entry that only emits a signal. The manager of the
// same view links itself to the widget. Element "localpresetcombobrowser".
// Message thread only.
class LocalPresetComboboxBrowser : public ComboboxView, public LocalPresetManager::GuiHandler
{
public:
    // What one opening of the drop-down shares with its entries.
    struct MenuRecord
    {
        juce::Font font;
        juce::Colour hover{juce::Colours::white};
        juce::Colour text{juce::Colours::white};
        juce::Colour highlightedText{juce::Colours::white};
        int itemHeight = 0;
        // Set by a click on an entry's delete glyph.
        bool deleteRequested = false;
    };

    explicit LocalPresetComboboxBrowser(const std::string& name);
    ~LocalPresetComboboxBrowser() override;

    // Throws CException on a bad attribute.
    static LocalPresetComboboxBrowser* Create(const XmlNode* node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    // The browser's own attributes, after those of the view.
    void ReadBrowserAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    // Builds the drop-down of the presets as they are on disk now and
    // shows it without blocking; false without a manager.
    bool ShowBrowserMenu();
    // What one opening of the drop-down holds: the menu, its style and the
    // identifiers of "Save", "Save As" and the custom entry (2147483647
    // when absent).
    struct BrowserMenu
    {
        juce::PopupMenu menu;
        std::shared_ptr<MenuRecord> record;
        int saveId = kNoItemId;
        int saveAsId = kNoItemId;
        int customId = kNoItemId;
    };
    BrowserMenu BuildBrowserMenu();
    // Applies a drop-down answer (0: dismissed).
    void ApplyMenuResult(int result, const BrowserMenu& menu);

    void UpdateDisplayedName(bool targetChanged);
    void DisplayName(const std::string& name);
    void SavePresetAs(const std::string& name, bool refuseExisting);
    // Ok of the delete question: deletes the preset asked for, found again
    // by its name, as a rescan may have moved it in the list.
    bool DeletePendingPreset();
    // The message of code (the manager's last error when -1) in the
    // message popup.
    void ShowError(int32_t code = -1);
    static std::string ErrorMessage(int32_t code);

    void OnPresetNameChanged(uint32_t target, const std::string& name) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawOverlay(juce::Graphics&) override {}

    const std::string& GetCurrentName() const { return mCurrentName; }
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    int32_t GetPendingDeleteIndex() const { return mPendingDeleteIndex; }
    const std::string& GetPendingDeleteName() const { return mPendingDeleteName; }
    uint64_t GetTarget() const { return mTarget; }
    bool GetShowPresetName() const { return mShowPresetName; }
    const std::string& GetNoneText() const { return mNoneText; }

    static constexpr int kNoItemId = 2147483647;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void SetTarget(uint64_t target) { mTarget = target; }
    uint32_t Target() const { return static_cast<uint32_t>(mTarget); }

private:
    void AddPresetEntry(BrowserMenu& menu, int counter, const std::string& name, bool inUserList,
                        std::string& lastFolder);
    void AskDelete(int32_t position);
    void OpenSaveAs();
    bool LoadPosition(int32_t position);
    void Step(int32_t direction);
    int32_t UserPosition(const std::string& name) const;
    void SaveGlobal();
    void LoadGlobal();
    void Unselect();

    std::string mCurrentName;
    int32_t mCurrentIndex = -1;
    juce::Colour mMenuTextColour{0x00000000u};
    juce::Colour mMenuHoverColour{0x00000000u};
    std::string mHeader;
    bool mShowPresetName = false;
    bool mShowSave = false;
    std::string mNoneText = "None";
    std::string mCustomItem;
    bool mUseGlobal = false;
    uint64_t mTarget = 0;
    TextInputPopup* mTextInputPopup = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    int32_t mPendingDeleteIndex = -1;
    // The user list entry the delete question is about.
    std::string mPendingDeleteName;
    std::unique_ptr<boost::signals2::signal<void()>> mCustomItemSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mGlobalPresetSignal;
};

// The browser with a discrete parameter that chooses the target: item index
// minus "target-id-offset", target 0 at or below the offset. Element
// "localpresetcombobrowser_controlled".
class LocalPresetComboboxBrowserControlled : public LocalPresetComboboxBrowser, public IViewControlled
{
public:
    LocalPresetComboboxBrowserControlled(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         uint32_t paramId);
    ~LocalPresetComboboxBrowserControlled() override;

    // Throws CException on a bad attribute or a parameter that is not
    // discrete.
    static LocalPresetComboboxBrowserControlled* Create(const XmlNode* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    void UpdateViewFromModel(int32_t paramId);
    void ParamChanged(uint32_t paramId) override { UpdateViewFromModel(static_cast<int32_t>(paramId)); }

    int32_t GetTargetOffset() const { return mTargetOffset; }

private:
    int32_t mTargetOffset = 0;
};

// One preset of the drop-down: its name, the current entry's background and,
// for user presets, a delete glyph whose click asks for a confirmation
// instead of loading.
class LocalPresetPopupItem : public DeclarativeUI::SmartComponent
{
public:
    LocalPresetPopupItem(const std::string& text, bool deletable, bool current,
                         std::shared_ptr<LocalPresetComboboxBrowser::MenuRecord> record);
    ~LocalPresetPopupItem() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;

    bool IsDeletable() const { return mDeletable; }
    bool IsCurrent() const { return mIsCurrent; }
    juce::Colour GetHoverColour() const { return mHoverColour; }
    juce::Colour GetBackgroundColour() const { return mBackgroundColour; }
    // Whether the menu highlights the entry now.
    bool IsHighlighted() const;

private:
    juce::Font mIconFont;
    bool mHasIconFont = false;
    bool mDeletable;
    bool mIsCurrent;
    juce::Colour mHighlightedTextColour;
    juce::Colour mHoverColour{0x00ffffffu};
    juce::Colour mBackgroundColour{0x00000000u};
    std::shared_ptr<LocalPresetComboboxBrowser::MenuRecord> mRecord;
};

} // namespace Brenvik::JuceBrenvikLib
