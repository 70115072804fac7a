#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace juce
{
class PopupMenu;
}

namespace Brenvik::JuceBrenvikLib
{

class ButtonBase;
class IPresetManager;
class PresetBrowserController;

// The view element "browsercombobox": one preset field (a bank, or a type's
// subtype) picked from a menu or typed in its text box. "Packs" offers the
// banks, "Types" a submenu of subtypes per type, each ending in " + New" to
// type a new one. Message thread only.
class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum ItemType : int32_t
    {
        kTypes = 0,
        kPacks = 1,
        kNoItems = 2,
    };
    static constexpr const char* kNewSubtypeEntry = " + New";

    // A manager without a browser controller throws std::runtime_error; the
    // box works without a manager (nothing to list).
    BrowserCombobox(const std::string& name, IPresetManager* presetManager, bool fixedButtonWidth);
    explicit BrowserCombobox(const std::string& name) : BrowserCombobox(name, nullptr, false) {}
    ~BrowserCombobox() override;

    // "fixed-button-w" and the required "item-type".
    static BrowserCombobox* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared, IPresetManager* presetManager);

    // The view's text box when it has one, else the box's own.
    TextBox& GetTextBox() { return mTextBoxChild != nullptr ? *mTextBoxChild : mTextBox; }
    // Whether the view styled a text box of its own.
    bool HasViewTextBox() const { return mTextBoxChild != nullptr; }
    DeclarativeUI::SmartComponent* GetButton() const { return mButton; }
    void SetItemType(int32_t type) { mItemType = type; }
    int32_t GetItemType() const { return mItemType; }

    void RefreshItems();
    const std::vector<std::string>& GetItems() const { return mItems; }
    // The menu the box offers now; ids from 1.
    juce::PopupMenu BuildMenu();
    // The answer of the menu (0: dismissed).
    void ApplyMenuChoice(int id);
    // Opens the menu without blocking; the choice comes back later.
    void OpenMenu();
    // Typing is allowed again ("TextIsEditable" 1).
    void EnableTyping();
    // Commits, leaves edit mode, no typing ("TextIsEditable" 0).
    void MakeReadOnly();

    void SetText(std::string_view text) override;
    void SetEllipsis(bool on);

    // What the owner reads and sets.
    std::string mCurrentType;
    std::string mPreviousType;
    bool mCustomEntry = false;
    int32_t mChosenIndex = -1;

    // juce::Component and SmartComponent.
    void resized() override;
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // Focused, an editable box starts editing with its text selected; when
    // the focus leaves the widget the selection goes, the text stays.
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void UpdateAfterChildrenLoading() override;

    // ISmartComponentListener: the text box and the button.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& e) override;
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool accepted) override;
    bool onSmartComponentUpDownKeyPressed(DeclarativeUI::SmartComponent* component, bool up) override;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void EmitTextIsEditable(int editable);
    // A press and release on the button.
    void PressButton();
    void GiveTextBoxTheButtonRoom(bool give);
    void ChooseText(const std::string& text);
    // A type's subtypes as its submenu lists them.
    std::vector<std::string> SubtypesOf(const std::string& type) const;

    IPresetManager* mPresetManager;
    PresetBrowserController* mController = nullptr;
    TextBox mTextBox;
    TextBox* mTextBoxChild = nullptr;
    DeclarativeUI::SmartComponent* mButton = nullptr;
    bool mEllipsisOn = false;
    // The text box holds the hidden button's room while disabled.
    bool mHasButtonRoom = false;
    bool mFixedButtonWidth;
    int32_t mItemType = kNoItems;
    std::vector<std::string> mItems;
    std::vector<std::string> mSubItems;
    // Of the last Types menu: per type, the count of subtypes up to its end.
    std::vector<size_t> mSubtypeEnds;
    // Of the last Types menu: the first " + New" id.
    int mFirstNewId = 0;
    std::unique_ptr<boost::signals2::signal<void(int)>> mTextIsEditableSignal;
};

} // namespace Brenvik::JuceBrenvikLib
