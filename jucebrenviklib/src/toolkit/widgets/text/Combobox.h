#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxView.h"

namespace Brenvik::JuceBrenvikLib
{

struct ParametersAttributes;

// A combo box bound to a discrete parameter: closed, it shows the current
// item's text; a press opens a menu of the items, and a choice sets the
// parameter. The view XML may reorder, leave out, grey out and rename items,
// move some into sub-menus and bind a second two-state parameter that the
// menu toggles. Element "combobox". Message thread only.
//
// Two numberings: an item index is a position in the parameter's item list;
// a display position is a row of the menu (the main list first, then the
// sub-menu entries).
class Combobox : public ComboboxView, public IViewControlled
{
public:
    // The image that covers the combo box in MIDI learn, when one was
    // loaded under this key (the "SetImage" slot's); else the overlay
    // colour fills it.
    static constexpr const char* kOverlayImageKey = "image";

    struct SubMenu
    {
        std::string title;
        std::vector<int32_t> entries;
        bool enabled = true;
    };

    // The menu built for the current state; additionalId is the identifier
    // of the second parameter's toggle, 0 without one.
    struct PopupMenuContent
    {
        juce::PopupMenu menu;
        int additionalId = 0;
    };

    // paramIds: the main parameter first, then the additional one when any.
    // Throws the binding's errors and CException when the main parameter
    // is not discrete.
    Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds);
    ~Combobox() override;

    // Throws CException on any fault of the element.
    static Combobox* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Reads the element's combo box options (the binding, the drop-down and
    // the item options). mainParamUsed: the parameter list was built from
    // the "main-param" and "additional-param" entries and stays as it is.
    void SetComboboxAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                               const ParametersAttributes& parameters, bool mainParamUsed);

    // ---- Display tables ----
    void ResetDisplayTables();
    // Shows the listed item indexes, in list order. Throws CException for
    // an index outside the item list.
    void SetDisplayOrder(const std::vector<int32_t>& order);
    // The item index at the current display position: -1 when none is
    // current; 0 when the tables are empty; -1, logged, when the position
    // is outside the tables.
    int32_t GetParamIdxDisplayed();
    int32_t GetDisplayValue() const { return mDisplayValue; }
    const std::vector<int32_t>& GetParamToDisplay() const { return mParamToDisplay; }
    const std::vector<int32_t>& GetDisplayToParam() const { return mDisplayToParam; }
    int32_t GetDisplayCount() const { return mDisplayCount; }
    size_t GetMainCount() const { return mMainCount; }
    const std::vector<SubMenu>& GetSubMenus() const { return mSubMenus; }
    // Whether item index is greyed out; false outside the item list.
    bool IsItemDisabled(int32_t index) const;
    void SetItemDisabled(int32_t index, bool disabled);
    void SetAllItemDisabled(bool disabled);
    void SetItemText(const std::string& text, int32_t index);
    // Adds the ";"-separated "old,new" pairs as texts shown while closed;
    // bad parts are logged and skipped.
    void AddRenamedElements(const std::string& text);
    bool HasAdditionalParameter() const { return mHasAdditional; }

    // ---- Parameter side ----
    // Follows the main parameter's value; the argument is not used.
    virtual void UpdateViewFromModel(int32_t paramId);
    // Shows the current item's text and emits "SwitchIdx".
    virtual void UpdateTextValue();
    // Sets the main parameter from the current display position.
    virtual void ApplyDisplayValue();
    void ParamChanged(uint32_t paramId) override;

    // ---- Stepping ----
    void SetNextItem();
    void SetPreviousItem();
    // Sets the main parameter to item index (clamped to the item list).
    void SwitchToIdx(int32_t index);

    // ---- Menu ----
    // Builds the menu and shows it without blocking; the choice is applied
    // when it closes, unless the combo box has gone. False when nothing
    // can be shown (no valid parameter).
    bool ShowPopupMenu();
    // The menu of the current state; runs UpdateViewFromModel first.
    PopupMenuContent BuildPopupMenu();
    // How the menu is shown: attached to the combo box, or at its
    // bottom-right corner with "align-popup-right".
    juce::PopupMenu::Options GetPopupMenuOptions();
    // Applies a menu answer r (0: dismissed).
    void ApplyMenuResult(int result, int additionalId);

    // ---- Toolkit and builder hooks ----
    void mouseDown(const juce::MouseEvent& e) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void UpdateAfterChildrenLoading() override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void DrawOverlay(juce::Graphics& g) override;
    bool HidesTooltipOnClick() const override { return true; }

    bool IsHeaderShown() const { return mHeader; }
    bool UsesIcon() const { return mUsesIcon; }
    int32_t GetItemHeight() const { return mItemHeight; }
    float GetItemHeightRatio() const { return mItemHeightRatio; }
    bool GetShowPopup() const { return mShowPopup; }
    // Off: a press tells the listeners only, which open the menu themselves.
    void SetShowPopup(bool show) { mShowPopup = show; }
    // The main parameter's item names; none without a valid parameter.
    std::vector<std::string> GetItemNames();
    bool GetUpdateSelectedText() const { return mUpdateSelectedText; }
    bool GetForceNotify() const { return mForceNotify; }
    bool GetAlignPopupRight() const { return mAlignPopupRight; }
    juce::Colour GetActiveBackgroundColour() const { return mActiveBackgroundColour; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // The entry of the main parameter: the current one, else the first.
    const ParamControllerEntry* MainEntry() const;
    // The main parameter's controller is there (the binding has one).
    bool IsControllerValid() const;
    // Throws CException without one; callers check IsControllerValid.
    IParameterController& MainController();
    int32_t MainParamId();
    // The text of item index for the menu: its override, else its text.
    std::string MenuItemText(int32_t index);
    // The display order text of an attribute, expanded and bounded by the
    // item count. Throws CException when not well formed.
    std::vector<int32_t> ParseDisplayOrder(const std::string& text, bool nonNegativeRanges);
    void AddSubMenu(const std::string& title, const std::string& order);

    int32_t mDisplayValue = 0;
    bool mHeader = true;
    bool mUsesIcon = false;
    juce::Colour mActiveBackgroundColour{0x00ffffffu};
    int32_t mItemHeight = -1;
    bool mUpdateSelectedText = true;
    bool mForceNotify = false;
    bool mAlignPopupRight = false;
    std::vector<int32_t> mParamToDisplay;
    std::vector<int32_t> mDisplayToParam;
    int32_t mDisplayCount = 0;
    size_t mMainCount = 0;
    bool mHasAdditional = false;
    std::vector<bool> mDisabled;
    std::unordered_map<int32_t, std::string> mItemTexts;
    std::unordered_map<std::string, std::string> mMainViewReplacements;
    std::string mHeaderName;
    bool mShowPopup = true;
    float mItemHeightRatio = 1.0f;
    std::vector<SubMenu> mSubMenus;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSwitchIdxSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mClickOnItemSignal;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mClickOnItemStringSignal;

private:
    void InitFromParameter();
    void EmitValueChanged(float value);
};

} // namespace Brenvik::JuceBrenvikLib
