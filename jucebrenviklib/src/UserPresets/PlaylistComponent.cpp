/*
 * Shows the songs and presets of the current playlist as rows and turns clicks and keys into
 * changes on the model. The model holds the elements; a row number is an index into them, and the
 * selection, focus and current row kept here are such indices, which RebuildRows resets. A click
 * runs from mouseUp through ClickRow to RefreshSelectionStates, which hands the selection to the
 * model, and may then make a preset current. Paste and duplicate are posted to the message loop.
 * The model may be null, in which case there are no rows and input does nothing.
 */
#include "jucebrenviklib/src/UserPresets/PlaylistComponent.h"

#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/widgets/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

PlaylistComponent::PlaylistComponent(const std::string& name, const SResultListInfos& infos,
                                     IPlaylistController* model)
    : ResultList(name, infos, *this, std::string()), mModel(model)
{
    // Rows end with the last element: no trailing empty row to click.
    mExtraRows = 0;
    // The ratios add up to 1. DrawRow does not use them; it works out its own column positions.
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
    if (mModel == nullptr)
    {
        setWantsKeyboardFocus(false);
        return;
    }
    // Registration comes last, when the columns and signals are already set up. The model must
    // outlive this component, because the destructor calls it again to unregister.
    mModel->AddView(this);
}

PlaylistComponent::~PlaylistComponent()
{
    if (mModel != nullptr)
        mModel->RemoveView(this);
}

bool PlaylistComponent::IsSongRow(int row) const
{
    // False also covers a row out of range or a null model, so false alone does not prove that the
    // row is a preset.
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
    // A song has text in column 0 only. For a preset that column is its number counted from 1, so
    // presetIndex 0 shows as "1".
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
    // Old indices may point at other elements once the rows have changed, so they are dropped
    // before anything is read from the model. RefreshSelectionStates below then tells the model
    // that nothing is selected.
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

void PlaylistComponent::UpdateChildrenBounds()
{
    ResultList::UpdateChildrenBounds();
    // Without a zoomable container the list keeps its size and scrolls by mScrollY instead.
    if (GetZoomable() == nullptr)
        return;
    // Inside its container the list is as tall as its rows, and never
    // shorter than the component named as its minimum height.
    const int minimum = mMinimumHeight != nullptr ? mMinimumHeight->getHeight() : 10;
    // With rows 20 high and a minimum of 300, 12 rows need 240 and get 300, while 20 rows get 400.
    const int height = std::max(GetRowHeight() * GetRowCount(), minimum);
    if (height != getHeight())
        setSize(getWidth(), height);
}

void PlaylistComponent::MarkCurrentElement(int index)
{
    // An index out of range means no current row. The selection is not touched.
    mCurrentRow = index >= 0 && index < GetRowCount() ? index : -1;
    repaint();
}

void PlaylistComponent::ScrollToElement(int index)
{
    if (index < 0 || index >= GetRowCount())
        return;
    const int h = GetRowHeight();
    const int top = index * h;
    if (ZoomableComponent* zoomable = GetZoomable())
    {
        BrenvikViewport& viewport = zoomable->GetViewport();
        const int viewY = viewport.getViewPositionY();
        // A row that is already fully visible causes no scrolling.
        if (top >= viewY && top + h <= viewY + viewport.getViewHeight())
            return;
        // Puts the middle of the row at the middle of the container: row 30 at height 20 in a
        // container 200 high gives 600 + 10 - 100 = 510. Rows near the top would give a negative
        // position, hence the lower limit of 0.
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
    // The lowest selected row decides the kind for the whole selection, which relies on ClickRow
    // never mixing songs and presets. Code that changes mSelection must end here, or the model
    // keeps the old set.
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
    if (mModel == nullptr || row < 0 || row >= GetRowCount())
        return;
    const int kind = IsSongRow(row) ? kSongs : kPresets;
    const auto rowIsOfKind = [this](int r, int k)
    { return k == kSongs ? IsSongRow(r) : k == kPresets && !IsSongRow(r); };
    bool activate = false;
    bool keepFocus = false;
    // With presets selected, focus on row 2 and a click on row 5, rows 2, 3 and 5 are taken if row
    // 4 is a song. Adding the command key keeps the earlier selection as well. The focus stays on
    // row 2, so the next shift-click measures from the same row.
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
        // A command-click takes a selected row out again and drops the focus, so a following
        // shift-click does not extend a range. A popup click leaves the row selected.
        if (IsRowSelected(row) && !mods.isPopupMenu())
        {
            mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), row), mSelection.end());
            mFocusedIndex = -1;
            RefreshSelectionStates();
            return;
        }
        // A row of the other kind replaces the selection instead of joining it.
        if (!mSelection.empty() && mSelectionKind != kind)
            mSelection.clear();
        if (!IsRowSelected(row))
            mSelection.push_back(row);
    }
    else if (mods.isPopupMenu())
    {
        // An existing selection survives a popup click even on a row outside it. The focus still
        // moves to that row, and GetTargetElements then picks that row alone.
        if (mSelection.empty())
            mSelection.push_back(row);
    }
    else if (mSelection.size() < 2 && IsRowSelected(row))
    {
        // A click on the only selected row makes it current again. With several rows selected, a
        // plain click goes to the branch below and narrows the selection to the clicked row.
        activate = true;
    }
    else
    {
        mSelection.clear();
        const PlaylistElement& element = mModel->GetElements()[static_cast<size_t>(row)];
        // A plain click on a preset that is not allowed just clears the selection and the focus.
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
    // Only presets become current, and neither a dragged mouse nor a popup click triggers it. The
    // model has already received the new selection at this point.
    if (activate && kind == kPresets && !moved && !mods.isPopupMenu())
        mModel->SetCurrentElement(row, false);
}

// ---- Editing ----

std::set<int32_t> PlaylistComponent::GetTargetElements() const
{
    // The whole selection counts only if the focused row belongs to it: selection {1, 2} with
    // focus on 5 gives {5}. Without a focused row the set holds just -1.
    if (IsRowSelected(mFocusedIndex))
        return {mSelection.begin(), mSelection.end()};
    return {mFocusedIndex};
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
    // The component may be deleted before the posted call runs; the SafePointer then reads as null
    // and the call does nothing.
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
            // The selection is read when the call runs, not when it was requested, so it may be
            // empty by now, and max_element needs at least one entry.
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
        // Song rows are stepped over: from row 3 with a song on row 4, the down key goes to row 5.
        // If no preset lies in that direction nothing changes, but the key still counts as
        // handled.
        for (int e = current + step; e >= 0 && e < count; e += step)
            if (!IsSongRow(e))
            {
                mModel->SetCurrentElement(e, false);
                break;
            }
        return true;
    }
    if (mSelection.empty() || !key.getModifiers().isCommandDown())
        return false;
    const juce::juce_wchar c = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    // When the key press carries no text character, its key code stands in. Both are lowered so
    // that the case does not matter.
    const int letter = c != 0 ? static_cast<int>(c)
                              : juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(code));
    if (letter == 'c')
        CopyCurrentSelection();
    else if (letter == 'd')
        DuplicateCurrentSelection();
    else if (letter == 'v')
        PasteItems(*std::max_element(mSelection.begin(), mSelection.end()));
    else
        return false;
    return true;
}

// ---- Toolkit hooks ----

void PlaylistComponent::mouseUp(const juce::MouseEvent& e)
{
    // The release that ends a drag only clears the flag and must not count as a click.
    if (mDragging)
    {
        mDragging = false;
        return;
    }
    const int row = RowAt(e.position.y);
    if (row < 0 || row >= GetRowCount())
        return;
    // JUCE expects a component to be showing when it grabs the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    ClickRow(row, e.mods, e.mouseWasDraggedSinceMouseDown());
}

void PlaylistComponent::mouseMove(const juce::MouseEvent& e)
{
    ResultList::mouseMove(e);
    const int row = RowAt(e.position.y);
    const int songRow = IsSongRow(row) ? row : -1;
    // The hint is sent only when the song row under the mouse changes, not on each move within it.
    // Leaving for a preset row or empty space gives -1 and clears it.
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
    // A list named "Songs" looks for "Songs Current Playlist Name". Components that are not found
    // stay null, and their users check for that.
    mNameLabel = find(name + " Current Playlist Name");
    mInfoLabel = find(name + " Current Playlist Info");
    mMinimumHeight = mMinimumHeightName.empty() ? nullptr : find(mMinimumHeightName);
    // Fills the labels, whose pointers have only just been looked up.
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
    // The range excludes last. Row 10 at height 20 with a scroll offset of 150 is drawn at y = 50.
    const auto [first, last] = GetVisibleRows();
    for (int row = first; row < last; ++row)
        DrawRow(g, row, row * h - mScrollY, w, h);
}

void PlaylistComponent::DrawRow(juce::Graphics& g, int row, int y, int w, int h)
{
    const bool song = IsSongRow(row);
    // The current row is drawn like a selected one, and this look wins over the hover colours.
    const bool active = IsRowSelected(row) || row == mCurrentRow;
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
    const juce::Colour grey = ResultListScaledAlpha(mTextGreyColour, alpha);
    // Room for four digits plus a scaled gap: at scale 1, with "9999" 32 wide, n is 52.
    const int n = static_cast<int>(20.0f * GetScale() + font.getStringWidthFloat("9999"));
    // For w = 400, p = 10 and n = 52 a third is 109, so the name starts at 62 and the type at 171.
    const int third = (w - (n + 2 * p)) / 3;
    g.setFont(font);
    g.setColour(grey);
    g.drawText(GetCellText(row, 0), p, y, n, h, juce::Justification::centredLeft, false);
    // An empty slot is italic and stays grey even when its row is active or hovered.
    g.setFont(font.withStyle(preset.isEmptySlot ? juce::Font::italic : juce::Font::plain));
    g.setColour(preset.isEmptySlot ? grey : ResultListScaledAlpha(primary, alpha));
    g.drawText(preset.name, p + n, y, third, h, juce::Justification::centredLeft, false);
    g.setFont(font);
    g.setColour(grey);
    g.drawText(preset.type, p + n + third, y, third, h, juce::Justification::centredLeft, false);
}

} // namespace Brenvik::JuceBrenvikLib
