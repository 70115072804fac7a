/*
 * Draws the user's tags as rows and turns clicks, arrow keys, the rename menu and dropped presets
 * into changes of the current tag, the preset database and the tag files. The tags controller
 * holds the entries, the current tag and the edit mode; UpdateItems copies the entries into rows,
 * UpdateChildrenBounds hands each visible row the state it draws from, and UpdateItemsSelection
 * lights the rows and the liked presets' button. Row i stands for entry i, and index -1 for that
 * button, which lies outside the rows and is looked up in InitAfterAllGUILoaded, where the rows
 * are first built. Outgoing changes reach the declarative UI as named signals.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/TagsListComponent.h"

#include <climits>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GuardedSlot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Searches depth first and returns the first match, so a child's whole subtree is tried before its
// next sibling. The root's own name is not compared; without a match the result is null.
juce::Component* FindNamed(juce::Component& root, const juce::String& name)
{
    for (juce::Component* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (juce::Component* found = FindNamed(*child, name))
            return found;
    }
    return nullptr;
}

// The tag's colour text carries no alpha, so an opaque one is put in front: "30c060" is read as
// "ff30c060".
juce::Colour TagColour(const std::string& text)
{
    return juce::Colour::fromString("ff" + juce::String(text));
}

} // namespace

// ---- Row ----

TagDetailComponent::TagDetailComponent(const std::string& componentName, const TagEntry& entry)
    : Button(componentName, true), name(entry.name), displayName(entry.display_name), colour(entry.color),
      shown(entry.shown)
{
    // The row holds copies of the entry's fields and does not follow the controller's list by
    // itself: OnItemClicked updates shown by hand, other changes need UpdateItems(true).
    SetText(displayName);
    SetAccessibilityTexts(displayName, "Opens the " + displayName + " preset tag", {}, false);
}

void TagDetailComponent::DrawBackground(juce::Graphics& g)
{
    Button::DrawBackground(g);
    const float h = static_cast<float>(getHeight());
    const float w = static_cast<float>(getWidth());
    // The dot's size and its top edge are both a third of the height, in whole pixels: a row 20
    // high gets a dot 6 wide starting at y 6.
    const int third = getHeight() / 3;
    const juce::Colour tag = TagColour(colour);
    g.setColour(tag);
    const juce::Rectangle<float> dot(static_cast<float>(iconX), static_cast<float>(third),
                                     static_cast<float>(third), static_cast<float>(third));
    // The outline is drawn half a pixel inside the dot's bounds, so its one-pixel line does not
    // reach beyond the area the filled dot covers.
    if (isCurrent)
        g.fillEllipse(dot);
    else
        g.drawEllipse(dot.reduced(0.5f), 1.0f);
    if (!editMode)
        return;
    // The switch's track lies between 80% and 92% of the width; in a row of 200 by 40 it starts at
    // x 160 and is 24 wide and 18.8 high.
    const juce::Rectangle<float> track(0.8f * w, 0.3f * h, 0.12f * w, 0.47f * h);
    g.setColour(shown ? switchColour : juce::Colour(0xffc4c4c4));
    g.fillRoundedRectangle(track, 0.25f * h);
    // The knob fills the track's height less a margin on both sides and rests a margin away from
    // the end that tells the state. For 200 by 40 and a margin of 5 its diameter is 8.8 and its x
    // is 170.2 when shown, 165 when not.
    const float diameter = 0.47f * h - 2.0f * margin;
    const float x = shown ? 0.8f * w + 0.12f * w - margin - diameter : 0.8f * w + margin;
    g.setColour(juce::Colours::white);
    g.fillEllipse(x, 0.3f * h + margin, diameter, diameter);
}

// ---- List ----

TagsListComponent::TagsListComponent(const std::string& name, PresetBrowserController& controller)
    : UserPresetsViewBase(name), mController(controller), mTags(controller.GetTagsController())
{
    mDrawSeparators = false;
    mSelectTag = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
    mOpenTagsView = std::make_unique<boost::signals2::signal<void()>>();
    mHideEditButton = std::make_unique<boost::signals2::signal<void()>>();
    mSetEditButtonText = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
    mOpenAllSoundsView = std::make_unique<boost::signals2::signal<void()>>();
    mOpenFavoritesView = std::make_unique<boost::signals2::signal<void()>>();
    // The controller refers back to this list as its view from here on, which is why the
    // destructor has to withdraw it. No rows exist yet; they are built in InitAfterAllGUILoaded.
    mTags.SetView(this);
    mTags.UpdateTags();
    // Registration passes plain pointers; the signals stay owned by this list's members, so they
    // have to be created before these calls.
    RegisterSignal("SelectTag", e_void_string, mSelectTag.get());
    RegisterSignal("OpenTagsView", e_void_void, mOpenTagsView.get());
    RegisterSignal("HideEditButton", e_void_void, mHideEditButton.get());
    RegisterSignal("SetEditButtonText", e_void_string, mSetEditButtonText.get());
    RegisterSignal("OpenAllSoundsView", e_void_void, mOpenAllSoundsView.get());
    RegisterSignal("OpenFavoritesView", e_void_void, mOpenFavoritesView.get());
    const auto slot = [this](const char* slotName, std::function<void(TagsListComponent&)> run)
    { DeclarativeUI::RegisterGuardedSlot(*this, slotName, std::move(run)); };
    // An empty name stands for no current tag.
    slot("ExitTagsMode", [](TagsListComponent& list) { list.mTags.SetCurrentTag({}, false); });
    slot("ToggleEditMode",
         [](TagsListComponent& list)
         {
             // The mode is flipped before Reload so that the tags are read again under the new
             // mode. The button's text names what the next press does: "Done" while editing,
             // "Edit" otherwise.
             list.mTags.mEditMode = !list.mTags.mEditMode;
             list.Emit("SetEditButtonText", std::string(list.mTags.mEditMode ? "Done" : "Edit"));
             list.mTags.Reload();
             list.mController.Hardware().UpdateTagsList();
         });
    // The answer is given by a signal or by silence: in edit mode nothing is sent, so the button
    // that ends the mode is not asked to go away.
    slot("ShouldHideEditButton",
         [](TagsListComponent& list)
         {
             if (!list.mTags.mEditMode)
                 list.Emit("HideEditButton");
         });
}

TagsListComponent::~TagsListComponent()
{
    // Another view may have been set since the constructor ran; only this list's own registration
    // is taken back.
    if (mTags.GetView() == this)
        mTags.SetView(nullptr);
    // The pointer turns null when the button is destroyed first. If the button is still there, it
    // must stop notifying a list that is about to go.
    if (mLikedButton != nullptr)
        if (auto* liked = dynamic_cast<DeclarativeUI::SmartComponent*>(mLikedButton.getComponent()))
            liked->RemoveListener(this);
    mSelectTag.reset();
    mOpenTagsView.reset();
    mHideEditButton.reset();
    mSetEditButtonText.reset();
    mOpenAllSoundsView.reset();
    mOpenFavoritesView.reset();
}

TagsListComponent* TagsListComponent::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared,
                                             PresetBrowserController& controller)
{
    // The list is held by a unique_ptr while its attributes are read, so an exception on the way
    // frees it; the released pointer then belongs to the caller.
    auto list = std::make_unique<TagsListComponent>(name, controller);
    list->ReadStyle(node, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    list->mTagIconX = XMLUtils::GetOptionalAttributeWithMax<int32_t>("tag-icon-x", node, style, 0,
                                                                     shared.mNumericConstants, INT32_MAX);
    // Without the attribute the colour keeps JUCE's default, transparent black, and the track of a
    // shown tag would be invisible.
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("switch-color", node, style))
        list->mSwitchColour = AColour::GetColourFromAttribute(colour, shared);
    return list.release();
}

// Sends the signal of the given name, provided the number of arguments fits it: one text for
// "SelectTag" and "SetEditButtonText", none for the others. A call that does not fit compiles but
// sends nothing.
template <typename... Args> void TagsListComponent::Emit(const std::string& signal, Args&&... args)
{
    if (signal == "SelectTag" || signal == "SetEditButtonText")
    {
        auto& target = signal == "SelectTag" ? mSelectTag : mSetEditButtonText;
        // The test has to be made at compile time, because this template is also instantiated
        // without arguments, where calling a signal that takes a string would not compile.
        if constexpr (sizeof...(Args) == 1)
            if (target != nullptr)
                (*target)(std::forward<Args>(args)...);
        return;
    }
    if constexpr (sizeof...(Args) == 0)
    {
        // The last choice takes whatever name was not matched before it, so a further signal
        // without arguments needs its own branch here.
        auto& target = signal == "OpenTagsView"        ? mOpenTagsView
                       : signal == "HideEditButton"    ? mHideEditButton
                       : signal == "OpenAllSoundsView" ? mOpenAllSoundsView
                                                       : mOpenFavoritesView;
        if (target != nullptr)
            (*target)();
    }
}

void TagsListComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // The liked presets' button is not created by this list but found by name in the browser's
    // view, so the whole view has to exist before this runs.
    UserPresetsViewBase::InitAfterAllGUILoaded(shared);
    juce::Component* view = mController.GetBrowserComponent();
    auto* liked = view != nullptr
                      ? dynamic_cast<DeclarativeUI::SmartComponent*>(FindNamed(*view, "Liked Sounds Button"))
                      : nullptr;
    // Stays null when there is no view or no such button; the places that use the button check for
    // that.
    mLikedButton = liked;
    if (liked != nullptr)
    {
        liked->AddListener(this);
        // FocusRow(-1) moves the keyboard focus to this button, which it can only take when it
        // asks for focus.
        liked->setWantsKeyboardFocus(true);
    }
    setVisible(true);
    UpdateItems(true);
}

// With rebuild the rows are made anew from the entries; without it the existing rows stay and only
// take over the current tag, the edit mode and the layout.
void TagsListComponent::UpdateItems(bool rebuild)
{
    if (rebuild)
    {
        // Rows are added in the order of the entries, one for each, since OnItemClicked and
        // IsItemSelected use the same index for both lists.
        ClearItems();
        const std::vector<TagEntry>& entries = mTags.GetEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            AddItem(std::make_unique<TagDetailComponent>(
                getName().toStdString() + "_Item_" + std::to_string(i), entries[i]));
    }
    // A display name means the current tag can be shown: its view is opened first and the name
    // sent after it. A current tag without a display name is dropped in favour of all sounds. With
    // no current tag at all nothing is sent.
    const std::string current = mTags.GetCurrentTagDisplayName();
    if (!current.empty())
    {
        Emit(current == LikedTagName ? "OpenFavoritesView" : "OpenTagsView");
        Emit("SelectTag", current);
    }
    else if (!mTags.GetCurrentTag().empty())
    {
        // The tag shown went away.
        mTags.SetCurrentTag({}, false);
        Emit("OpenAllSoundsView");
    }
    // Comes last because the rows read the current tag here, and the branch above may just have
    // cleared it.
    UpdateChildrenBounds();
}

void TagsListComponent::UpdateChildrenBounds()
{
    UserPresetsViewBase::UpdateChildrenBounds();
    const float scale = GetScale();
    // Height and spacing are scaled and cut to whole pixels one by one. With a height of 20, a
    // spacing of 2 and scale 1, three rows start at 0, 22 and 44 and the list is 64 high, as no
    // gap follows the last row.
    const int rowHeight = static_cast<int>(scale * static_cast<float>(mItemHeight));
    int y = 0;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        auto* row = dynamic_cast<TagDetailComponent*>(mItems[i].get());
        if (row == nullptr || !row->isVisible())
            continue;
        row->setBounds(0, y, getWidth(), rowHeight);
        // Rows have no access to the controller, so all that DrawBackground needs is handed over
        // here; a change of the current tag or the mode shows in them after this has run.
        row->isCurrent = row->name == mTags.GetCurrentTag();
        row->iconX = static_cast<int>(scale * static_cast<float>(mTagIconX));
        row->switchColour = mSwitchColour;
        row->margin = scale * 5.0f;
        row->editMode = mTags.mEditMode;
        row->SetText(row->displayName);
        row->repaint();
        y += rowHeight;
        if (i + 1 < mItems.size())
            y += static_cast<int>(scale * mItemSpacing);
    }
    // A list without rows keeps a height of one pixel. If rows exist but none is visible, y stays
    // 0 and the old height is kept.
    const int height = mItems.empty() ? 1 : y;
    if (height != 0 && height != getHeight())
        setSize(getWidth(), height);
    UpdateItemsSelection();
    repaint();
}

// The row number is kept even when the highlight is switched off; the flag alone decides whether
// it counts. The next click on a row or on the liked presets' button clears the flag.
void TagsListComponent::SetHighlightedTagRow(int32_t row, bool highlighted)
{
    mHighlightedRow = row;
    mHasHighlightedRow = highlighted;
    UpdateItemsSelection();
}

void TagsListComponent::FocusResultList()
{
    if (auto* browser = dynamic_cast<PresetBrowser*>(mController.GetBrowserComponent()))
        if (browser->GetResultList() != nullptr)
            browser->GetResultList()->ShowAndFocus();
}

bool TagsListComponent::IsItemSelected(int index) const
{
    // The current tag's row is selected whatever else goes on. Beside it a hovered row wins over a
    // highlighted one: with row 1 current, a drag over row 2 and row 0 highlighted, rows 1 and 2
    // are selected and row 0 is not.
    const std::vector<TagEntry>& entries = mTags.GetEntries();
    if (index >= 0 && static_cast<size_t>(index) < entries.size() &&
        entries[static_cast<size_t>(index)].name == mTags.GetCurrentTag())
        return true;
    if (mDragHoverRow >= 0)
        return index == mDragHoverRow;
    if (mHasHighlightedRow)
        return index == mHighlightedRow;
    return false;
}

void TagsListComponent::UpdateItemsSelection()
{
    UserPresetsViewBase::UpdateItemsSelection();
    // Whichever control left the liked presets (All Sounds, a tag, the
    // keyboard's shortcut), their button no longer stays lit.
    if (auto* liked = dynamic_cast<Button*>(mLikedButton.getComponent()))
        liked->SetToggleState(mTags.GetCurrentTag() == LikedTagName);
}

// Clicks on the rows and on the liked presets' button both arrive here, as the list listens to
// that button too.
void TagsListComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("TagsListComponent::onSmartComponentClicked",
                                 [&]
                                 {
                                     if (dynamic_cast<Button*>(component) == nullptr)
                                         return;
                                     const int index = IndexOf(component);
                                     const bool liked = component == mLikedButton.getComponent();
                                     // The liked presets have no menu, so a right click on their
                                     // button acts like a plain click. Letting go after a drag
                                     // counts as no click.
                                     if (e.mods.isPopupMenu() && !liked)
                                         OnItemMenuRequested(component);
                                     else if (!e.mouseWasDraggedSinceMouseDown())
                                         OnItemClicked(liked ? -1 : (index < 0 ? -2 : index));
                                     mHasHighlightedRow = false;
                                     UpdateItemsSelection();
                                 });
}

// Index -1 means the liked presets and works in edit mode too. Anything lower is refused, which is
// how the click handler's -2 for a component that is no row ends without effect.
void TagsListComponent::OnItemClicked(int index)
{
    const std::vector<TagEntry>& entries = mTags.GetEntries();
    if (index < -1 || index >= static_cast<int>(entries.size()))
        return;
    if (index == -1)
    {
        mTags.SetCurrentTag(std::string(LikedTagName), true);
        mFocusedIndex = -1;
        return;
    }
    const TagEntry& entry = entries[static_cast<size_t>(index)];
    if (mTags.mEditMode)
    {
        PresetBrowserModel* model = mController.GetModel();
        if (model == nullptr)
            return;
        TagFile file(entry.name, *model);
        // The new state is the opposite of what the tag file says, not of what the row shows. It
        // goes to the database and the file before the entries are read again.
        const bool shown = !file.GetData().show_in_menu;
        file.GetData().show_in_menu = shown;
        model->SetTagShownInMenu(file.GetTagKey(), shown);
        file.Save(0);
        // The controller's entries follow the database.
        mTags.UpdateTags();
        // The row is looked up by index and set from the local value, because entry refers into
        // the controller's list, which UpdateTags has just updated.
        if (auto* row = dynamic_cast<TagDetailComponent*>(mItems[static_cast<size_t>(index)].get()))
        {
            row->shown = shown;
            row->repaint();
        }
        return;
    }
    mController.ViewState().SetViewMode(TagsController::kTagViewMode);
    // The name is copied so that the calls below do not depend on a reference into the
    // controller's list.
    const std::string name = entry.name;
    mItems[static_cast<size_t>(index)]->grabKeyboardFocus();
    mTags.SetCurrentTag(name, true);
}

void TagsListComponent::OnItemMenuRequested(DeclarativeUI::SmartComponent* item)
{
    if (mTags.mEditMode)
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "Rename");
    // The menu is answered later, when the list may be closed or its rows rebuilt; these pointers
    // then read as null. Closing the menu without a choice only refreshes the selection.
    const juce::Component::SafePointer<TagsListComponent> self(this);
    const juce::Component::SafePointer<juce::Component> row(item);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(item),
                       [self, row](int chosen)
                       {
                           DeclarativeUI::GuardCallback("TagsListComponent rename menu",
                                                        [&]
                                                        {
                                                            if (self == nullptr)
                                                                return;
                                                            auto* tag = dynamic_cast<TagDetailComponent*>(
                                                                row.getComponent());
                                                            if (chosen == 1 && tag != nullptr)
                                                                self->OpenPopupRenameTag(*tag);
                                                            else
                                                                self->UpdateItemsSelection();
                                                        });
                       });
}

// The order of the checks matters: an unchanged name is accepted before the search for duplicates,
// which would otherwise find the tag itself. Only the display name changes; the tag's own name
// stays, so "Red" shown as "Warm Ones" is still "Red" in its file and in the database.
bool TagsListComponent::RenameTag(const std::string& tagName, const std::string& oldDisplayName,
                                  const std::string& newText, std::string& error)
{
    PresetBrowserModel* model = mController.GetModel();
    if (newText == oldDisplayName)
    {
        Emit("SelectTag", newText);
        return true;
    }
    // The old display name is looked up again because the tag may have been renamed or removed
    // while the popup was open.
    if (model == nullptr || model->GetTagNameFromDisplayName(oldDisplayName).empty())
    {
        error = "This tag does not exist";
        return false;
    }
    if (!model->GetTagNameFromDisplayName(newText).empty())
    {
        error = "This tag already exists";
        return false;
    }
    if (const int32_t validity = CheckNameValidity(newText); validity != kNameValid)
    {
        error = GetNameValidityMessage("Tag", validity);
        return false;
    }
    TagFile file(tagName, *model);
    model->SetTagDisplayName(file.GetTagKey(), newText);
    file.GetData().display_name = newText;
    file.Save(0);
    // Database and file are both written before the controller reloads, and the new name is
    // announced after that.
    mTags.Reload();
    mController.Hardware().UpdateTagsList();
    Emit("SelectTag", newText);
    return true;
}

void TagsListComponent::OpenPopupRenameTag(TagDetailComponent& row)
{
    TextInputPopup* popup = GetTextInputPopup();
    if (popup == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "TagsListComponent: no text input popup to rename a tag with");
        return;
    }
    const juce::Component::SafePointer<TagsListComponent> self(this);
    // The names are copied because the row may be destroyed by a rebuild before the user confirms.
    // The callback returns true even for a refused name; the refusal is told in a message popup of
    // its own.
    const std::string tagName = row.name;
    const std::string oldDisplayName = row.displayName;
    popup->Show(
        [self, tagName, oldDisplayName](const std::string& text)
        {
            DeclarativeUI::GuardCallback("TagsListComponent rename",
                                         [&]
                                         {
                                             std::string error;
                                             if (self != nullptr &&
                                                 !self->RenameTag(tagName, oldDisplayName, text, error))
                                                 self->OpenMessagePopup("Error", error, false);
                                         });
            return true;
        },
        oldDisplayName, "Rename Tag", "\xEE\xA7\xBE", EditableButton::kNameMaxLength);
    popup->OpenComponent();
}

// Accepts -1 for the liked presets' button and 0 or more for a row. The index is recorded in any
// case; the focus only moves if there is something at that index to take it.
void TagsListComponent::FocusRow(int index)
{
    mSelection = {index};
    mFocusedIndex = index;
    if (index == -1)
    {
        if (mLikedButton != nullptr)
            mLikedButton->grabKeyboardFocus();
    }
    else if (index >= 0 && static_cast<size_t>(index) < mItems.size())
        mItems[static_cast<size_t>(index)]->grabKeyboardFocus();
}

// The arrow keys walk a ring of the liked presets' button (-1) and the rows. With three rows, Down
// goes from 2 back to -1, and Up goes from 0 to -1 and from there to 2. While the list itself has
// the focus, both start at -1.
bool TagsListComponent::keyPressed(const juce::KeyPress& key)
{
    const bool onList = hasKeyboardFocus(false);
    const int count = static_cast<int>(mItems.size());
    // Tab pressed in a row brings the focus to the list; pressed on the list itself it is passed
    // on below.
    if (key.getKeyCode() == juce::KeyPress::tabKey && !onList)
    {
        grabKeyboardFocus();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        const int next = onList || mFocusedIndex < -2 ? -1 : mFocusedIndex + 1;
        FocusRow(next >= count ? -1 : next);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        if (onList)
            FocusRow(-1);
        else
            FocusRow(mFocusedIndex < 0 || mFocusedIndex > count ? count - 1 : mFocusedIndex - 1);
        return true;
    }
    return SmartComponent::keyPressed(key);
}

bool TagsListComponent::onSmartComponentUpDownKeyPressed(DeclarativeUI::SmartComponent* component, bool up)
{
    // Continues the ring from the button's side: Down enters at the first row, Up at the last.
    // False tells the caller that the key was not used, as when there are no rows.
    if (component != mLikedButton.getComponent() || mItems.empty())
        return false;
    FocusRow(up ? static_cast<int>(mItems.size()) - 1 : 0);
    return true;
}

void TagsListComponent::onSmartComponentFocusGained(DeclarativeUI::SmartComponent* component)
{
    // Keeps the index right when the button got the focus by other means than FocusRow, so that
    // the next Down leads to row 0.
    if (component == mLikedButton.getComponent())
        mFocusedIndex = -1;
}

bool TagsListComponent::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void TagsListComponent::ClearDragHover()
{
    mDragHoverRow = -1;
    UpdateItemsSelection();
}

void TagsListComponent::itemDragEnter(const SourceDetails&)
{
    mDragHoverRow = -1;
}

void TagsListComponent::itemDragMove(const SourceDetails& details)
{
    // Row bounds and the drag position are both relative to the list. Between two rows no row is
    // hit and the hover goes back to -1; with rows of 20 and gaps of 2 that happens at y 20 and
    // 21.
    int hover = -1;
    for (size_t i = 0; i < mItems.size() && hover < 0; ++i)
        if (dynamic_cast<TagDetailComponent*>(mItems[i].get()) != nullptr &&
            mItems[i]->getBounds().contains(details.localPosition))
            hover = static_cast<int>(i);
    // Moves arrive continuously, so the selection is only updated when the row under the pointer
    // changes.
    if (hover == mDragHoverRow)
        return;
    mDragHoverRow = hover;
    UpdateItemsSelection();
    if (hover >= 0 && details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void TagsListComponent::itemDragExit(const SourceDetails& details)
{
    if (details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::ParentCursor);
    ClearDragHover();
}

void TagsListComponent::itemDropped(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback(
        "TagsListComponent::itemDropped",
        [&]
        {
            // The cursor set in itemDragMove is put back before the checks, as each of them may
            // leave early.
            if (details.sourceComponent != nullptr)
                details.sourceComponent->setMouseCursor(juce::MouseCursor::ParentCursor);
            auto* source = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
            // The target is the row found by the last move, not one worked out from the drop
            // position, so the hover may only be cleared after this. The returns in here leave
            // just the lambda; ClearDragHover still follows.
            const int row = mDragHoverRow;
            if (source == nullptr || row < 0 || static_cast<size_t>(row) >= mItems.size())
                return;
            auto* tag = dynamic_cast<TagDetailComponent*>(mItems[static_cast<size_t>(row)].get());
            if (tag == nullptr)
                return;
            std::vector<std::string> paths;
            for (const DraggedPreset& preset : source->TakeDraggedPresets())
                paths.push_back(preset.path);
            // The tags controller refreshes the results while they show a tag.
            mTags.AddPresetsToTag(paths, tag->name);
        });
    ClearDragHover();
}

} // namespace Brenvik::JuceBrenvikLib
