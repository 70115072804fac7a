#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponentStyle.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class EditableButton;
class MessagePopup;

// The list view behind every search filter of the preset browser: a list
// of names shown as a grid (elem-by-row items per row) or a flowing row of
// item buttons, which keeps which are selected, pages through them, moves
// the keyboard focus between them and tells of clicks and selection
// through named signals. Buttons are made once and reused: a shorter list
// hides the surplus. Controller-bound views derive from it. Element
// "simplefilledcomponent". Message thread only.
class SimpleFilledComponent : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ISmartComponentListener,
                              public FilterListView
{
public:
    static constexpr const char* kDefaultAccessibilityTitleEnd = ", use arrow keys to navigate through.";
    static constexpr const char* kTabAccessibilityTitleEnd = ", use tab to navigate through.";

    class SimpleFilledComponentDefaultAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentDefaultAH(SimpleFilledComponent& list)
            : SmartComponentAH(list, juce::AccessibilityRole::button)
        {
        }
    };
    class SimpleFilledComponentIgnoredAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentIgnoredAH(SimpleFilledComponent& list)
            : SmartComponentAH(list, juce::AccessibilityRole::ignored)
        {
        }
    };

    struct NameState
    {
        std::string name;
        int32_t state = 0;
    };

    // A list of the default style (item height 20), as code makes one.
    explicit SimpleFilledComponent(const std::string& name);
    SimpleFilledComponent(const std::string& name, const SmartFilledComponentStyle& style);
    ~SimpleFilledComponent() override;

    // The "simplefilledcomponent" element. Throws CException on a bad style.
    static SimpleFilledComponent* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    // The view's accessibility declarations set these.
    void SetArrowKeysNavigation(bool on) { mKeyboardNavigation = on; }
    bool GetArrowKeysNavigation() const { return mKeyboardNavigation; }
    void SetAccessibilityTitleEnd(const std::string& end) { mCurrentHelp = end; }
    const std::string& GetAccessibilityTitleEnd() const { return mCurrentHelp; }

    // ---- Items and selection (overridden by the controller-bound views) ----
    // Sorted, without the add item.
    virtual std::vector<std::string> GetSelectedItems() const;
    virtual std::vector<std::string> GetItemNames() const;
    virtual bool IsItemAvailable(const std::string& name) const;
    virtual bool IsItemSelected(const std::string& name) const;
    virtual bool IsItemDisabled(const std::string& name) const;
    // A name typed into the add item.
    virtual void AddItem(const std::string& name);
    virtual void OnItemClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent& e);
    virtual void OnItemDoubleClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent& e);
    virtual void OnItemFocusGained(DeclarativeUI::SmartComponent* item);
    virtual void OnItemFocusLost(DeclarativeUI::SmartComponent* item);
    virtual void FocusFirstOrLastItem(bool first);
    virtual void GrabKeyboardFocus();
    void SetItems(const std::vector<std::string>& names, ItemStates states) override;
    virtual void EnsureItemCount(size_t count);
    // Throws std::out_of_range past the buttons.
    void UpdateItem(size_t index) override;
    void SetHighlightedIndex(size_t index) override;
    void ScrollToIndex(size_t index) override;
    void UpdateLayout() override;
    // The drawables of the element's "graphics" child decorate every item
    // instead of the list.
    void UpdateAfterChildrenLoading() override;
    virtual std::string GetAddItemLabel() const { return " + "; }
    virtual void SelectItem(int32_t state, const std::string& name, bool extend, bool notify);
    virtual void SelectItems(const std::vector<std::string>& names, bool extend, bool notify);
    virtual void ClearSelection(bool refilter);
    virtual juce::Colour GetItemBackgroundColour(size_t index, bool selected) const;
    // The image file of an item under the image folder; empty when none.
    std::string GetImagePath(const std::string& name, bool hover, bool useDefault) override;
    std::string GetImageFolderPath() override;
    // After the layout placed the item: element bounds and its title.
    virtual void LayoutItem(size_t index);
    virtual void ConfigureItem(EditableButton* /*item*/, const std::string& /*name*/, bool /*selected*/,
                               bool /*available*/)
    {
    }

    void SetSelectedItems(const std::vector<std::string>& names, bool notify);
    // Switches the item of that name on or off as a click would, without
    // telling the connected views; the add item and unknown names are
    // ignored.
    void SwitchItem(const std::string& name, bool on);
    // While the list is marked multiple: each switched name with its latest
    // state.
    const std::vector<NameState>& GetSwitchedNames() const { return mNameStates; }
    std::set<std::string> GetVisibleItemNames() const;
    void ClearHighlight() override;
    void MoveFocus(bool forward);
    void UpdateTitleColour() override;
    size_t GetItemButtonCount() const override { return mItems.size(); }
    juce::Component& GetListComponent() override { return *this; }
    bool StaysActiveWhileDisabled() const override { return GetReactToMouseWhenDisabled(); }

    size_t GetCount() const { return mCount; }
    const std::vector<std::unique_ptr<EditableButton>>& GetItemButtons() const { return mItems; }
    // The lines above the rows after the first ("separator").
    const std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>>& GetRowSeparators() const
    {
        return mSeparators;
    }
    int64_t GetRowCount() const { return mRowCount; }
    int32_t GetFirstVisible() const { return mFirstVisible; }
    bool IsShowingAll() const { return mShowAll; }
    size_t GetFocusedIndex() const { return static_cast<size_t>(mFocusedIndex); }
    void SetOnlySelectedItems(bool only) override { mOnlySelectedItems = only; }
    void SetMaxEditLength(int32_t length) { mMaxEditLength = length; }
    void SetAllowedCharacters(const std::string& characters) { mAllowedCharacters = characters; }
    void SetConsumeTab(bool consume) { mConsumeTab = consume; }
    void SetCommandClickEnabled(bool enabled) { mCommandClickEnabled = enabled; }
    // A list made in code once the editor exists lays itself out from now.
    void SetBuilt() { mBuilt = true; }
    // The title shown over an item with display-title-out-of-element; null
    // when it has none.
    DeclarativeUI::SmartComponent* GetItemTitle(const EditableButton* item) const;

    // ---- Toolkit and builder hooks ----
    bool keyPressed(const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;

    // ISmartComponentListener: the item buttons tell the list.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* c, const juce::MouseEvent& e) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* c, const juce::MouseEvent& e) override;
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent* c) override;
    void onSmartComponentFocusLost(DeclarativeUI::SmartComponent* c) override;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // The list's look given to one item button.
    void ApplyItemStyle(DeclarativeUI::SmartComponent& item);
    // Flow layout: the rows used, or the width with adapt-to-children-width.
    int LayoutFlow();
    void ScrollPrevious();
    void ScrollNext();
    void ShowAll(int show);
    void SetTextColourActive(const std::string& text);
    EditableButton& ButtonAt(size_t index) const;
    // The text colour of the list's own look.
    juce::Colour ListTextColour() const;
    // The highlight's alpha byte from highlightAlpha.
    juce::uint8 HighlightAlphaByte() const;
    // In a bordered list, the item's hover text colour; with keepStyleHover
    // a hover colour the style gave stays beside an active border colour.
    void ApplyItemHighlight(Button& item, bool keepStyleHover) const;
    bool IsAddItemName(const std::string& name) const;
    // The first component named name below root, depth first; null if none.
    static juce::Component* FindDescendantNamed(juce::Component& root, const juce::String& name);

    MessagePopup* mMessagePopup = nullptr;
    juce::Component* mTextInputPopup = nullptr;
    int32_t mEditWidth = 0;
    juce::Colour mEditTextColour{0xFFFFFFFFu};
    int32_t mMaxEditLength = 0;
    std::string mAllowedCharacters;
    bool mCommandClickEnabled = true;
    bool mConsumeTab = true;
    int32_t mElemByRow = 0;
    int32_t mFirstVisible = -1;
    int32_t mMaxRows = 0;
    bool mShowAll = true;
    int64_t mRowCount = 0;
    std::vector<int32_t> mRowItemCounts;
    std::vector<std::unique_ptr<EditableButton>> mItems;
    // Declared after the items: they go first.
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mSeparators;
    // Copied into every item made.
    std::vector<std::unique_ptr<IDrawable>> mDecorations;
    bool mKeyboardNavigation = true;
    int64_t mFocusedIndex = 0;
    std::string mCurrentHelp = kDefaultAccessibilityTitleEnd;
    size_t mCount = 0;
    float mScale = 1.0f;
    bool mBuilt = false;
    SmartFilledComponentStyle mStyle;
    bool mLayingOut = false;
    bool mUpdatingItem = false;
    bool mRememberStates = false;
    std::vector<NameState> mNameStates;
    std::unordered_map<std::string, std::string> mImagePathCache;
    bool mOnlySelectedItems = false;
    int8_t mPermanentItemCount = 0;
    // Where the next item joins the list's Tab walk, counted from the list.
    int32_t mAccessibilityInsertCount = 1;
    size_t mHighlightedIndex = 0;
    bool mHasHighlight = false;

    std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>> mAddOrRemoveNamesSignal;
    std::unique_ptr<StringSignal> mSelectedNamesSignal;
    std::unique_ptr<VoidSignal> mElementClickedSignal;
    std::unique_ptr<StringSignal> mElementClickedStringSignal;
    std::unique_ptr<VoidSignal> mLastAdditionalElementClickedSignal;
    std::unique_ptr<StringSignal> mUpdateListenersColorSignal;
    std::unique_ptr<IntSignal> mIsEmptySignal;
    std::unique_ptr<VoidSignal> mReorganizedSignal;
    std::unique_ptr<IntSignal> mDisablePreviousSignal;
    std::unique_ptr<IntSignal> mDisableNextSignal;
    std::unique_ptr<IntSignal> mHideSeeAllSignal;

private:
    // A list the arrow keys do not walk puts its items into its layer's Tab
    // walk, behind itself.
    void JoinTabWalk(EditableButton& item);
    // Each separator lies just above the first shown item of its row.
    void PlaceSeparators();
    // The indexes [start, end) a paged list shows; all items in use without
    // a page.
    std::pair<size_t, size_t> PageWindow() const;
    // Brings the item's title up to date, making it the first time.
    void UpdateItemTitle(EditableButton& item, const std::string& name, bool selected, bool available);
    void PlaceItemTitle(const EditableButton& item, DeclarativeUI::SmartComponent& title) const;

    // "title-bounds" and "element-bounds": x, y, w, h unscaled; empty unless
    // the text has exactly four parts.
    std::vector<int32_t> mTitleBounds;
    std::vector<int32_t> mElementBounds;
    // One title per item, named after its current name.
    std::unordered_map<const EditableButton*, std::unique_ptr<DeclarativeUI::SmartComponent>> mTitles;
};

} // namespace Brenvik::JuceBrenvikLib
