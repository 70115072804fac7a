/*
 * Shows lists of preset filters as clickable buttons, with variants for an editable last item, for
 * icons, for types that carry a panel of subtypes, and for tiles with an image. With a controller
 * attached, item names and selection come from it; without one, the base class keeps them. The
 * icon, type and image variants dress a button in ConfigureItem and place its parts in LayoutItem.
 * Panels and images sit in maps keyed by button, so a button reused for another name first drops
 * what it had. Controller and signal calls can end up deleting the view, so several methods hold a
 * SafePointer and check it before they touch members again.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A plain decimal integer: leading white space, an optional sign, digits.
int32_t PlainEditWidth(std::string_view text)
{
    // Parsing stops at the first character that does not fit, so "120px" gives 120, and text
    // without digits gives 0.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    // The sign is consumed only here, so a second sign ends the number: "--5" gives 0.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // The clamp is applied at each digit, not at the end. The value before it is at most INT32_MAX
    // * 10 + 9, which int64_t holds, so a digit string of any length ends at INT32_MAX instead of
    // overflowing.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    // The magnitude is at most INT32_MAX, so its negation fits an int32_t as well.
    return static_cast<int32_t>(negative ? -value : value);
}

bool IconFileExists(const std::string& path)
{
    // The order matters: juce::File expects an absolute path and asserts in debug builds on a
    // relative one, so the path is tested before a File is made from it.
    return !path.empty() && juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
}

// Both help texts begin with a colon because they are endings, meant to follow an item's title.
constexpr const char* kTypeHelp = ": type. Use Tab to navigate through types, arrow keys to navigate through "
                                  "subtypes, Enter to select a filter or Escape to end filter browsing.";
constexpr const char* kSubtypeHelp = ": subtype. Use Tab to navigate through types, arrow keys to navigate "
                                     "through subtypes, Enter to select a filter or Escape to end filter "
                                     "browsing.";

// The subtype lists flow their chips, with room around them.
SmartFilledComponentStyle SubtypeStyleOf(const SmartFilledComponentStyle& style)
{
    // Works on a copy, so the view's own style keeps its row count and sizes. The padding of 6 and
    // height of 40 are base values: SmartFilledTypes::ConfigureItem overwrites both with values
    // fitted to the text size before it builds a list.
    SmartFilledComponentStyle subtypes = style;
    subtypes.elemByRow = 0;
    subtypes.padding = 6;
    subtypes.itemHeight = 40;
    subtypes.elementResize = false;
    subtypes.displayTitleOutOfElement = false;
    subtypes.bottomPadding = false;
    return subtypes;
}

// A tile's image, dimmed as its tile's label while disabled.
class TileImage final : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void paint(juce::Graphics& g) override
    {
        // The overlay has to come after the base painting, or the image would cover it.
        SmartComponent::paint(g);
        PaintDisabledOverlay(g);
    }
};

void FocusComponent(juce::Component& component)
{
    // JUCE gives keyboard focus only to a component that wants it, and grabKeyboardFocus expects
    // one that is on screen. A hidden component is therefore just prepared for focus and does not
    // take it.
    component.setWantsKeyboardFocus(true);
    if (component.isShowing())
        component.grabKeyboardFocus();
}

} // namespace

// ---- SmartFilledComponent ----

SmartFilledComponent::SmartFilledComponent(const std::string& name, const SmartFilledComponentStyle& style)
    : SimpleFilledComponent(name, style)
{
}

SmartFilledComponent* SmartFilledComponent::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    return new SmartFilledComponent(name, SmartFilledComponentStyle(node, shared));
}

void SmartFilledComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SimpleFilledComponent::InitAfterAllGUILoaded(shared);
    // Selecting the default and sending the signals below run listeners, which may delete this
    // view. Each later use of a member is guarded by this pointer.
    const juce::Component::SafePointer<SmartFilledComponent> self(this);
    if (!mStyle.defaultSelected.empty())
    {
        // The default is one name even when it holds a comma.
        if (mController != nullptr)
            mController->SetSelectedItems({mStyle.defaultSelected}, true);
        if (self != nullptr && mSelectedNamesSignal != nullptr)
        {
            // The selection is read back rather than sent as the default name, so the signal
            // carries what is really selected. With a controller the names come from a sorted set:
            // "Lead" and "Bass" are sent as "Bass,Lead".
            const std::vector<std::string> selected = GetSelectedItems();
            (*mSelectedNamesSignal)(stlutils::join(selected.begin(), selected.end(), ","));
        }
    }
    if (self == nullptr)
        return;
    UpdateChildrenBounds();
    // Permanent items do not count as content: with two permanent items and an mCount of 2 the
    // signal gets 1, with an mCount of 3 it gets 0.
    if (mIsEmptySignal != nullptr)
        (*mIsEmptySignal)(mCount == static_cast<size_t>(mPermanentItemCount) ? 1 : 0);
}

std::vector<std::string> SmartFilledComponent::GetSelectedItems() const
{
    if (mController == nullptr)
        return SimpleFilledComponent::GetSelectedItems();
    // The controller keeps a set, so the names come back sorted and without duplicates, not in the
    // order they were selected.
    const std::set<std::string>& selection = mController->GetSelection();
    return {selection.begin(), selection.end()};
}

std::vector<std::string> SmartFilledComponent::GetItemNames() const
{
    if (mController == nullptr)
        return SimpleFilledComponent::GetItemNames();
    return mController->GetItems();
}

bool SmartFilledComponent::IsItemAvailable(const std::string& name) const
{
    // Without a controller nothing limits the items, so each name counts as available.
    return mController == nullptr || mController->GetAvailable().count(name) != 0;
}

bool SmartFilledComponent::IsItemSelected(const std::string& name) const
{
    if (mController == nullptr)
        return SimpleFilledComponent::IsItemSelected(name);
    return mController->GetSelection().count(name) != 0;
}

void SmartFilledComponent::AddItem(const std::string& name)
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::AddItem(name);
        return;
    }
    // The controller alone takes the new name here; the base class is not told, so the name is not
    // entered twice.
    mController->AddItem(name);
}

void SmartFilledComponent::OnItemClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent& e)
{
    if (mStyle.previewPanel)
    {
        // A preview list shows the item's information and keeps its selection.
        if (mController != nullptr)
            ShowItemInfo(item);
        return;
    }
    // Both the controller call and the base class's click handling can lead to this view's
    // deletion, hence the check after each of them.
    const juce::Component::SafePointer<SmartFilledComponent> self(this);
    // The controller gets the closeOnClick setting before the base class handles the click, so it
    // is in force by the time the selection changes.
    if (mController != nullptr)
        mController->UpdateMultipleSelection(mStyle.closeOnClick);
    if (self == nullptr)
        return;
    SimpleFilledComponent::OnItemClicked(item, e);
    if (self == nullptr || !mFocusResultsOnClick || mController == nullptr)
        return;
    // Focus moves on to the component named "PRL Body" inside the browser's view. If the browser,
    // its view or that component is missing, focus stays where it is.
    PresetBrowserController* browser = mController->GetBrowserController();
    juce::Component* view = browser != nullptr ? browser->GetBrowserComponent() : nullptr;
    if (view == nullptr)
        return;
    if (juce::Component* body = FindDescendantNamed(*view, "PRL Body"))
        body->grabKeyboardFocus();
}

// Finds where the clicked button stands in its row and passes that to the controller along with
// the item. The place is also returned, so a caller can use it without computing it again.
SmartFilledComponent::ItemRowPlace SmartFilledComponent::ShowItemInfo(DeclarativeUI::SmartComponent* item)
{
    ItemRowPlace place;
    place.size = mStyle.elementResize ? 100.0f : 10.0f * mScale;
    const auto* clicked = dynamic_cast<const EditableButton*>(item);
    const std::string shown = clicked != nullptr ? clicked->GetDisplayedText() : std::string();
    // The button is looked up by its text, not by its address. When two items have the same text
    // the first one decides the index.
    for (size_t i = 0; clicked != nullptr && i < mItems.size(); ++i)
        if (mItems[i]->GetFullText() == shown)
        {
            place.index = static_cast<int32_t>(i);
            break;
        }
    const int32_t n = mElemByRow;
    // A row length of 0 means that items flow freely. There are no fixed row ends then, and the
    // modulo below would divide by zero.
    if (n != 0)
    {
        const int32_t index = place.index;
        if (mFirstVisible == -1 || mShowAll)
        {
            // With the whole list shown, rows are counted from item 0. For three in a row, index 5
            // gives 5 % 3 = 2, so it starts no row, and (5 + 1) % 3 = 0, so it ends one.
            place.startsRow = index == 0 || index % n == 0;
            place.endsRow = (index + 1) % n == 0;
        }
        else
        {
            // With only a window of the list shown, the window is the row. For mFirstVisible 2 and
            // three in a row, index 2 starts it and index 4 ends it, as 4 + 1 = 2 + 3.
            place.startsRow = index == mFirstVisible;
            place.endsRow = index + 1 == mFirstVisible + n;
        }
    }
    if (mController != nullptr && item != nullptr)
        mController->ShowItemInfo(*item, place.startsRow, place.endsRow, place.size);
    return place;
}

void SmartFilledComponent::SelectItem(int32_t state, const std::string& name, bool extend, bool notify)
{
    // The label of the add item is a prompt and not a filter, so it is refused here together with
    // the empty name, before the controller or the base class sees it.
    if (name.empty() || name == GetAddItemLabel())
        return;
    // The controller is told first and notifies its listeners, one of which may delete this view;
    // the base class part runs only if the view is still there.
    const juce::Component::SafePointer<SmartFilledComponent> self(this);
    if (mController != nullptr)
        mController->SelectItem(name, {.keepOthers = extend, .notify = true, .refreshFilters = true});
    if (self != nullptr)
        SimpleFilledComponent::SelectItem(state, name, false, notify);
}

void SmartFilledComponent::SelectItems(const std::vector<std::string>& names, bool extend, bool notify)
{
    // The list starts over unless the names extend it; an empty name is
    // never put into its selection.
    if (mController != nullptr && !extend)
        mController->ClearSelection(false);
    const juce::Component::SafePointer<SmartFilledComponent> self(this);
    // Selecting one name can already delete the view, so the check is made again for each name and
    // not once before the loop.
    for (const std::string& name : names)
        if (self != nullptr)
            SelectItem(1, name, extend, notify);
}

void SmartFilledComponent::ClearSelection(bool refilter)
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::ClearSelection(refilter);
        return;
    }
    mController->ClearSelection(refilter);
}

juce::Colour SmartFilledComponent::GetItemBackgroundColour(size_t index, bool selected) const
{
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number. Items other than the highlighted one keep the base class's colour.
    if (mController == nullptr || mController->GetHighlightedIndex() < 0 ||
        index != static_cast<size_t>(mController->GetHighlightedIndex()))
        return SimpleFilledComponent::GetItemBackgroundColour(index, selected);
    // A style without a hover colour gets white at 40 percent opacity (0x66 is 102 of 255), which
    // lightens whatever lies under it.
    if (mStyle.itemHoverColour.getARGB() == kButtonUnsetArgb)
        return juce::Colour(0x66FFFFFFu);
    return mStyle.itemHoverColour;
}

// ---- EditableSmartFilledComponent ----

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& name,
                                                           const SmartFilledComponentStyle& style,
                                                           int32_t editWidth, juce::Colour editTextColour)
    : SmartFilledComponent(name, style)
{
    mCommandClickEnabled = false;
    mEditWidth = editWidth;
    mEditTextColour = editTextColour;
}

EditableSmartFilledComponent* EditableSmartFilledComponent::Create(const XmlNode* node,
                                                                   const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    // The width is the element's own plain number, never an expression.
    const XmlAttribute* width = XMLUtils::GetAttribute("edit-width", node, nullptr);
    // A missing attribute gives 100, but one that is present without a leading number gives 0. The
    // predefined style is not consulted for the width, only for the text colour below.
    const int32_t editWidth = width != nullptr ? PlainEditWidth(ValueOf(width)) : 100;
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const XmlAttribute* colour = XMLUtils::GetAttribute("edit-text-color", node, style);
    const juce::Colour editTextColour =
        colour != nullptr ? AColour::GetColourFromAttribute(colour, shared) : juce::Colour(0xFFFFFFFFu);
    return new EditableSmartFilledComponent(name, SmartFilledComponentStyle(node, shared), editWidth,
                                            editTextColour);
}

void EditableSmartFilledComponent::onSmartComponentStateChanged(DeclarativeUI::SmartComponent* c)
{
    // The work is done in OnItemToggled, and the guard wraps the whole of it under the callback's
    // name.
    DeclarativeUI::GuardCallback("EditableSmartFilledComponent::onSmartComponentStateChanged",
                                 [&] { OnItemToggled(c); });
}

void EditableSmartFilledComponent::OnItemToggled(DeclarativeUI::SmartComponent* component)
{
    auto* item = dynamic_cast<EditableButton*>(component);
    // Only the last button in use is the editable one; toggles of the others are ignored, as are
    // those that arrive while mUpdatingItem is set. mCount is tested for 0 first, since mCount - 1
    // would wrap around and index far outside mItems.
    if (item == nullptr || mUpdatingItem || mCount == 0 || item != mItems[mCount - 1].get())
        return;
    // Toggled on means that editing starts: the button widens to make room for typing and the
    // layout is redone around it. Toggled off, below, means that editing has ended and the text
    // decides what happens.
    if (item->GetToggleState())
    {
        item->SetWidth(mEditWidth);
        item->SetTextColour(mEditTextColour);
        UpdateLayout();
        return;
    }
    const std::string text = item->GetFullText();
    const std::string label = GetAddItemLabel();
    // Nothing was typed, so the button only shrinks back to a square as wide as it is high.
    if (text == label)
        item->SetWidth(item->getHeight());
    else if (text.empty())
    {
        // The text was erased. The label is put back, as the later comparison with GetAddItemLabel
        // and the refusal in SelectItem rely on it.
        item->SetText(label);
        item->SetWidth(item->getHeight());
    }
    else
    {
        // Adding the item can rebuild or delete this view, so members are used again only after
        // the check. The text was copied out of the button beforehand, so it stays valid through
        // the call.
        const juce::Component::SafePointer<EditableSmartFilledComponent> self(this);
        AddItem(text);
        if (self == nullptr)
            return;
        // State 1 is the one SelectItems also passes for a selected name, so the new item is
        // remembered as selected.
        if (mRememberStates)
            mNameStates.push_back({text, 1});
    }
    UpdateLayout();
}

// ---- SmartFilledIcon ----

SmartFilledIcon* SmartFilledIcon::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    return new SmartFilledIcon(name, SmartFilledComponentStyle(node, shared));
}

// Gives the button the proportions of its picture at the height it already has. A button whose
// path names no existing file keeps its bounds.
void SmartFilledIcon::LayoutItem(size_t index)
{
    EditableButton& item = ButtonAt(index);
    if (!IconFileExists(item.GetImagePath()))
        return;
    const juce::Image& image = item.GetImage("bg-image");
    // Stays 0 when the file exists but yields no usable image, so the button then takes up no
    // width.
    int width = 0;
    if (image.isValid() && image.getHeight() > 0)
    {
        // The cast makes the whole product floating point, so no fraction is lost before rounding.
        // An image 200 by 100 in a button 40 high gives 200 * 40 / 100 = 80.
        const double exact = static_cast<double>(image.getWidth()) * item.getHeight() / image.getHeight();
        width = std::max(0, static_cast<int>(std::nearbyint(exact)));
    }
    item.setBounds(item.getX(), item.getY(), width, item.getHeight());
}

void SmartFilledIcon::ConfigureItem(EditableButton* item, const std::string& name, bool, bool)
{
    // In this variant the item's name is the path of its picture. An unchanged path returns early,
    // which saves setting the image again on each listing.
    if (item == nullptr || name == item->GetImagePath())
        return;
    if (!IconFileExists(name))
    {
        item->SetImagePath("bg-image", "NO_IMAGE", false);
        return;
    }
    item->SetImagePath("bg-image", name, false);
    // LayoutItem works by index, so the button is searched by address. The width depends on the
    // new image and has to be set again at once; a button not yet in mItems is left as it is.
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == item)
            LayoutItem(i);
}

// ---- SmartFilledTypes ----

SmartFilledTypes::SmartFilledTypes(const std::string& name, const SmartFilledComponentStyle& style)
    : SmartFilledComponent(name, style), mSubtypeStyle(SubtypeStyleOf(style))
{
    // Keys are handled in this class's own keyPressed, where Tab walks the types and the arrows go
    // to the subtypes.
    mKeyboardNavigation = false;
    mFocusResultsOnClick = true;
    mCurrentHelp = kTypeHelp;
}

SmartFilledTypes::~SmartFilledTypes()
{
    // The subtypes controller holds pointers to the lists. They are taken back here, while the
    // groups still exist, so that none is left pointing at a destroyed list.
    for (auto& [item, group] : mGroups)
        ReleaseGroup(group);
}

SmartFilledTypes* SmartFilledTypes::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    return new SmartFilledTypes(name, SmartFilledComponentStyle(node, shared));
}

// Must run before a group is erased from mGroups, because it needs the list alive. A list that was
// never attached has no controller and is passed over.
void SmartFilledTypes::ReleaseGroup(SubtypeGroup& group)
{
    // The subtypes list forgets a view that goes.
    if (group.list != nullptr)
        if (SmartFilledController* subtypes = group.list->GetController())
            subtypes->RemoveComponent(group.list);
}

SmartFilledComponent* SmartFilledTypes::GetSubtypeList(const EditableButton* item) const
{
    const auto found = mGroups.find(item);
    return found != mGroups.end() ? found->second.list : nullptr;
}

ZoomableComponent* SmartFilledTypes::GetSubtypePanel(const EditableButton* item) const
{
    const auto found = mGroups.find(item);
    return found != mGroups.end() ? found->second.panel.get() : nullptr;
}

// Finds the subtype view through the controller by the type's name, not through mGroups. The
// result is null without a controller or browser and for an index outside the list, so callers
// have to test it.
FilterListView* SmartFilledTypes::GroupViewAt(int32_t index) const
{
    // mItems can hold more buttons than the list uses, because spare ones are hidden and kept. The
    // smaller of the two counts is therefore the limit, here and in the loops below.
    if (mController == nullptr || mController->GetBrowserController() == nullptr || index < 0 ||
        static_cast<size_t>(index) >= std::min(mCount, mItems.size()))
        return nullptr;
    return mController->GetBrowserController()->FilterLists().Subtypes().GetTypeGroupView(
        mItems[static_cast<size_t>(index)]->GetFullText());
}

void SmartFilledTypes::EnsureItemCount(size_t count)
{
    SmartFilledComponent::EnsureItemCount(count);
    // Buttons past the list hide, and their panels with them.
    for (size_t i = count; i < mItems.size(); ++i)
        if (ZoomableComponent* panel = GetSubtypePanel(mItems[i].get()))
            panel->setVisible(false);
}

void SmartFilledTypes::ConfigureItem(EditableButton* item, const std::string& name, bool, bool available)
{
    if (item == nullptr)
        return;
    DeclarativeUI::SmartComponent* title = GetItemTitle(item);
    if (title == nullptr)
        return;
    // The panel's name contains the type's name, and this is how the code below tells which type a
    // panel was built for.
    const juce::String panelName = getName() + " subtypes filter zoomable " + juce::String(name);
    const juce::String listName = getName() + " subtypes filter " + juce::String(name);
    // There are three outcomes: the button's own panel is kept when the type is the same, replaced
    // when the type differs, and built anew when there is none.
    auto found = mGroups.find(item);
    // A button that shows another type drops the former type's panel.
    if (found != mGroups.end() && found->second.panel->getName() != panelName)
    {
        ReleaseGroup(found->second);
        mGroups.erase(found);
        found = mGroups.end();
    }
    // One panel a type: another button's, left from a listing that showed
    // the type there, goes; else taking the type's list over would empty
    // that panel, which a later listing may show again.
    for (auto other = mGroups.begin(); other != mGroups.end();)
    {
        if (other->first == item || other->second.panel->getName() != panelName)
        {
            ++other;
            continue;
        }
        ReleaseGroup(other->second);
        // erase returns the next element, which is why the loop header has no increment; advancing
        // an erased iterator would be invalid.
        other = mGroups.erase(other);
    }
    if (found == mGroups.end())
    {
        // The chips keep their proportions (40 high for a 29-pixel text) at
        // the view's own text size, as its type items.
        const float text = GetTextPart().GetFontSize();
        const float partText = 29.0f * mScale;
        // The ratio never exceeds 1, so large text does not enlarge the chips. At mScale 1 and a
        // text size of 14.5 it is 14.5 / 29 = 0.5, giving chips 20 high with a padding of 3; a
        // text size of 0 or less counts as 1.
        const float ratio = text > 0.0f && text < partText ? text / partText : 1.0f;
        SmartFilledComponentStyle style = mSubtypeStyle;
        style.itemHeight = std::max(1, static_cast<int32_t>(std::lround(40.0f * ratio)));
        style.padding = static_cast<int32_t>(std::lround(6.0f * ratio));
        auto* list = new SmartFilledComponent(listName.toStdString(), style);
        list->setLookAndFeel(&getLookAndFeel());
        list->SetTextColour(GetTextColour());
        list->SetFont(item->GetTextPart().GetFont(), false);
        list->GetTextPart().SetFontSize(partText * ratio);
        list->GetTextPart().SetJustification(juce::Justification::centred);
        list->setBounds(0, 0, 200, 100);
        const float border = GetBorderEnabled() ? GetBorder().GetThickness() : 0.0f;
        // A view with its border switched off counts as thickness 0, so its subtype lists have
        // none either. With a border, the thickness is kept at 0.1 or more.
        list->SetBorderEnabled(border > 0.0f);
        if (border > 0.0f)
            list->GetBorder().SetThickness(std::max(border, 0.1f));
        list->SetBuilt();
        // Tab is left to the types view around the list, whose keyPressed uses it to step from
        // type to type.
        list->SetConsumeTab(false);
        list->SetAccessibilityTitleEnd(kSubtypeHelp);
        list->SetFocusResultsOnClick(true);
        auto panel = std::make_unique<ZoomableComponent>(panelName.toStdString(), listName.toStdString(),
                                                         true, false, true, true);
        // These bounds are a first estimate. PlacePanel sets the final ones when the item is laid
        // out, once the chips' lines are known.
        panel->setBounds(title->getX(), item->getY() + item->getHeight() / 2,
                         std::max(item->getWidth() - 65, 0),
                         std::max(static_cast<int>(mScale * static_cast<float>(mStyle.itemHeight) -
                                                   2.0f * static_cast<float>(title->getHeight())),
                                  0));
        panel->addAndMakeVisible(list);
        panel->RegisterChild(list);
        panel->UpdateAfterChildrenLoading();
        addAndMakeVisible(*panel);
        // The map takes over the panel, while the list is kept beside it as a plain pointer.
        // Erasing the entry destroys the panel, so the list must not be used through the group
        // after that.
        found = mGroups.emplace(item, SubtypeGroup{std::move(panel), list}).first;
    }
    SubtypeGroup& group = found->second;
    if (mController != nullptr && mController->GetBrowserController() != nullptr)
    {
        // Runs for kept panels as well as for new ones, so the chips follow the current subtypes
        // on each pass. The list is attached and made the type's view before it is filled, and
        // clear removes the chips of the previous listing.
        FilterSubtypesController& subtypes = mController->GetBrowserController()->FilterLists().Subtypes();
        group.list->AttachController(&subtypes);
        subtypes.ReplaceTypeGroup(name, group.list);
        group.list->SetItems(subtypes.GetSubtypesOfType(name), {.clear = true});
    }
    group.list->setVisible(available);
    // The panel is a child of the view and not of the button, so it does not hide along with the
    // button by itself.
    group.panel->setVisible(available && item->isVisible());
}

int SmartFilledTypes::ItemHeight() const
{
    // The height of a tile that has not grown. UpdateLayout measures growth against it, so
    // PlacePanel and UpdateLayout must both use this same truncated value.
    return static_cast<int>(static_cast<float>(mStyle.itemHeight) * mScale);
}

void SmartFilledTypes::PlacePanel(EditableButton& item, const DeclarativeUI::SmartComponent& title,
                                  SubtypeGroup& group) const
{
    // The panel stays within the view (the wide panel is for a page of
    // type tiles; a narrow column clips it).
    const int wanted = static_cast<int>(static_cast<float>(mSubtypePanelWidth) * mScale);
    // At mScale 1 in a view 300 wide with its title at x 10, a wanted width of 400 is cut to 290.
    // A title beyond the right edge gives 0, not a negative width.
    const int width = std::max(std::min(wanted, getWidth() - title.getX()), 0);
    // What remains of the tile after twice the title's height: an item height of 120 and a title
    // 20 high leave 80.
    const int height = std::max(static_cast<int>(mScale * static_cast<float>(mStyle.itemHeight) -
                                                 2.0f * static_cast<float>(title.getHeight())),
                                0);
    group.panel->setBounds(title.getX(), item.getY() + ItemHeight() / 2, width, height);
    group.list->setBounds(0, 0, std::max(width - 15, 0), height);
    // The chips must be laid out at the list's new width before their positions are read below,
    // since the width decides where they wrap.
    group.list->UpdateChildrenBounds();
    if (group.list->GetBorderEnabled())
        group.list->GetBorder().SetThickness(2.0f * mScale);
    group.list->SetCornerSize(10.0f * mScale);
    // Subtypes that wrap onto more lines grow their tile by those lines, so
    // that every chip shows and the panel has nothing of its own to scroll:
    // the wheel over it moves the types.
    int lowestLine = 0;
    if (group.list->isVisible())
        for (size_t i = 0; i < std::min(group.list->GetCount(), group.list->GetItemButtons().size()); ++i)
            if (const EditableButton& chip = *group.list->GetItemButtons()[i]; chip.isVisible())
                lowestLine = std::max(lowestLine, chip.getY());
    // With the 120 high tile and 80 high panel from above, a lowest chip at y 46 makes the panel
    // 126 and the tile 166. The panel is also never lower than the list, whose height is read
    // after its own layout.
    group.panel->setSize(width, std::max(height + lowestLine, group.list->getHeight()));
    item.setSize(item.getWidth(), ItemHeight() + lowestLine);
    group.panel->UpdateChildrenBounds();
}

void SmartFilledTypes::UpdateLayout()
{
    // The base layout comes first: it sets the tiles out afresh, so the shifts below start from
    // unshifted positions and do not add up from one layout to the next.
    SmartFilledComponent::UpdateLayout();
    // A grown tile moves the tiles under it down, and the view grows by
    // what they moved.
    const juce::ScopedValueSetter<bool> layingOut(mLayingOut, true);
    int shift = 0;
    for (size_t i = 0; i < std::min(mCount, mItems.size()); ++i)
    {
        EditableButton& item = *mItems[i];
        if (!item.isVisible())
            continue;
        if (shift != 0)
        {
            // The title and the panel have positions of their own in the view, so they are moved
            // by the same amount as their tile. Either may be missing.
            for (juce::Component* moved :
                 {static_cast<juce::Component*>(&item), static_cast<juce::Component*>(GetItemTitle(&item)),
                  static_cast<juce::Component*>(GetSubtypePanel(&item))})
                if (moved != nullptr)
                    moved->setTopLeftPosition(moved->getX(), moved->getY() + shift);
        }
        // Added after the tile has been moved, so a tile's growth affects only those after it.
        // With a normal height of 120 and tiles of 166, 120 and 140, the shifts are 0, 46 and 46,
        // and the view grows by 66, which includes the last tile's own growth.
        shift += std::max(item.getHeight() - ItemHeight(), 0);
    }
    if (shift > 0)
        setSize(getWidth(), getHeight() + shift);
}

void SmartFilledTypes::LayoutItem(size_t index)
{
    // The panel is placed from the bounds of the button and its title, so the base class has to
    // set those first.
    SmartFilledComponent::LayoutItem(index);
    EditableButton& item = ButtonAt(index);
    DeclarativeUI::SmartComponent* title = GetItemTitle(&item);
    const auto found = mGroups.find(&item);
    if (title == nullptr || found == mGroups.end())
        return;
    PlacePanel(item, *title, found->second);
}

bool SmartFilledTypes::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const juce::ModifierKeys mods = key.getModifiers();
    if (code == juce::KeyPress::tabKey && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown())
    {
        // A step past either end is dropped and the current type is focused again: on the last of
        // three types, index 2, Tab proposes 3 and stays at 2. The key counts as handled even
        // then, so Tab does not carry focus out of the list.
        const int32_t candidate = mCurrentTypeIndex + (mods.isShiftDown() ? -1 : 1);
        if (candidate >= 0 && static_cast<size_t>(candidate) < std::min(mCount, mItems.size()))
            mCurrentTypeIndex = candidate;
        // A negative index turns into a huge size_t here and fails the comparison, so the one test
        // covers both ends.
        if (static_cast<size_t>(mCurrentTypeIndex) < std::min(mCount, mItems.size()))
            FocusComponent(*mItems[static_cast<size_t>(mCurrentTypeIndex)]);
        return true;
    }
    const bool plain =
        !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    const bool back = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
    const bool forth = code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
    if ((back || forth) && plain)
    {
        // Down and right pass true, up and left pass false, which picks the end of the subtype
        // list where focus enters. A type without such a view changes nothing, yet the key is
        // still consumed.
        if (auto* subtypes = dynamic_cast<SimpleFilledComponent*>(GroupViewAt(mCurrentTypeIndex)))
            subtypes->FocusFirstOrLastItem(forth);
        return true;
    }
    return SmartFilledComponent::keyPressed(key);
}

void SmartFilledTypes::OnItemFocusGained(DeclarativeUI::SmartComponent* item)
{
    // Keeps the index in step with focus gained by other means than Tab, such as a click, so the
    // next Tab or arrow key starts from the item the user is on.
    for (size_t i = 0; i < std::min(mCount, mItems.size()); ++i)
        if (mItems[i].get() == item)
            mCurrentTypeIndex = static_cast<int32_t>(i);
    SmartFilledComponent::OnItemFocusGained(item);
}

void SmartFilledTypes::SetHighlightedIndex(size_t index)
{
    // Both values are read before the base class call, which replaces them with the new highlight.
    const bool had = mHasHighlight;
    const size_t previous = mHighlightedIndex;
    SmartFilledComponent::SetHighlightedIndex(index);
    // The type's title shows the hover look while its item is highlighted.
    const auto hover = [this](size_t i, bool on)
    {
        // The previous index can lie beyond a list that has become shorter since, so it is checked
        // like the new one.
        if (i >= std::min(mCount, mItems.size()))
            return;
        DeclarativeUI::SmartComponent* title = GetItemTitle(mItems[i].get());
        if (title == nullptr)
            return;
        title->SetSimulatedHover(on);
        title->repaint();
        // The made-up mouse events run the title's own enter and exit handling, so anything it
        // does on a real hover happens here too.
        if (on)
            title->mouseEnter(title->MakeSyntheticMouseEvent());
        else
            title->mouseExit(title->MakeSyntheticMouseEvent());
        if (FilterListView* subtypes = GroupViewAt(static_cast<int32_t>(i)))
            subtypes->ClearHighlight();
    };
    hover(index, true);
    // Highlighting the same item again must not switch its hover look off, hence the comparison.
    if (had && previous != index)
        hover(previous, false);
}

// ---- SmartFilledWithImage ----

SmartFilledWithImage::SmartFilledWithImage(const std::string& name, const SmartFilledComponentStyle& style,
                                           int32_t horizontalPadding, int32_t topPadding, int32_t corner)
    : SmartFilledComponent(name, style), mImageHorizontalPadding(horizontalPadding),
      mImageTopPadding(topPadding), mImageCorner(corner)
{
    mKeyboardNavigation = false;
    mCurrentHelp = kTabAccessibilityTitleEnd;
    mFocusResultsOnClick = true;
}

SmartFilledWithImage::~SmartFilledWithImage() = default;

// Returns horizontal padding, top padding and corner in that order, and Create hands them to the
// constructor by position. Values may be expressions with constants, unlike the plain edit-width;
// an attribute found nowhere gives 15, 15 and 0.
std::array<int32_t, 3> SmartFilledWithImage::ReadImageAttributes(const XmlNode* node,
                                                                 DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    const auto number = [&](std::string_view key, int32_t fallback)
    {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(key, node, style);
        if (attribute == nullptr)
            return fallback;
        const double value = XMLUtils::EvaluateWithConstants(shared, ValueOf(attribute));
        return XMLUtils::detail::CheckedConvert<int32_t>(value, INT32_MAX, key, {});
    };
    return {number("image-horizontal-padding", 15), number("image-top-padding", 15),
            number("image-corner", 0)};
}

SmartFilledWithImage* SmartFilledWithImage::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const std::array<int32_t, 3> image = ReadImageAttributes(node, shared);
    return new SmartFilledWithImage(name, SmartFilledComponentStyle(node, shared), image[0], image[1],
                                    image[2]);
}

DeclarativeUI::SmartComponent* SmartFilledWithImage::GetItemImage(const EditableButton* item) const
{
    const auto found = mImages.find(item);
    return found != mImages.end() ? found->second.get() : nullptr;
}

void SmartFilledWithImage::PlaceImage(const EditableButton& item, DeclarativeUI::SmartComponent& image) const
{
    // The image is a square, set by the tile's width alone. A tile 200 wide with a padding of 15
    // at mScale 1 gets an image of 200 - 2 * 15 = 170, and a tile narrower than its padding gets
    // size 0.
    const float inset = static_cast<float>(mImageHorizontalPadding) * mScale;
    const int side = static_cast<int>(static_cast<float>(item.getWidth()) - 2.0f * inset);
    // The image is a child of the view, beside the tile and not inside it, so the tile's own
    // position is added.
    image.setBounds(
        static_cast<int>(static_cast<float>(item.getX()) + inset),
        static_cast<int>(static_cast<float>(item.getY()) + static_cast<float>(mImageTopPadding) * mScale),
        std::max(side, 0), std::max(side, 0));
}

void SmartFilledWithImage::PlaceLabel(EditableButton& item) const
{
    // The label takes the band below the image.
    const float inset = static_cast<float>(mImageHorizontalPadding) * mScale;
    const float side = std::max(static_cast<float>(item.getWidth()) - 2.0f * inset, 0.0f);
    // Must match the square computed in PlaceImage. With the same 200 wide tile the image ends at
    // 15 + 170 = 185, so a tile 220 high leaves a label band of 35. These values are relative to
    // the tile, so its position is not added.
    const float top = static_cast<float>(mImageTopPadding) * mScale + side;
    const float height = static_cast<float>(item.getHeight());
    // A tile too low for its image puts the label at its bottom edge with height 0, so neither
    // value leaves the tile.
    item.SetTextY(std::min(top, height));
    item.SetTextHeight(std::max(height - top, 0.0f));
}

void SmartFilledWithImage::ConfigureItem(EditableButton* item, const std::string& name, bool, bool available)
{
    if (item == nullptr)
        return;
    item->GetTextPart().SetLayoutMode(TextDrawable::kMultiLine);
    PlaceLabel(*item);
    // The image carries the item's name, which lets a reused tile notice that its image was made
    // for another item.
    const juce::String imageName = getName() + " image " + juce::String(name);
    auto found = mImages.find(item);
    // A tile reused for another item drops its former image.
    if (found != mImages.end() && found->second->getName() != imageName)
    {
        mImages.erase(found);
        found = mImages.end();
    }
    const std::string path = mController != nullptr ? mController->GetItemImagePath(name) : std::string();
    if (path.empty())
        return;
    if (found == mImages.end())
    {
        std::unique_ptr<DeclarativeUI::SmartComponent> image =
            std::make_unique<TileImage>(imageName.toStdString());
        // The image lies over the tile, so it lets the mouse through; otherwise clicks on the
        // picture would not reach the tile.
        image->setInterceptsMouseClicks(false, false);
        image->setLookAndFeel(&getLookAndFeel());
        // The overlay takes the colour of the tile's disabled label, so picture and text dim
        // alike.
        image->SetDisabledOverlayColour(item->GetDisableDrawable().GetTextColour());
        image->setEnabled(item->isEnabled());
        if (mImageCorner > 0)
        {
            image->SetCornerSize(static_cast<float>(mImageCorner) * mScale);
            image->SetBackgroundImageLayout(0.0f, 0.0f, true);
        }
        PlaceImage(*item, *image);
        addAndMakeVisible(*image);
        found = mImages.emplace(item, std::move(image)).first;
    }
    // The path is set on each pass, not just for a new image, because the controller may give
    // another path for the same name.
    found->second->SetImagePath("bg-image", path, false);
    found->second->setVisible(available);
    found->second->repaint();
}

// Image and label both depend on the tile's size, so they are placed again together; a tile
// without an image still gets its label band.
void SmartFilledWithImage::LayoutItem(size_t index)
{
    EditableButton& item = ButtonAt(index);
    if (DeclarativeUI::SmartComponent* image = GetItemImage(&item))
        PlaceImage(item, *image);
    PlaceLabel(item);
}

} // namespace Brenvik::JuceBrenvikLib
