/*
 * Shows the current playlist as song header rows and preset rows, and turns clicks, keys, menus,
 * popups and drags into calls on an IPlaylistController. RebuildRows makes one row per model
 * element, so a row number is also an index into GetElements(), and most methods rely on that.
 * mSelection, mSelectionKind and mFocusedIndex are shared by clicking, menus, keys and dragging,
 * and RefreshSelectionStates passes the selection on to the rows and the model. Edits change the
 * model and then ask it to refresh. Delayed work holds a SafePointer to the view, and renames,
 * deletes and row menus also compare ElementKey.
 */
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"

#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GuardedSlot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/KeyDigit.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The icon font's glyphs of the text popups: new, rename.
constexpr const char* kIconNew = "\xEE\xAC\xAB";
constexpr const char* kIconRename = "\xEE\xA7\xBE";
constexpr const char* kHint = "Drag & Drop presets from the presets list";

} // namespace

// ---- Rows ----

SongDetailComponent::SongDetailComponent(const std::string& name, const PlaylistSong& song)
    : Button(name, /*toggleable=*/true), mSong(song)
{
    SetText(song.name);
    // The list's row styling gives it its colours; until then, white.
    SetTextColour(juce::Colour(0xFFFFFFFFu));
}

PresetsDetailComponent::PresetsDetailComponent(const std::string& name, const PlaylistPresetRecord& preset,
                                               juce::Colour grey)
    : Button(name, /*toggleable=*/true), mPreset(preset), mGrey(grey)
{
    // presetIndex counts from 0 and people count from 1, so index 0 is announced as "1" and the
    // name. DrawBackground and GetCellText add the same 1.
    SetAccessibilityTexts(std::to_string(preset.presetIndex + 1) + " " + preset.name,
                          "Loads the playlist's preset " + preset.name, {}, /*notify=*/false);
}

// Paints number, name and type in columns over the button's own background. With scale 1, a text
// margin m of 5, "9999" 30 wide and a row 360 wide, n is 50 and third is (360 - 60) / 3 = 100: the
// number starts at 5, the name at 55 and the type at 155. The last third stays free.
void PresetsDetailComponent::DrawBackground(juce::Graphics& g)
{
    Button::DrawBackground(g);
    const int m = static_cast<int>(GetTextPart().GetBounds().getX());
    const juce::Justification justification(GetTextPart().GetJustification());
    const int h = getHeight();
    // A preset this build cannot play shows at half strength.
    const float alpha = mPreset.isAllowed ? 1.0f : 0.5f;
    const juce::Colour grey = ResultListScaledAlpha(mGrey, alpha);
    const juce::Font font = GetTextPart().GetFont();
    const int n = static_cast<int>(20.0f * GetScale() + font.getStringWidthFloat("9999"));
    const int third = (getWidth() - (n + 2 * m)) / 3;
    g.setFont(font);
    g.setColour(grey);
    g.drawText(std::to_string(mPreset.presetIndex + 1), m, 0, n, h, justification, false);
    // withStyle replaces all style flags, so bold and underline are collected from the current
    // font first. Without that, the name would lose them when italic is set for an empty slot.
    int style = juce::Font::plain;
    if (font.getTypefaceStyle().contains("Bold"))
        style |= juce::Font::bold;
    if (font.isUnderlined())
        style |= juce::Font::underlined;
    if (mPreset.isEmptySlot)
        style |= juce::Font::italic;
    g.setFont(font.withStyle(style));
    // An empty slot's name is drawn in the grey of its number and type, and a real preset's in the
    // row's current text colour.
    g.setColour(mPreset.isEmptySlot ? grey : ResultListScaledAlpha(GetCurrentTextColour(), alpha));
    g.drawText(mPreset.name, m + n, 0, third, h, justification, false);
    g.setColour(grey);
    g.drawText(mPreset.type, m + n + third, 0, third, h, justification, false);
}

// ---- The view ----

PlaylistComponent::PlaylistComponent(const std::string& name, IPlaylistController* model)
    : UserPresetsViewBase(name), mModel(model)
{
    // Set up before the model is tested, because itemDropped and OnPlaylistMenuChosen call these
    // signals without checking the pointers, and a view may have no model.
    EnsureSignal(mItemDroppedSignal, "ItemDropped", e_void_void);
    EnsureSignal(mRenamePresetDoneSignal, "RenamePresetDone", e_void_string);
    EnsureSignal(mRenamePlaylistSignal, "RenamePlaylist", e_void_void);
    EnsureSignal(mExportPlaylistSignal, "ExportPlaylist", e_void_void);
    EnsureSignal(mDeletePlaylistSignal, "DeletePlaylist", e_void_void);
    RegisterViewSlot("DeleteSelectedPresets", &PlaylistComponent::DeleteSelectedPresets);
    RegisterViewSlot("CreateNewSong", &PlaylistComponent::OpenPopupAddSong);
    RegisterViewSlot("PlaylistMenuClicked", &PlaylistComponent::ShowPlaylistMenu);
    if (mModel == nullptr)
        return;
    // The destructor calls RemoveView through the same pointer, so a model given here must still
    // exist when the view is destroyed.
    mModel->AddView(this);
    setWantsKeyboardFocus(true);
}

PlaylistComponent::~PlaylistComponent()
{
    if (mModel != nullptr)
        mModel->RemoveView(this);
}

void PlaylistComponent::RegisterViewSlot(const char* name, void (PlaylistComponent::*action)())
{
    // The lambda holds only the member pointer. The view it acts on is handed in when the slot is
    // called.
    DeclarativeUI::RegisterGuardedSlot<PlaylistComponent>(
        *this, name, [action](PlaylistComponent& view) { (view.*action)(); });
}

// False means either a preset row or no row at all, so a caller that takes "not a song" for "a
// preset" has to check the range as well.
bool PlaylistComponent::IsSongRow(int row) const
{
    return row >= 0 && row < GetRowCount() &&
           dynamic_cast<const SongDetailComponent*>(mItems[static_cast<size_t>(row)].get()) != nullptr;
}

int PlaylistComponent::GetRowHeight() const
{
    // The fraction is cut off: a height of 25 at scale 1.5 gives 37. Rows are stacked with this
    // whole number, so no rounding differences build up down the list.
    return static_cast<int>(GetScale() * static_cast<float>(mItemHeight));
}

std::string PlaylistComponent::GetCellText(int row, int column) const
{
    if (row < 0 || row >= GetRowCount())
        return {};
    const Button* item = mItems[static_cast<size_t>(row)].get();
    if (const auto* song = dynamic_cast<const SongDetailComponent*>(item))
        return column == 0 ? song->GetSong().name : std::string();
    // The cast to a reference throws if the row is of neither kind. That cannot happen as long as
    // RebuildRows adds just these two classes; a third kind of row would need its own branch here.
    const PlaylistPresetRecord& preset = dynamic_cast<const PresetsDetailComponent&>(*item).GetPreset();
    switch (column)
    {
    case 0:
        return std::to_string(preset.presetIndex + 1);
    case 1:
        return preset.name;
    case 2:
        return preset.type;
    default:
        return {};
    }
}

void PlaylistComponent::RebuildRows()
{
    // Clearing comes before the model check, so a view without a model ends up with an empty list.
    ClearItems();
    if (mModel == nullptr)
        return;
    // A label that fits its text does so as its text is set.
    if (mNameLabel != nullptr)
        mNameLabel->SetText(mModel->GetCurrentPlaylist());
    if (mInfoLabel != nullptr)
        mInfoLabel->SetText(mModel->GetCurrentPlaylistInfo());
    const std::string prefix = getName().toStdString() + "_Item_";
    // Keeps the model's order and skips nothing. Leaving an element out here would shift every
    // later row against GetElements() and make clicks act on the wrong element.
    for (const PlaylistElement& element : mModel->GetElements())
    {
        const std::string rowName = prefix + std::to_string(mItems.size());
        if (element.isSong)
            AddItem(std::make_unique<SongDetailComponent>(rowName, element.song));
        else
            AddItem(std::make_unique<PresetsDetailComponent>(rowName, element.preset, mTextColourGrey));
    }
    // The new rows know neither the current element nor the selection, so both are applied again
    // before the final layout.
    MarkCurrentElement(mModel->GetCurrentElement());
    RefreshSelectionStates();
    UpdateChildrenBounds();
}

// Stacks the visible rows from the top, each at the full width, and then sizes the list to fit
// them. Everything that turns a y into a row, such as GetElementIndexAt, reads the bounds set
// here.
void PlaylistComponent::UpdateChildrenBounds()
{
    UserPresetsViewBase::UpdateChildrenBounds();
    const int h = GetRowHeight();
    // Inside its container the list is as wide as the view beside the
    // scroll bar.
    const int width = mZoomable != nullptr && getParentWidth() > 0 ? getParentWidth() : getWidth();
    // The list's own text position, at whatever scale the list holds it.
    const float textX = GetTextPart().GetBounds().getX();
    // Song headers are 1.3 times the list's font size, so 14 becomes 18.2. The clamp keeps odd
    // scales inside the range of heights that a JUCE font accepts.
    const float headerSize = std::clamp(GetTextPart().GetFontSize() * 1.3f, 0.1f, 10000.0f);
    int y = 0;
    for (const auto& item : mItems)
    {
        // A hidden row takes no space and keeps its old bounds, which is why the hit test skips
        // hidden rows too.
        if (!item->isVisible())
            continue;
        item->SetTextX(textX);
        // The list's font comes first and the header size after it, so that the larger size is the
        // one that stays on song rows.
        ApplyListFont(*item);
        if (dynamic_cast<SongDetailComponent*>(item.get()) != nullptr)
            item->GetTextPart().SetFontSize(headerSize);
        item->setBounds(0, y, width, h);
        y += h;
    }
    // Never shorter than the component named as its minimum height, so that
    // drops below the last row still land on it.
    const int height =
        std::max(y, mMinimumHeightComponent != nullptr ? mMinimumHeightComponent->getHeight() : 10);
    // Resizing can lead back into the layout, so it is done only on a real change. Three rows of
    // 25 beside a minimum component 200 high give a height of 200; without such a component the
    // least height is 10.
    if (height != getHeight() || width != getWidth())
        setSize(width, height);
}

void PlaylistComponent::MarkCurrentElement(int index)
{
    // An index that matches no row, such as -1, switches every row off.
    for (size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(static_cast<int>(i) == index);
    UpdateChildrenBounds();
}

void PlaylistComponent::ScrollToElement(int index)
{
    // A drop keeps the list where the user let go.
    if (mListDropInProgress || index < 0 || index >= GetRowCount() || mZoomable == nullptr)
        return;
    const juce::Rectangle<int> row = mItems[static_cast<size_t>(index)]->getBounds();
    BrenvikViewport& viewport = mZoomable->GetViewport();
    const int viewY = viewport.getViewPositionY();
    // A row that is already fully in view does not move the list.
    if (row.getY() >= viewY && row.getBottom() <= viewY + viewport.getViewHeight())
        return;
    // Puts the middle of the row at half the container's height: a row at 500 that is 20 high, in
    // a container 200 high, gives 500 + 10 - 100 = 410.
    viewport.setViewPosition(0, row.getY() + row.getHeight() / 2 - mZoomable->getHeight() / 2);
}

void PlaylistComponent::SelectElement(int index)
{
    mSelection.clear();
    // The focus takes the index even when no such row exists. GetTargetElements and the Shift
    // range in ClickRow check it against the row count themselves.
    mFocusedIndex = index;
    if (index >= 0 && index < GetRowCount())
    {
        mSelection.insert(index);
        mSelectionKind = IsSongRow(index) ? kSongs : kPresets;
    }
    else
        mSelectionKind = kNothing;
    RefreshSelectionStates();
}

bool PlaylistComponent::IsItemSelected(int index) const
{
    // While foreign presets are dragged over the list, the song that would receive them is shown
    // as selected without being part of mSelection.
    return index == mDropTargetSongRow || mSelection.count(index) != 0;
}

// To be called after each change to mSelection or mDropTargetSongRow, or the rows keep their old
// look and the model an old selection. The model gets mSelection alone, without the drop target.
void PlaylistComponent::RefreshSelectionStates()
{
    UpdateItemsSelection();
    if (mModel != nullptr)
        mModel->SetSelectedElements(std::set<int32_t>(mSelection.begin(), mSelection.end()));
}

// Works in two stages: the modifiers decide how the selection changes, then a plain click on a
// preset makes it the current element. Song rows are only selected. A popup click runs through
// here too, so that the menu built after it finds a matching selection and focus.
void PlaylistComponent::ClickRow(int row, const juce::ModifierKeys& mods, bool moved)
{
    if (mModel == nullptr || mListDragOver || row < 0 || row >= GetRowCount())
        return;
    const int kind = IsSongRow(row) ? kSongs : kPresets;
    const auto rowIsOfKind = [this](int r, int k)
    { return k == kSongs ? IsSongRow(r) : k == kPresets && !IsSongRow(r); };
    bool activate = false;
    bool focus = true;
    if (mods.isShiftDown() && mFocusedIndex >= 0 && mFocusedIndex < GetRowCount())
    {
        // The range walks from the focused row and takes only rows of the
        // selection's kind.
        if (!mods.isCommandDown())
            mSelection.clear();
        // With a song in rows 0 and 3, presets in 1, 2 and 4, and the focus on 1, a Shift-click on
        // 4 selects 1, 2 and 4. Both ends are visited in either direction. The focus then moves to
        // the clicked row, so the next range starts there.
        const int step = row >= mFocusedIndex ? 1 : -1;
        for (int c = mFocusedIndex;; c += step)
        {
            if (rowIsOfKind(c, mSelectionKind))
                mSelection.insert(c);
            if (c == row)
                break;
        }
    }
    else if (mods.isCommandDown())
    {
        // A Command-click on a selected row takes it out and leaves no focused row. With the popup
        // button the row stays selected, since the menu is about to act on it.
        if (mSelection.count(row) != 0 && !mods.isPopupMenu())
        {
            mSelection.erase(row);
            mFocusedIndex = -1;
            focus = false;
        }
        else
        {
            // Adding a row of the other kind starts a new selection instead of mixing songs and
            // presets.
            if (!mSelection.empty() && mSelectionKind != kind)
                mSelection.clear();
            mSelection.insert(row);
        }
    }
    else if (mods.isPopupMenu())
    {
        // An existing selection is kept, even if the clicked row is outside it. GetTargetElements
        // then picks the clicked row alone, because it has the focus.
        if (mSelection.empty())
            mSelection.insert(row);
        activate = true;
    }
    else if (mSelection.size() < 2 && mSelection.count(row) != 0)
    {
        // Clicking the one selected row again leaves the selection as it is but makes the preset
        // current once more.
        activate = true;
    }
    else
    {
        mSelection.clear();
        // A preset that is not allowed can be neither selected nor made current by a plain click;
        // the click just empties the selection. It can still be reached with Command, Shift or the
        // popup button.
        if (kind == kPresets && !mModel->GetElements()[static_cast<size_t>(row)].preset.isAllowed)
        {
            mFocusedIndex = -1;
            focus = false;
        }
        else
        {
            mSelection.insert(row);
            activate = true;
        }
    }
    if (focus)
    {
        mFocusedIndex = row;
        mSelectionKind = kind;
    }
    if (mSelection.empty())
        mSelectionKind = kNothing;
    RefreshSelectionStates();
    // A press that turned into a drag must not load the preset it began on, hence the test of
    // moved. The popup branch also sets activate and is held back here.
    if (activate && kind == kPresets && !moved && !mods.isPopupMenu())
        mModel->SetCurrentElement(row, false);
}

// ---- The rows' mouse ----

void PlaylistComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("PlaylistComponent::onSmartComponentClicked",
                                 [&]
                                 {
                                     if (mListDragOver || dynamic_cast<Button*>(component) == nullptr)
                                         return;
                                     const int row = IndexOf(component);
                                     if (row < 0)
                                         return;
                                     // The arrow, Delete and Command keys reach keyPressed only
                                     // when the list has the keyboard focus. JUCE expects a
                                     // component to be showing when it grabs the focus.
                                     if (isShowing())
                                         grabKeyboardFocus();
                                     // The click is applied before the menu opens, because
                                     // BuildItemContextMenu reads the selection, its kind and the
                                     // focused row.
                                     ClickRow(row, e.mods, e.mouseWasDraggedSinceMouseDown());
                                     if (e.mods.isPopupMenu())
                                         ShowItemContextMenu(row);
                                 });
}

void PlaylistComponent::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent& e)
{
    const int row = IndexOf(component);
    // Taken now and compared again when the posted call runs. A component that is not a row gives
    // an empty key and ends here.
    const std::string key = ElementKey(row);
    if (key.empty() || e.mods.isPopupMenu())
        return;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    // Posted to the message loop so that the popup opens after this mouse event has been handled,
    // by which time the view or the row may have changed.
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

void PlaylistComponent::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("PlaylistComponent::onSmartComponentMouseDrag",
                                 [&]
                                 {
                                     // The pointer must travel more than 6 pixels, rounded, before
                                     // a drag starts: 6.4 rounds to 6 and does nothing, 6.5 rounds
                                     // to 7 and starts it. Small slips during a click therefore
                                     // stay clicks.
                                     if (mModel == nullptr || e.mods.isPopupMenu() ||
                                         std::lround(e.position.getDistanceFrom(e.mouseDownPosition)) <= 6 ||
                                         dynamic_cast<Button*>(component) == nullptr)
                                         return;
                                     const int row = IndexOf(component);
                                     if (row >= 0)
                                         StartRowsDrag(row, e);
                                 });
}

void PlaylistComponent::StartRowsDrag(int row, const juce::MouseEvent& e)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Mouse drag events keep coming while a drag runs; this lets just the first of them start one.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    // Grabbing a row outside the selection makes it the selection, or adds it if Command is held.
    // Grabbing a selected row drags the whole selection.
    if (mSelection.count(row) == 0)
    {
        if (!e.mods.isCommandDown())
            mSelection.clear();
        mSelection.insert(row);
        mFocusedIndex = row;
        mSelectionKind = IsSongRow(row) ? kSongs : kPresets;
        RefreshSelectionStates();
    }
    mDragging = true;
    mDraggedPresets.reset();
    // The drag uses the same copied elements as Copy and Paste, so it replaces what was copied
    // before. The source playlist is noted because another one may be shown by the time of the
    // drop, and DropDraggedRows then pastes instead of moving.
    mModel->CopyElements(std::set<int32_t>(mSelection.begin(), mSelection.end()));
    mCopySourcePlaylist = mModel->GetCurrentPlaylist();
    // The grabbed row stays under the pointer.
    int above = 0;
    for (int selected : mSelection)
        if (selected < row)
            above += mItems[static_cast<size_t>(selected)]->getHeight();
    const juce::Point<int> at = e.getEventRelativeTo(mItems[static_cast<size_t>(row)].get()).getPosition();
    // The drag image stacks the selected rows, so the rows above the grabbed one are added to the
    // offset. With rows 2 and 5 selected, each 20 high, and row 5 grabbed at (30, 8), the offset
    // is (-30, -28).
    const juce::Point<int> offset(-at.x, -(above + at.y));
    // Passing this view as the source is what lets itemDragMove and itemDropped tell the list's
    // own rows from foreign presets.
    container->startDragging(kDragDescription, this, juce::ScaledImage(CreateRowsDragImage(row)), false,
                             &offset);
}

void PlaylistComponent::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* /*component*/,
                                                const juce::MouseEvent& /*e*/)
{
    // Each click ends with a mouse-up as well; the flag limits DragEnded to presses that
    // StartRowsDrag turned into a drag.
    if (!mDragging)
        return;
    mDragging = false;
    DragEnded();
}

void PlaylistComponent::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent& /*e*/)
{
    if (IsSongRow(IndexOf(component)))
        ShowHint(kHint);
}

void PlaylistComponent::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent& /*e*/)
{
    if (IsSongRow(IndexOf(component)))
        ShowHint("");
}

void PlaylistComponent::ShowHint(const std::string& text)
{
    // Unlike the signals set up in the constructor, this one may be missing.
    if (mNewTooltipMessageSignal != nullptr)
        (*mNewTooltipMessageSignal)(text);
}

// ---- Editing ----

std::set<int32_t> PlaylistComponent::GetTargetElements() const
{
    // With no focused row (a Command-click took it out) the selection is
    // the target: {-1} would name no element.
    std::set<int32_t> targets;
    // With rows 2 and 3 selected and the focus on 3, the targets are 2 and 3. With the focus on 6,
    // which is not selected, the target is row 6 alone.
    if (mFocusedIndex < 0 || mSelection.count(mFocusedIndex) != 0)
        targets.insert(mSelection.begin(), mSelection.end());
    else
        targets.insert(mFocusedIndex);
    // The selection may still hold indexes from before the list became shorter.
    std::erase_if(targets, [this](int32_t index) { return index < 0 || index >= GetRowCount(); });
    return targets;
}

// Names the element in a row so that delayed work can tell whether the row still shows the same
// one: songs by name, presets by uuid, with a prefix that keeps the two apart. An empty key means
// no element. A song renamed in the meantime gets a new key, so the waiting action is dropped.
std::string PlaylistComponent::ElementKey(int row) const
{
    if (mModel == nullptr || row < 0 || row >= GetRowCount() ||
        static_cast<size_t>(row) >= mModel->GetElements().size())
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
            // A preset gives an empty song, so the result has one entry for each valid index.
            // DeleteCurrentSelection filters these entries out by their empty name.
            songs.push_back(element.isSong ? element.song : PlaylistSong{});
        }
    return songs;
}

void PlaylistComponent::OpenPopupDeleteCurrentSelection()
{
    if (mModel == nullptr || mSelection.empty())
        return;
    // Targets and kind are fixed before the question is asked, so a later change of the selection
    // does not alter what the Ok button deletes.
    const std::set<int32_t> targets = GetTargetElements();
    if (targets.empty())
        return;
    if (mMessagePopup == nullptr)
    {
        BRENVIK_LOG("playlists", kLogError, "PlaylistComponent: no message popup to ask with");
        return;
    }
    const int count = static_cast<int>(targets.size());
    const int kind = mSelectionKind;
    const std::string word =
        kind == kPresets ? (count >= 2 ? "Presets" : "Preset") : mModel->GetDefaultSongName(count > 1);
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
                             [self, keys, kind]
                             {
                                 DeclarativeUI::GuardCallback("PlaylistComponent delete",
                                                              [&]
                                                              {
                                                                  if (self == nullptr)
                                                                      return;
                                                                  std::set<int32_t> still;
                                                                  // Only rows that still show the element asked about
                                                                  // are kept. If none is left, DeleteCurrentSelection
                                                                  // gets an empty set and does nothing.
                                                                  for (const auto& [index, key] : keys)
                                                                      if (self->ElementKey(index) == key)
                                                                          still.insert(index);
                                                                  self->DeleteCurrentSelection(still, kind);
                                                              });
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->OpenComponent();
}

void PlaylistComponent::DeleteCurrentSelection(const std::set<int32_t>& targets, int kind)
{
    if (mModel == nullptr || targets.empty())
        return;
    // Presets are removed by their row and songs by their name. The kind comes from the caller,
    // not from mSelectionKind, which may have changed while the popup was open.
    if (kind == kPresets)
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

// Acts on the current element, not on the rows the user has selected: the selection is replaced by
// that one preset and the usual question follows. If no row has its uuid, the selection stays
// empty and no popup opens.
void PlaylistComponent::DeleteSelectedPresets()
{
    if (mModel == nullptr || mModel->GetCurrentElementUuid().empty())
        return;
    mSelection.clear();
    mSelectionKind = kPresets;
    const std::vector<PlaylistElement>& elements = mModel->GetElements();
    for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].isSong && elements[i].preset.uuid == mModel->GetCurrentElementUuid())
        {
            mSelection = {static_cast<int>(i)};
            // The focus has to move along with the selection, or GetTargetElements could return
            // the row that had it before.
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
    if (copied)
    {
        const juce::Rectangle<int> bounds = mItems[static_cast<size_t>(row)]->getBounds();
        // Probes the last pixel line of the row, which is in its lower half, so the answer is the
        // row itself and the paste goes after it. For row 3 from y 60 to 80 the probe is at 79 and
        // gives 3.
        pastePosition = GetDropIndex({bounds.getX(), bounds.getBottom() - 1});
    }
    const PlaylistElement& element = mModel->GetElements()[static_cast<size_t>(row)];
    const bool selected = !mSelection.empty();
    // The numbers are the cases of OnItemContextMenuChosen and must change together with them.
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
        // Rename acts on the clicked row, while copy, delete and duplicate act on the selection or
        // the focused row.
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
        // Reached with 0, which JUCE reports when a menu is closed without a choice and which
        // ShowItemContextMenu passes when the row has changed.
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
    // The model may add entries of its own. They must not use 1 to 4, which OnPlaylistMenuChosen
    // takes for the entries above; it ignores other numbers.
    mModel->AddPlaylistMenuItems(menu, *this, mModel->GetCurrentPlaylist());
    return menu;
}

void PlaylistComponent::OnPlaylistMenuChosen(int chosen)
{
    // Rename, export and delete are left to whoever listens to the signals. Saving under another
    // name is the one choice handled here.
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
    // The callback runs when the user confirms, long after this method has returned, so it holds
    // copies of title and action. It fetches the model from the view again at that point. If the
    // action returns false, the error text it filled in is shown in a message popup.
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
    // Captured now, so the new song goes to the playlist that was open when the popup appeared,
    // even if another one is shown on confirming.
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
    // Also covers a missing model: song rows are made only by RebuildRows, which stops early
    // without one.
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
    // A copy, not a reference, because the model's element list may be rebuilt before the user
    // confirms.
    const PlaylistPresetRecord preset = mModel->GetElements()[static_cast<size_t>(row)].preset;
    const juce::Component::SafePointer<PlaylistComponent> self(this);
    OpenTextPopup(
        "Rename Preset", preset.name, kIconRename,
        [self, playlist, preset](IPlaylistController& model, const std::string& name, std::string& error)
        {
            if (!model.RenamePreset(playlist, preset.name, preset.uuid, name, error))
                return false;
            // Read after the rename, since it may have changed the elements. The signal is sent
            // only if the renamed preset is the current one, so that listeners showing its name
            // can follow.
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
    // The index is the row to paste after, and -1 means before the first row. Anything lower
    // stands for no position and is dropped here.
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
            // The selection is read when the posted call runs, so it is tested again: taking the
            // last element of an empty set would be undefined.
            if (self == nullptr || self->mModel == nullptr || self->mSelection.empty())
                return;
            self->CopyCurrentSelection();
            // The set is ordered, so its last entry is the lowest selected row on screen: for rows
            // 2 and 5 the copies go after 5.
            if (self->mModel->PasteCopiedElements(*self->mSelection.rbegin(), {}))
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
    // The arrows move the current element and step over song headers: with songs in rows 0 and 2
    // and the current preset in row 1, Down goes to row 3. At either end nothing moves, but the
    // key still counts as handled.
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
    // All the keys below need a selection, including paste, which goes after the last selected
    // row.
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
        PasteItems(*mSelection.rbegin());
    else
        return false;
    return true;
}

// ---- Drag and drop ----

int PlaylistComponent::HeaderRowOf(int element) const
{
    if (element < 0 || element >= GetRowCount())
        return -1;
    // Walks up from the element to the nearest song row, the element's own row included. Presets
    // above the first song have no header and give -1.
    for (int k = element; k >= 0; --k)
        if (IsSongRow(k))
            return k;
    return -1;
}

// Tells after which row something dropped at this position would land. With rows 20 high, y 45 is
// in the upper half of row 2 and gives 1, while y 55 gives 2. The upper half of row 0 gives 0, but
// -1 when songs are being placed, so that a song can go to the very top.
int PlaylistComponent::GetElementIndexAt(juce::Point<int> position, bool songPlacement) const
{
    if (mItems.empty())
        return kNoPosition;
    const int y = position.y;
    int previousBottom = 0;
    bool first = true;
    int last = -1;
    for (int i = 0; i < GetRowCount(); ++i)
    {
        const Button& row = *mItems[static_cast<size_t>(i)];
        if (!row.isVisible())
            continue;
        // A gap above a row belongs to it.
        const int top = first ? row.getY() : previousBottom;
        const juce::Rectangle<int> hit(row.getX(), top, row.getWidth(), std::max(0, row.getBottom() - top));
        first = false;
        previousBottom = row.getBottom();
        last = i;
        if (!hit.contains(position))
            continue;
        int result = i;
        if (i > 0 && y < row.getY() + row.getHeight() / 2)
            --result;
        if (songPlacement && mSelectionKind == kSongs && y < row.getHeight() / 2)
            --result;
        return result;
    }
    // Below the last row counts as after it. This is the area that the minimum height set in
    // UpdateChildrenBounds keeps open for drops.
    if (y >= getHeight() || (last >= 0 && y >= mItems[static_cast<size_t>(last)]->getBottom()))
        return GetRowCount() - 1;
    return kNoPosition;
}

int PlaylistComponent::GetDropIndex(juce::Point<int> position) const
{
    const int r = GetElementIndexAt(position, true);
    if (r < kBeforeFirst)
        return kNoPosition;
    const int count = GetRowCount();
    // Presets may land after any row. Songs are moved to a song boundary, but only during a drag,
    // and a position after the last row is kept so that a song can go to the end.
    if (mSelectionKind != kSongs || !mListDragOver || r == count - 1)
        return r;
    // Songs land just before the nearer song header.
    int b = HeaderRowOf(r);
    // b becomes the header at or above the position and i the next one below. With rows 20 high
    // and headers in rows 4 and 8, y 110 is nearer to row 4 and gives 3, while y 130 is nearer to
    // row 8 and gives 7. The final 1 is taken off because the result is the row to insert after.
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
    // Within the last song there is no later header, so both candidates are the same and the drop
    // goes before that song.
    if (i < 0)
        i = b;
    const int y = position.y;
    const int topB = mItems[static_cast<size_t>(b)]->getY();
    const int topI = mItems[static_cast<size_t>(i)]->getY();
    return (std::abs(y - topB) < std::abs(topI - y) ? b : i) - 1;
}

std::string PlaylistComponent::GetDraggedPresetPath()
{
    // A filled mDraggedPresets decides when it is set; otherwise the elements that StartRowsDrag
    // copied do.
    const bool something = mDraggedPresets ? !mDraggedPresets->empty() : GetDraggedPresetCount() != 0;
    if (!something || mSelection.empty())
        return {};
    // The path of the topmost selected row stands for the whole drag. Row 0 is left out, as it is
    // in GetDraggedPresets.
    const int first = *mSelection.begin();
    if (first <= 0 || first >= GetRowCount() || IsSongRow(first))
        return {};
    return mModel->GetElements()[static_cast<size_t>(first)].preset.filePath;
}

size_t PlaylistComponent::GetDraggedPresetCount()
{
    // Counts the copied elements, not the selected rows, and is 0 while songs are selected.
    return mModel != nullptr && mSelectionKind == kPresets ? mModel->GetCopiedElements().size() : 0;
}

std::vector<DraggedPreset> PlaylistComponent::GetDraggedPresets()
{
    if (mModel == nullptr || mSelectionKind != kPresets)
        return {};
    std::vector<std::string> paths;
    for (int row : mSelection)
        if (row > 0 && row < GetRowCount() && !IsSongRow(row))
            paths.push_back(mModel->GetElements()[static_cast<size_t>(row)].preset.filePath);
    return ReadPresetFiles(paths, "playlists");
}

juce::Image PlaylistComponent::CreateRowsDragImage(int row) const
{
    // Sums the rows in the order in which they are drawn below. StartRowsDrag computes its offset
    // from the same stacking, so the two have to agree.
    int height = 0;
    for (int selected : mSelection)
        if (selected >= 0 && selected < GetRowCount())
            height += mItems[static_cast<size_t>(selected)]->getHeight();
    const int width =
        row >= 0 && row < GetRowCount() ? mItems[static_cast<size_t>(row)]->getWidth() : getWidth();
    // An image needs at least one pixel each way, even if no selected row is left.
    juce::Image image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true);
    {
        juce::Graphics g(image);
        int y = 0;
        for (int selected : mSelection)
        {
            if (selected < 0 || selected >= GetRowCount())
                continue;
            Button& item = *mItems[static_cast<size_t>(selected)];
            // Restores origin and clip after each row; without it the shifts would add up and the
            // clips would shrink to their overlap.
            const juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(0, y);
            g.reduceClipRegion(0, 0, item.getWidth(), item.getHeight());
            item.DrawBackground(g);
            y += item.getHeight();
        }
    }
    // Done once the Graphics of the inner block is gone, so the rows are finished before the
    // picture is made translucent.
    image.multiplyAllAlphas(0.7f);
    return image;
}

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    juce::Component* source = details.sourceComponent.get();
    if (mModel == nullptr || source == nullptr)
        return false;
    // Rows of this view are taken first. StartRowsDrag marks its drags with kDragDescription,
    // which is how rows from other playlist views are recognised and refused.
    if (source == this)
        return true;
    // Rows of another playlist view are not taken.
    return dynamic_cast<IPresetDragSource*>(source) != nullptr &&
           details.description.toString() != juce::String(kDragDescription);
}

int PlaylistComponent::GetDragLineY() const
{
    return mDraggingLine.isVisible() ? mDraggingLine.getY() : -1;
}

void PlaylistComponent::ShowDragLine(int y)
{
    // Centres the 3 pixel line on the edge at y and keeps it inside the list. In a list 200 high,
    // y 40 puts it at 39, y 200 at 197 and y 0 at 0.
    mDraggingLine.setBounds(0, y < 1 ? 0 : std::min(y - 1, getHeight() - 3), getWidth(), 3);
    mDraggingLine.setVisible(true);
    mDraggingLine.toFront(false);
}

void PlaylistComponent::HideDragLine()
{
    mDraggingLine.setVisible(false);
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback(
        "PlaylistComponent::itemDragMove",
        [&]
        {
            // Set before GetDropIndex, which moves songs to a header only while this flag is on.
            // ClickRow ignores clicks until ClearDropTarget resets it.
            mListDragOver = true;
            const juce::Point<int> position = details.localPosition;
            const int count = GetRowCount();
            const auto bottomOf = [this](int row) { return mItems[static_cast<size_t>(row)]->getBottom(); };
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
                // Foreign presets join the song above the drop point, so its header is highlighted
                // through IsItemSelected.
                mDropTargetSongRow = i >= 0 ? HeaderRowOf(i) : -1;
                RefreshSelectionStates();
                if (i < 0)
                    HideDragLine();
                else
                    ShowDragLine(i + 1 < count ? mItems[static_cast<size_t>(i + 1)]->getY() : bottomOf(i));
                UpdateChildrenBounds();
            }
            if (mZoomable != nullptr)
                mZoomable->ChildDraggedY(mZoomable->getLocalPoint(this, position).y);
        });
}

void PlaylistComponent::ClearDropTarget()
{
    // Reset before the refresh, or the song header would go on being drawn as selected.
    mDropTargetSongRow = -1;
    RefreshSelectionStates();
    HideDragLine();
    mListDragOver = false;
    UpdateChildrenBounds();
    if (mZoomable != nullptr)
        mZoomable->ChildDraggedY(mZoomable->getHeight() / 2);
}

void PlaylistComponent::itemDragExit(const SourceDetails& /*details*/)
{
    ClearDropTarget();
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    // Keeps ScrollToElement from moving the list while the drop changes the current element or the
    // rows.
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
    // Comes after the drop, because GetDropIndex still needs mListDragOver to place songs.
    ClearDropTarget();
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mListDropInProgress = false;
}

void PlaylistComponent::DropDraggedRows(int a)
{
    if (mModel == nullptr || a < kBeforeFirst)
        return;
    const std::string playlist = mModel->GetCurrentPlaylist();
    // Presets dragged within their own playlist are moved. If another playlist was opened during
    // the drag, they are pasted into it and the source keeps them. Songs are moved in both cases.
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

// Adds the presets at the end of the playlist first and then moves the new rows to the drop
// position, which takes the same path as moving existing rows.
void PlaylistComponent::DropExternalPresets(const SourceDetails& details, IPresetDragSource& source)
{
    // Worked out first, while the rows are still those the user saw when letting go.
    const int a = GetDropIndex(details.localPosition);
    const std::string playlist = mModel != nullptr ? mModel->GetCurrentPlaylist() : std::string();
    if (a < kBeforeFirst || playlist.empty())
        return;
    std::vector<std::string> paths;
    for (const DraggedPreset& preset : source.TakeDraggedPresets())
        paths.push_back(preset.path);
    if (paths.empty())
        return;
    // The new rows are those from the old count up. With 10 elements before, three presets dropped
    // and one refused, the count becomes 12 and rows 10 and 11 are moved.
    const size_t before = mModel->GetElements().size();
    const std::string why = mModel->AddPresetsAt(paths, playlist, -1);
    mModel->SetPlaylist(playlist);
    // A reason does not end the drop, since some of the presets may have been added all the same.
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

// ---- Builder hook ----

void PlaylistComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(shared);
    setVisible(true);
    const std::string name = getName().toStdString();
    // Companion components are found by this view's name: a view called "List" looks for "List
    // Zoomable", "List Current Playlist Name" and "List Current Playlist Info". The container is
    // asked for as required, while the two labels may be missing and stay null.
    mZoomable = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<ZoomableComponent>(
        shared, name + " Zoomable", "playlistcomponent", "");
    const auto find = [&shared](const std::string& label) -> DeclarativeUI::SmartComponent*
    {
        const auto found = shared.mComponents.find(label);
        return found != shared.mComponents.end() ? found->second : nullptr;
    };
    mNameLabel = find(name + " Current Playlist Name");
    mInfoLabel = find(name + " Current Playlist Info");
    if (mModel != nullptr)
        RebuildRows();
}

} // namespace Brenvik::JuceBrenvikLib
