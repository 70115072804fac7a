#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"

#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GuardedSlot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/KeyDigit.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The icon font's glyphs of the text popups: new, rename.
constexpr const char* kIconNew = "\xEE\xAC\xAB";
constexpr const char* kIconRename = "\xEE\xA7\xBE";

} // namespace

PlaylistComponent::PlaylistComponent(const std::string& name, const SResultListInfos& infos,
                                     IPlaylistController* model)
    : ResultList(name, infos, *this, std::string()), mModel(model)
{
    // Rows end with the last element: no trailing empty row to click.
    mExtraRows = 0;
    mColumns.resize(3);
    mColumns[0].widthRatio = 0.1f;
    mColumns[1].widthRatio = 0.45f;
    mColumns[2].widthRatio = 0.45f;
    SetDeleteKeyEnabled(false);
    EnsureSignal(mItemDroppedSignal, "ItemDropped", e_void_void);
    EnsureSignal(mRenamePresetDoneSignal, "RenamePresetDone", e_void_string);
    EnsureSignal(mRenamePlaylistSignal, "RenamePlaylist", e_void_void);
    EnsureSignal(mExportPlaylistSignal, "ExportPlaylist", e_void_void);
    EnsureSignal(mDeletePlaylistSignal, "DeletePlaylist", e_void_void);
    RegisterViewSlot("DeleteSelectedPresets", &PlaylistComponent::DeleteSelectedPresets);
    RegisterViewSlot("CreateNewSong", &PlaylistComponent::OpenPopupAddSong);
    RegisterViewSlot("PlaylistMenuClicked", &PlaylistComponent::ShowPlaylistMenu);
    if (mModel == nullptr)
    {
        setWantsKeyboardFocus(false);
        return;
    }
    mModel->AddView(this);
}

PlaylistComponent::~PlaylistComponent()
{
    if (mModel != nullptr)
        mModel->RemoveView(this);
}

void PlaylistComponent::RegisterViewSlot(const char* name, void (PlaylistComponent::*action)())
{
    DeclarativeUI::RegisterGuardedSlot<PlaylistComponent>(
        *this, name, [action](PlaylistComponent& view) { (view.*action)(); });
}

bool PlaylistComponent::IsSongRow(int row) const
{
    return mModel != nullptr && row >= 0 && row < GetRowCount() &&
           mModel->GetElements()[static_cast<size_t>(row)].isSong;
}

int PlaylistComponent::GetRowCount() const
{
    return mModel != nullptr ? static_cast<int>(mModel->GetElements().size()) : 0;
}

std::string PlaylistComponent::GetCellText(int row, int column) const
{
    if (mModel == nullptr || row < 0 || row >= GetRowCount())
        return {};
    const PlaylistElement& element = mModel->GetElements()[static_cast<size_t>(row)];
    if (element.isSong)
        return column == 0 ? element.song.name : std::string();
    switch (column)
    {
    case 0:
        return std::to_string(element.preset.presetIndex + 1);
    case 1:
        return element.preset.name;
    case 2:
        return element.preset.type;
    default:
        return {};
    }
}

// ---- Rows ----

void PlaylistComponent::RebuildRows()
{
    mSelection.clear();
    mFocusedIndex = -1;
    mSelectionKind = kNothing;
    mHoveredRow = -1;
    if (mModel == nullptr)
        return;
    if (mNameLabel != nullptr)
        mNameLabel->SetText(mModel->GetCurrentPlaylist());
    if (mInfoLabel != nullptr)
        mInfoLabel->SetText(mModel->GetCurrentPlaylistInfo());
    MarkCurrentElement(mModel->GetCurrentElement());
    RefreshSelectionStates();
    UpdateChildrenBounds();
}

int PlaylistComponent::GetContentHeight() const
{
    // Inside its container the list is as tall as its rows, and never
    // shorter than the component named as its minimum height, so that drops
    // below the last row still land on it.
    const int minimum = mMinimumHeight != nullptr ? mMinimumHeight->getHeight() : 10;
    return std::max(GetRowHeight() * GetRowCount(), minimum);
}

void PlaylistComponent::MarkCurrentElement(int index)
{
    mCurrentRow = index >= 0 && index < GetRowCount() ? index : -1;
    repaint();
}

void PlaylistComponent::ScrollToElement(int index)
{
    // A drop keeps the list where the user let go.
    if (mListDropInProgress || index < 0 || index >= GetRowCount())
        return;
    const int h = GetRowHeight();
    const int top = index * h;
    if (ZoomableComponent* zoomable = GetZoomable())
    {
        BrenvikViewport& viewport = zoomable->GetViewport();
        const int viewY = viewport.getViewPositionY();
        if (top >= viewY && top + h <= viewY + viewport.getViewHeight())
            return;
        viewport.setViewPosition(0, std::max(0, top + h / 2 - zoomable->getHeight() / 2));
        return;
    }
    if (top >= mScrollY && top + h <= mScrollY + getHeight())
        return;
    SetScrollY(top + h / 2 - getHeight() / 2);
}

void PlaylistComponent::SelectElement(int index)
{
    mSelection.clear();
    mFocusedIndex = index;
    if (index >= 0 && index < GetRowCount())
        mSelection.push_back(index);
    RefreshSelectionStates();
}

void PlaylistComponent::RefreshSelectionStates()
{
    std::sort(mSelection.begin(), mSelection.end());
    if (mSelection.empty())
        mSelectionKind = kNothing;
    else
        mSelectionKind = IsSongRow(mSelection.front()) ? kSongs : kPresets;
    if (mModel != nullptr)
        mModel->SetSelectedElements(std::set<int32_t>(mSelection.begin(), mSelection.end()));
    repaint();
}

void PlaylistComponent::ClickRow(int row, const juce::ModifierKeys& mods, bool moved)
{
    if (mModel == nullptr || mListDragOver || row < 0 || row >= GetRowCount())
        return;
    const int kind = IsSongRow(row) ? kSongs : kPresets;
    const auto rowIsOfKind = [this](int r, int k)
    { return k == kSongs ? IsSongRow(r) : k == kPresets && !IsSongRow(r); };
    bool activate = false;
    bool keepFocus = false;
    if (mods.isShiftDown() && mFocusedIndex >= 0 && mFocusedIndex < GetRowCount())
    {
        // The range walks from the focused row and takes only rows of the
        // selection's kind.
        const int selectionKind = mSelectionKind;
        if (!mods.isCommandDown())
            mSelection.clear();
        const int step = row >= mFocusedIndex ? 1 : -1;
        for (int c = mFocusedIndex;; c += step)
        {
            if (rowIsOfKind(c, selectionKind) && !IsRowSelected(c))
                mSelection.push_back(c);
            if (c == row)
                break;
        }
        keepFocus = true;
    }
    else if (mods.isCommandDown())
    {
        if (IsRowSelected(row) && !mods.isPopupMenu())
        {
            mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), row), mSelection.end());
            mFocusedIndex = -1;
            RefreshSelectionStates();
            return;
        }
        if (!mSelection.empty() && mSelectionKind != kind)
            mSelection.clear();
        if (!IsRowSelected(row))
            mSelection.push_back(row);
    }
    else if (mods.isPopupMenu())
    {
        if (mSelection.empty())
            mSelection.push_back(row);
    }
    else if (mSelection.size() < 2 && IsRowSelected(row))
    {
        activate = true;
    }
    else
    {
        mSelection.clear();
        const PlaylistElement& element = mModel->GetElements()[static_cast<size_t>(row)];
        if (!element.isSong && !element.preset.isAllowed)
        {
            mFocusedIndex = -1;
            RefreshSelectionStates();
            return;
        }
        mSelection.push_back(row);
        activate = true;
    }
    if (!keepFocus)
        mFocusedIndex = row;
    else if (mFocusedIndex < 0)
        mFocusedIndex = row;
    RefreshSelectionStates();
    if (activate && kind == kPresets && !moved && !mods.isPopupMenu())
        mModel->SetCurrentElement(row, false);
}

// ---- Editing ----

std::set<int32_t> PlaylistComponent::GetTargetElements() const
{
    // With no focused row (a Command-click took it out) the selection is
    // the target: {-1} would name no element.
    std::set<int32_t> targets;
    if (mFocusedIndex < 0 || IsRowSelected(mFocusedIndex))
        targets.insert(mSelection.begin(), mSelection.end());
    else
        targets.insert(mFocusedIndex);
    std::erase_if(targets, [this](int32_t index) { return index < 0 || index >= GetRowCount(); });
    return targets;
}

std::string PlaylistComponent::ElementKey(int row) const
{
    if (mModel == nullptr || row < 0 || row >= GetRowCount())
        return {};
    const PlaylistElement& element = mModel->GetElements()[static_cast<size_t>(row)];
    return element.isSong ? "song:" + element.song.name : "preset:" + element.preset.uuid;
}

std::vector<PlaylistSong> PlaylistComponent::GetSongsOfElements(const std::set<int32_t>& elements) const
{
    std::vector<PlaylistSong> songs;
    for (int32_t index : elements)
        if (index >= 0 && index < GetRowCount())
        {
            const PlaylistElement& element = mModel->GetElements()[static_cast<size_t>(index)];
            songs.push_back(element.isSong ? element.song : PlaylistSong{});
        }
    return songs;
}

void PlaylistComponent::OpenPopupDeleteCurrentSelection()
{
    if (mModel == nullptr || mSelection.empty())
        return;
    const std::set<int32_t> targets = GetTargetElements();
    if (targets.empty())
        return;
    if (mMessagePopup == nullptr)
    {
        BRENVIK_LOG("playlists", kLogError, "PlaylistComponent: no message popup to ask with");
        return;
    }
    const int count = static_cast<int>(targets.size());
    // The question names what goes: a song right-clicked beside selected
    // presets is a song.
    const std::string word = !IsSongRow(*targets.begin()) ? (count >= 2 ? "Presets" : "Preset")
                                                          : mModel->GetDefaultSongName(count > 1);
    // What is asked about is what goes: rows that a rebuild meanwhile gave
    // to other elements are left alone.
    std::vector<std::pair<int32_t, std::string>> keys;
    for (int32_t index : targets)
        keys.emplace_back(index, ElementKey(index));
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    mMessagePopup->Reset(IMessagePopup::kTypeDelete);
    mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(count) + " " + word +
                              " ?\n");
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(0, "Ok",
                             [self, keys]
                             {
                                 DeclarativeUI::GuardCallback("PlaylistComponent delete",
                                                              [&]
                                                              {
                                                                  if (self == nullptr)
                                                                      return;
                                                                  std::set<int32_t> still;
                                                                  for (const auto& [index, key] : keys)
                                                                      if (self->ElementKey(index) == key)
                                                                          still.insert(index);
                                                                  self->DeleteCurrentSelection(still);
                                                              });
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->OpenComponent();
}

void PlaylistComponent::DeleteCurrentSelection(const std::set<int32_t>& targets)
{
    if (mModel == nullptr || targets.empty())
        return;
    // A selection holds one kind of row.
    if (!IsSongRow(*targets.begin()))
    {
        std::set<int32_t> presets;
        for (int32_t index : targets)
            if (!IsSongRow(index))
                presets.insert(index);
        mModel->RemovePresets(presets);
    }
    else
    {
        std::vector<std::string> names;
        for (const PlaylistSong& song : GetSongsOfElements(targets))
            if (!song.name.empty())
                names.push_back(song.name);
        const std::string playlist = mModel->GetCurrentPlaylist();
        mModel->RemoveSongs(playlist, names);
        // The rows of presets no song uses any more go.
        PresetBrowserController* browser = mModel->GetBrowserController();
        if (browser != nullptr && browser->GetModel() != nullptr)
            CleanDatabase(*browser->GetModel(), true);
    }
    mModel->RefreshCurrentPlaylist();
}

void PlaylistComponent::DeleteSelectedPresets()
{
    if (mModel == nullptr || mModel->GetCurrentElementUuid().empty())
        return;
    mSelection.clear();
    const std::vector<PlaylistElement>& elements = mModel->GetElements();
    for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].isSong && elements[i].preset.uuid == mModel->GetCurrentElementUuid())
        {
            mSelection = {static_cast<int>(i)};
            mFocusedIndex = static_cast<int>(i);
            break;
        }
    RefreshSelectionStates();
    OpenPopupDeleteCurrentSelection();
}

// ---- Menus ----

juce::PopupMenu PlaylistComponent::BuildItemContextMenu(int row, int& pastePosition) const
{
    juce::PopupMenu menu;
    pastePosition = kNoPosition;
    if (mModel == nullptr || row < 0 || row >= GetRowCount())
        return menu;
    const bool copied = !mModel->GetCopiedElements().empty();
    const int h = GetRowHeight();
    if (copied)
        pastePosition = GetDropIndex({0, (row + 1) * h - 1 - mScrollY});
    const PlaylistElement& element = mModel->GetElements()[static_cast<size_t>(row)];
    const bool selected = !mSelection.empty();
    if (element.isSong || !element.preset.isEmptySlot)
        menu.addItem(2, "Rename", mFocusedIndex >= 0);
    if (mSelectionKind == kPresets)
        menu.addItem(1, "Copy", selected);
    menu.addItem(3, "Paste", pastePosition >= kBeforeFirst && copied);
    menu.addItem(4, "Delete", selected);
    if (mSelectionKind == kPresets)
        menu.addItem(5, "Duplicate", selected);
    return menu;
}

void PlaylistComponent::OnItemContextMenuChosen(int row, int chosen, int pastePosition)
{
    switch (chosen)
    {
    case 1:
        CopyCurrentSelection();
        break;
    case 2:
        if (IsSongRow(row))
            OpenPopupRenameSong(row);
        else
            OpenPopupRenamePreset(row);
        break;
    case 3:
        PasteItems(pastePosition);
        break;
    case 4:
        OpenPopupDeleteCurrentSelection();
        break;
    case 5:
        if (!mSelection.empty())
            DuplicateCurrentSelection();
        break;
    default:
        RefreshSelectionStates();
        break;
    }
}

void PlaylistComponent::ShowItemContextMenu(int row)
{
    int pastePosition = kNoPosition;
    juce::PopupMenu menu = BuildItemContextMenu(row, pastePosition);
    if (menu.getNumItems() == 0)
        return;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    const std::string key = ElementKey(row);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [self, row, key, pastePosition](int chosen)
                       {
                           DeclarativeUI::GuardCallback(
                               "PlaylistComponent row menu",
                               [&]
                               {
                                   // The row may show another element by now.
                                   if (self != nullptr)
                                       self->OnItemContextMenuChosen(
                                           row, self->ElementKey(row) == key ? chosen : 0, pastePosition);
                               });
                       });
}

juce::PopupMenu PlaylistComponent::BuildPlaylistMenu()
{
    juce::PopupMenu menu;
    if (mModel == nullptr)
        return menu;
    const std::string playlist = mModel->GetDefaultPlaylistName(false);
    menu.addItem(1, "Rename " + playlist);
    menu.addItem(2, "Save " + playlist + " As");
    menu.addItem(3, "Export " + playlist);
    menu.addItem(4, "Delete " + playlist);
    mModel->AddPlaylistMenuItems(menu, *this, mModel->GetCurrentPlaylist());
    return menu;
}

void PlaylistComponent::OnPlaylistMenuChosen(int chosen)
{
    if (chosen == 1)
        (*mRenamePlaylistSignal)();
    else if (chosen == 2)
        OpenPopupDuplicatePlaylist();
    else if (chosen == 3)
        (*mExportPlaylistSignal)();
    else if (chosen == 4)
        (*mDeletePlaylistSignal)();
}

void PlaylistComponent::ShowPlaylistMenu()
{
    juce::PopupMenu menu = BuildPlaylistMenu();
    if (menu.getNumItems() == 0)
        return;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [self](int chosen)
                       {
                           DeclarativeUI::GuardCallback("PlaylistComponent playlist menu",
                                                        [&]
                                                        {
                                                            if (self != nullptr)
                                                                self->OnPlaylistMenuChosen(chosen);
                                                        });
                       });
}

// ---- Text popups ----

void PlaylistComponent::ShowRefusal(bool ok, const std::string& error)
{
    if (!ok)
        OpenMessagePopup("Error", error, false);
}

void PlaylistComponent::OpenTextPopup(
    const std::string& title, const std::string& text, const char* icon,
    std::function<bool(IPlaylistController&, const std::string&, std::string&)> action)
{
    TextInputPopup* popup = GetTextInputPopup();
    if (popup == nullptr || mModel == nullptr)
    {
        BRENVIK_LOG("playlists", kLogError, "PlaylistComponent: no text input popup for ", title);
        return;
    }
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    popup->Show(
        [self, title, action](const std::string& typed)
        {
            DeclarativeUI::GuardCallback(title.c_str(),
                                         [&]
                                         {
                                             if (self == nullptr || self->mModel == nullptr)
                                                 return;
                                             std::string error;
                                             self->ShowRefusal(action(*self->mModel, typed, error), error);
                                         });
            return true;
        },
        text, title, icon, kNameMaxLength);
    // A proposed name: typing replaces it.
    popup->SelectGivenText();
    popup->OpenComponent();
}

void PlaylistComponent::OpenPopupAddSong()
{
    if (mModel == nullptr || mModel->GetCurrentPlaylist().empty())
        return;
    const std::string playlist = mModel->GetCurrentPlaylist();
    OpenTextPopup("New " + mModel->GetDefaultSongName(false), mModel->MakeNewSongName(), kIconNew,
                  [playlist](IPlaylistController& model, const std::string& name, std::string& error)
                  { return model.AddSong(playlist, name, error, true); });
}

void PlaylistComponent::OpenPopupDuplicatePlaylist()
{
    if (mModel == nullptr || mModel->GetCurrentPlaylist().empty())
        return;
    const std::string playlist = mModel->GetCurrentPlaylist();
    OpenTextPopup("Save " + mModel->GetDefaultPlaylistName(false) + " As", playlist, kIconNew,
                  [playlist](IPlaylistController& model, const std::string& name, std::string& error)
                  { return model.DuplicatePlaylist(playlist, name, error); });
}

void PlaylistComponent::OpenPopupRenameSong(int row)
{
    if (!IsSongRow(row))
        return;
    const std::string playlist = mModel->GetCurrentPlaylist();
    const std::string song = mModel->GetElements()[static_cast<size_t>(row)].song.name;
    OpenTextPopup("Rename " + mModel->GetDefaultSongName(false), song, kIconRename,
                  [playlist, song](IPlaylistController& model, const std::string& name, std::string& error)
                  { return model.RenameSong(playlist, song, name, error); });
}

void PlaylistComponent::OpenPopupRenamePreset(int row)
{
    if (mModel == nullptr || row < 0 || row >= GetRowCount() || IsSongRow(row))
        return;
    const std::string playlist = mModel->GetCurrentPlaylist();
    const PlaylistPresetRecord preset = mModel->GetElements()[static_cast<size_t>(row)].preset;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    OpenTextPopup(
        "Rename Preset", preset.name, kIconRename,
        [self, playlist, preset](IPlaylistController& model, const std::string& name, std::string& error)
        {
            if (!model.RenamePreset(playlist, preset.name, preset.uuid, name, error))
                return false;
            const int32_t current = model.GetCurrentElement();
            const std::vector<PlaylistElement>& elements = model.GetElements();
            if (self != nullptr && current >= 0 && static_cast<size_t>(current) < elements.size() &&
                !elements[static_cast<size_t>(current)].isSong &&
                elements[static_cast<size_t>(current)].preset.uuid == preset.uuid)
                (*self->mRenamePresetDoneSignal)(name);
            return true;
        });
}

void PlaylistComponent::CopyCurrentSelection()
{
    if (mModel != nullptr)
        mModel->CopyElements(GetTargetElements());
}

void PlaylistComponent::PasteItems(int index)
{
    if (mModel == nullptr || index < -1)
        return;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync(
        [self, index]
        {
            if (self == nullptr || self->mModel == nullptr)
                return;
            if (self->mModel->PasteCopiedElements(index, {}))
                self->mModel->RefreshCurrentPlaylist();
        });
}

void PlaylistComponent::DuplicateCurrentSelection()
{
    if (mModel == nullptr)
        return;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            if (self == nullptr || self->mModel == nullptr || self->mSelection.empty())
                return;
            self->CopyCurrentSelection();
            const int last = *std::max_element(self->mSelection.begin(), self->mSelection.end());
            if (self->mModel->PasteCopiedElements(last, {}))
                self->mModel->RefreshCurrentPlaylist();
        });
}

bool PlaylistComponent::keyPressed(const juce::KeyPress& key)
{
    if (mModel == nullptr)
        return false;
    const int code = key.getKeyCode();
    const int current = mModel->GetCurrentElement();
    const int count = GetRowCount();
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && current >= 0)
    {
        const int step = code == juce::KeyPress::upKey ? -1 : 1;
        for (int e = current + step; e >= 0 && e < count; e += step)
            if (!IsSongRow(e))
            {
                mModel->SetCurrentElement(e, false);
                break;
            }
        return true;
    }
    if (mSelection.empty())
        return false;
    const juce::ModifierKeys mods = key.getModifiers();
    if (code == juce::KeyPress::deleteKey && !mods.isAnyModifierKeyDown())
    {
        OpenPopupDeleteCurrentSelection();
        return true;
    }
    if (!mods.isCommandDown())
        return false;
    const char letter = KeyPressLetter(key);
    if (letter == 'C')
        CopyCurrentSelection();
    else if (letter == 'D')
        DuplicateCurrentSelection();
    else if (letter == 'V')
        PasteItems(*std::max_element(mSelection.begin(), mSelection.end()));
    else
        return false;
    return true;
}

// ---- Drag and drop ----

int PlaylistComponent::HeaderRowOf(int element) const
{
    if (mModel == nullptr || element < 0 || element >= GetRowCount())
        return -1;
    for (int k = element; k >= 0; --k)
        if (IsSongRow(k))
            return k;
    return -1;
}

int PlaylistComponent::GetElementIndexAt(juce::Point<int> position, bool songPlacement) const
{
    const int count = GetRowCount();
    const int h = GetRowHeight();
    if (count == 0 || h <= 0)
        return kNoPosition;
    // Rows lie edge to edge, so a row's hit band is its own bounds.
    const int y = position.y + mScrollY;
    const int i = y >= 0 ? y / h : -1;
    if (i >= 0 && i < count)
    {
        int result = i;
        const int top = i * h;
        if (i > 0 && y < top + h / 2)
            --result;
        if (songPlacement && mSelectionKind == kSongs && y < h / 2)
            --result;
        return result;
    }
    if (position.y >= getHeight() || y >= count * h)
        return count - 1;
    return kNoPosition;
}

int PlaylistComponent::GetDropIndex(juce::Point<int> position) const
{
    const int r = GetElementIndexAt(position, true);
    if (r < kBeforeFirst)
        return kNoPosition;
    const int count = GetRowCount();
    if (mSelectionKind != kSongs || !mListDragOver || r == count - 1)
        return r;
    // Songs land just before the nearer song header.
    int b = HeaderRowOf(r);
    int i = -1;
    for (int k = 0; k < count; ++k)
    {
        if (!IsSongRow(k))
            continue;
        if (b < 0)
            b = k;
        else if (k > b)
        {
            i = k;
            break;
        }
    }
    if (i < 0)
        i = b;
    const int h = GetRowHeight();
    const int y = position.y + mScrollY;
    return (std::abs(y - b * h) < std::abs(i * h - y) ? b : i) - 1;
}

std::string PlaylistComponent::GetDraggedPresetPath()
{
    const bool something = mDraggedPresets ? !mDraggedPresets->empty() : GetDraggedPresetCount() != 0;
    if (!something || mSelection.empty())
        return {};
    const int first = *std::min_element(mSelection.begin(), mSelection.end());
    if (first <= 0 || first >= GetRowCount() || IsSongRow(first))
        return {};
    return mModel->GetElements()[static_cast<size_t>(first)].preset.filePath;
}

size_t PlaylistComponent::GetDraggedPresetCount()
{
    return mModel != nullptr && mSelectionKind == kPresets ? mModel->GetCopiedElements().size() : 0;
}

std::vector<DraggedPreset> PlaylistComponent::GetDraggedPresets()
{
    if (mModel == nullptr || mSelectionKind != kPresets)
        return {};
    std::vector<int> rows = mSelection;
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> paths;
    for (int row : rows)
        if (row > 0 && row < GetRowCount() && !IsSongRow(row))
            paths.push_back(mModel->GetElements()[static_cast<size_t>(row)].preset.filePath);
    return ReadPresetFiles(paths, "playlists");
}

juce::Image PlaylistComponent::CreateRowsDragImage() const
{
    const int w = std::max(1, getWidth());
    const int h = std::max(1, GetRowHeight());
    std::vector<int> rows = mSelection;
    std::sort(rows.begin(), rows.end());
    juce::Image image(juce::Image::ARGB, w, h * std::max<int>(1, static_cast<int>(rows.size())), true);
    {
        juce::Graphics g(image);
        int y = 0;
        for (int selected : rows)
        {
            DrawRow(g, selected, y, w, h);
            y += h;
        }
    }
    image.multiplyAllAlphas(0.7f);
    return image;
}

void PlaylistComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (mModel == nullptr || mDragging || e.mods.isPopupMenu())
        return;
    if (std::lround(e.position.getDistanceFrom(e.mouseDownPosition)) <= 6)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    const int row = RowAt(e.mouseDownPosition.y);
    if (container == nullptr || container->isDragAndDropActive() || row < 0 || row >= GetRowCount())
        return;
    const int kind = IsSongRow(row) ? kSongs : kPresets;
    if (!IsRowSelected(row))
    {
        if (!e.mods.isCommandDown())
            mSelection.clear();
        mSelection.push_back(row);
        mFocusedIndex = row;
        RefreshSelectionStates();
        mSelectionKind = kind;
    }
    mDragging = true;
    mDraggedPresets.reset();
    mModel->CopyElements(std::set<int32_t>(mSelection.begin(), mSelection.end()));
    mCopySourcePlaylist = mModel->GetCurrentPlaylist();
    // The grabbed row stays under the pointer.
    const int h = GetRowHeight();
    const int above = h * static_cast<int>(std::count_if(mSelection.begin(), mSelection.end(),
                                                         [row](int r) { return r < row; }));
    const int x = static_cast<int>(e.position.x);
    const int y = static_cast<int>(e.position.y) + mScrollY - row * h;
    const juce::Point<int> offset(-x, -(above + y));
    container->startDragging(kDragDescription, this, juce::ScaledImage(CreateRowsDragImage()), false,
                             &offset);
}

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    juce::Component* source = details.sourceComponent.get();
    if (mModel == nullptr || source == nullptr)
        return false;
    if (source == this)
        return true;
    // Rows of another playlist view are not taken.
    return dynamic_cast<IPresetDragSource*>(source) != nullptr &&
           details.description.toString() != juce::String(kDragDescription);
}

void PlaylistComponent::ShowDragLine(int y)
{
    mDragLineY = y < 1 ? 0 : std::min(y - 1, getHeight() - 3);
    repaint();
}

void PlaylistComponent::HideDragLine()
{
    if (mDragLineY < 0)
        return;
    mDragLineY = -1;
    repaint();
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback(
        "PlaylistComponent::itemDragMove",
        [&]
        {
            mListDragOver = true;
            const juce::Point<int> position = details.localPosition;
            const int h = GetRowHeight();
            const int count = GetRowCount();
            const auto bottomOf = [&](int row) { return (row + 1) * h - mScrollY; };
            if (details.sourceComponent.get() == this && !mDraggedPresets)
            {
                const int i = GetDropIndex(position);
                if (i < kBeforeFirst)
                    HideDragLine();
                else if (i < count)
                    ShowDragLine(i == kBeforeFirst ? 0 : bottomOf(i));
            }
            else if (dynamic_cast<IPresetDragSource*>(details.sourceComponent.get()) != nullptr)
            {
                const int i = GetElementIndexAt(position, true);
                const int target = i >= 0 ? HeaderRowOf(i) : -1;
                if (target != mDropTargetSongRow)
                {
                    mDropTargetSongRow = target;
                    RefreshSelectionStates();
                }
                if (i < 0)
                    HideDragLine();
                else
                    ShowDragLine(bottomOf(i));
            }
            if (ZoomableComponent* zoomable = GetZoomable())
                zoomable->ChildDraggedY(zoomable->getLocalPoint(this, position).y);
        });
}

void PlaylistComponent::ClearDropTarget()
{
    mDropTargetSongRow = -1;
    RefreshSelectionStates();
    HideDragLine();
    mListDragOver = false;
    if (ZoomableComponent* zoomable = GetZoomable())
        zoomable->ChildDraggedY(zoomable->getHeight() / 2);
}

void PlaylistComponent::itemDragExit(const SourceDetails& /*details*/)
{
    ClearDropTarget();
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    mListDropInProgress = true;
    DeclarativeUI::GuardCallback(
        "PlaylistComponent::itemDropped",
        [&]
        {
            (*mItemDroppedSignal)();
            if (mModel == nullptr)
                return;
            if (details.sourceComponent.get() == this && !mDraggedPresets)
            {
                const int a = GetDropIndex(details.localPosition);
                if (a >= kBeforeFirst)
                    DropDraggedRows(a);
            }
            else if (auto* source = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get()))
                DropExternalPresets(details, *source);
        });
    ClearDropTarget();
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mListDropInProgress = false;
}

void PlaylistComponent::DropDraggedRows(int a)
{
    if (mModel == nullptr || a < kBeforeFirst)
        return;
    const std::string playlist = mModel->GetCurrentPlaylist();
    if (mSelectionKind == kPresets && mCopySourcePlaylist == playlist)
    {
        std::vector<PlaylistPresetRecord> moved;
        for (const PlaylistElement& element : mModel->GetCopiedElements())
            if (!element.isSong)
                moved.push_back(element.preset);
        mModel->MovePresets(playlist, mModel->GetElements(), moved, a);
    }
    else if (mSelectionKind == kPresets)
        mModel->PasteCopiedElements(a, {});
    else
        mModel->MoveSongs(playlist, mModel->GetSongs(),
                          GetSongsOfElements(std::set<int32_t>(mSelection.begin(), mSelection.end())),
                          mModel->GetSongOfElement(a).index);
    // The moves rewrite the file; the rows follow once it is read again.
    mModel->RefreshCurrentPlaylist();
}

void PlaylistComponent::DropExternalPresets(const SourceDetails& details, IPresetDragSource& source)
{
    const int a = GetDropIndex(details.localPosition);
    const std::string playlist = mModel != nullptr ? mModel->GetCurrentPlaylist() : std::string();
    if (a < kBeforeFirst || playlist.empty())
        return;
    std::vector<std::string> paths;
    for (const DraggedPreset& preset : source.TakeDraggedPresets())
        paths.push_back(preset.path);
    if (paths.empty())
        return;
    const size_t before = mModel->GetElements().size();
    const std::string why = mModel->AddPresetsAt(paths, playlist, -1);
    mModel->SetPlaylist(playlist);
    if (!why.empty())
        OpenMessagePopup("Add To Playlist", why, /*wait=*/false);
    // Only what the playlist took moves: a preset it refused adds no row.
    const size_t after = mModel->GetElements().size();
    if (after <= before)
        return;
    std::set<int32_t> added;
    for (size_t k = before; k < after; ++k)
        added.insert(static_cast<int32_t>(k));
    mModel->MovePresets(playlist, mModel->GetElements(), mModel->GetPresetsOfElements(added), a);
    mModel->RefreshCurrentPlaylist();
}

// ---- Toolkit hooks ----

void PlaylistComponent::mouseUp(const juce::MouseEvent& e)
{
    if (mDragging)
    {
        mDragging = false;
        DragEnded();
        return;
    }
    const int row = RowAt(e.position.y);
    if (row < 0 || row >= GetRowCount())
        return;
    if (isShowing())
        grabKeyboardFocus();
    ClickRow(row, e.mods, e.mouseWasDraggedSinceMouseDown());
    if (e.mods.isPopupMenu() && !mListDragOver)
        ShowItemContextMenu(row);
}

void PlaylistComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    const int row = RowAt(e.position.y);
    const std::string key = ElementKey(row);
    if (key.empty() || e.mods.isPopupMenu())
        return;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync(
        [self, row, key]
        {
            DeclarativeUI::GuardCallback(
                "PlaylistComponent rename",
                [&]
                {
                    // Nothing once a rebuild gave the row to another element.
                    if (self == nullptr || self->ElementKey(row) != key)
                        return;
                    if (self->IsSongRow(row))
                        self->OpenPopupRenameSong(row);
                    else if (!self->mModel->GetElements()[static_cast<size_t>(row)].preset.isEmptySlot)
                        self->OpenPopupRenamePreset(row);
                });
        });
}

void PlaylistComponent::mouseMove(const juce::MouseEvent& e)
{
    ResultList::mouseMove(e);
    const int row = RowAt(e.position.y);
    const int songRow = IsSongRow(row) ? row : -1;
    if (songRow == mHintRow)
        return;
    mHintRow = songRow;
    ShowHint(songRow >= 0 ? "Drag & Drop presets from the presets list" : "");
}

void PlaylistComponent::mouseExit(const juce::MouseEvent& e)
{
    ResultList::mouseExit(e);
    if (mHintRow < 0)
        return;
    mHintRow = -1;
    ShowHint("");
}

void PlaylistComponent::ShowHint(const std::string& text)
{
    if (mNewTooltipMessageSignal != nullptr)
        (*mNewTooltipMessageSignal)(text);
}

void PlaylistComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    ResultList::InitAfterAllGUILoaded(shared);
    const auto find = [&shared](const std::string& name) -> DeclarativeUI::SmartComponent*
    {
        const auto found = shared.mComponents.find(name);
        return found != shared.mComponents.end() ? found->second : nullptr;
    };
    const std::string name = getName().toStdString();
    mNameLabel = find(name + " Current Playlist Name");
    mInfoLabel = find(name + " Current Playlist Info");
    mMinimumHeight = mMinimumHeightName.empty() ? nullptr : find(mMinimumHeightName);
    PopupsHelper::Init(shared);
    RebuildRows();
}

// ---- Drawing ----

void PlaylistComponent::DrawBackground(juce::Graphics& g)
{
    g.fillAll(GetBackgroundFillColour());
    const int w = getWidth();
    const int h = GetRowHeight();
    if (w <= 0 || h <= 0)
        return;
    const auto [first, last] = GetVisibleRows();
    for (int row = first; row < last; ++row)
        DrawRow(g, row, row * h - mScrollY, w, h);
    if (mDragLineY >= 0)
    {
        g.setColour(mDragLineColour);
        g.fillRect(0, mDragLineY, w, 3);
    }
}

void PlaylistComponent::DrawRow(juce::Graphics& g, int row, int y, int w, int h) const
{
    const bool song = IsSongRow(row);
    const bool active = IsRowSelected(row) || row == mCurrentRow || row == mDropTargetSongRow;
    if (active)
        g.setColour(mBgActiveColour);
    else if (row == mHoveredRow)
        g.setColour(mBgHoverColour);
    if (active || row == mHoveredRow)
        g.fillRect(0, y, w, h);
    const int p = GetPadding();
    const juce::Colour text = GetTextColour();
    g.setColour(ResultListScaledAlpha(text, song ? 0.3f : 0.1f));
    g.fillRect(p, y + h - 1, w - 2 * p, 1);
    const juce::Colour primary = active ? mTextActiveColour : row == mHoveredRow ? mTextHoverColour : text;
    juce::Font font = ListFont();
    if (song)
    {
        g.setFont(font.withHeight(std::clamp(font.getHeight() * 1.3f, 0.1f, 10000.0f)).boldened());
        g.setColour(primary);
        g.drawText(GetCellText(row, 0), p, y, w - 2 * p, h, juce::Justification::centredLeft, true);
        return;
    }
    const PlaylistPresetRecord& preset = mModel->GetElements()[static_cast<size_t>(row)].preset;
    const float alpha = preset.isAllowed ? 1.0f : 0.5f;
    // On the highlighted row the number and type take its text colour.
    const juce::Colour grey = ResultListScaledAlpha(active ? mTextActiveColour : mTextGreyColour, alpha);
    const int n = static_cast<int>(20.0f * GetScale() + font.getStringWidthFloat("9999"));
    const int third = (w - (n + 2 * p)) / 3;
    g.setFont(font);
    g.setColour(grey);
    g.drawText(GetCellText(row, 0), p, y, n, h, juce::Justification::centredLeft, false);
    g.setFont(font.withStyle(preset.isEmptySlot ? juce::Font::italic : juce::Font::plain));
    g.setColour(preset.isEmptySlot ? grey : ResultListScaledAlpha(primary, alpha));
    g.drawText(preset.name, p + n, y, third, h, juce::Justification::centredLeft, false);
    g.setFont(font);
    g.setColour(grey);
    g.drawText(preset.type, p + n + third, y, third, h, juce::Justification::centredLeft, false);
}

} // namespace Brenvik::JuceBrenvikLib
