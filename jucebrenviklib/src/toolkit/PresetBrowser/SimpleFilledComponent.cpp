/*
 * Turns a list of names into a pool of toggle buttons and arranges them in a flow, a grid or a
 * page of a grid. SetItems drives it: EnsureItemCount grows or hides the pool, UpdateItem brings
 * each button in line with its name, and UpdateLayout places the buttons and sizes the list. The
 * buttons' own toggle states are the selection, so code that changes it sets the button first and
 * only then sends signals, whose text is read back from the buttons. A click comes in through the
 * listener callbacks, passes OnItemClicked and SelectItem, and leaves as signals. The first mCount
 * buttons are in use, and those after them are hidden spares kept for later. Slots give other
 * components the same operations by name.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayer.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Style colours carry no separate "set" flag: one reserved ARGB value means the widget keeps its
// own colour. All four channels are compared, so a colour that differs from it in alpha alone
// counts as set.
bool IsSetColour(juce::Colour colour)
{
    return colour.getARGB() != kButtonUnsetArgb;
}

// Adds no quoting, so a name that holds a comma can't be told from two names in the result.
std::string Joined(const std::vector<std::string>& names)
{
    return stlutils::join(names.begin(), names.end(), ",");
}

std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    // Empty text means no names at all. The test keeps that result independent of how the splitter
    // treats an empty string.
    if (!text.empty())
        SplitString(text, names, ",", true);
    return names;
}

// An item name names an image file inside the image folder: one path
// component, no way out of the folder.
bool IsSafeImageName(const std::string& name)
{
    // The name is spliced into a path by GetImagePath. A null character is refused as well,
    // because code that takes the path as a C string would stop reading there and lose the
    // extension.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The toolkit focuses only components on screen.
void FocusItem(juce::Component& item)
{
    // The flag has to come first: JUCE gives the focus only to a component that wants it.
    // OnItemFocusLost clears the flag again, so it must be set for each new focus.
    item.setWantsKeyboardFocus(true);
    if (item.isShowing())
        item.grabKeyboardFocus();
}

SmartFilledComponentStyle CodeDefaultStyle()
{
    SmartFilledComponentStyle style;
    style.itemHeight = 20;
    return style;
}

// Four comma-separated integers, else nothing.
std::vector<int32_t> FourBounds(const std::string& text)
{
    // Callers test for a size of 4 to learn whether bounds were given. "4, 8,100,20" gives {4, 8,
    // 100, 20} and "1,2,3" gives an empty list. A part that is not a number becomes 0, as in
    // "a,2,3,4", which gives {0, 2, 3, 4}.
    const juce::StringArray parts = juce::StringArray::fromTokens(juce::String(text), ",", "");
    if (parts.size() != 4)
        return {};
    std::vector<int32_t> bounds;
    for (const juce::String& part : parts)
        bounds.push_back(part.trim().getIntValue());
    return bounds;
}

} // namespace

SimpleFilledComponent::SimpleFilledComponent(const std::string& name)
    : SimpleFilledComponent(name, CodeDefaultStyle())
{
}

// A maxRows of 0 turns paging off: mFirstVisible becomes -1, the mark the paging code tests, and
// mShowAll is set. Any other value starts at item 0 with pages on. The two bounds texts are parsed
// once here and stay empty if they don't hold four parts.
SimpleFilledComponent::SimpleFilledComponent(const std::string& name, const SmartFilledComponentStyle& style)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mElemByRow(style.elemByRow),
      mFirstVisible(style.maxRows != 0 ? 0 : -1), mMaxRows(style.maxRows), mShowAll(style.maxRows == 0),
      mStyle(style), mTitleBounds(FourBounds(style.titleBounds)),
      mElementBounds(FourBounds(style.elementBounds))
{
    // This is the unscaled height of one item; UpdateLayout replaces it once there are items to
    // measure.
    SmartComponent::SetHeight(style.itemHeight);
}

SimpleFilledComponent::~SimpleFilledComponent()
{
    // The buttons go before the listener part they report to.
    for (auto item = mItems.rbegin(); item != mItems.rend(); ++item)
        if (*item != nullptr)
            (*item)->RemoveListener(this);
    mItems.clear();
}

// Returns a raw heap object that this class keeps no hold of, so ownership goes to the caller.
SimpleFilledComponent* SimpleFilledComponent::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    return new SimpleFilledComponent(name, SmartFilledComponentStyle(node, shared));
}

// ---- Helpers ----

EditableButton& SimpleFilledComponent::ButtonAt(size_t index) const
{
    // The limit is the pool size, not mCount, so the hidden spare buttons can be reached too.
    // Anything beyond throws instead of reading past the vector.
    if (index >= mItems.size())
        throw std::out_of_range("SmartFilledComponent: index out of range");
    return *mItems[index];
}

juce::Colour SimpleFilledComponent::ListTextColour() const
{
    return GetTextColour();
}

juce::uint8 SimpleFilledComponent::HighlightAlphaByte() const
{
    const float alpha = mStyle.highlightAlpha;
    // Written as a negated test so that NaN ends here as well and can't reach lround. In between,
    // 0.5 gives 127.5, which lround takes away from zero to 128.
    if (!(alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::lround(alpha * 255.0f));
}

// The active border colour comes first and the active text colour stands in when it is unset. With
// keepStyleHover, a hover colour the button already has wins over the border colour, but not over
// the text colour. New buttons pass true; SetTextColourActive passes false so that the highlight
// is written again.
void SimpleFilledComponent::ApplyItemHighlight(Button& item, bool keepStyleHover) const
{
    // A bordered list marks a hovered item in its active border's colour, or
    // the chosen text's, at its highlight alpha.
    if (!GetBorderEnabled() || !(GetEffectiveBorderThickness() > 0.0f))
        return;
    const bool ownBorder = IsSetColour(mStyle.borderColourActive);
    const juce::Colour colour = ownBorder ? mStyle.borderColourActive : mStyle.textColourActive;
    if (!IsSetColour(colour) || (keepStyleHover && ownBorder && IsSetColour(item.GetHoverColour())))
        return;
    item.SetHoverColour(colour.withAlpha(HighlightAlphaByte()));
}

// Two names mark the add item: the general label and the style's own last element. An empty style
// name is left out of the test, otherwise an item with blank text would be taken for the add item.
bool SimpleFilledComponent::IsAddItemName(const std::string& name) const
{
    return name == GetAddItemLabel() || (!mStyle.lastElementName.empty() && name == mStyle.lastElementName);
}

// Searches depth first: a child is tested before its own descendants, and those before the next
// sibling. The root itself is not tested, and the first match wins when several share the name.
juce::Component* SimpleFilledComponent::FindDescendantNamed(juce::Component& root, const juce::String& name)
{
    for (juce::Component* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (juce::Component* found = FindDescendantNamed(*child, name))
            return found;
    }
    return nullptr;
}

// ---- Selection ----

std::vector<std::string> SimpleFilledComponent::GetSelectedItems() const
{
    // The selection is gathered afresh from the toggle states, and the add item is left out of it.
    std::vector<std::string> names;
    for (const auto& item : mItems)
        if (item->GetToggleState())
        {
            std::string name = item->GetFullText();
            if (!IsAddItemName(name))
                names.push_back(std::move(name));
        }
    // The order is part of the result: IsItemSelected runs a binary search on it and SetItems a
    // set intersection, and both give wrong answers on unsorted names. Items that share a name
    // count once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Covers the whole pool in button order, spares included. AddItem cuts the result back to mCount
// for that reason.
std::vector<std::string> SimpleFilledComponent::GetItemNames() const
{
    std::vector<std::string> names;
    names.reserve(mItems.size());
    for (const auto& item : mItems)
        names.push_back(item->GetFullText());
    return names;
}

// This class filters nothing. With this answer, the Hide and Obscure modes in UpdateItem treat
// each item as matching.
bool SimpleFilledComponent::IsItemAvailable(const std::string&) const
{
    return true;
}

// Goes by name, not by button: if two items share a name and one is on, both read as selected, and
// UpdateItem then switches the other on. The add item reads as not selected, so UpdateItem
// switches it off. The sorted list is rebuilt on each call, which makes a pass over all items grow
// faster than their number.
bool SimpleFilledComponent::IsItemSelected(const std::string& name) const
{
    const std::vector<std::string> selected = GetSelectedItems();
    return std::binary_search(selected.begin(), selected.end(), name);
}

// One disabled item of that name is enough. A name no item has gives false.
bool SimpleFilledComponent::IsItemDisabled(const std::string& name) const
{
    for (const auto& item : mItems)
        if (item->GetFullText() == name && !item->isEnabled())
            return true;
    return false;
}

std::set<std::string> SimpleFilledComponent::GetVisibleItemNames() const
{
    std::set<std::string> names;
    // isVisible is the button's own flag, so the names come out the same while the list or one of
    // its parents is hidden.
    for (const auto& item : mItems)
        if (item->isVisible())
        {
            std::string name = item->GetFullText();
            if (!IsAddItemName(name))
                names.insert(std::move(name));
        }
    return names;
}

// Records and announces a change but does not touch the button. The caller must already have set
// the toggle state, since the SelectedNames text is read from the buttons. Passing false for
// notify holds back AddOrRemoveNames alone; SelectedNames still goes out.
void SimpleFilledComponent::SelectItem(int32_t state, const std::string& name, bool, bool notify)
{
    if (name.empty() || name == GetAddItemLabel())
        return;
    // A handler of the first signal may delete this list, so the pointer is checked again before
    // another member is read.
    const juce::Component::SafePointer<SimpleFilledComponent> self(this);
    if (mRememberStates)
    {
        // One entry per name, in order of first use: a later change overwrites the state in place
        // and adds no second entry.
        const auto known = std::find_if(mNameStates.begin(), mNameStates.end(),
                                        [&name](const NameState& entry) { return entry.name == name; });
        if (known != mNameStates.end())
            known->state = state;
        else
            mNameStates.push_back({name, state});
    }
    if (notify && mAddOrRemoveNamesSignal != nullptr)
        (*mAddOrRemoveNamesSignal)(name, state);
    if (self != nullptr && mSelectedNamesSignal != nullptr)
        (*mSelectedNamesSignal)(Joined(GetSelectedItems()));
}

void SimpleFilledComponent::SelectItems(const std::vector<std::string>& names, bool extend, bool notify)
{
    // Each name sends its own signals, so three names can bring three SelectedNames messages.
    for (const std::string& name : names)
        SelectItem(1, name, extend, notify);
}

// Replaces the selection: an item whose name is not in the list is switched off. It does not pass
// through SelectItem, so AddOrRemoveNames is not sent and the remembered states stay as they were.
void SimpleFilledComponent::SetSelectedItems(const std::vector<std::string>& names, bool notify)
{
    for (const auto& item : mItems)
    {
        const bool on = std::find(names.begin(), names.end(), item->GetFullText()) != names.end();
        if (item->GetToggleState() != on)
            item->SetToggleState(on);
        item->repaint();
    }
    if (notify && mSelectedNamesSignal != nullptr)
        (*mSelectedNamesSignal)(Joined(GetSelectedItems()));
}

// Acts on the first item of that name only and does nothing if there is none. Neither form of the
// add item can be switched.
void SimpleFilledComponent::SwitchItem(const std::string& name, bool on)
{
    if (name.empty() || IsAddItemName(name))
        return;
    for (const auto& item : mItems)
        if (item->GetFullText() == name)
        {
            // The button changes before SelectItem runs, because SelectItem reads the selected
            // names back from the buttons. The false for notify means listeners hear SelectedNames
            // but not AddOrRemoveNames.
            if (item->GetToggleState() != on)
                item->SetToggleState(on);
            item->repaint();
            SelectItem(on ? 1 : 0, name, false, false);
            return;
        }
}

void SimpleFilledComponent::ClearSelection(bool)
{
    // No signal is sent. The pass after it is needed because colours, enabled state and visibility
    // can depend on the toggle state, for instance when only selected items are shown.
    SetSelectedItems({}, false);
    for (size_t i = 0; i < mCount; ++i)
        UpdateItem(i);
}

// The new name is not inserted here: the last button in use is expected to show it already, as
// after the add item was edited. From A, B, C the list becomes A, B, C plus a new add item. If the
// edited text was A, the names are A, B, A, the last one is a duplicate and turns back into the
// add item: A, B, add.
void SimpleFilledComponent::AddItem(const std::string& name)
{
    // Done before SetItems, which rewrites the texts but leaves each toggle state on its button,
    // so UpdateItem then finds the new name selected.
    for (const auto& item : mItems)
        if (item->GetFullText() == name)
            item->SetToggleState(true);
    // Spares still hold the text of earlier lists, so the names are cut to those in use.
    std::vector<std::string> names = GetItemNames();
    names.resize(std::min(names.size(), mCount));
    const std::string add = GetAddItemLabel();
    if (names.empty() || names.back() != add)
    {
        const bool duplicate =
            !names.empty() && std::find(names.begin(), names.end() - 1, name) != names.end() - 1;
        if (duplicate)
            names.back() = add;
        else
            names.push_back(add);
    }
    // The add item comes back with the style's own.
    if (mStyle.lastElement && !names.empty() && names.back() == add)
        names.pop_back();
    SetItems(names, {.clear = true});
    if (mAddOrRemoveNamesSignal != nullptr)
        (*mAddOrRemoveNamesSignal)(name, 1);
}

// ---- Items ----

void SimpleFilledComponent::ApplyItemStyle(SmartComponent& component)
{
    // Registered before the type test, so a component that is not a Button still reports its
    // clicks to the list, though it takes none of the style below.
    component.AddListener(this);
    auto* item = dynamic_cast<Button*>(&component);
    if (item == nullptr)
        return;
    item->SetTextColour(ListTextColour());
    if (IsSetColour(mStyle.itemBgColour))
        item->SetBackgroundColour(mStyle.itemBgColour);
    if (IsSetColour(mStyle.itemHoverColour))
        item->GetHoverDrawable().SetBackgroundColour(mStyle.itemHoverColour);
    if (IsSetColour(mStyle.itemDisableColour))
        item->GetDisableDrawable().SetBackgroundColour(mStyle.itemDisableColour);
    if (IsSetColour(mStyle.itemBorderDisableColour))
        item->GetDisableDrawable().GetBorder().SetColour(mStyle.itemBorderDisableColour);
    // Thickness and corner size are style units and need the scale. Zero leaves the button's own
    // border or corners as they are.
    if (mStyle.itemBorderThickness > 0)
    {
        item->SetBorderEnabled(true);
        item->GetBorder().SetThickness(static_cast<float>(mStyle.itemBorderThickness) * mScale);
    }
    if (mStyle.itemRoundedCornersSize > 0)
        item->SetCornerSize(static_cast<float>(mStyle.itemRoundedCornersSize) * mScale);
    ToggleAttribute toggle;
    toggle.toggleable = !mStyle.previewPanel;
    toggle.imageOn = mStyle.itemBgImageOn;
    toggle.imageOff = mStyle.itemBgImageOff;
    // A style without hover pictures reuses the plain ones, so the picture stays the same under
    // the mouse instead of going missing.
    toggle.imageHoverOn =
        mStyle.itemBgImageOnHover.empty() ? mStyle.itemBgImageOn : mStyle.itemBgImageOnHover;
    toggle.imageHoverOff =
        mStyle.itemBgImageOffHover.empty() ? mStyle.itemBgImageOff : mStyle.itemBgImageOffHover;
    toggle.imageDisabled = mStyle.itemBgImageDisable;
    toggle.textColourOn = mStyle.textColourActive;
    toggle.hoverTextColour = mStyle.textColourHover;
    toggle.backgroundOn = mStyle.itemActiveColour;
    toggle.borderOn = mStyle.borderColourActive;
    toggle.hoverBorder = mStyle.borderHoverColour;
    toggle.hoverActiveColour = mStyle.hoverActiveColour;
    // The drawable's colours are the off colours; then the on colours.
    item->UpdateAfterChildrenLoading();
    item->SetToggleAttributes(toggle);
}

// The pool grows but does not shrink. With 5 buttons in use and a new count of 3, buttons 3 and 4
// are hidden and kept; a later count of 4 shows button 3 again and builds nothing. Style, font and
// decorations are applied when a button is built, so later style changes must visit the existing
// buttons themselves.
void SimpleFilledComponent::EnsureItemCount(size_t count)
{
    const int height = static_cast<int>(static_cast<float>(mStyle.itemHeight) * mScale);
    const size_t made = mItems.size();
    while (mItems.size() < count)
    {
        // The index goes into the component name. The name must not look like a title's, since
        // OnItemClicked tells the two apart by the text " title ".
        const size_t i = mItems.size();
        auto item = std::make_unique<EditableButton>(
            getName().toStdString() + " filters button " + std::to_string(i), false);
        item->setLookAndFeel(&getLookAndFeel());
        item->setBounds(0, 0, height, height);
        item->SetFont(GetTextFont(), true);
        if (mStyle.icon.valid && !mStyle.icon.iconText.empty())
            item->SetIconAttributes(mStyle.icon);
        ApplyItemStyle(*item);
        ApplyItemHighlight(*item, /*keepStyleHover=*/true);
        item->SetMaxDisplayChars(mStyle.charsBeforeEllipsis);
        item->SetMaxEditLength(mMaxEditLength);
        item->SetAllowedCharacters(mAllowedCharacters);
        item->GetTextPart().SetJustification(GetTextPart().GetJustification());
        item->SetClickOnReturnKey(true);
        if (!mDecorations.empty())
        {
            // Each button gets its own copies. The originals stay in mDecorations as patterns for
            // buttons built later.
            for (const std::unique_ptr<IDrawable>& decoration : mDecorations)
                item->AddExtraDrawable(CopyDrawable(decoration.get()));
            item->UpdateChildrenBounds();
        }
        addAndMakeVisible(*item);
        // JUCE does not take ownership of a child added by reference; mItems does. It holds
        // pointers, so the buttons keep their addresses as the vector grows, and mTitles relies on
        // that for its keys.
        mItems.push_back(std::move(item));
    }
    if (mStyle.separator && mElemByRow > 0)
    {
        const size_t v = static_cast<size_t>(mElemByRow);
        for (size_t row = made / v; row < count / v; ++row)
        {
            auto line = std::make_unique<SmartComponent>(getName().toStdString() + " filters button " +
                                                         std::to_string(row));
            line->setLookAndFeel(&getLookAndFeel());
            line->setSize(getWidth(), std::max(1, static_cast<int>(mScale * 2.0f)));
            line->SetBackgroundColour(mStyle.separatorColour);
            // A line lies among the items, so it must let clicks through to what is behind it.
            line->setInterceptsMouseClicks(false, false);
            addAndMakeVisible(*line);
            mSeparators.push_back(std::move(line));
        }
    }
    // Only buttons coming back into use are shown, so mCount must still hold the old count in
    // these loops. UpdateItem may hide some of them again.
    for (size_t i = mCount; i < count; ++i)
        mItems[i]->setVisible(true);
    for (size_t i = count; i < std::min(mItems.size(), mCount); ++i)
    {
        // An emptied list that Tab walks passes the keyboard on first.
        if (count == 0 && !mKeyboardNavigation && GetAccessibilityLayer() != nullptr &&
            mItems[i]->hasKeyboardFocus(true))
            mItems[i]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
        mItems[i]->setVisible(false);
    }
    for (size_t i = count; i < mItems.size(); ++i)
        if (SmartComponent* title = GetItemTitle(mItems[i].get()))
            title->setVisible(false);
    // Set before the signals go out, so a handler that asks the list sees the new count.
    mCount = count;
    const juce::Component::SafePointer<SimpleFilledComponent> self(this);
    // Permanent items don't count as content: with one permanent item, a count of 1 is reported as
    // empty.
    if (mIsEmptySignal != nullptr)
        (*mIsEmptySignal)(count == static_cast<size_t>(mPermanentItemCount) ? 1 : 0);
    // 1 when a single row holds all items: 4 per row gives 1 for 4 items and 0 for 5. The sign is
    // tested first, because a negative row length would turn into a huge unsigned number.
    const int full = mElemByRow >= 0 && static_cast<size_t>(mElemByRow) >= count ? 1 : 0;
    if (self != nullptr && mDisableNextSignal != nullptr)
        (*mDisableNextSignal)(full);
    if (self != nullptr && mHideSeeAllSignal != nullptr)
        (*mHideSeeAllSignal)(full);
}

void SimpleFilledComponent::SetItems(const std::vector<std::string>& names, ItemStates states)
{
    // Works on a copy because the style may add its own last item, which callers must not pass
    // themselves.
    std::vector<std::string> list = names;
    if (mStyle.lastElement)
        list.push_back(mStyle.lastElementName);
    // The pool has to be large enough before the loop, since ButtonAt throws for an index beyond
    // it.
    EnsureItemCount(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        EditableButton& item = ButtonAt(i);
        item.SetText(list[i]);
        item.SetAccessibilityTexts(list[i] + mCurrentHelp, {}, {}, false);
        // Only the add item can be typed into. A button may have been the add item in the previous
        // list, so the flag is written both ways.
        item.SetEditable(list[i] == GetAddItemLabel());
        // Undoes the left shift LayoutFlow gives to items with a cross, which a reused button
        // would otherwise keep.
        item.SetTextX(0.0f);
        // The label goes back beside the list's icon, when it has one.
        item.UpdateIconLayout();
        item.GetTextPart().SetJustification(GetTextPart().GetJustification());
        UpdateItem(i);
    }
    UpdateTitleColour();
    // Stays in force until the next SetItems and decides whether SelectItem records states in the
    // meantime.
    mRememberStates = states.remember;
    if (states.clear)
        mNameStates.clear();
    UpdateLayout();
    if (mComponentChangedSignal != nullptr)
    {
        // Sends the selected names whose items are visible. set_intersection needs both ranges
        // sorted: the selected names come sorted, the visible ones are sorted below. The add item
        // can't appear, as the selection leaves it out.
        std::vector<std::string> selected = GetSelectedItems();
        std::vector<std::string> visible;
        for (size_t i = 0; i < mCount; ++i)
            if (mItems[i]->isVisible())
                visible.push_back(mItems[i]->GetFullText());
        std::sort(visible.begin(), visible.end());
        std::vector<std::string> both;
        std::set_intersection(selected.begin(), selected.end(), visible.begin(), visible.end(),
                              std::back_inserter(both));
        (*mComponentChangedSignal)(Joined(both));
    }
    // New items in a shown scroll container: it shows them from its default
    // scroll again, not wherever the old items had been scrolled to.
    if (auto* zoomable =
            dynamic_cast<ZoomableComponent*>(findParentComponentOfClass<DeclarativeUI::SmartComponent>());
        zoomable != nullptr && zoomable->isShowing())
        zoomable->ScrollToReference();
}

std::pair<size_t, size_t> SimpleFilledComponent::PageWindow() const
{
    // Returns a half-open range, and the whole list when paging is off or has no usable grid. With
    // 4 per row, 2 rows and a first item of 3, it is {3, 11} for 20 items and {3, 9} for 9. Both
    // ends are held to mCount, so the start can't pass the end.
    if (mFirstVisible == -1 || mShowAll || mMaxRows < 1 || mElemByRow < 1)
        return {0, mCount};
    const auto first = static_cast<size_t>(mFirstVisible);
    return {std::min(first, mCount),
            std::min(mCount, first + static_cast<size_t>(mElemByRow) * static_cast<size_t>(mMaxRows))};
}

// Settles one button after its name, the selection or the filter changed. The order counts:
// visibility and toggle state first, then picture, title and ConfigureItem, which build on them.
void SimpleFilledComponent::UpdateItem(size_t index)
{
    EditableButton& item = ButtonAt(index);
    mUpdatingItem = true;
    // A paged list shows the items of its page only.
    const auto [pageStart, pageEnd] = PageWindow();
    const bool onPage = index >= pageStart && index < pageEnd;
    const std::string name = item.GetFullText();
    bool selected = IsItemSelected(name);
    const bool available = IsItemAvailable(name);
    // Captures selected by reference, so it works with the value at the time of the call. An unset
    // colour leaves the background alone, and an equal one is not written again.
    const auto applyBackground = [&]
    {
        const juce::Colour background = GetItemBackgroundColour(index, selected);
        if (IsSetColour(background) && item.GetBackground().GetColour() != background)
            item.SetBackgroundColour(background);
    };
    switch (mStyle.notMatching)
    {
    case NotMatchingMode::Hide:
        // An unavailable item is hidden and also switched off, which takes its name out of the
        // selection.
        item.setVisible(available && onPage);
        if (!available)
            selected = false;
        if (item.GetToggleState() != selected)
            item.SetToggleState(selected);
        break;
    case NotMatchingMode::Obscure:
    {
        item.setVisible(onPage);
        if (item.GetToggleState() != selected)
            item.SetToggleState(selected);
        // An unavailable item stays in place with its text at alpha 0x66, that is 102 of 255 or 40
        // percent. A selected one keeps full colour and stays enabled even when unavailable, so
        // the user can still switch it off.
        const juce::Colour text = ListTextColour();
        const juce::Colour shown =
            available || selected ? text : text.withAlpha(static_cast<juce::uint8>(0x66));
        item.SetStateTextColours(shown,
                                 IsSetColour(mStyle.textColourActive) ? mStyle.textColourActive : shown);
        item.SetTextColour(item.GetStateTextColour(item.GetToggleState()));
        item.setEnabled(available || selected);
        applyBackground();
        break;
    }
    case NotMatchingMode::Show:
        item.setVisible(onPage);
        if (item.GetToggleState() != selected)
            item.SetToggleState(selected);
        applyBackground();
        break;
    }
    if (mStyle.notMatching != NotMatchingMode::Show && onPage)
    {
        // Narrows the list to the selected items. Items off the page skip this block, otherwise
        // Obscure would bring them back into view.
        if (mOnlySelectedItems && !item.GetToggleState())
            item.setVisible(false);
        else if (mStyle.notMatching == NotMatchingMode::Obscure)
            item.setVisible(true);
    }
    // Items placed by their element bounds draw no label of their own.
    if (item.GetTextDisplay() == mStyle.elementResize)
        item.SetTextDisplay(!mStyle.elementResize);
    if (mStyle.elementResize)
    {
        // The item shows its own picture, or none when it has no file.
        const std::string path = GetImagePath(name, false, true);
        if (path.empty())
        {
            // A reused button may still carry the picture of its previous name, so both pictures
            // are overwritten instead of being left alone.
            item.SetImagePath("bg-image", "NO_IMAGE", false);
            item.SetImagePath("bg-image-hover", "NO_IMAGE", false);
        }
        else
            item.SetImagePath("bg-image", path, false);
    }
    // Follows the visibility and enabled state set above, because the title copies both from its
    // item.
    if (mStyle.displayTitleOutOfElement)
        UpdateItemTitle(item, name, selected, available);
    ConfigureItem(&item, name, selected, available);
    item.repaint();
    mUpdatingItem = false;
    // When the list handles the arrow keys itself, its items stay out of the layer's walk.
    // Otherwise each item joins it here.
    if (!mKeyboardNavigation)
        JoinTabWalk(item);
}

void SimpleFilledComponent::JoinTabWalk(EditableButton& item)
{
    auto* layer = dynamic_cast<AccessibilityLayer*>(GetAccessibilityLayer());
    if (layer == nullptr)
        return;
    const std::vector<SmartComponent*>& walk = layer->GetChildren();
    if (std::find(walk.begin(), walk.end(), &item) != walk.end())
        return;
    // New items go behind the list's own place, and each one added moves the next slot on by one,
    // which keeps them in order. With the list at 5 and an insert count of 1, the item goes to 6
    // and the next one to 7. A list that is not in the walk counts as -1. The position is worked
    // out before AddChild, which may move the elements.
    const auto own = std::find(walk.begin(), walk.end(), this);
    const int32_t at = own != walk.end() ? static_cast<int32_t>(own - walk.begin()) : -1;
    if (layer->AddChild(&item, at + mAccessibilityInsertCount))
        ++mAccessibilityInsertCount;
}

DeclarativeUI::SmartComponent* SimpleFilledComponent::GetItemTitle(const EditableButton* item) const
{
    // Titles are keyed by the address of their button. An item without a title gives null, which
    // callers have to test.
    const auto found = mTitles.find(item);
    return found != mTitles.end() ? found->second.get() : nullptr;
}

void SimpleFilledComponent::PlaceItemTitle(const EditableButton& item, SmartComponent& title) const
{
    // The bounds are an offset from the item's corner plus a size, all scaled. With 0, 80, 100,
    // 20, a scale of 1.5 and an item at (10, 40), the title goes to (10, 160) and is 150 by 30.
    // Without four numbers the title is left where it is.
    if (mTitleBounds.size() != 4)
        return;
    const auto scaled = [this](int32_t value)
    { return static_cast<int>(static_cast<float>(value) * mScale); };
    // A title button is as wide as its name, so that only the name answers clicks.
    const int width = mStyle.isTitleButton
                          ? static_cast<int>(std::ceil(title.GetTextPart().GetFont().getStringWidthFloat(
                                juce::String(title.GetText())))) +
                                20
                          : scaled(mTitleBounds[2]);
    title.setBounds(item.getX() + scaled(mTitleBounds[0]), item.getY() + scaled(mTitleBounds[1]), width,
                    scaled(mTitleBounds[3]));
}

void SimpleFilledComponent::UpdateItemTitle(EditableButton& item, const std::string& name, bool selected,
                                            bool available)
{
    // The item's name is part of the title's component name, which is how a reused button is
    // noticed below. OnItemClicked looks for the same " title " text, so the two must change
    // together.
    const juce::String titleName = getName() + " title " + juce::String(name);
    auto found = mTitles.find(&item);
    // A button that showed another name drops that name's title.
    if (found != mTitles.end() && found->second->getName() != titleName)
    {
        mTitles.erase(found);
        found = mTitles.end();
    }
    if (found == mTitles.end())
    {
        std::unique_ptr<SmartComponent> title;
        if (mStyle.isTitleButton)
        {
            auto button = std::make_unique<Button>(titleName.toStdString(), true);
            // The name is drawn on nothing: the whole box takes the click.
            button->SetAlphaHitTest(false);
            button->setLookAndFeel(&getLookAndFeel());
            // Also registers the list as listener, which is how a click on a title button reaches
            // OnItemClicked. A plain title takes no clicks at all.
            ApplyItemStyle(*button);
            title = std::move(button);
        }
        else
        {
            title = std::make_unique<SmartComponent>(titleName.toStdString());
            title->setInterceptsMouseClicks(false, false);
            title->setLookAndFeel(&getLookAndFeel());
        }
        title->SetText(name);
        title->GetTextPart().SetJustification(mStyle.titleJustification);
        const juce::Font font = GetTextFont();
        // A font without a height falls back to 14 scaled units, and the lower limit of 0.1 keeps
        // the result positive for a ratio of zero or less. A height of 20 and a ratio of 0.8 give
        // 16.
        const float height = font.getHeight() > 0.0f ? font.getHeight() : 14.0f * mScale;
        title->SetFont(font.withHeight(std::max(height * mStyle.titleFontSizeRatio, 0.1f)), true);
        // Comes after the text and font are set, because a title button's width is measured from
        // both.
        PlaceItemTitle(item, *title);
        addAndMakeVisible(*title);
        found = mTitles.emplace(&item, std::move(title)).first;
    }
    // The title names an item that leads somewhere: it shows with its item
    // while the item is available, in the list's colour or the chosen one.
    SmartComponent& title = *found->second;
    title.SetText(name);
    const juce::Colour text = ListTextColour();
    const juce::Colour chosen = IsSetColour(mStyle.textColourActive) ? mStyle.textColourActive : text;
    if (auto* button = dynamic_cast<Button*>(&title))
    {
        button->SetStateTextColours(text, chosen);
        if (button->GetToggleState() != selected)
            button->SetToggleState(selected);
        button->SetTextColour(button->GetStateTextColour(selected));
    }
    else
        title.SetTextColour(selected ? chosen : text);
    // Copied from the item, so the title must be updated again whenever the item's enabled state
    // or visibility changes.
    title.setEnabled(item.isEnabled());
    title.setVisible(item.isVisible() && available);
    title.repaint();
}

void SimpleFilledComponent::LayoutItem(size_t index)
{
    // Must run once after each setBounds of the item: the element bounds are added to the current
    // position, so a second call would shift the item again. An item at (100, 0) with bounds 10,
    // 5, 60, 60 and scale 1 goes to (110, 5).
    EditableButton& item = ButtonAt(index);
    if (mStyle.elementResize && mElementBounds.size() == 4)
    {
        const auto scaled = [this](int32_t value)
        { return static_cast<int>(static_cast<float>(value) * mScale); };
        item.setBounds(item.getX() + scaled(mElementBounds[0]), item.getY() + scaled(mElementBounds[1]),
                       scaled(mElementBounds[2]), scaled(mElementBounds[3]));
        // Picture tiles are round, framed as the list is.
        item.SetCornerSize(200.0f * mScale);
        item.GetBorder().SetThickness(GetEffectiveBorderThickness());
        item.SetBorderOffset(GetBorderOffset());
        item.repaint();
    }
    // Placed last, since the title's position is taken from the item's final bounds.
    if (SmartComponent* title = GetItemTitle(&item))
    {
        PlaceItemTitle(item, *title);
        title->setVisible(item.isVisible() && IsItemAvailable(item.GetFullText()));
    }
}

juce::Colour SimpleFilledComponent::GetItemBackgroundColour(size_t, bool selected) const
{
    // Only Obscure gives a selected item its own background here. Either colour may be unset, and
    // UpdateItem then leaves the background as it is.
    if (mStyle.notMatching == NotMatchingMode::Obscure && selected)
        return mStyle.itemActiveColour;
    return mStyle.itemBgColour;
}

// ---- Layout ----

int SimpleFilledComponent::LayoutFlow()
{
    // Lays the items out left to right, each as wide as its text, and starts a new row when one is
    // full. Returns the number of rows, or the width used when the list adapts to its children,
    // and 0 if nothing was placed. The gap is at least one pixel: padding 4 at scale 1.5 gives 6,
    // padding 0 gives 1.
    const float gap = std::max(static_cast<float>(mStyle.padding) * mScale, 1.0f);
    const int height = static_cast<int>(static_cast<float>(mStyle.itemHeight) * mScale);
    const float rowStep = static_cast<float>(mStyle.itemHeight) * mScale + gap;
    const int width = getWidth();
    mRowItemCounts.clear();
    int x = 0;
    int inRow = 0;
    int row = 1;
    bool placed = false;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        EditableButton& item = *mItems[i];
        if (i >= mCount)
            continue;
        item.SetHeight(height);
        const std::string shown = item.GetDisplayedText();
        // An item with no text is hidden and takes no room.
        if (shown.empty())
        {
            item.setVisible(false);
            continue;
        }
        // Brings back an item that an earlier pass hid for lack of text. In Hide mode a hidden
        // item doesn't match, and with only selected items shown an item that is off belongs
        // hidden, so neither is touched.
        if (!item.isVisible() && mStyle.notMatching != NotMatchingMode::Hide &&
            !(mOnlySelectedItems && !item.GetToggleState()))
            item.setVisible(true);
        if (!item.isVisible())
            continue;
        const bool isAdd = item.GetFullText() == GetAddItemLabel();
        // Text width rounded up plus 10, then corners, then a minimum of twice the height, then 30
        // scaled units for a cross. At scale 1 and height 20, a text of 43.2 gives 54, corners of
        // 8 make 62, the minimum of 40 changes nothing, and a cross makes 92.
        int itemWidth = static_cast<int>(std::ceil(item.GetTextPart().GetFont().getStringWidthFloat(
                            juce::String::fromUTF8(shown.c_str())))) +
                        10;
        if (mStyle.itemRoundedCornersSize > 0)
            itemWidth += static_cast<int>(static_cast<float>(mStyle.itemRoundedCornersSize) * mScale);
        // The add item does not get narrower than it is.
        if (isAdd)
            itemWidth = std::max(itemWidth, item.getWidth());
        itemWidth = std::max(itemWidth, 2 * item.getHeight());
        const bool addOfList = isAdd && mStyle.lastElement;
        if (mStyle.cross && !addOfList)
            itemWidth += static_cast<int>(30.0f * mScale);
        else if (mStyle.cross && item.GetDeleteButton() != nullptr)
            item.SetDeleteButton(nullptr);
        // The gap after the item counts too: in a width of 200 with a gap of 4 and x at 100, an
        // item of 96 stays and one of 98 wraps. The inRow test lets an item wider than the whole
        // list have a row of its own instead of leaving an empty row before it.
        if (x + itemWidth + gap > static_cast<float>(width) && !mStyle.adaptToChildrenWidth && inRow > 0)
        {
            mRowItemCounts.push_back(inRow);
            ++row;
            x = 0;
            inRow = 0;
        }
        item.setBounds(x, static_cast<int>(static_cast<float>(row - 1) * rowStep), itemWidth, height);
        if (mStyle.cross && !addOfList)
            item.SetTextX(-24.0f * mScale);
        LayoutItem(i);
        x += itemWidth + static_cast<int>(gap);
        ++inRow;
        placed = true;
    }
    mRowItemCounts.push_back(inRow);
    if (!placed)
        return 0;
    return mStyle.adaptToChildrenWidth ? x : row;
}

// Chooses between one growing row, a flow and a grid, then sizes the list to fit. mLayingOut is
// raised meanwhile, and UpdateChildrenBounds returns at once while it is set, so the setSize calls
// here can't start a second layout from inside the first.
void SimpleFilledComponent::UpdateLayout()
{
    mLayingOut = true;
    const int width = getWidth();
    const int v = mElemByRow;
    const int height = static_cast<int>(static_cast<float>(mStyle.itemHeight) * mScale);
    int usedWidth = 0;
    if (mStyle.adaptToChildrenWidth)
    {
        mRowCount = 1;
        usedWidth = LayoutFlow();
    }
    else if (v < 1)
    {
        mRowCount = LayoutFlow();
    }
    else
    {
        mRowItemCounts.clear();
        float gap = std::max(static_cast<float>(mStyle.padding) * mScale, 1.0f);
        // The cell is cut to whole pixels and the gap then takes up what was lost, so the last
        // column ends at the right edge. Width 205 with 4 columns and a gap of 5 gives a cell of
        // 47 and a gap of 17 / 3; the last column starts at 158 and ends at 205. A single column
        // has no gap to spread, and dividing by v - 1 would divide by zero.
        const int cell = static_cast<int>((static_cast<float>(width) - gap * static_cast<float>(v - 1)) /
                                          static_cast<float>(v));
        if (v != 1)
            gap = static_cast<float>(width - v * cell) / static_cast<float>(v - 1);
        const auto [start, end] = PageWindow();
        int placed = 0;
        int rows = 0;
        for (size_t i = start; i < end; ++i)
        {
            EditableButton& item = *mItems[i];
            // Without paging, hidden items are passed over and leave no hole. On a page each item
            // keeps its cell, because the loop further down makes all of them visible.
            if (mFirstVisible == -1 && !item.isVisible())
                continue;
            const int col = placed % v;
            const int row = placed / v;
            if (col == 0)
            {
                if (!mShowAll && mFirstVisible != -1 && rows >= mMaxRows)
                    break;
                ++rows;
                mRowItemCounts.push_back(v);
            }
            int itemWidth = cell;
            if (mStyle.dynamicWidth)
            {
                // The cell is the upper limit and the text decides below it: in a cell of 100, a
                // text of 43 gives 53 and a text of 140 is held at 100. The last item may use
                // mEditWidth as its limit instead while it is switched on.
                int base = cell;
                if (i == end - 1 && mEditWidth != 0 && item.GetToggleState())
                    base = mEditWidth;
                const int text = static_cast<int>(std::ceil(item.GetTextPart().GetFont().getStringWidthFloat(
                    juce::String::fromUTF8(item.GetFullText().c_str()))));
                const int corners = GetCornerSize() > 0.0f ? static_cast<int>(GetCornerSize()) : 0;
                itemWidth = std::min(base, text + 10 + corners);
            }
            // Multiplied in float and cut only at the end, so rounding does not add up from column
            // to column.
            item.setBounds(
                static_cast<int>(static_cast<float>(col) * (static_cast<float>(cell) + gap)),
                static_cast<int>(static_cast<float>(row) * static_cast<float>(mStyle.itemHeight) * mScale +
                                 static_cast<float>(row) * gap),
                itemWidth, height);
            // Needs the bounds just set, because it moves the item relative to them.
            LayoutItem(i);
            ++placed;
        }
        // With paging on, the page decides visibility for the whole pool, spares included, and
        // replaces what UpdateItem had set.
        if (mFirstVisible != -1)
            for (size_t i = 0; i < mItems.size(); ++i)
            {
                const bool inWindow = i >= start && i < end;
                mItems[i]->setVisible(inWindow);
                // A title goes with its item's page, and shows while the item
                // is available, as LayoutItem has it.
                if (SmartComponent* title = GetItemTitle(mItems[i].get()))
                    title->setVisible(inWindow && IsItemAvailable(mItems[i]->GetFullText()));
            }
        mRowItemCounts.push_back(v);
        mRowCount = rows;
    }

    if (mStyle.adaptToChildrenWidth)
    {
        setSize(std::max(usedWidth, 0), std::max(height, 0));
    }
    else
    {
        // Each row counts one unit more than the item height, with padding above, between and
        // below. Three rows of 20 with padding 4 give 3 * 21 + 4 * 4 = 79; with bottomPadding the
        // extra is 4 * 8 + 10 = 42, which makes 105. With no rows, the height is one scaled unit.
        const int64_t rows = mRowCount;
        const double padding = mStyle.padding;
        const double extra = mStyle.bottomPadding
                                 ? static_cast<double>(rows + 1) * (padding * 2.0) + mStyle.itemHeight / 2
                                 : padding * static_cast<double>(rows + 1);
        const int listHeight =
            rows != 0
                ? static_cast<int>((static_cast<double>(rows) * (mStyle.itemHeight + 1) + extra) * mScale)
                : static_cast<int>(mScale);
        setSize(getWidth(), listHeight);
    }
    // The parent's next layout keeps the size the items need.
    SaveBoundsToParentRecord();
    // Cleared before the signal, so a resize made by a Reorganized handler leads to a fresh layout
    // instead of being ignored.
    mLayingOut = false;
    PlaceSeparators();
    if (mReorganizedSignal != nullptr)
        (*mReorganizedSignal)();
}

void SimpleFilledComponent::PlaceSeparators()
{
    if (mSeparators.empty() || mElemByRow <= 0)
        return;
    const int thickness = std::max(1, static_cast<int>(mScale * 2.0f));
    // An item's y already includes the offset from its element bounds, so that offset is taken off
    // again to reach the top of the row.
    const int above = thickness + (mStyle.elementResize && mElementBounds.size() == 4
                                       ? static_cast<int>(static_cast<float>(mElementBounds[1]) * mScale)
                                       : 0);
    std::vector<const EditableButton*> shown;
    for (const auto& item : mItems)
        if (item->isVisible())
            shown.push_back(item.get());
    const size_t v = static_cast<size_t>(mElemByRow);
    for (size_t k = 0; k < mSeparators.size(); ++k)
    {
        SmartComponent& line = *mSeparators[k];
        const size_t first = (k + 1) * v;
        if (first < shown.size())
        {
            line.setBounds(0, shown[first]->getY() - above, getWidth(), thickness);
            line.setVisible(true);
        }
        else
            line.setVisible(false);
    }
}

void SimpleFilledComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The drawables are taken off the list to serve as patterns for its items. This has to happen
    // before the first buttons are built, because EnsureItemCount copies them only into new ones.
    mDecorations = TakeExtraDrawables();
    if (mElemByRow < 1 || mDecorations.empty())
        return;
    // Each decoration is laid out in one cell of the grid.
    const float cell =
        std::trunc((static_cast<float>(getWidth()) -
                    static_cast<float>(mElemByRow - 1) * static_cast<float>(mStyle.padding) * mScale) /
                   static_cast<float>(mElemByRow));
    for (const std::unique_ptr<IDrawable>& decoration : mDecorations)
    {
        decoration->SetReferenceBounds({0.0f, 0.0f, cell, static_cast<float>(mStyle.itemHeight)});
        decoration->SetParent(this);
    }
}

void SimpleFilledComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Nothing happens before InitAfterAllGUILoaded has finished, nor while UpdateLayout is itself
    // resizing the list.
    if (!mBuilt || mLayingOut)
        return;
    // The sizes computed here and in UpdateLayout use this cached scale, so it is refreshed before
    // anything is measured.
    mScale = GetScale();
    const int height = static_cast<int>(static_cast<float>(mStyle.itemHeight) * mScale);
    for (const auto& item : mItems)
    {
        item->SetHeight(height);
        item->SetWidth(height);
        item->UpdateIconLayout();
    }
    UpdateLayout();
}

void SimpleFilledComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // The pop-ups serve the views derived from this one; a view without them
    // still lists and selects.
    if (const auto found = shared.mComponents.find("MessagePopup"); found != shared.mComponents.end())
        mMessagePopup = dynamic_cast<MessagePopup*>(found->second);
    if (mMessagePopup == nullptr)
        BRENVIK_LOG("gui", kLogWarning, "Filter list ", getName(), ": the view has no MessagePopup");
    if (const auto found = shared.mComponents.find("TextInputPopup"); found != shared.mComponents.end())
        mTextInputPopup = found->second;
    if (mFirstVisible != -1 && !mShowAll)
    {
        // Steps back by one page move and stops at 0, which leaves a list that starts at 0 where
        // it is.
        mFirstVisible = std::max(mFirstVisible - mElemByRow + 1, 0);
        if (mDisablePreviousSignal != nullptr)
            (*mDisablePreviousSignal)(1);
        // The signed 64-bit subtraction matters: with 3 items and 4 per row it gives -1, where
        // unsigned arithmetic would wrap to a huge number.
        if (mDisableNextSignal != nullptr)
            (*mDisableNextSignal)(
                static_cast<int64_t>(mFirstVisible) == static_cast<int64_t>(mCount) - mElemByRow ? 1 : 0);
    }
    // Set last, so resizes that arrive during setup don't start a layout.
    mBuilt = true;
}

// ---- Paging ----

void SimpleFilledComponent::ScrollPrevious()
{
    if (mFirstVisible != -1 && !mShowAll)
    {
        // Moves by one less than a row, so one item of the old view stays in sight. With 4 per
        // row, 5 goes to 2, and then 2 - 3 = -1 is held at 0 and DisablePrevious gets 1.
        const int32_t target = mFirstVisible - mElemByRow + 1;
        mFirstVisible = std::max(target, 0);
        if (mDisablePreviousSignal != nullptr)
            (*mDisablePreviousSignal)(target <= 0 ? 1 : 0);
        if (mDisableNextSignal != nullptr)
            (*mDisableNextSignal)(
                static_cast<int64_t>(mFirstVisible) == static_cast<int64_t>(mCount) - mElemByRow ? 1 : 0);
    }
    UpdateLayout();
}

void SimpleFilledComponent::ScrollNext()
{
    if (mFirstVisible != -1 && !mShowAll)
    {
        // The last start still leaves a full row: 10 items with 4 per row stop at 6. From 5 the
        // step leads to 8, is held at 6, and DisableNext gets 1. Fewer items than a row give 0.
        const int64_t last = std::max<int64_t>(static_cast<int64_t>(mCount) - mElemByRow, 0);
        mFirstVisible = static_cast<int32_t>(std::min<int64_t>(mFirstVisible + mElemByRow - 1, last));
        if (mDisablePreviousSignal != nullptr)
            (*mDisablePreviousSignal)(mFirstVisible == 0 ? 1 : 0);
        if (mDisableNextSignal != nullptr)
            (*mDisableNextSignal)(
                static_cast<int64_t>(mFirstVisible) == static_cast<int64_t>(mCount) - mElemByRow ? 1 : 0);
    }
    UpdateLayout();
}

void SimpleFilledComponent::ShowAll(int show)
{
    const bool on = show == 1;
    // A style without a row limit has no pages to go back to, so it can't be switched.
    // mFirstVisible is left alone, and turning the full view off returns to the page shown before.
    if (mMaxRows == 0 || on == mShowAll)
        return;
    mShowAll = on;
    UpdateLayout();
}

// ---- Clicks and focus ----

void SimpleFilledComponent::OnItemClicked(SmartComponent* item, const juce::MouseEvent&)
{
    // The style's last item is known by its position, not its text. It sends its own signal only
    // and takes no part in the selection.
    if (mCount > 0 && item == mItems[mCount - 1].get() && mStyle.lastElement)
    {
        if (mLastAdditionalElementClickedSignal != nullptr)
            (*mLastAdditionalElementClickedSignal)();
        return;
    }
    std::string name;
    bool selected = false;
    if (item != nullptr && item->getName().contains(getName() + " title "))
    {
        auto* title = dynamic_cast<Button*>(item);
        if (title == nullptr)
            return;
        name = title->GetText();
        selected = title->GetToggleState();
        // The item follows its title, since the items hold the selection.
        for (const auto& owner : mItems)
            if (GetItemTitle(owner.get()) == title && owner->GetToggleState() != selected)
                owner->SetToggleState(selected);
    }
    else
    {
        auto* button = dynamic_cast<EditableButton*>(item);
        if (button == nullptr)
            return;
        name = button->GetFullText();
        selected = button->GetToggleState();
        // Keeps a title button in step with its item, the reverse of the branch above.
        if (auto* title = dynamic_cast<Button*>(GetItemTitle(button));
            title != nullptr && title->GetToggleState() != selected)
            title->SetToggleState(selected);
    }
    // Needs both settings and the key, which JUCE reads as Cmd on macOS and Ctrl elsewhere.
    const bool extend = mCommandClickEnabled && mStyle.multipleSelectionUsingCommand &&
                        juce::ModifierKeys::getCurrentModifiers().isCommandDown();
    // Handlers may delete this list, so each later signal checks the pointer first. The name was
    // copied earlier for the same reason: the clicked button may be gone too.
    const juce::Component::SafePointer<SimpleFilledComponent> self(this);
    SelectItem(selected ? 1 : 0, name, extend, true);
    if (self != nullptr && mElementClickedSignal != nullptr)
        (*mElementClickedSignal)();
    if (self != nullptr && mElementClickedStringSignal != nullptr)
        (*mElementClickedStringSignal)(name);
}

void SimpleFilledComponent::OnItemDoubleClicked(SmartComponent*, const juce::MouseEvent& e)
{
    // The list's own double click tells its listeners, with the list as the
    // clicked component.
    SmartComponent::mouseDoubleClick(e.getEventRelativeTo(this));
}

void SimpleFilledComponent::OnItemFocusGained(SmartComponent* item)
{
    // Focus can also come from a click or from Tab. Following it here lets the next arrow key
    // continue from that item.
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == item)
            mFocusedIndex = static_cast<int64_t>(i);
}

void SimpleFilledComponent::OnItemFocusLost(SmartComponent* item)
{
    // Tab traversal skips the items; only the arrow keys reach them.
    if (mKeyboardNavigation && item != nullptr)
        item->setWantsKeyboardFocus(false);
}

void SimpleFilledComponent::onSmartComponentClicked(SmartComponent* c, const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("SimpleFilledComponent::onSmartComponentClicked",
                                 [&] { OnItemClicked(c, e); });
}

void SimpleFilledComponent::onSmartComponentDoubleClicked(SmartComponent* c, const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("SimpleFilledComponent::onSmartComponentDoubleClicked",
                                 [&] { OnItemDoubleClicked(c, e); });
}

void SimpleFilledComponent::onSmartComponentFocusGained(SmartComponent* c)
{
    OnItemFocusGained(c);
}

void SimpleFilledComponent::onSmartComponentFocusLost(SmartComponent* c)
{
    OnItemFocusLost(c);
}

void SimpleFilledComponent::GrabKeyboardFocus()
{
    FocusItem(*this);
}

void SimpleFilledComponent::FocusFirstOrLastItem(bool first)
{
    const size_t n = std::min(mCount, mItems.size());
    if (n == 0)
        return;
    // Walks inwards from the chosen end to the first visible item. With 5 items and first false,
    // the order is 4, 3, 2, 1, 0. If none is visible, focus and index stay as they are.
    for (size_t k = 0; k < n; ++k)
    {
        const size_t i = first ? k : n - 1 - k;
        if (mItems[i]->isVisible())
        {
            mFocusedIndex = static_cast<int64_t>(i);
            FocusItem(*mItems[i]);
            return;
        }
    }
}

void SimpleFilledComponent::MoveFocus(bool forward)
{
    if (mItems.empty() || mCount == 0)
        return;
    const int64_t saved = mFocusedIndex;
    const int64_t limit = static_cast<int64_t>(std::min(mCount, mItems.size()));
    // Hidden and disabled items are stepped over.
    int64_t next = saved;
    // The index is signed because going back from 0 reaches -1, which ends the loop. There is no
    // wrapping: at either end nothing is found and the focus stays where it was. A disabled item
    // that still reacts to the mouse can be reached.
    for (int64_t b = saved + (forward ? 1 : -1); b >= 0 && b < limit; b += forward ? 1 : -1)
    {
        const EditableButton& item = *mItems[static_cast<size_t>(b)];
        const bool disabled = !item.isEnabled() && !item.GetReactToMouseWhenDisabled();
        if (item.isVisible() && !disabled)
        {
            next = b;
            break;
        }
    }
    mFocusedIndex = next;
    EditableButton& target = *mItems[static_cast<size_t>(next)];
    FocusItem(target);
    // An item that cannot take the focus gives it back to the one before.
    if (target.isShowing() && !target.hasKeyboardFocus(false))
    {
        mFocusedIndex = saved;
        FocusItem(*mItems[static_cast<size_t>(saved)]);
    }
}

bool SimpleFilledComponent::keyPressed(const juce::KeyPress& key)
{
    if (!mKeyboardNavigation)
        return SmartComponent::keyPressed(key);
    const int code = key.getKeyCode();
    const juce::ModifierKeys mods = key.getModifiers();
    const bool plain =
        !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    // Tells the two focus levels apart: the list itself, or one of the items inside it.
    const bool listFocused = juce::Component::getCurrentlyFocusedComponent() == this;
    if (code == juce::KeyPress::tabKey)
    {
        // Tab takes two steps: from an item it goes back to the list, and from the list the base
        // class handles it. mConsumeTab decides whether JUCE sees the key as used up or passes it
        // on.
        if (listFocused)
            return SmartComponent::keyPressed(key);
        GrabKeyboardFocus();
        mFocusedIndex = 0;
        return mConsumeTab;
    }
    const bool backward = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
    const bool forward = code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
    if ((backward || forward) && plain)
    {
        // From the list itself, Down or Right enters at the first item and Up or Left at the last.
        // Once inside, the arrows move by one item.
        if (listFocused)
            FocusFirstOrLastItem(forward);
        else
            MoveFocus(forward);
        // Reported as used even if the focus could not move, so the key does not go on to a parent
        // such as a scrolling viewport.
        return true;
    }
    if ((code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey) && plain)
    {
        // An empty list gives index 0 for End as well, since mCount - 1 would wrap. The test below
        // then keeps an empty pool from being read.
        mFocusedIndex = code == juce::KeyPress::homeKey || mCount == 0 ? 0 : static_cast<int64_t>(mCount) - 1;
        if (static_cast<size_t>(mFocusedIndex) < mItems.size())
            FocusItem(*mItems[static_cast<size_t>(mFocusedIndex)]);
        return true;
    }
    return SmartComponent::keyPressed(key);
}

std::unique_ptr<juce::AccessibilityHandler> SimpleFilledComponent::createAccessibilityHandler()
{
    // Follows the same flag as keyPressed and JoinTabWalk. JUCE keeps the handler it gets, so
    // changing the flag later has no effect here until that handler is invalidated.
    if (mKeyboardNavigation)
        return std::make_unique<SimpleFilledComponentDefaultAH>(*this);
    return std::make_unique<SimpleFilledComponentIgnoredAH>(*this);
}

// ---- Highlight ----

void SimpleFilledComponent::SetHighlightedIndex(size_t index)
{
    // An index out of range is ignored and the old highlight stays.
    if (index >= mItems.size())
        return;
    // The keys' highlight is told as the mouse's hover is.
    EditableButton& item = *mItems[index];
    item.SetHighlighted(true);
    item.mouseEnter(item.MakeSyntheticMouseEvent());
    item.repaint();
    // The old item is left only if it is a different one; otherwise highlighting the same index
    // again would switch it straight off.
    if (mHasHighlight && mHighlightedIndex != index && mHighlightedIndex < mItems.size())
    {
        EditableButton& left = *mItems[mHighlightedIndex];
        left.SetHighlighted(false);
        left.mouseExit(left.MakeSyntheticMouseEvent());
        left.repaint();
    }
    mHighlightedIndex = index;
    mHasHighlight = true;
    ScrollToIndex(index);
}

void SimpleFilledComponent::ClearHighlight()
{
    if (mHasHighlight && mHighlightedIndex < mItems.size())
    {
        EditableButton& left = *mItems[mHighlightedIndex];
        left.SetHighlighted(false);
        left.mouseExit(left.MakeSyntheticMouseEvent());
        left.repaint();
    }
    // The flag alone says whether mHighlightedIndex means anything, since 0 is a real index.
    mHasHighlight = false;
}

void SimpleFilledComponent::ScrollToIndex(size_t index)
{
    if (index >= mItems.size())
        return;
    // The enclosing viewport, when there is one, brings the item into view.
    for (juce::Component* parent = getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (auto* viewport = dynamic_cast<juce::Viewport*>(parent))
        {
            const juce::Rectangle<int> area = viewport->getViewedComponent() != nullptr
                                                  ? viewport->getViewedComponent()->getLocalArea(
                                                        mItems[index].get(), mItems[index]->getLocalBounds())
                                                  : juce::Rectangle<int>();
            // autoScroll is given the item's centre as if it were the mouse, and the item's height
            // as the edge zone. In a view 300 high, an item at 300 to 320 has its centre at 310,
            // which is 30 past the zone's start at 280; the content moves up by 30 and the item
            // ends at 270 to 290. The large speed limit lets this happen in one step.
            if (!area.isEmpty())
                viewport->autoScroll(viewport->getViewPositionX(),
                                     area.getCentreY() - viewport->getViewPositionY(), area.getHeight(),
                                     10000);
            return;
        }
}

// ---- Images ----

std::string SimpleFilledComponent::GetImagePath(const std::string& name, bool hover, bool useDefault)
{
    // Plain and hover pictures share one cache, and the suffix keeps them apart.
    const std::string key = hover ? name + "_hover" : name;
    if (const auto cached = mImagePathCache.find(key); cached != mImagePathCache.end())
        return cached->second;
    std::string result;
    if (!mStyle.imagePath.empty())
    {
        const std::string sub = hover ? "hover/" : "";
        BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
        const auto loads = [&images](const std::string& path)
        {
            std::string found;
            return images.FindImage(path, found, false, false);
        };
        if (IsSafeImageName(name))
        {
            // The parts are joined as they are, so the style's path must end with a separator.
            // With path "img/", type "png" and name "Piano", the hover picture is
            // "img/hover/Piano.png", and after it "img/hover/default.png" if a default is wanted.
            const std::string path = mStyle.imagePath + sub + name + "." + mStyle.imageType;
            if (loads(path))
                result = path;
        }
        if (result.empty() && useDefault)
        {
            const std::string path = mStyle.imagePath + sub + "default." + mStyle.imageType;
            if (loads(path))
                result = path;
        }
    }
    // Only paths that were found are kept, so a missing picture is looked up again on the next
    // call.
    if (!result.empty())
        mImagePathCache.emplace(key, result);
    return result;
}

std::string SimpleFilledComponent::GetImageFolderPath()
{
    // Without a folder the result is empty, and the image manager is not asked to complete an
    // empty path.
    return mStyle.imagePath.empty() ? std::string()
                                    : BrenvikImageManager::GetInstance()->GetFullPath(mStyle.imagePath);
}

// ---- Colours ----

void SimpleFilledComponent::UpdateTitleColour()
{
    juce::Colour colour;
    // The colour depends on whether anything is selected, so this must run after the toggle states
    // are settled. An unset title colour falls back to the list's text colour, or to the active
    // one when there is a selection.
    if (GetSelectedItems().empty())
        colour = IsSetColour(mStyle.titleTextColour) ? mStyle.titleTextColour : ListTextColour();
    else
        colour = IsSetColour(mStyle.titleTextSelectedColour) ? mStyle.titleTextSelectedColour
                                                             : mStyle.textColourActive;
    // The text is eight upper-case hex digits with alpha first; opaque red is sent as FFFF0000.
    if (mUpdateListenersColorSignal != nullptr)
        (*mUpdateListenersColorSignal)(colour.toDisplayString(true).toUpperCase().toStdString());
}

void SimpleFilledComponent::SetTextColourActive(const std::string& text)
{
    const juce::Colour colour = ColourFromText(text);
    // The style changes before the loop because ApplyItemHighlight may take its colour from it.
    // The loop covers the spares too, since a button reused later does not get the style applied
    // again. The colour for the off state is kept.
    mStyle.textColourActive = colour;
    mStyle.titleTextSelectedColour = colour;
    for (const auto& item : mItems)
    {
        item->SetStateTextColours(item->GetStateTextColour(false), colour);
        item->SetTextColour(item->GetStateTextColour(item->GetToggleState()));
        ApplyItemHighlight(*item, /*keepStyleHover=*/false);
    }
    for (size_t i = 0; i < mCount; ++i)
        UpdateItem(i);
    UpdateTitleColour();
    repaint();
}

// ---- Signals and slots ----

bool SimpleFilledComponent::RegisterSignalImpl(const std::string& name)
{
    // The signal members are filled in here, when a signal is asked for by name. Until then they
    // may be null, which is why the code tests each one before sending. Names not handled here go
    // to the base class.
    if (name == "AddOrRemoveNames")
        return EnsureSignal(mAddOrRemoveNamesSignal, name, e_void_string_int);
    if (name == "SelectedNames")
        return EnsureSignal(mSelectedNamesSignal, name, e_void_string);
    if (name == "ElementClicked")
        return EnsureSignal(mElementClickedSignal, name, e_void_void);
    if (name == "ElementClickedString")
        return EnsureSignal(mElementClickedStringSignal, name, e_void_string);
    if (name == "LastAdditionalElementClicked")
        return EnsureSignal(mLastAdditionalElementClickedSignal, name, e_void_void);
    if (name == "UpdateListenersColor")
        return EnsureSignal(mUpdateListenersColorSignal, name, e_void_string);
    if (name == "IsEmpty")
        return EnsureSignal(mIsEmptySignal, name, e_void_int);
    if (name == "Reorganized")
        return EnsureSignal(mReorganizedSignal, name, e_void_void);
    if (name == "DisablePrevious")
        return EnsureSignal(mDisablePreviousSignal, name, e_void_int);
    if (name == "DisableNext")
        return EnsureSignal(mDisableNextSignal, name, e_void_int);
    if (name == "HideSeeAll")
        return EnsureSignal(mHideSeeAllSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SimpleFilledComponent::RegisterSlotImpl(const std::string& name)
{
    // A slot can be called after the list is gone, so the stored functions hold this weak pointer
    // and do nothing once it is null.
    const juce::Component::SafePointer<SimpleFilledComponent> self(this);
    const auto guarded = [self, name](const std::function<void(SimpleFilledComponent&)>& body)
    {
        DeclarativeUI::GuardCallback(name.c_str(),
                                     [&]
                                     {
                                         if (self != nullptr)
                                             body(*self);
                                     });
    };
    // The three helpers capture by reference because they run only inside this method. The
    // functions they register live on, so those hold copies of guarded and body; a reference there
    // would dangle.
    const auto voidSlot = [&](std::function<void(SimpleFilledComponent&)> body)
    {
        RegisterSlot(name, e_void_void, std::function<void()>([guarded, body] { guarded(body); }));
        return true;
    };
    const auto intSlot = [&](std::function<void(SimpleFilledComponent&, int)> body)
    {
        RegisterSlot(
            name, e_void_int,
            std::function<void(int)>([guarded, body](int value)
                                     { guarded([&](SimpleFilledComponent& l) { body(l, value); }); }));
        return true;
    };
    const auto textSlot = [&](std::function<void(SimpleFilledComponent&, const std::string&)> body)
    {
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [guarded, body](const std::string& text)
                         { guarded([&](SimpleFilledComponent& l) { body(l, text); }); }));
        return true;
    };
    if (name == "FillWithNames")
        return textSlot(
            [](SimpleFilledComponent& l, const std::string& text)
            {
                const std::vector<std::string> names = SplitNames(text);
                // The items must exist first, because SetSelectedItems matches names against the
                // button texts. "A,B" gives two items that are both switched on.
                l.SetItems(names, {.clear = true});
                l.SetSelectedItems(names, false);
            });
    // Shares its name with a signal. Passing false keeps the slot from sending that signal again,
    // so two lists connected to each other don't go round in circles.
    if (name == "SelectedNames")
        return textSlot([](SimpleFilledComponent& l, const std::string& text)
                        { l.SetSelectedItems(SplitNames(text), false); });
    if (name == "ClearSelection")
        return voidSlot([](SimpleFilledComponent& l) { l.ClearSelection(false); });
    if (name == "ClearSelectionAndRefilter")
        return voidSlot([](SimpleFilledComponent& l) { l.ClearSelection(true); });
    if (name == "SetTextColorActive")
        return textSlot([](SimpleFilledComponent& l, const std::string& text)
                        { l.SetTextColourActive(text); });
    if (name == "ScrollPrevious")
        return voidSlot([](SimpleFilledComponent& l) { l.ScrollPrevious(); });
    if (name == "ScrollNext")
        return voidSlot([](SimpleFilledComponent& l) { l.ScrollNext(); });
    if (name == "ShowAll")
        return intSlot([](SimpleFilledComponent& l, int show) { l.ShowAll(show); });
    // The number sent with the call is ignored; it is there so that signals carrying an int can be
    // connected.
    if (name == "FocusFirstButton")
        return intSlot([](SimpleFilledComponent& l, int) { l.FocusFirstOrLastItem(true); });
    if (name == "GrabKeyboardFocus")
        return intSlot([](SimpleFilledComponent& l, int) { l.GrabKeyboardFocus(); });
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
