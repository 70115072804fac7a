/*
 * Draws the list of found presets and turns clicks, keys, menus and drags on it into likes, tags,
 * deletions, playlists and recommendations. A row number indexes both the SBrowserRow shown here
 * and the controller's PresetListEntry behind it, so the two lists must keep the same order. Mouse
 * releases are sorted by zone first, the recommendation arrow at the right and the heart at the
 * left, and go to the base list otherwise. Menus and dialogs answer later, when the list may be
 * gone, so their callbacks hold a SafePointer and test it before use. Several steps set
 * mClicksKeepSelection for the length of one base call and then put it back.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultList.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/KeyDigit.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Glyphs of the product's icon font.
// The menu's disabled "Tags..." title; the tags follow it.
constexpr int kTagsTitleItem = 1;
// These are private-use code points, so they show as intended only in the icon font that
// DrawBackground sets before drawing them.
constexpr const char* kStarGlyph = "\xEE\xA4\x80";        // U+E900
constexpr const char* kEmptyHeartGlyph = "\xEE\xAA\xAC";  // U+EAAC
constexpr const char* kFilledHeartGlyph = "\xEE\xAA\xAD"; // U+EAAD
constexpr const char* kRecommendGlyph = "\xEE\xA8\x8D";   // U+EA0D

// Width and inset are ratios, not pixels, and are copied as they are into SResultListColumn.
struct ColumnLayout
{
    float width, inset;
    int justification;
};

// The order here is the order of the columns, and index 0 has a special role: the heart is centred
// in its inset and the star is placed from its right edge. A value other than the two tested gives
// three columns.
std::vector<SResultListColumn> ColumnsFor(PresetsResultList::ColumnsToDisplay columns)
{
    std::vector<ColumnLayout> layout;
    const int left = juce::Justification::centredLeft;
    if (columns == PresetsResultList::OnlyPresetName)
        layout = {{1.0f, 0.0f, juce::Justification::centred}};
    else if (columns == PresetsResultList::TwoColumns)
        layout = {{0.64f, 0.11f, left}, {0.5f, 0.04f, left}};
    else
        layout = {{0.36f, 0.07f, left}, {0.30f, 0.02f, left}, {0.30f, 0.02f, left}};
    std::vector<SResultListColumn> result(layout.size());
    for (size_t index = 0; index < layout.size(); ++index)
    {
        result[index].widthRatio = layout[index].width;
        result[index].insetRatio = layout[index].inset;
        result[index].justification = layout[index].justification;
    }
    return result;
}

} // namespace

// Takes over the controller, which may be null: the methods here then return empty values or do
// nothing. The parent is not used.
PresetsResultList::PresetsResultList(const std::string& name, DeclarativeUI::SmartComponent* /*parent*/,
                                     std::unique_ptr<PresetsResultListController>&& controller,
                                     const SResultListInfos& infos, ColumnsToDisplay columns,
                                     juce::Colour separator, const std::string& firstRowFont)
    : ResultList(name, infos, *this, firstRowFont), mSeparatorColour(separator), mColumnsToDisplay(columns),
      mController(std::move(controller))
{
    // A new list shows one empty row that can be clicked.
    mRows.emplace_back("", "", "", false, false, false, false, true);
    SetDragEnabled(true);
    SetPopupClicksAct(true);
    mColumns = ColumnsFor(columns);
    // Most methods below fire these signals without testing the pointer, so all of them have to
    // exist before the first event arrives.
    EnsureSignal(mStartDraggingPresetSignal, "StartDraggingPreset", e_void_void);
    EnsureSignal(mStartDraggingPresetRestrictedSignal, "StartDraggingPresetRestricted", e_void_void);
    EnsureSignal(mStartDraggingPresetListSignal, "StartDraggingPresetList", e_void_int);
    EnsureSignal(mPresetDroppedSignal, "PresetDropped", e_void_void);
    EnsureSignal(mOpenRecommendationSignal, "OpenRecommendation", e_void_void);
    EnsureSignal(mEscapePressedSignal, "EscapePressed", e_void_void);
    EnsureSignal(mCreateNewPlaylistSignal, "CreateNewPlaylist", e_void_void);
    EnsureSignal(mNbPresetsChangedSignal, "NbPresetsChanged", e_void_string);
    // The registered slot can outlive the list, so it checks the pointer instead of capturing
    // this. Slot and signal share the name "OpenRecommendation": calling the slot runs the method,
    // which fires the signal.
    const juce::Component::SafePointer<PresetsResultList> self(this);
    RegisterSlot("OpenRecommendation", e_void_void,
                 std::function<void()>(
                     [self]
                     {
                         if (self != nullptr)
                             DeclarativeUI::GuardCallback("PresetsResultList::OpenRecommendation",
                                                          [&] { self->OpenRecommendation(); });
                     }));
}

void PresetsResultList::OpenRecommendation()
{
    // A release that ends a drag must not open anything.
    if (mDragging)
        return;
    // What is connected to the signal may rebuild the view and delete this list, so no member is
    // touched afterwards before the pointer has been tested.
    const juce::Component::SafePointer<PresetsResultList> self(this);
    (*mOpenRecommendationSignal)();
    if (self == nullptr || mSelection.empty() || GetZoomable() == nullptr)
        return;
    const int row = mSelection.front();
    // Brings the first selected row to the top: row 12 at a height of 20 scrolls to 240. A
    // selection that no longer fits the rows scrolls back to the start.
    SetScrollY(row >= 0 && row < SRows::GetRowCount() ? row * GetRowHeight() : 0);
}

PresetsResultList::~PresetsResultList() = default;

// Null when the list has no controller or the controller has no manager; callers have to test it.
IPresetManager* PresetsResultList::GetPresetManager() const
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    return controller != nullptr ? controller->GetPresetManager() : nullptr;
}

// ---- Zones ----

int PresetsResultList::GetHeartCentre() const
{
    // Middle of the first column's inset, counted from the left padding. With a padding of 4 and
    // an inset of 30 it is 4 + 15 = 19. Before the columns are known it is the padding alone.
    const int inset = mColumns.empty() ? 0 : mColumns[0].textX - mColumns[0].x;
    return GetPadding() + inset / 2;
}

bool PresetsResultList::IsInHeartZone(float x) const
{
    // The zone reaches a quarter of the row height to each side, both ends excluded. For a centre
    // of 19 and rows of 24 that is 13 to 25. The division is in whole pixels, so a height of 22
    // gives 5.
    const float centre = static_cast<float>(GetHeartCentre());
    const float half = static_cast<float>(GetRowHeight() / 4);
    return x > centre - half && x < centre + half;
}

bool PresetsResultList::IsInRecommendationZone(float x) const
{
    // Open to the right, with a left limit that depends on the first column's inset. For a width
    // of 400, padding 4, rows of 24 and an inset of 30 it begins beyond 400 - 4 - 6 - 15 = 375,
    // next to where DrawBackground puts the arrow (376).
    const int inset = mColumns.empty() ? 0 : mColumns[0].textX - mColumns[0].x;
    return x > static_cast<float>(getWidth() - GetPadding() - GetRowHeight() / 4 - inset / 2);
}

// A square of one row height, centred mFeaturedOffset scaled pixels left of the first column's
// right edge. With padding 4, column width 200, scale 1 and offset 40 the centre is 164. Row 3 at
// a height of 24, scrolled by 10, starts at y = 62.
juce::Rectangle<int> PresetsResultList::GetStarBox(int row) const
{
    const int h = GetRowHeight();
    const int width = mColumns.empty() ? 0 : mColumns[0].width;
    const int centre =
        GetPadding() + width - static_cast<int>(GetScale() * static_cast<float>(mFeaturedOffset));
    return {centre - h / 2, row * h - mScrollY, h, h};
}

// One row height of the column's text width is held back. An unknown column gives 0.
int PresetsResultList::GetColumnTextWidth(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= mColumns.size())
        return 0;
    return mColumns[static_cast<size_t>(column)].textWidth - GetRowHeight();
}

// ---- Rows ----

bool PresetsResultList::IsRowClickable(int row) const
{
    // mFifthFlag is the clickable flag: HandleRowClick sends a row without it to the controller,
    // and DrawBackground dims it.
    const SBrowserRow* found = GetRow(row);
    return found != nullptr && found->mFifthFlag;
}

// An empty id stands for "no such row". HandleRightClick relies on this when it drops rows whose
// name is empty.
PresetDataId PresetsResultList::GetPresetDataId(int row) const
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    if (controller == nullptr || row < 0 || static_cast<size_t>(row) >= controller->GetRows().size())
        return {};
    return controller->GetRows()[static_cast<size_t>(row)].id;
}

void PresetsResultList::OnRowsChanged()
{
    // The hovered index belonged to the old rows and could now point at another preset. The new
    // rows are laid out before the signal goes out, so its listeners meet a finished list.
    mHoveredRow = -1;
    LayOutNewRows();
    repaint();
    (*mListChangedSignal)();
    UpdatePresetCountText();
}

void PresetsResultList::UpdatePresetCountText()
{
    const int count = SRows::GetRowCount();
    // The plural starts at two: 1 gives "1 preset", 3 gives "3 presets". The text is kept as well
    // as sent.
    mCountText = std::to_string(count) + " preset" + (count > 1 ? "s" : "");
    (*mNbPresetsChangedSignal)(mCountText);
}

void PresetsResultList::NotifyLiked(const std::unordered_map<int, SBrowserRow>& rows)
{
    // Walks a copy and looks each listener up in the live set before calling it, because a
    // listener may remove itself or another one while it is told. Those that do not implement this
    // class's IListener are passed over.
    const std::set<ResultList::IListener*> listeners = mResultListeners;
    for (ResultList::IListener* listener : listeners)
        if (mResultListeners.count(listener) != 0)
            if (auto* presets = dynamic_cast<IListener*>(listener))
                presets->OnLikedChanged(rows);
}

// The user's way of liking: it changes the rows and tells the listeners. Rows that do not exist
// are skipped, and a row given twice is reported once. The map carries copies taken after the
// change, so a listener sees the new state.
void PresetsResultList::SetRowsLiked(const std::vector<int>& rows, bool value)
{
    std::unordered_map<int, SBrowserRow> changed;
    for (int row : rows)
        if (SBrowserRow* found = GetMutableRow(row))
        {
            found->mFavourite = value;
            changed.emplace(row, *found);
        }
    NotifyLiked(changed);
}

// The silent counterpart of SetRowsLiked: the heart changes and no listener is told, so showing a
// state that is already stored does not announce it as a new like. Nothing is repainted when the
// row has that state.
void PresetsResultList::ShowRowLiked(int row, bool value)
{
    SBrowserRow* found = GetMutableRow(row);
    if (found == nullptr || found->mFavourite == value)
        return;
    found->mFavourite = value;
    repaint();
}

// ---- Deleting ----

std::string PresetsResultList::DeleteTitle(size_t count)
{
    return count > 1 ? "Delete Presets" : "Delete Preset";
}

// For example "Are you sure you want to delete 3 presets?", with the count ConfirmDelete has left
// after dropping rows without an entry.
std::string PresetsResultList::DeleteMessage(size_t count)
{
    return "Are you sure you want to delete " + std::to_string(count) + " preset" + (count > 1 ? "s" : "") +
           "?";
}

// One undeletable row refuses the whole selection. A disabled delete key outranks everything, even
// sound design mode, in which factory presets may go too.
bool PresetsResultList::CanDeleteRows(const std::vector<int>& rows) const
{
    if (!IsDeleteKeyEnabled())
        return false;
    IPresetManager* manager = GetPresetManager();
    if (manager != nullptr && manager->IsSoundDesignMode())
        return true;
    // An empty selection passes this test, so HandleKey checks for it separately.
    return std::none_of(rows.begin(), rows.end(),
                        [this](int row)
                        {
                            // A factory preset with a playlistPreset other than 0 does not block
                            // the deletion.
                            const PresetDataId id = GetPresetDataId(row);
                            return id.isFactory && id.playlistPreset == 0;
                        });
}

void PresetsResultList::ConfirmDelete(const std::vector<int>& rows)
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    // Rows the controller doesn't know are dropped first, so the title and message count what will
    // really be handed over. With none left, or without a message popup, nothing is asked and
    // nothing is deleted.
    std::vector<int> valid;
    for (int row : rows)
        if (controller != nullptr && row >= 0 && static_cast<size_t>(row) < controller->GetRows().size())
            valid.push_back(row);
    if (valid.empty() || mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(1);
    mMessagePopup->SetType(1);
    mMessagePopup->SetTitleLabelText(DeleteTitle(valid.size()));
    mMessagePopup->SetMessage(DeleteMessage(valid.size()));
    // The answer comes after this method has returned. The lambda therefore owns its copy of the
    // rows and checks both the list and the controller again; when either is gone the click
    // deletes nothing.
    const juce::Component::SafePointer<PresetsResultList> self(this);
    mMessagePopup->SetButton(0, "Ok",
                             [self, valid]
                             {
                                 if (self == nullptr || self->mController == nullptr ||
                                     self->mController->GetController() == nullptr)
                                     return true;
                                 PresetBrowserController& browser = *self->mController->GetController();
                                 // DeleteSelectedPresets takes no rows, it works on the
                                 // controller's own selection, so that has to be set to the
                                 // confirmed rows first.
                                 browser.ListState().SetSelectedRows(
                                     std::vector<int32_t>(valid.begin(), valid.end()));
                                 browser.DeleteSelectedPresets();
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

void PresetsResultList::HandleRightClick(const juce::MouseEvent& e)
{
    const int count = SRows::GetRowCount();
    // The upper bound is the row count itself, one past the last row. With 5 rows a click far
    // below them gives 5, which has no preset, so it opens no menu unless several rows are
    // selected.
    const int clicked = std::clamp(RowAt(e.position.y), 0, count);
    // A selection of two or more rows is the menu's target as a whole; with one or none the
    // clicked row is.
    std::vector<int> rows = mSelection;
    if (rows.size() <= 1)
        rows = {clicked};
    const SBrowserRow* row = GetRow(clicked);
    // A right click on an unselected row selects it first, as a plain click would. Keeping the
    // selection is switched off meanwhile, so the row replaces the old selection. The base version
    // is called by name, since this class's mouseUp would come back here.
    if (row != nullptr && !row->mFirstText.empty() && !IsRowSelected(clicked))
    {
        const bool keep = mClicksKeepSelection;
        mClicksKeepSelection = false;
        ResultList::mouseUp(e.withNewPosition(e.position));
        mClicksKeepSelection = keep;
        rows = mSelection;
    }
    // Takes out rows without a preset, such as the empty one a new list starts with.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [this](int r) { return GetPresetDataId(r).name.empty(); }),
        rows.end());
    if (rows.empty())
        return;
    // Gathers paths and tags now, so the menu acts on the presets it was opened for even if the
    // rows change while it is up. Without paths there is no menu.
    const PresetSelectionInfo info = BuildPresetSelectionInfo(rows);
    if (info.paths.empty())
        return;
    const juce::Component::SafePointer<PresetsResultList> self(this);
    std::vector<TagRow> tags;
    // mController needs no test here: BuildPresetSelectionInfo gives no paths without it, and the
    // method has returned by then.
    if (PresetBrowserModel* model = mController->GetPresetBrowserModel())
        tags = model->GetTags(false);
    const int tagCount = static_cast<int>(tags.size());
    BuildContextMenu(rows, info)
        .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [self, info, tagCount](int result)
                       {
                           // Results 2 and up are tags: with three of them, 2, 3 and 4 become the
                           // indexes 0, 1 and 2. A dismissed menu gives 0, which falls below the
                           // range, and the upper limit keeps out ids that belong to no tag.
                           if (self != nullptr && result > kTagsTitleItem &&
                               result <= kTagsTitleItem + tagCount)
                               DeclarativeUI::GuardCallback(
                                   "PresetsResultList tag",
                                   [&] { self->ToggleTagByIndex(result - kTagsTitleItem - 1, info); });
                       });
}

// The items carrying their own callback act through it; the tags work by item id, which
// HandleRightClick translates once the menu closes. The lambdas copy rows and paths, because the
// references end with the caller while the menu is still open.
juce::PopupMenu PresetsResultList::BuildContextMenu(const std::vector<int>& rows,
                                                    const PresetSelectionInfo& info)
{
    juce::PopupMenu menu;
    const juce::Component::SafePointer<PresetsResultList> self(this);
    // Offered only if the whole selection may be deleted. It leads to the same confirmation as the
    // Delete key.
    if (CanDeleteRows(rows))
    {
        menu.addItem("Delete Preset",
                     [self, rows]
                     {
                         if (self != nullptr)
                             DeclarativeUI::GuardCallback("PresetsResultList delete",
                                                          [&] { self->ConfirmDelete(rows); });
                     });
        menu.addSeparator();
    }
    PresetBrowserModel* model = mController != nullptr ? mController->GetPresetBrowserModel() : nullptr;
    std::vector<TagRow> tags;
    if (model != nullptr)
        tags = model->GetTags(false);
    // The title is disabled, so it cannot be chosen; its id merely marks where the tag ids begin.
    menu.addItem(kTagsTitleItem, "Tags...", false);
    // The ids follow the order of GetTags(false), the same call HandleRightClick counts and
    // ToggleTagByIndex indexes. Using another order or filter in one of the three would toggle the
    // wrong tag. A tag counts as carried when at least one of the presets has it.
    for (size_t i = 0; i < tags.size(); ++i)
        TagsController::AddTagMenuItem(menu, tags[i], info.tags.count(tags[i].name) > 0,
                                       kTagsTitleItem + 1 + static_cast<int>(i), {});
    if (mPlaylistsInMenu && model != nullptr)
    {
        juce::PopupMenu playlists;
        const std::vector<std::string> names =
            model->GetPlaylistNames(std::to_string(IPlaylistController::kInstrumentKey));
        // The label is converted from UTF-8 for display, while the lambda keeps the unconverted
        // name to look the playlist up with.
        for (const std::string& name : names)
            playlists.addItem(juce::String::fromUTF8(name.c_str()),
                              [self, paths = info.paths, name]
                              {
                                  if (self != nullptr)
                                      DeclarativeUI::GuardCallback("PresetsResultList playlist",
                                                                   [&] { self->AddToPlaylist(paths, name); });
                              });
        if (!names.empty())
            playlists.addSeparator();
        playlists.addItem("+ New Playlist",
                          [self, paths = info.paths]
                          {
                              if (self != nullptr && self->mCreateNewPlaylistSignal != nullptr)
                                  DeclarativeUI::GuardCallback("PresetsResultList new playlist",
                                                               [&] { self->EmitNewPlaylist(paths); });
                          });
        menu.addSubMenu("Add To Playlist", playlists);
    }
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    if (controller == nullptr)
        return menu;
    SubMenuSet own = controller->GetContextSubMenus();
    if (own.menu.containsAnyActiveItems())
        menu.addSubMenu(own.title, own.menu);
    // The banks menu gets the paths and a callback for naming a new bank. The callback receives
    // paths again and uses those, not the ones captured here.
    SubMenuSet extra = controller->GetBanksSubMenu(info.paths,
                                                   [self](const std::vector<std::string>& paths)
                                                   {
                                                       if (self != nullptr)
                                                           self->AskForNewBank(paths);
                                                   });
    if (!extra.subMenus.empty())
        menu.addSeparator();
    // Submenus in which nothing can be chosen are left out.
    for (auto& [name, subMenu] : extra.subMenus)
        if (subMenu.containsAnyActiveItems())
            menu.addSubMenu(juce::String::fromUTF8(name.c_str()), subMenu);
    return menu;
}

void PresetsResultList::AddToPlaylist(const std::vector<std::string>& paths, const std::string& playlistName)
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    // The cast gives null for another kind of playlist controller as well as for none at all, and
    // both end the call quietly.
    auto* playlists = dynamic_cast<PlaylistController*>(
        controller != nullptr ? controller->GetPlaylistController() : nullptr);
    if (playlists == nullptr)
        return;
    // An empty string means the presets were added; any other text is the reason they were not,
    // and is shown to the user.
    if (const std::string why = playlists->AddPresetsToLastSong(paths, playlistName); !why.empty())
        OpenMessagePopup("Add To Playlist", why, /*wait=*/false);
}

void PresetsResultList::EmitNewPlaylist(const std::vector<std::string>& paths)
{
    // The new playlist takes the rows the menu was opened on, which need not
    // be the loaded preset.
    mNewPlaylistPaths = paths;
    // The paths are valid only while the signal is being sent, so a slot has to read them during
    // the call. They are cleared after an exception too, or the next new playlist could pick up
    // these rows; the exception then goes on to the caller's guard.
    try
    {
        (*mCreateNewPlaylistSignal)();
    }
    catch (...)
    {
        mNewPlaylistPaths.clear();
        throw;
    }
    mNewPlaylistPaths.clear();
}

void PresetsResultList::AskForNewBank(const std::vector<std::string>& paths)
{
    TextInputPopup* popup = GetTextInputPopup();
    if (popup == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "PresetsResultList: no text input popup to name a bank with");
        return;
    }
    const juce::Component::SafePointer<PresetsResultList> self(this);
    // Called with the name the user typed. It returns true once the bank has been created, and
    // false when the copy is refused or the list or its controller has gone.
    popup->Show(
        [self, paths](const std::string& name)
        {
            bool accepted = false;
            DeclarativeUI::GuardCallback("PresetsResultList new bank",
                                         [&]
                                         {
                                             PresetBrowserController* controller =
                                                 self != nullptr && self->mController != nullptr
                                                     ? self->mController->GetController()
                                                     : nullptr;
                                             if (controller == nullptr)
                                                 return;
                                             // The refusal is text for the user: empty for
                                             // success, otherwise shown in the error popup below
                                             // if there is one.
                                             const std::string refusal =
                                                 controller->CopyPresetsToNewBank(name, paths);
                                             accepted = refusal.empty();
                                             if (!accepted && self->mMessagePopup != nullptr)
                                             {
                                                 self->mMessagePopup->Reset(IMessagePopup::kTypeError);
                                                 self->mMessagePopup->SetTitleLabelText("Cannot create bank");
                                                 self->mMessagePopup->SetMessage(refusal);
                                                 self->mMessagePopup->Show();
                                             }
                                         });
            return accepted;
        },
        "New bank", "New bank", "\xEE\xA8\x92", 256);
    popup->OpenComponent();
}

// Paths keep the order of the rows, while the tags are the union over them: one preset tagged Bass
// and one tagged Bass and Live give both tags. Without a controller or model the result is empty,
// which callers read as nothing to act on.
PresetSelectionInfo PresetsResultList::BuildPresetSelectionInfo(const std::vector<int>& rows) const
{
    PresetSelectionInfo info;
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    PresetBrowserModel* model = mController != nullptr ? mController->GetPresetBrowserModel() : nullptr;
    if (controller == nullptr || model == nullptr)
        return info;
    for (const int row : rows)
    {
        if (row < 0 || static_cast<size_t>(row) >= controller->GetRows().size())
            continue;
        const PresetListEntry& entry = controller->GetRows()[static_cast<size_t>(row)];
        // An entry needs a name, a bank and a file to be acted on; others are skipped without a
        // message.
        if (entry.id.name.empty() || entry.id.pack.empty() || entry.filePath.empty())
            continue;
        info.paths.push_back(entry.filePath);
        for (const std::string& tag : model->GetPresetTags(entry.filePath))
            info.tags.insert(tag);
    }
    return info;
}

bool PresetsResultList::ToggleTagOnPresets(const std::string& tag, const PresetSelectionInfo& info,
                                           std::string* said)
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    if (info.paths.empty() || controller == nullptr)
        return false;
    // Composes the sentence that is announced: for two presets, "Preset Warm, Glassy added to tag
    // Bass".
    std::string text = "Preset ";
    for (size_t i = 0; i < info.paths.size(); ++i)
        text += std::filesystem::path(info.paths[i]).filename().string() +
                (i + 1 < info.paths.size() ? "," : "") + " ";
    // One carrier is enough to make this a removal for the whole selection. If one of three
    // presets has the tag, the first toggle takes it away and the second gives it to all three.
    // The answer comes from info, thus from the moment that was built.
    const bool carried = info.tags.count(tag) > 0;
    if (carried)
        controller->GetTagsController().RemovePresetsFromTag(info.paths, tag);
    else
        controller->GetTagsController().AddPresetsToTag(info.paths, tag);
    text += std::string(carried ? "removed from" : "added to") + " tag " + tag;
    if (said != nullptr)
        *said = text;
    WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement(text);
    return true;
}

// The index counts from 0 in the order of GetTags(false). The tags are read again here, so an
// index that has become too large is refused.
bool PresetsResultList::ToggleTagByIndex(int index, const PresetSelectionInfo& info)
{
    PresetBrowserModel* model = mController != nullptr ? mController->GetPresetBrowserModel() : nullptr;
    if (model == nullptr)
        return false;
    const std::vector<TagRow> tags = model->GetTags(false);
    if (index < 0 || static_cast<size_t>(index) >= tags.size())
        return false;
    return ToggleTagOnPresets(tags[static_cast<size_t>(index)].name, info);
}

// ---- Dragging ----

std::string PresetsResultList::GetDraggedPresetPath()
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    // A negative row turns into a huge number in the cast and fails the same bounds test, so it
    // gives an empty path too.
    if (controller == nullptr || mDraggedRows.empty() ||
        static_cast<size_t>(mDraggedRows.front()) >= controller->GetRows().size())
        return {};
    return controller->GetRows()[static_cast<size_t>(mDraggedRows.front())].filePath;
}

std::vector<DraggedPreset> PresetsResultList::GetDraggedPresets()
{
    // Goes through the selection info, so dragged rows without a name, bank or file are left out.
    return ReadPresetFiles(BuildPresetSelectionInfo(mDraggedRows).paths, "internal");
}

void PresetsResultList::StartDragging(juce::DragAndDropContainer* container, const juce::Image& image,
                                      juce::Point<int> offset)
{
    // The first dragged row stands for all of them. An empty first text means the placeholder row,
    // which cannot be dragged.
    const SBrowserRow* first = GetDraggedRows().empty() ? nullptr : GetRow(GetDraggedRows().front());
    if (container == nullptr || first == nullptr || first->mFirstText.empty())
        return;
    // The false keeps the drag image from leaving for other windows, and this list is named as the
    // source of the drag.
    container->startDragging(kDragDescription, this, juce::ScaledImage(image), false, &offset);
    (*mStartDraggingPresetListSignal)(static_cast<int>(GetDraggedRows().size()));
    // The count goes out for any drag, the other two signals for a single preset only. Dragging
    // three rows sends StartDraggingPresetList with 3 and nothing more.
    if (GetDraggedRows().size() == 1)
    {
        (*mStartDraggingPresetSignal)();
        (*mStartDraggingPresetRestrictedSignal)();
    }
}

// ---- Mouse and keys ----

void PresetsResultList::mouseUp(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("PresetsResultList::mouseUp",
                                 [&]
                                 {
                                     // The drop is announced while mDragging is still set, before
                                     // DragEnded does its own work.
                                     if (mDragging)
                                     {
                                         (*mPresetDroppedSignal)();
                                         DragEnded();
                                     }
                                     // From here on the order decides: a right click counts in any
                                     // zone, then the arrow, then the heart, and the base takes
                                     // the rest. None of the special cases applies while mDragging
                                     // is set.
                                     if (e.mods.isPopupMenu() && !mDragging)
                                     {
                                         HandleRightClick(e);
                                         return;
                                     }
                                     if (mRecommendationsEnabled && !mDragging &&
                                         IsInRecommendationZone(e.position.x))
                                     {
                                         ClickRecommendation(e);
                                         return;
                                     }
                                     if (IsInHeartZone(e.position.x) && !mDragging)
                                     {
                                         // A click on a heart must not disturb the selection, so
                                         // keeping it is forced on for the base call. The earlier
                                         // value is put back, since it may have been on already.
                                         const bool keep = mClicksKeepSelection;
                                         mClicksKeepSelection = true;
                                         ResultList::mouseUp(e);
                                         mClicksKeepSelection = keep;
                                         return;
                                     }
                                     ResultList::mouseUp(e);
                                 });
}

void PresetsResultList::ClickRecommendation(const juce::MouseEvent& e)
{
    const int row = RowAt(e.position.y);
    if (row < 0 || row >= SRows::GetRowCount())
        return;
    // An unselected row is chosen first, as a click on it.
    const bool selected = IsRowSelected(row);
    // Selecting a row informs others, who may remove the list, hence the test before it is used
    // again.
    const juce::Component::SafePointer<PresetsResultList> self(this);
    if (!selected)
        ResultList::mouseUp(e);
    // With a first-row separator, any row but the first opens at once. Without one the row must
    // have been selected before: the first click selects it and the second opens.
    if (self != nullptr && (mFirstRowSeparator ? row != 0 : selected))
        OpenRecommendation();
}

void PresetsResultList::HandleRowClick(int kind, int row, int x, const juce::ModifierKeys& mods)
{
    if (row < 0 || row >= SRows::GetRowCount())
        return;
    if (!IsRowClickable(row))
    {
        // A row that is not clickable changes neither likes nor selection; the controller decides
        // what such a click means.
        PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
        if (controller != nullptr)
            controller->OnDisabledRowClicked(kind, row, x, mods);
        return;
    }
    if (IsInHeartZone(static_cast<float>(x)) && kind != 2)
    {
        // A heart on a selected row acts on the whole selection, elsewhere on its row alone. The
        // clicked row sets the new state for all: with row 2 liked and row 5 not, both selected,
        // the heart of 5 likes both and that of 2 unlikes both.
        const std::vector<int> rows = IsRowSelected(row) ? mSelection : std::vector<int>{row};
        SetRowsLiked(rows, !GetRow(row)->mFavourite);
        // mouseUp's heart branch restores the value it saved, whatever is left here.
        mClicksKeepSelection = false;
        return;
    }
    ResultList::HandleRowClick(kind, row, x, mods);
}

bool PresetsResultList::keyPressed(const juce::KeyPress& key)
{
    bool handled = false;
    DeclarativeUI::GuardCallback("PresetsResultList::keyPressed", [&] { handled = HandleKey(key); });
    return handled;
}

bool PresetsResultList::HandleKey(const juce::KeyPress& key)
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    // The live playlist takes the arrows first.
    if (controller != nullptr && controller->HandleKeyPress(key))
        return true;
    const juce::ModifierKeys mods = key.getModifiers();
    // The signal comes first, then the base gets the key as well and decides whether it counts as
    // handled.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown())
    {
        (*mEscapePressedSignal)();
        return ResultList::keyPressed(key);
    }
    // Alt is excluded, so AltGr, which can arrive as Ctrl with Alt, does not set off a shortcut.
    const bool command = (mods.isCtrlDown() || mods.isCommandDown()) && !mods.isAltDown();
    if (command && KeyPressLetter(key) == 'L' && !mSelection.empty())
    {
        // The first selected row decides for all of them, so a mixed selection ends up in one
        // state.
        if (const SBrowserRow* first = GetRow(mSelection.front()))
            SetRowsLiked(mSelection, !first->mFavourite);
        return true;
    }
    // Command with a digit toggles that tag on the selection.
    const int digit = KeyPressDigit(key);
    if (command && digit > 0 && !mSelection.empty())
    {
        // Digit 1 is the first tag, index 0. The key counts as handled even if there are fewer
        // tags than the digit asks for.
        ToggleTagByIndex(digit - 1, BuildPresetSelectionInfo(mSelection));
        return true;
    }
    // Empty without a controller or a chosen tag. It is looked at before the ordinary Delete,
    // because in a tag's list the same key must untag the presets and leave their files alone.
    const std::string currentTag =
        controller != nullptr ? controller->GetTagsController().GetCurrentTag() : "";
    if (key.getKeyCode() == juce::KeyPress::deleteKey && !currentTag.empty())
    {
        // While a tag's presets show, Delete takes them out of it; the liked
        // presets lose their like.
        if (currentTag == LikedTagName)
            SetRowsLiked(mSelection, false);
        else
            ToggleTagOnPresets(currentTag, BuildPresetSelectionInfo(mSelection));
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::deleteKey && IsDeleteKeyEnabled())
    {
        // The user is asked only for a selection that may be deleted as a whole.
        if (!mSelection.empty() && CanDeleteRows(mSelection))
            ConfirmDelete(mSelection);
        // Listeners are told of the key in any case, also when no question was asked.
        NotifyDeleteRequested(mSelection);
        return true;
    }
    return ResultList::keyPressed(key);
}

void PresetsResultList::focusGained(FocusChangeType cause)
{
    // The list of a tag says whose presets it lists.
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    // The title is renewed before the base handles the focus. Force is off, so an unchanged title
    // for a selected row is not set again.
    UpdateAccessibleTitle(controller != nullptr ? controller->GetTagsController().GetCurrentTagDisplayName()
                                                : std::string(),
                          /*force=*/false);
    SmartComponent::focusGained(cause);
    UpdatePresetCountText();
}

void PresetsResultList::UpdateAccessibleTitle(const std::string& prefix, bool force)
{
    if (mSelection.empty())
    {
        // Without a selection the list describes itself, for example "Bass presets, 12 presets
        // found", or just the count when there is no prefix.
        const std::string title = (prefix.empty() ? std::string() : prefix + " presets, ") +
                                  std::to_string(SRows::GetRowCount()) + " presets found";
        SetAccessibilityTexts(title, getHelpText().toStdString(), {}, hasKeyboardFocus(false));
        return;
    }
    // The last row added to the selection speaks for it, as in "Warm, liked". The prefix is not
    // used in that case.
    const SBrowserRow* row = GetRow(mSelection.back());
    if (row == nullptr)
        return;
    const std::string title = row->mFirstText + (row->mFavourite ? ", liked" : "");
    // Setting the same title again is skipped unless forced. False in hasKeyboardFocus means that
    // the focus of a child does not count.
    if (force || juce::String(title) != getTitle())
        SetAccessibilityTexts(title, {}, {}, hasKeyboardFocus(false));
}

void PresetsResultList::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    ResultList::InitAfterAllGUILoaded(shared);
    PopupsHelper::Init(shared);
    // The search bar is optional; a view without one leaves the pointer null.
    const auto found = shared.mComponents.find("searchbar");
    mSearchBar = found != shared.mComponents.end() ? found->second : nullptr;
    // Sent once more now that the view has been loaded, so widgets connected to NbPresetsChanged
    // get a first text.
    UpdatePresetCountText();
}

// ---- Drawing ----

void PresetsResultList::DrawBackground(juce::Graphics& g)
{
    // The base paints first and the icons go on top of it.
    ResultList::DrawBackground(g);
    const int w = getWidth();
    const int h = GetRowHeight();
    if (w <= 0 || h <= 0)
        return;
    // The range is half open: last is one past the final visible row.
    const auto [first, last] = GetVisibleRows();
    // A single selected row is the current one. With none or several selected it is the row of the
    // loaded preset instead.
    const int current = mSelection.size() == 1 ? mSelection.front() : GetCurrentPresetRow();
    const juce::Font icons =
        ResultListFont(std::string(FontFileNames::BrandFontFile), GetFontHeight() * 1.3f);
    g.setFont(icons);
    const int heart = GetHeartCentre();
    for (int r = first; r < last; ++r)
    {
        const SBrowserRow* row = GetRow(r);
        if (row == nullptr)
            continue;
        // Selected outranks hovered and highlighted, which outrank the normal colour.
        juce::Colour colour = IsRowSelected(r)                             ? mTextActiveColour
                              : (r == mHoveredRow || r == mHighlightedRow) ? mTextHoverColour
                                                                           : GetTextColour();
        // Rows that cannot be clicked get half the opacity, rounded: 255 becomes 128.
        if (!row->mFifthFlag)
            colour = colour.withAlpha(static_cast<juce::uint8>(
                std::min(255, static_cast<int>(std::lround(colour.getAlpha() * 0.5f)))));
        g.setColour(colour);
        const int y = r * h - mScrollY;
        if (r == 0 && mFirstRowSeparator)
        {
            // A line one pixel high along the bottom of the first row; it scrolls with the rows.
            g.setColour(mSeparatorColour);
            g.fillRect(GetPadding(), h - 1 - mScrollY, w, 1);
        }
        if (row->mFourthFlag)
            g.drawText(juce::String::fromUTF8(kStarGlyph), GetStarBox(r), juce::Justification::centred,
                       false);
        // As wide as the row is high, centred on the same point as the click zone: centre 19 at a
        // height of 24 covers 7 to 31. The zone itself is half as wide.
        const juce::Rectangle<int> heartBox(heart - h / 2, y, h, h);
        if (row->mFavourite)
            g.drawText(juce::String::fromUTF8(kFilledHeartGlyph), heartBox, juce::Justification::centred,
                       false);
        else if (r == mHoveredRow)
        {
            // An unliked row shows its outline heart under the mouse only, at 0x33 of 0xFF, a
            // fifth of full opacity.
            g.setColour(mTextHoverColour.withAlpha(static_cast<juce::uint8>(0x33)));
            g.drawText(juce::String::fromUTF8(kEmptyHeartGlyph), heartBox, juce::Justification::centred,
                       false);
        }
        // Matches the rule for clicks on the arrow. Without the separator it marks the selected
        // row that is current; with it, any row but the first that is selected, hovered or
        // highlighted.
        const bool recommend =
            mRecommendationsEnabled && ((!mFirstRowSeparator && IsRowSelected(r) && r == current) ||
                                        (mFirstRowSeparator && r != 0 &&
                                         (IsRowSelected(r) || r == mHoveredRow || r == mHighlightedRow)));
        if (recommend)
        {
            // Set again because the outline heart may have changed the colour.
            g.setColour(colour);
            g.drawText(juce::String::fromUTF8(kRecommendGlyph), juce::Rectangle<int>(w - h, y, h, h),
                       juce::Justification::centred, false);
        }
    }
}

// ---- The element ----

int PresetBrowserResultList::GetCurrentPresetRow() const
{
    // Compares database keys and not paths: the loaded preset's path is turned into its key, and
    // the first row with that key wins. The answer is -1 if it isn't listed, if recommendations
    // are off, or if controller, model or manager is missing.
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    if (!mRecommendationsEnabled || controller == nullptr || controller->GetModel() == nullptr)
        return -1;
    IPresetManager* manager = GetPresetManager();
    if (manager == nullptr)
        return -1;
    const std::string key =
        std::to_string(controller->GetModel()->GetPresetKeyIdFromPath(manager->GetCurrentPresetPath()));
    const std::vector<PresetListEntry>& rows = controller->GetRows();
    for (size_t index = 0; index < rows.size(); ++index)
        if (std::to_string(rows[index].key) == key)
            return static_cast<int>(index);
    return -1;
}

void PresetBrowserResultList::ShowAndFocus()
{
    setVisible(true);
    // JUCE requires a component to be on screen before it can take the focus, so a list inside a
    // hidden parent is made visible without it.
    if (isShowing())
        grabKeyboardFocus();
}

PresetBrowserResultList* CreatePresetBrowserResultList(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared,
                                                       IPresetManager* manager,
                                                       DeclarativeUI::SmartComponent* parent)
{
    const SResultListInfos infos = ResultListStyle::InitFromXML(node, name, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    // Reads a switch from the element or its predefined style; one set in neither is off.
    const auto flag = [&](std::string_view attribute)
    { return XMLUtils::GetAttributeBool(attribute, node, style, false, shared.mNumericConstants); };
    // If both switches are set, the single column wins.
    const PresetsResultList::ColumnsToDisplay columns =
        flag("display-only-preset-name")   ? PresetsResultList::OnlyPresetName
        : flag("display-only-two-columns") ? PresetsResultList::TwoColumns
                                           : PresetsResultList::ThreeColumns;
    // The list cannot work without a controller, so the build stops here with an exception instead
    // of making an empty list.
    if (manager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    PresetBrowserController& controller = manager->GetPresetBrowserController();
    // Held by a unique_ptr until the end, so an exception while the remaining attributes are read
    // does not leak it. The caller takes ownership on return.
    auto list = std::make_unique<PresetBrowserResultList>(
        name, parent, std::make_unique<PresetsResultListController>(&controller, controller.GetModel()),
        infos, columns, juce::Colours::white, std::string());
    // Only where the product's manager has them (this instrument's has none).
    list->SetRecommendationsEnabled(manager->HasRecommendations());
    list->SetFavoriteX(XMLUtils::GetOptionalAttributeWithMax<int32_t>("favorite-x", node, style, -1,
                                                                      shared.mNumericConstants, INT32_MAX));
    list->repaint();
    // Playlists are in the menu unless the view defines the constant with a value other than 1.
    const auto playlists = shared.mNumericConstants.find("IS_USING_PLAYLISTS");
    list->SetPlaylistsInMenu(playlists == shared.mNumericConstants.end() || playlists->second == 1.0);
    // The distance from the first column's right edge to the middle of the star, 40 by default;
    // GetStarBox multiplies it by the scale.
    list->SetFeaturedOffset(XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "featured-icon-middle-offset-x", node, style, 40, shared.mNumericConstants, INT32_MAX));
    return list.release();
}

} // namespace Brenvik::JuceBrenvikLib
