/*
 * Shows the controller's playlists as a column of items that can be opened, renamed, duplicated,
 * deleted, exported and reordered, and that take dropped presets. The controller holds the
 * playlists; the items are built from its list by RefreshPlaylists, and changes go back to it by
 * name or index. Popups, the item menu and the file chooser answer later, so their callbacks carry
 * a SafePointer and a playlist name. During a preset drag, itemDragMove sets the hovered item and
 * the source, the timer opens that playlist after a pause, and itemDropped fills it.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PlaylistsMenu.h"

#include <cmath>
#include <functional>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/EditorFileChooser.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"

namespace Brenvik::JuceBrenvikLib
{

PlaylistDetailComponent::PlaylistDetailComponent(const std::string& componentName, const PlaylistInfo& info)
    : Button(componentName, true), playlist(info)
{
}

PlaylistsMenu::PlaylistsMenu(const std::string& name, IPresetManager& presetManager,
                             IPlaylistController* controller)
    : UserPresetsViewBase(name), mPresetManager(presetManager), mController(controller),
      mOpenPlaylistsView(std::make_unique<boost::signals2::signal<void()>>()),
      mOpenAllSoundsView(std::make_unique<boost::signals2::signal<void()>>())
{
    RegisterSignal("OpenPlaylistsView", e_void_void, mOpenPlaylistsView.get());
    RegisterSignal("OpenAllSoundsView", e_void_void, mOpenAllSoundsView.get());
    const juce::Component::SafePointer<PlaylistsMenu> self(this);
    // Gives the slots below the same two checks, that the menu still exists and that it has a
    // controller. The stored lambda keeps slotName as a bare pointer, so it has to be a string
    // literal or something else that outlives the slot.
    const auto slot = [&](const char* slotName, std::function<void(PlaylistsMenu&, IPlaylistController&)> run)
    {
        RegisterSlot(slotName, e_void_void,
                     std::function<void()>(
                         [self, slotName, run]
                         {
                             DeclarativeUI::GuardCallback(slotName,
                                                          [&]
                                                          {
                                                              if (self != nullptr &&
                                                                  self->mController != nullptr)
                                                                  run(*self, *self->mController);
                                                          });
                         }));
    };
    slot("ExitPlaylists", [](PlaylistsMenu&, IPlaylistController& playlists) { playlists.ExitPlaylists(); });
    // The current playlist is looked up when the slot runs, not when it is registered, so the slot
    // follows the user from one playlist to the next.
    slot("RenameCurrentPlaylist", [](PlaylistsMenu& menu, IPlaylistController& playlists)
         { menu.OpenPopupRenamePlaylist(playlists.GetCurrentPlaylist()); });
    slot("DeleteCurrentPlaylist", [](PlaylistsMenu& menu, IPlaylistController& playlists)
         { menu.OpenPopupDeletePlaylist(playlists.GetCurrentPlaylist()); });
    slot("ExportCurrentPlaylist", [](PlaylistsMenu& menu, IPlaylistController& playlists)
         { menu.ExportPlaylist(playlists.GetCurrentPlaylist()); });
    // Ends a preset drag whether or not it landed here.
    RegisterSlot("DragEnded", e_void_void,
                 std::function<void()>(
                     [self]
                     {
                         if (self != nullptr)
                             self->EndDragHover();
                     }));
    // The signals and slots above exist even without a controller, so other components can still
    // be wired to this menu.
    if (mController == nullptr)
        return;
    // Comes before ReloadPlaylists, so the controller already knows this menu when it reloads.
    mController->SetPlaylistsMenu(this);
    if (!mController->GetCurrentPlaylist().empty())
    {
        // A listener connected after construction misses this signal, which is why
        // InitAfterAllGUILoaded sends it again while the playlist view is open.
        OpenPlaylistsView();
        mController->SetPlaylistViewOpen(true);
    }
    mController->ReloadPlaylists();
}

PlaylistsMenu::~PlaylistsMenu()
{
    stopTimer();
    // Another menu may have registered itself with the controller since. Only this menu's own
    // registration is withdrawn, or the newer menu would be cut off.
    if (mController != nullptr && mController->GetPlaylistsMenu() == this)
        mController->SetPlaylistsMenu(nullptr);
    ClearItems();
    mOpenPlaylistsView.reset();
    mOpenAllSoundsView.reset();
}

PlaylistsMenu* PlaylistsMenu::Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared, IPresetManager& presetManager,
                                     IPlaylistController* controller)
{
    auto menu = std::make_unique<PlaylistsMenu>(name, presetManager, controller);
    menu->ReadStyle(node, shared);
    IconAttribute icon = Button::GetIconAttribute(node, shared);
    // Read once and kept for RefreshPlaylists, which gives the icon to the items it builds.
    // Without a valid icon mIconAttributes stays unset, and the items get no icon from here.
    if (icon.valid)
        menu->mIconAttributes = std::move(icon);
    return menu.release();
}

void PlaylistsMenu::Emit(const std::unique_ptr<boost::signals2::signal<void()>>& signal)
{
    if (signal != nullptr)
        (*signal)();
}

// ---- Items ----

void PlaylistsMenu::RefreshPlaylists(bool rebuild)
{
    // Without rebuild the items stay as they are and only layout and selection are brought up to
    // date, so a playlist added or renamed in the controller needs true. A rebuild also drops the
    // highlight, whose index referred to the old items.
    if (rebuild)
    {
        ClearItems();
        mHighlightedIndex = -1;
        if (mController != nullptr)
            for (const PlaylistInfo& info : mController->GetPlaylists())
            {
                // The suffix is the number of items already there, so the third item of a menu
                // named "Lists" is "Lists_Item_2".
                auto item = std::make_unique<PlaylistDetailComponent>(
                    getName().toStdString() + "_Item_" + std::to_string(mItems.size()), info);
                item->SetText(info.name);
                item->GetTextPart().SetEllipsize(true);
                if (mIconAttributes)
                    item->SetIconAttributes(*mIconAttributes);
                AddItem(std::move(item));
            }
    }
    UpdateChildrenBounds();
}

void PlaylistsMenu::SetHighlightedPlaylist(int32_t index)
{
    if (index == mHighlightedIndex)
        return;
    mHighlightedIndex = index;
    UpdateItemsSelection();
}

void PlaylistsMenu::OpenPlaylistsView()
{
    Emit(mOpenPlaylistsView);
}

void PlaylistsMenu::UpdateChildrenBounds()
{
    UserPresetsViewBase::UpdateChildrenBounds();
    const float scale = GetScale();
    // The scaled height is cut to whole pixels: 25 at a scale of 1.5 gives 37.
    const int itemHeight = static_cast<int>(static_cast<float>(mItemHeight) * scale);
    const int spacing = static_cast<int>(mItemSpacing * scale);
    int y = 0;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        Button& item = *mItems[i];
        // A hidden item takes no room, and the next visible one moves up into its place.
        if (!item.isVisible())
            continue;
        ApplyListFont(item);
        item.setBounds(0, y, getWidth(), itemHeight);
        item.repaint();
        y += itemHeight;
        // The spacing goes between items and not below the last one. Three items of 20 with a
        // spacing of 2 lie at 0, 22 and 44, and y ends at 64.
        if (i + 1 < mItems.size())
            y += spacing;
    }
    // The menu is as high as its items but at least one item high, so an empty list still has room
    // on screen.
    const int height = std::max(itemHeight, y);
    if (height > 0 && height != getHeight())
        setSize(getWidth(), height);
    UpdateItemsSelection();
    repaint();
}

bool PlaylistsMenu::IsItemSelected(int index) const
{
    // The first rule that applies decides alone: a highlight set through SetHighlightedPlaylist,
    // then the item under a preset drag, then the playlist on show. While a drag hovers over item
    // 2, the current playlist in item 0 is therefore not drawn as selected.
    if (mHighlightedIndex >= 0)
        return index == mHighlightedIndex;
    if (mHoveredItem)
        return index == *mHoveredItem;
    // The index is checked against the controller's list and not against mItems, because
    // GetPlaylist reads from the former and the two can differ until the next rebuild.
    return mController != nullptr && mController->IsPlaylistViewOpen() &&
           !mController->GetCurrentPlaylist().empty() && index >= 0 &&
           static_cast<size_t>(index) < mController->GetPlaylists().size() &&
           mController->GetPlaylist(index).name == mController->GetCurrentPlaylist();
}

void PlaylistsMenu::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(shared);
    setVisible(true);
    if (mController == nullptr)
        return;
    RefreshPlaylists(true);
    if (!mController->IsPlaylistViewOpen())
        return;
    Emit(mOpenPlaylistsView);
    const int32_t current = mController->GetCurrentElement();
    const auto count = static_cast<int32_t>(mController->GetElements().size());
    // A local vector, so a view that is added to or removed from the controller while the views
    // are being told does not disturb the loops.
    const std::vector<IPlaylistController::IView*> views = mController->GetViews();
    // A negative current element still reaches the views as the new selection, but it is not
    // passed to ShowElement, as there is nothing to bring into view.
    if (current < count)
        for (IPlaylistController::IView* view : views)
            view->SelectedElementChanged(current);
    if (current >= 0)
        for (IPlaylistController::IView* view : views)
            view->ShowElement(current);
}

// ---- Clicks and the item menu ----

void PlaylistsMenu::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                            const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("PlaylistsMenu::onSmartComponentClicked",
                                 [&]
                                 {
                                     if (dynamic_cast<Button*>(component) == nullptr)
                                         return;
                                     const int index = IndexOf(component);
                                     // A click ends a highlight set from outside, so
                                     // IsItemSelected goes back to the hovered or current
                                     // playlist.
                                     mHighlightedIndex = -1;
                                     // A popup click brings up the item menu. Another click opens
                                     // the playlist only if the mouse was not dragged in between,
                                     // since that gesture belongs to onSmartComponentMouseDrag.
                                     if (e.mods.isPopupMenu())
                                     {
                                         // The menu is shown asynchronously, so this returns at
                                         // once and the item gets its mouseExit while the menu is
                                         // open, not after a choice has been made.
                                         OnItemMenuRequested(component);
                                         component->mouseExit(e);
                                     }
                                     else if (!e.mouseWasDraggedSinceMouseDown())
                                         OnItemClicked(index);
                                     UpdateItemsSelection();
                                     if (mController != nullptr)
                                         mController->UpdateHardwareDisplay();
                                 });
}

void PlaylistsMenu::OnItemClicked(int index)
{
    SelectPlaylistAt(index);
}

void PlaylistsMenu::SelectPlaylistAt(int index)
{
    if (mController == nullptr)
        return;
    // An empty name is taken to mean that there is no such playlist, and the current one then
    // stays.
    const PlaylistInfo playlist = mController->GetPlaylist(index);
    if (!playlist.name.empty())
        mController->SetPlaylist(playlist.name);
    UpdateChildrenBounds();
}

juce::PopupMenu PlaylistsMenu::MakeItemMenu(const std::string& name)
{
    juce::PopupMenu menu;
    menu.addItem(kRename, "Rename");
    menu.addItem(kDuplicate, "Duplicate");
    menu.addItem(kDelete, "Delete");
    if (IsExportEnabled())
        menu.addItem(kExport, "Export");
    // OnItemMenuResult knows just the four ids above. An entry added here under another id ends in
    // its default branch, so it needs an action of its own to do more than refresh the selection.
    if (mController != nullptr)
        mController->AddPlaylistMenuItems(menu, *this, name);
    return menu;
}

void PlaylistsMenu::OnItemMenuResult(int result, const std::string& name)
{
    switch (result)
    {
    case kRename:
        OpenPopupRenamePlaylist(name);
        break;
    case kDuplicate:
        OpenPopupDuplicatePlaylist(name);
        break;
    case kDelete:
        OpenPopupDeletePlaylist(name);
        break;
    case kExport:
        ExportPlaylist(name);
        break;
    // A dismissed menu ends here too, as JUCE reports it with the result 0, which is not a valid
    // item id.
    default:
        UpdateItemsSelection();
        break;
    }
}

void PlaylistsMenu::OnItemMenuRequested(DeclarativeUI::SmartComponent* item)
{
    const auto* playlist = dynamic_cast<PlaylistDetailComponent*>(item);
    if (playlist == nullptr || mController == nullptr)
        return;
    // The name is copied out of the item because the list may be rebuilt, and the item deleted,
    // while the menu is open.
    const std::string name = playlist->playlist.name;
    const juce::Component::SafePointer<PlaylistsMenu> self(this);
    MakeItemMenu(name).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(item),
                                     [self, name](int result)
                                     {
                                         DeclarativeUI::GuardCallback("PlaylistsMenu item menu",
                                                                      [&]
                                                                      {
                                                                          if (self != nullptr)
                                                                              self->OnItemMenuResult(result,
                                                                                                     name);
                                                                      });
                                     });
}

// ---- Rename, duplicate, delete, export ----

void PlaylistsMenu::RenamePlaylist(const std::string& oldName, const std::string& newName)
{
    std::string error;
    if (mController != nullptr && !mController->RenamePlaylist(oldName, newName, error))
        OpenMessagePopup("Error", error, false);
}

void PlaylistsMenu::DeletePlaylist(const std::string& name)
{
    if (mController == nullptr)
        return;
    // Read before the deletion, which may change the current playlist. The view switches to all
    // sounds only when the deleted playlist was the one on show; deleting another leaves the view
    // alone.
    const std::string shown = mController->GetCurrentPlaylist();
    mController->DeletePlaylist(name);
    if (name == shown)
        Emit(mOpenAllSoundsView);
}

// Shared by rename and duplicate. apply receives the menu as an argument and runs only while the
// menu exists, so the callers need not capture a pointer to it.
void PlaylistsMenu::OpenNamePopup(const std::string& name, const std::string& action,
                                  std::function<void(PlaylistsMenu&, const std::string&)> apply)
{
    TextInputPopup* popup = GetTextInputPopup();
    // The controller is needed as well as the popup, since the title uses its word for a playlist:
    // the action "Rename" and the word "Playlist" give "Rename Playlist".
    if (popup == nullptr || mController == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "PlaylistsMenu: no text input popup to ", action, " a playlist with");
        return;
    }
    const juce::Component::SafePointer<PlaylistsMenu> self(this);
    popup->Show(
        [self, apply](const std::string& text)
        {
            DeclarativeUI::GuardCallback("PlaylistsMenu name popup",
                                         [&]
                                         {
                                             if (self != nullptr)
                                                 apply(*self, text);
                                         });
            // Closes whatever the outcome; a refusal shows on its own.
            return true;
        },
        name, action + " " + mController->GetDefaultPlaylistName(false), kRenameIcon, kNameMaxLength);
    // A proposed name: typing replaces it.
    popup->SelectGivenText();
    popup->OpenComponent();
}

void PlaylistsMenu::OpenPopupRenamePlaylist(const std::string& name)
{
    // The old name is captured by value, because it is needed when the popup answers, long after
    // this call has returned.
    OpenNamePopup(name, "Rename",
                  [name](PlaylistsMenu& menu, const std::string& text) { menu.RenamePlaylist(name, text); });
}

void PlaylistsMenu::OpenPopupDuplicatePlaylist(const std::string& name)
{
    // The popup proposes the original's own name. What happens to a text left unchanged is up to
    // DuplicatePlaylist, whose error is shown when it refuses.
    OpenNamePopup(name, "Duplicate",
                  [name](PlaylistsMenu& menu, const std::string& text)
                  {
                      std::string error;
                      if (menu.mController != nullptr &&
                          !menu.mController->DuplicatePlaylist(name, text, error))
                          menu.OpenMessagePopup("Error", error, false);
                  });
}

void PlaylistsMenu::OpenPopupDeletePlaylist(const std::string& name)
{
    MessagePopup* popup = GetMessagePopup();
    // Without a popup there is no way to ask, so nothing is deleted.
    if (popup == nullptr)
        return;
    // Export uses the same popup, so it is reset before it gets this message and these buttons.
    popup->Reset(IMessagePopup::kTypeDelete);
    popup->SetMessage("Are you sure you want to delete " + name + " ?");
    popup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    const juce::Component::SafePointer<PlaylistsMenu> self(this);
    // The playlist is deleted from this button's callback and nowhere else in the dialog. It keeps
    // the name rather than an index, as the order may change while the question is open.
    popup->SetButton(0, "Ok",
                     [self, name]
                     {
                         DeclarativeUI::GuardCallback("PlaylistsMenu delete",
                                                      [&]
                                                      {
                                                          if (self != nullptr)
                                                              self->DeletePlaylist(name);
                                                      });
                         return true;
                     },
                     {.visible = true, .closeOnClick = true});
    popup->Show();
}

// Collects what the file chooser needs without opening it. For a playlist "Live" of the kind
// "Playlist" the title is "Export Playlist Live" and the proposed file is "Live" in the user's
// documents folder. Without a controller the kind falls back to "Playlist" and the pattern to "*".
PlaylistsMenu::ExportChoice PlaylistsMenu::MakeExportChoice(const std::string& name) const
{
    const std::string kind = mController != nullptr ? mController->GetDefaultPlaylistName(false) : "Playlist";
    ExportChoice choice;
    choice.title = "Export " + kind + " " + name;
    choice.proposed = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(name);
    choice.pattern = "*" + (mController != nullptr ? mController->GetPlaylistFileExtension() : std::string());
    // The chooser has to warn about overwriting, because FinishExport does not ask again before it
    // exports to the chosen path.
    choice.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                   juce::FileBrowserComponent::warnAboutOverwriting;
    return choice;
}

void PlaylistsMenu::ExportPlaylist(const std::string& name)
{
    if (mController == nullptr)
        return;
    // The waiting message goes up before the chooser opens and stays until FinishExport hides it
    // or turns it into an error. The export itself does not depend on the popup.
    if (MessagePopup* popup = GetMessagePopup())
    {
        popup->Reset(IMessagePopup::kTypeInfo);
        popup->SetTitleLabelText("Export " + mController->GetDefaultPlaylistName(false));
        popup->SetMessage("Exporting, please wait . . .");
        popup->SetButton(0, "Please wait", [] { return true; }, {.closeOnClick = true});
        popup->Show();
    }
    const ExportChoice choice = MakeExportChoice(name);
    const juce::Component::SafePointer<PlaylistsMenu> self(this);
    // Held in a member because the chooser has to live on after this call to deliver its answer. A
    // new export replaces, and so destroys, the chooser of the one before.
    mChooser = std::make_unique<EditorFileChooser>(
        this, choice.title, choice.proposed, choice.pattern, choice.flags,
        [self, name](const juce::File& chosen)
        {
            DeclarativeUI::GuardCallback("PlaylistsMenu export",
                                         [&]
                                         {
                                             if (self != nullptr)
                                                 self->FinishExport(name,
                                                                    chosen.getFullPathName().toStdString());
                                         });
        });
}

void PlaylistsMenu::FinishExport(const std::string& name, const std::string& destination)
{
    MessagePopup* popup = GetMessagePopup();
    // An empty destination means that no file was chosen. Nothing is exported then, and below it
    // closes the popup just as a success does instead of showing an error.
    const bool exported =
        !destination.empty() && mController != nullptr && mController->Export(name, destination, name);
    // The export has already been tried at this point; a missing popup only means that its outcome
    // is not shown.
    if (popup == nullptr)
        return;
    if (destination.empty() || exported)
    {
        popup->Hide();
        return;
    }
    // The error look brings back a closing "Ok" (the wait had none).
    popup->Reset(IMessagePopup::kTypeError);
    popup->SetMessage("An error occurred while exporting the bank.");
    popup->Show();
}

// ---- Dragging playlists and dropping presets ----

void PlaylistsMenu::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "PlaylistsMenu::onSmartComponentMouseDrag",
        [&]
        {
            // Measured from where the button was pressed, so a slight movement during a click does
            // not start a drag.
            if (std::nearbyint(e.getDistanceFromDragStart()) < kDragStartDistance)
                return;
            auto* item = dynamic_cast<Button*>(component);
            const int index = IndexOf(component);
            auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
            // Mouse drag events keep arriving after the drag has started, and the last test keeps
            // them from starting it again.
            if (item == nullptr || index < 0 || container == nullptr || container->isDragAndDropActive())
                return;
            mSelection = {index};
            // This is how itemDropped learns which playlist was dragged, as the drag's description
            // is the same for all the items.
            mFocusedIndex = index;
            UpdateItemsSelection();
            const int itemHeight = item->getHeight();
            // At least one pixel each way, since an image without any area cannot be drawn into.
            juce::Image image(juce::Image::ARGB, std::max(1, item->getWidth()), std::max(1, itemHeight),
                              true);
            {
                // The inner block ends the Graphics, and with it the drawing, before the image's
                // alpha is changed.
                juce::Graphics g(image);
                item->paintEntireComponent(g, false);
            }
            image.multiplyAllAlphas(0.7f);
            const juce::Point<int> at = e.getEventRelativeTo(item).getPosition();
            // Places the image relative to the mouse. With the mouse at (30, 5) in an item 20 high
            // the offset is (-30, -25), so the image keeps its horizontal position and its lower
            // edge floats 5 pixels above the mouse.
            const juce::Point<int> offset(-at.x, -(itemHeight + at.y));
            container->startDragging(kMenuDrag, this, juce::ScaledImage(image), false, &offset);
        });
}

// Gives the index of the item the drop would follow: the item's own index in its lower half, one
// less in its upper half, so -1 is before the first item and -2 is no place at all. With items at
// 0 to 20 and 22 to 42, y = 21 lies in the gap that belongs to item 1, above its middle at 32, and
// gives 0; y = 35 gives 1.
int PlaylistsMenu::GetDropIndex(juce::Point<int> point) const
{
    if (mItems.empty())
        return -2;
    const Button* previous = nullptr;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const Button* item = mItems[i].get();
        if (item == nullptr || !item->isVisible())
            continue;
        juce::Rectangle<int> bounds = item->getBounds();
        // The gap above an item belongs to it.
        if (previous != nullptr)
            bounds = bounds.withTop(previous->getBottom())
                         .withHeight(std::max(0, item->getBottom() - previous->getBottom()));
        previous = item;
        if (bounds.contains(point))
            return point.y < item->getY() + item->getHeight() / 2 ? static_cast<int>(i) - 1
                                                                  : static_cast<int>(i);
    }
    // No item holds the point. Below the last item it counts as a drop after that item; higher up,
    // for instance beside the items, it is no place to drop.
    const int last = static_cast<int>(mItems.size()) - 1;
    if (point.y >= getHeight())
        return last;
    const Button* lastItem = mItems.back().get();
    if (lastItem == nullptr || point.y < lastItem->getBottom())
        return -2;
    return last;
}

bool PlaylistsMenu::isInterestedInDragSource(const SourceDetails& details)
{
    juce::Component* source = details.sourceComponent.get();
    if (source == nullptr)
        return false;
    if (source == this)
        return true;
    // The presets are counted and not taken, because taking would use up the carried list before
    // the drop. A source with no presets is refused.
    auto* presets = dynamic_cast<IPresetDragSource*>(source);
    return presets != nullptr && presets->CountDraggedPresets() > 0;
}

void PlaylistsMenu::itemDragEnter(const SourceDetails&)
{
    mHoveredItem.reset();
    UpdateItemsSelection();
}

void PlaylistsMenu::itemDragMove(const SourceDetails& details)
{
    // A drag that started in this menu reorders playlists and moves the insertion line only. The
    // hover and the timer further down are for presets coming from elsewhere.
    if (details.sourceComponent.get() == this)
    {
        const int drop = GetDropIndex(details.localPosition);
        if (drop >= static_cast<int>(mItems.size()))
        {
            mDraggingLine.setVisible(false);
            return;
        }
        // The line covers the lower edge of the item the drop would follow, or the top of the menu
        // when there is none, and stays inside the menu. In a menu 64 high, an item ending at 20
        // puts it at 19, and the last item, ending at 64, puts it at 61 instead of 63.
        const int bottom = drop >= 0 ? mItems[static_cast<size_t>(drop)]->getBottom() : 0;
        const int y = bottom < 1 ? 0 : std::min(bottom - 1, getHeight() - 3);
        mDraggingLine.setBounds(0, y, getWidth(), 3);
        mDraggingLine.setVisible(true);
        mDraggingLine.toFront(false);
        return;
    }
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        if (dynamic_cast<PlaylistDetailComponent*>(mItems[i].get()) == nullptr ||
            !mItems[i]->getBounds().contains(details.localPosition))
            continue;
        const int index = static_cast<int>(i);
        // The timer has already opened this playlist. Without the check, further moves over the
        // item would start the timer again and open it over and over.
        if (mHoverOpenedItem == index)
            return;
        mHoveredItem = index;
        UpdateItemsSelection();
        // Kept for timerCallback, which gets no drag details, and for itemDropped.
        mPresetDragSource = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
        // Every move over the item starts the count again.
        startTimer(kHoverOpenMs);
        if (details.sourceComponent != nullptr)
            details.sourceComponent->setMouseCursor(juce::MouseCursor::CopyingCursor);
        return;
    }
    if (!mItems.empty())
    {
        // The mouse is over no item, and stopping the timer keeps a playlist it has just left from
        // opening.
        stopTimer();
        mHoveredItem.reset();
        UpdateItemsSelection();
    }
}

void PlaylistsMenu::timerCallback()
{
    // A JUCE timer repeats until it is stopped, so this makes it fire once for each start.
    stopTimer();
    if (mHoveredItem && mPresetDragSource != nullptr)
    {
        // Remembered so that further moves over this item leave the timer alone. The playlist then
        // opens the same way as from a click.
        mHoverOpenedItem = mHoveredItem;
        OnItemClicked(*mHoveredItem);
    }
}

// Can run twice for one drag, from itemDragExit and then from "DragEnded"; the second run finds
// the hover already cleared. mPresetDragSource keeps its value, but it is not used without a
// hovered item, and itemDragMove sets both together.
void PlaylistsMenu::EndDragHover()
{
    stopTimer();
    mDraggingLine.setVisible(false);
    mHoveredItem.reset();
    mHoverOpenedItem.reset();
    UpdateItemsSelection();
}

void PlaylistsMenu::itemDragExit(const SourceDetails& details)
{
    if (details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
    EndDragHover();
}

// Relies on the caller for a controller, which itemDropped has checked.
void PlaylistsMenu::DropPlaylistElements(const PlaylistInfo& target)
{
    std::vector<PlaylistSong> songs;
    mController->LoadSongs(target.name, songs);
    // Elements are pasted into a song, so a playlist without one gets a new song first.
    if (songs.empty())
    {
        std::string error;
        if (!mController->AddSong(target.name, mController->MakeNewSongName(), error, true))
            OpenMessagePopup("Error", error, false);
    }
    // No elements are passed along: the controller pastes those that were copied to it earlier.
    mController->PasteCopiedElements(-2, target.name);
    if (target.name == mController->GetCurrentPlaylist())
        mController->PlaylistUpdated(target.name);
}

void PlaylistsMenu::itemDropped(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback(
        "PlaylistsMenu::itemDropped",
        [&]
        {
            // Comes first, since a timer still running would open the hovered playlist after the
            // drop.
            stopTimer();
            if (details.sourceComponent != nullptr)
                details.sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
            mHoverOpenedItem.reset();
            if (mController == nullptr)
                return;
            if (details.sourceComponent.get() == this)
            {
                mDraggingLine.setVisible(false);
                const int dragged = mFocusedIndex;
                // mFocusedIndex is a position among the items, while MovePlaylist gets the index
                // stored in the playlist itself.
                if (dragged >= 0 && static_cast<size_t>(dragged) < mItems.size())
                    if (const auto* item = dynamic_cast<PlaylistDetailComponent*>(
                            mItems[static_cast<size_t>(dragged)].get()))
                        mController->MovePlaylist(item->playlist.index, GetDropIndex(details.localPosition));
                return;
            }
            // Both were set by itemDragMove, so presets dropped where no item was hovered change
            // nothing.
            if (mHoveredItem && mPresetDragSource != nullptr)
            {
                const int hovered = *mHoveredItem;
                // The items may have been rebuilt since the hover was set, for which reason the
                // index is checked again before use.
                const bool onItem = static_cast<size_t>(hovered) < mItems.size() &&
                                    dynamic_cast<PlaylistDetailComponent*>(
                                        mItems[static_cast<size_t>(hovered)].get()) != nullptr;
                const PlaylistInfo target = mController->GetPlaylist(hovered);
                const std::string description = details.description.toString().toStdString();
                // The description tells the two kinds of drag apart. Elements dragged out of a
                // PlaylistComponent are pasted by the controller, unless its slots are fixed; rows
                // of presets are added by their file paths.
                if (dynamic_cast<PlaylistComponent*>(details.sourceComponent.get()) != nullptr &&
                    description == kPlaylistElementsDrag && !mController->HasFixedSlots())
                {
                    if (onItem)
                        DropPlaylistElements(target);
                }
                else if (description == kRowPresetDrag && onItem)
                {
                    std::vector<std::string> paths;
                    // Called once, as taking empties the carried list; the loop keeps the returned
                    // list alive until it ends.
                    for (const DraggedPreset& preset : mPresetDragSource->TakeDraggedPresets())
                    {
                        // Counted for each preset and not for each drop, so dropping three presets
                        // adds three events.
                        mPresetManager.AddUsageEvent(
                            "Preset", "DropInPlaylist",
                            GetPresetDescriptionJson(preset.preset.id, /*modified=*/false).dump(), 1);
                        paths.push_back(preset.path);
                    }
                    // An empty answer means that there is nothing to report; otherwise the text is
                    // the reason shown to the user.
                    if (const std::string why = mController->AddPresetsAt(paths, target.name, -1);
                        !why.empty())
                        OpenMessagePopup("Add To Playlist", why, /*wait=*/false);
                }
                mHoveredItem.reset();
            }
        });
    // Stands outside the guarded lambda, whose early returns leave only the lambda, so the
    // selection is refreshed after those as well.
    UpdateItemsSelection();
}

} // namespace Brenvik::JuceBrenvikLib
