/*
 * Shows the details of the selected presets, or of the playing one when no row is selected, and
 * writes edits back to the preset database. UpdateInfo gathers a record into mShown, ShowInfo puts
 * it into the boxes and EnableEditing opens or locks them; SaveChanges goes the other way, from
 * the boxes to a new record that is validated, written under each key in mShown and then read
 * back. The order of loading matters: the constructor registers the signals and slots,
 * UpdateAfterChildrenLoading finds the boxes, and InitAfterAllGUILoaded finds the popup and the
 * characteristic sets and shows the first record. With two or more keys an empty box means that
 * the presets keep their own values.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetInfoViewer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetNameLookups.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// What the type selector shows for a record: its subtype, else its type.
std::string TypeText(const PresetInfoData& info)
{
    // A record with type "Bass" and subtype "Sub" shows "Sub"; with an empty subtype it shows
    // "Bass". SaveChanges has to undo this when it reads the selector back.
    return info.subtypeName.empty() ? info.typeName : info.subtypeName;
}

// The longest preset name the name box takes for presets of a product.
int32_t NameLength(int32_t instrumentId)
{
    // Product 66 gets 13 characters and every other id gets 32. EnableEditing asks again, since
    // the current preset's product can change while the panel lives.
    constexpr int32_t kShortNamesProduct = 66;
    return instrumentId == kShortNamesProduct ? 13 : 32;
}

// Case-blind and stable, so that equal names keep their order.
void SortNames(std::vector<std::string>& names)
{
    // toupper is defined only for values of unsigned char and for EOF, so a plain char with a
    // negative value must be cast first.
    const auto upper = [](const std::string& text)
    {
        std::string out = text;
        for (char& c : out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    // The upper-case copies serve the comparison only and the names keep their spelling. "bass"
    // and "Bass" compare equal and stay in the order they came in.
    std::stable_sort(names.begin(), names.end(),
                     [&upper](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
}

} // namespace

// Only registration happens here. The boxes do not exist yet, so methods that can be reached early
// test mNameBox before they use it.
PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager& manager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(manager),
      mController(&manager.GetPresetBrowserController())
{
    // Paired with RemoveListener in the destructor; without that, the manager would go on calling
    // a destroyed panel.
    mPresetManager.AddListener(this);
    EnsureSignal(mSaveSignal, "Save", e_void_void);
    EnsureSignal(mSaveAsSignal, "SaveAs", e_void_void);
    EnsureSignal(mDisableEditSignal, "DisableEdit", e_void_void);
    // The slots capture this pointer instead of this. It turns null when the component is deleted,
    // so a slot called afterwards does nothing.
    const juce::Component::SafePointer<PresetInfoViewer> self(this);
    // Wraps an action for a slot without arguments. The returned lambda holds copies of the
    // pointer, the label and the body, because it outlives this constructor; the inner lambda may
    // capture by reference since it runs at once.
    const auto guarded = [self](const char* where, std::function<void(PresetInfoViewer&)> body)
    {
        return [self, where, body]
        {
            DeclarativeUI::GuardCallback(where,
                                         [&]
                                         {
                                             if (self != nullptr)
                                                 body(*self);
                                         });
        };
    };
    RegisterSlot("UpdateInfo", e_void_void,
                 std::function<void()>(guarded("UpdateInfo", [](PresetInfoViewer& v) { v.UpdateInfo(); })));
    RegisterSlot("SaveChanges", e_void_void,
                 std::function<void()>(guarded("SaveChanges", [](PresetInfoViewer& v) { v.SaveChanges(); })));
    RegisterSlot(
        "delete-preset", e_void_void,
        std::function<void()>(guarded("delete-preset", [](PresetInfoViewer& v) { v.DeletePreset(); })));
    RegisterSlot("SaveAndLoadNextPreset", e_void_void,
                 std::function<void()>(guarded("SaveAndLoadNextPreset",
                                               [](PresetInfoViewer& v) { v.SaveAndLoadNextPreset(); })));
    // A slot with an int does not fit the helper above, so the same guard is written out. The
    // value goes on to SavePreset, which ignores zero.
    RegisterSlot("SavePreset", e_void_int,
                 std::function<void(int)>(
                     [self](int value)
                     {
                         DeclarativeUI::GuardCallback("SavePreset",
                                                      [&]
                                                      {
                                                          if (self != nullptr)
                                                              self->SavePreset(value);
                                                      });
                     }));
    // Does the same for the two string-and-int slots. They differ only in the method they call,
    // which is passed as a member pointer.
    const auto characteristicSlot =
        [self](const char* where, void (PresetInfoViewer::*action)(const std::string&, int))
    {
        return std::function<void(const std::string&, int)>(
            [self, where, action](const std::string& name, int on)
            {
                DeclarativeUI::GuardCallback(where,
                                             [&]
                                             {
                                                 if (self != nullptr)
                                                     ((*self).*action)(name, on);
                                             });
            });
    };
    RegisterSlot("AddOrRemoveCharacteristicsView", e_void_string_int,
                 characteristicSlot("AddOrRemoveCharacteristicsView",
                                    &PresetInfoViewer::AddOrRemoveCharacteristicsView));
    RegisterSlot("AddOrRemoveCharacteristicsSet", e_void_string_int,
                 characteristicSlot("AddOrRemoveCharacteristicsSet",
                                    &PresetInfoViewer::AddOrRemoveCharacteristicsSet));
    // Neither the name nor the number of the event is looked at: the record is gathered afresh
    // whatever happened.
    RegisterSlot("component-event", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [self](const std::string&, int)
                     {
                         DeclarativeUI::GuardCallback("component-event",
                                                      [&]
                                                      {
                                                          if (self != nullptr)
                                                              self->UpdateInfo();
                                                      });
                     }));
    // Any value other than zero turns editing on. This sets the state directly, without the
    // factory test that UpdateInfo applies.
    RegisterSlot("ToggleEdit", e_void_int,
                 std::function<void(int)>(
                     [self](int on)
                     {
                         DeclarativeUI::GuardCallback("ToggleEdit",
                                                      [&]
                                                      {
                                                          if (self != nullptr)
                                                              self->EnableEditing(on != 0);
                                                      });
                     }));
}

// Undoes the listening begun in the constructor and in UpdateAfterChildrenLoading.
PresetInfoViewer::~PresetInfoViewer()
{
    mPresetManager.RemoveListener(this);
    // The casts give the pointers one common type for the list. A pointer may be null: the artist
    // box is optional, and the others stay unset if the children were never loaded.
    for (SmartComponent* box :
         {static_cast<SmartComponent*>(mNameBox), static_cast<SmartComponent*>(mDesignerBox),
          static_cast<SmartComponent*>(mCommentsBox), static_cast<SmartComponent*>(mArtistBox),
          static_cast<SmartComponent*>(mTypeSelector), static_cast<SmartComponent*>(mPackSelector)})
        if (box != nullptr)
            box->RemoveListener(static_cast<ISmartComponentListener*>(this));
}

// Finds the child widgets by name and sets what may be typed into them. It throws when a mandatory
// one is missing, so later code tests only mNameBox, the artist box, the title and the
// characteristics view.
void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    // Finds a text box, limits its length and characters, and listens to it so that a finished
    // edit reaches onSmartComponentEditFinished.
    const auto box = [this](const std::string& name, int32_t length, const std::string& allowed)
    {
        auto* found = dynamic_cast<TextBox*>(GetChild(name, true));
        if (found == nullptr)
            throw std::runtime_error("Mandatory component " + name + " not found");
        found->SetInputRestriction(length, allowed);
        // A preset's texts made elsewhere (a script, an import) show whole,
        // so that an edit of one field writes the others back unchanged.
        found->SetFilterTypingOnly(true);
        found->AddListener(static_cast<ISmartComponentListener*>(this));
        return found;
    };
    // Does for a selector what the lambda above does for a box. The restrictions go to the text
    // box inside it, while the listener goes to the selector itself.
    const auto selector = [this](const std::string& name, int32_t length, const std::string& allowed)
    {
        auto* found = dynamic_cast<BrowserCombobox*>(GetChild(name, true));
        if (found == nullptr)
            throw std::runtime_error("Mandatory component " + name + " not found");
        TextBox& box = found->GetTextBox();
        box.SetInputRestriction(length, allowed);
        box.SetFilterTypingOnly(true);
        // Enabling the selector must not take the keys from where they are.
        box.SetTakeFocusOnEdit(false);
        // A choice from its list is saved as a typed text is.
        found->AddListener(static_cast<ISmartComponentListener*>(this));
        // An unstyled selector's box looks like the panel's other boxes.
        if (found->HasViewTextBox())
            return found;
        // The colours and the font are copied from the name box, which is why mNameBox has to be
        // found before the first selector.
        juce::TextEditor& model = mNameBox->GetEditor();
        for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId,
                             juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId})
            box.GetEditor().setColour(id, model.findColour(id));
        box.SetFont(model.getFont(), true);
        box.SetTextColour(mNameBox->GetTextColour());
        return found;
    };
    // The comment and the type accept the extra characters as well; names, designers, artists and
    // packs accept only the basic set.
    const std::string allowed = kAllowedCharacters;
    const std::string extended = allowed + kExtraCharacters;
    mCommentsBox = box("Preset Comments Editor", 250, extended);
    mNameBox =
        box("Preset Name Editor", NameLength(mPresetManager.GetCurrentPreset().id.instrumentId), allowed);
    mDesignerBox = box("Preset Sound Designer Editor", 21, allowed);
    // Looked up first because the helper throws for a missing box, and a view may leave this one
    // out.
    if (GetChild("Preset Artist Editor", true) != nullptr)
        mArtistBox = box("Preset Artist Editor", 21, allowed);
    mTypeSelector = selector("Preset Type Selector", 20, extended);
    mPackSelector = selector("Preset Pack Selector", 24, allowed);
    // May be null, and InfoFromCurrentPreset tests it before each use.
    mPlaylistTitle = GetChild("Preset Playlist Title", /*recursive=*/true);
    mCharacteristicsView =
        dynamic_cast<SmartFilledComponent*>(GetChild("preset_viewer_characteristics", true));
    if (mCharacteristicsView == nullptr)
        throw std::runtime_error(
            "Mandatory component preset_viewer_characteristics for the characteristics not found");
}

// Runs after the whole interface is loaded because the popup and the characteristic sets are
// looked up by name in the shared data, not among this panel's children.
void PresetInfoViewer::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    // Refusals and the deletion's question are told there: the panel cannot
    // do without it.
    mMessagePopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(
        shared, "MessagePopup", "preset-viewer", "");
    // Cleared first so that a second call does not list the sets twice.
    mCharacteristicSets.clear();
    // Each category is tied to the component that offers its names. The order of this table is the
    // order in which the sets are later walked.
    for (const auto& [category, setName] : kCharacteristicSets)
    {
        auto* set = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<SmartFilledComponent>(
            shared, setName, "preset-viewer", "");
        set->SetMaxEditLength(16);
        set->SetAllowedCharacters(kAllowedCharacters);
        mCharacteristicSets.emplace_back(category, set);
    }
    // The catalogue has to be filled before UpdateInfo, since ShowCharacteristics skips a set
    // whose category is not in it.
    mAllCharacteristics.clear();
    GetCharacteristicsByCategory(*mController, mAllCharacteristics);
    UpdateInfo();
}

// Rebuilds mShown from nothing, so text typed but not saved is replaced. Without a model it
// returns early and leaves the panel as it was.
void PresetInfoViewer::UpdateInfo()
{
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr)
        return;
    // Collects the database keys of the selected rows. The row numbers are tested against the list
    // because a selection can name rows that are not there: with 5 rows and the selection {2, 9},
    // only row 2 gives a key.
    std::vector<int64_t> keys;
    const std::vector<PresetListEntry>& rows = mController->GetRows();
    const std::vector<int32_t>& selection = mController->ListState().GetSelectedRows();
    if (selection.size() >= 2)
    {
        for (int32_t row : selection)
            if (row >= 0 && static_cast<size_t>(row) < rows.size())
                keys.push_back(rows[static_cast<size_t>(row)].key);
    }
    else if (selection.size() == 1 && selection.front() >= 0 &&
             static_cast<size_t>(selection.front()) < rows.size())
        keys.push_back(rows[static_cast<size_t>(selection.front())].key);
    // The record is reset first so that no field or mixed mark of the last selection remains.
    // mShowsCurrentPreset notes which source was used, and OnPresetModified relies on it.
    mShown = PresetInfoData();
    mShowsCurrentPreset = keys.empty();
    if (!keys.empty())
    {
        // The characteristics are read separately and assigned after the fill, so they are the
        // ones that count.
        FillInfoFromKeys(mShown, keys, *model);
        mShown.characteristics = GetPresetCharacteristics(keys, *model);
    }
    else
    {
        // No row lit: the sound that plays, also where the list holds no row
        // of it (a playlist's copy, loaded by a program change).
        mShown = InfoFromCurrentPreset(*model);
        // The playing preset gives at most one key. If the database has none for it, keys stays
        // empty and editing is turned off below.
        for (const std::string& key : mShown.keys)
            keys.push_back(std::stoll(key));
    }
    // The boxes are filled before they are opened or locked, and both steps read the mShown just
    // gathered.
    ShowInfo();
    // A factory preset is read as it came, outside the sound-designer mode;
    // a playlist's copy of one alone may be edited. The rows described may
    // be chosen before their preset loads: their own record tells.
    EnableEditing(!keys.empty() && (!mShown.factory || mPresetManager.IsSoundDesignMode() ||
                                    (keys.size() < 2 && mShown.hidden)));
}

// Builds a record from the preset in memory instead of from a list row, then looks up the database
// keys that belong to its names. It also sets the playlist title as a side effect.
PresetInfoData PresetInfoViewer::InfoFromCurrentPreset(PresetBrowserModel& model)
{
    const PresetDataId& id = mPresetManager.GetCurrentPreset().id;
    PresetInfoData info;
    info.name = id.name;
    info.instrumentKey = std::to_string(id.instrumentId);
    // The manager's path comes first and the model's stands in when that is empty. A matching
    // playlist entry replaces either one further down.
    info.filePath = mPresetManager.GetCurrentPresetPath().empty() ? model.currentPresetPath
                                                                  : mPresetManager.GetCurrentPresetPath();
    // Emptied first, so a title from an earlier preset does not stay when no playlist entry
    // matches.
    if (mPlaylistTitle != nullptr)
        mPlaylistTitle->SetText({});
    // The cast gives null for another implementation of the interface, and the playlist part is
    // then skipped.
    if (auto* playlists = dynamic_cast<PlaylistController*>(mController->GetPlaylistController()))
    {
        const int32_t current = playlists->GetCurrentElement();
        const std::vector<PlaylistElement>& elements = playlists->GetElements();
        // The index may be negative or past the end, and a song entry holds no preset of its own
        // to compare.
        if (current >= 0 && static_cast<size_t>(current) < elements.size() &&
            !elements[static_cast<size_t>(current)].isSong)
        {
            const PlaylistPresetRecord& entry = elements[static_cast<size_t>(current)].preset;
            // The current entry need not be the preset that plays, so the names must match before
            // its path is taken. An empty name would match an unnamed preset and is therefore
            // refused.
            if (!entry.name.empty() && entry.name == id.name)
            {
                info.filePath = entry.filePath;
                if (mPlaylistTitle != nullptr)
                {
                    const auto [song, preset] = playlists->GetCurrentSongAndPresetNames();
                    mPlaylistTitle->SetText(song + ": " + preset);
                    mPlaylistTitle->FitWidthToText();
                }
            }
        }
    }
    info.comment = id.comment;
    info.typeName = id.type;
    info.subtypeName = id.subtype;
    info.packName = id.pack;
    info.designer = id.soundDesigner;
    info.artist = id.artist;
    // The names are turned into the keys the database uses. The subtype is looked up together with
    // its type, so that one name can belong to several types.
    info.typeKey = model.GetTypeV2KeyId(id.type);
    info.subtypeKey = model.GetSubtypeV2KeyId(id.subtype, id.type);
    info.packKey = model.GetPackKeyId(id.pack, mPresetManager.IsSoundDesignMode());
    // Kept as text, like the other key fields of the record.
    info.favorite = id.isFavorite ? "1" : "0";
    info.factory = id.isFactory;
    info.hidden = id.playlistPreset != 0;
    info.characteristics = id.characteristics;
    // Has to come last, since the lookup works from the record filled above. Without a key the
    // record can be shown but not saved.
    if (std::string key = LookUpInfoPresetKey(info, model); !key.empty())
        info.keys.push_back(std::move(key));
    return info;
}

// Asks the preset that plays, not the rows that are shown.
bool PresetInfoViewer::IsPlaylistPreset() const
{
    return mPresetManager.GetCurrentPreset().id.playlistPreset != 0;
}

// Writes mShown into the boxes and leaves the record unchanged, so it also serves to throw away
// typed text, as after a refused save or before a deletion.
void PresetInfoViewer::ShowInfo()
{
    if (mNameBox == nullptr)
        return;
    // Counts the keys of the record, whereas IsMultipleSelection counts the selected rows. The two
    // can differ when a selected row was out of range.
    const bool multiple = mShown.keys.size() >= 2;
    // Over several presets an empty box says that they differ there; what
    // is typed into it goes to every one.
    const std::string placeholder = multiple ? PresetBrowserController::kMultipleSelection : "";
    // With three presets the empty name box shows the placeholder followed by " (3)"; with one
    // preset the hint is empty.
    mNameBox->SetEmptyText(multiple ? placeholder + " (" + std::to_string(mShown.keys.size()) + ")" : "");
    // The artist box is the one entry here that may be null.
    for (TextBox* box :
         {mDesignerBox, mArtistBox, mCommentsBox, &mTypeSelector->GetTextBox(), &mPackSelector->GetTextBox()})
        if (box != nullptr)
            box->SetEmptyText(placeholder);
    // Gives an empty text for a field whose values differ, so that the placeholder shows. Two
    // presets by the same designer still show that name.
    const auto shown = [this, multiple](int32_t field, const std::string& value)
    { return multiple && mShown.IsMixed(field) ? std::string() : value; };
    mNameBox->SetText(shown(PresetInfoData::kName, mShown.name));
    mDesignerBox->SetText(shown(PresetInfoData::kDesigner, mShown.designer));
    if (mArtistBox != nullptr)
        mArtistBox->SetText(shown(PresetInfoData::kArtist, mShown.artist));
    mCommentsBox->SetText(shown(PresetInfoData::kComment, mShown.comment));
    // The type the shown subtype belongs to; none over presets that differ.
    const bool typeMixed = multiple && (mShown.IsMixed(PresetInfoData::kTypeKey) ||
                                        mShown.IsMixed(PresetInfoData::kSubtypeKey) ||
                                        mShown.IsMixed(PresetInfoData::kTypeName));
    mTypeSelector->GetTextBox().SetText(typeMixed ? std::string() : TypeText(mShown));
    // The box may show a subtype, so its type is kept here for SaveChanges. Both values are set
    // alike because a freshly shown record has no change of type pending.
    mTypeSelector->mCurrentType = typeMixed ? std::string() : mShown.typeName;
    mTypeSelector->mPreviousType = mTypeSelector->mCurrentType;
    mTypeSelector->mCustomEntry = false;
    mPackSelector->GetTextBox().SetText(shown(PresetInfoData::kPackName, mShown.packName));
    ShowCharacteristics(mShown.characteristics);
}

// Reads the list's live selection, which can be newer than mShown.
bool PresetInfoViewer::IsMultipleSelection() const
{
    return mController->ListState().GetSelectedRows().size() >= 2;
}

// The view receives the names of the presets themselves, while each set receives its category's
// whole catalogue with the presets' names marked as selected.
void PresetInfoViewer::ShowCharacteristics(const std::map<std::string, std::vector<std::string>>& names)
{
    // The categories are flattened into one list, since the view shows them together. The sorting
    // makes the result independent of the category order.
    std::vector<std::string> all;
    for (const auto& [category, list] : names)
        all.insert(all.end(), list.begin(), list.end());
    SortNames(all);
    const bool multiple = IsMultipleSelection();
    if (mCharacteristicsView != nullptr)
    {
        mCharacteristicsView->SetItems(all, {.remember = multiple, .clear = true});
        mCharacteristicsView->SetSelectedItems(all, true);
    }
    // The label comes from the view, so the entry added to the sets reads the same as the view's
    // own; " + " serves when there is no view.
    const std::string add = mCharacteristicsView != nullptr ? mCharacteristicsView->GetAddItemLabel() : " + ";
    for (const auto& [category, set] : mCharacteristicSets)
    {
        const auto catalogue = mAllCharacteristics.find(category);
        if (catalogue == mAllCharacteristics.end())
            continue;
        // A reference into the stored catalogue, so an appended label stays there. The test of the
        // last entry keeps repeated calls from adding it a second time.
        std::vector<std::string>& offered = catalogue->second;
        if (mEditableCharacteristics && (offered.empty() || offered.back() != add))
            offered.push_back(add);
        set->SetItems(offered, {.remember = multiple, .clear = true});
        // Each set is given the full list of names, including those that belong to other
        // categories.
        set->SetSelectedItems(all, true);
    }
}

// Handles a switch made in the view. Where sets exist, the view's list is then rebuilt from what
// they have selected, so the sets decide what it shows.
void PresetInfoViewer::AddOrRemoveCharacteristicsView(const std::string& name, int on)
{
    if (mCharacteristicsView != nullptr)
    {
        mCharacteristicsView->SwitchItem(name, on > 0);
        if (!mCharacteristicSets.empty())
        {
            // Gathers the selected names of all sets before sorting, which puts the view in the
            // same order that ShowCharacteristics gives it.
            std::vector<std::string> selected;
            for (const auto& [category, set] : mCharacteristicSets)
            {
                const std::vector<std::string> names = set->GetSelectedItems();
                selected.insert(selected.end(), names.begin(), names.end());
            }
            SortNames(selected);
            mCharacteristicsView->SetItems(selected, {.remember = IsMultipleSelection()});
            mCharacteristicsView->SetSelectedItems(selected, false);
        }
    }
    // Does nothing unless editing is on and a preset with a key is shown.
    SaveChanges();
}

// Handles a switch made in one of the sets, then brings every set in line with the names the view
// has selected.
void PresetInfoViewer::AddOrRemoveCharacteristicsSet(const std::string& name, int on)
{
    if (!mCharacteristicSets.empty())
    {
        // Taken as a copy before the loop, so each set is given the same names whatever the
        // switching does meanwhile.
        const std::vector<std::string> shown = mCharacteristicsView != nullptr
                                                   ? mCharacteristicsView->GetSelectedItems()
                                                   : std::vector<std::string>();
        for (const auto& [category, set] : mCharacteristicSets)
        {
            // A name is switched only in the sets that offer it; the others just get the common
            // selection.
            const std::vector<std::string> items = set->GetItemNames();
            if (std::find(items.begin(), items.end(), name) != items.end())
                set->SwitchItem(name, on > 0);
            set->SetSelectedItems(shown, false);
        }
    }
    SaveChanges();
}

// Returns whether the characteristics were written, which SaveChanges passes on to the update of
// each preset. A single preset is written even when nothing was switched.
bool PresetInfoViewer::SaveCharacteristicSets(PresetBrowserModel& model)
{
    if (mCharacteristicSets.empty())
        return false;
    // Holds the switches per category as name and on-or-off pairs, where a state above 0 counts as
    // on. Two names switched on in one category and one off in another make a changeCount of 3.
    CharacteristicChanges changes;
    size_t changeCount = 0;
    for (const auto& [category, set] : mCharacteristicSets)
        for (const SimpleFilledComponent::NameState& change : set->GetSwitchedNames())
        {
            changes[category].emplace_back(change.name, change.state > 0);
            ++changeCount;
        }
    // Over several presets only what was switched changes.
    if (IsMultipleSelection() && changeCount == 0)
        return false;
    // The full selection is collected as well as the changes, since SaveCharacteristics is given
    // both.
    std::map<std::string, std::vector<std::string>> selected;
    for (const auto& [category, set] : mCharacteristicSets)
        selected[category] = set->GetSelectedItems();
    SaveCharacteristics(mShown, model, selected, changes);
    // The catalogue is read again after the save and before the sets are refilled, so that they
    // offer the names as they stand then. This also drops the appended label, which
    // ShowCharacteristics adds anew.
    mAllCharacteristics.clear();
    GetCharacteristicsByCategory(*mController, mAllCharacteristics);
    ShowCharacteristics(selected);
    return true;
}

// Sets which fields can be edited from three things: the argument, whether the playing preset is a
// playlist copy, and whether the sound-design mode is on. It can be called repeatedly with the
// same value.
void PresetInfoViewer::EnableEditing(bool on)
{
    // Stored before the early return, so the state is right even while the boxes are missing.
    mEditing = on;
    if (mNameBox == nullptr)
        return;
    // A selector that cannot be used hides its arrow; enabled again, its
    // box waits for a click to be typed in.
    // A playlist's copy of a preset stays in the playlist's bank, under its name.
    const bool playlistPreset = IsPlaylistPreset();
    for (BrowserCombobox* selector : {mTypeSelector, mPackSelector})
    {
        // For a playlist copy with editing on, the type selector is enabled and the pack selector
        // is not.
        const bool enable = on && !(selector == mPackSelector && playlistPreset);
        // Read before setEnabled changes it. Only a selector that goes from disabled to enabled
        // leaves its edit mode, so a repeated call does not interrupt typing.
        const bool wasEnabled = selector->isEnabled();
        selector->setEnabled(enable);
        if (enable && !wasEnabled)
            selector->GetTextBox().SetEditMode(false);
    }
    // Several presets never share one name.
    mNameBox->SetEditable(on && mShown.keys.size() < 2 && !playlistPreset);
    // The type box has to be set along with its selector, because the two keep separate states.
    for (TextBox* box : {mDesignerBox, mCommentsBox, &mTypeSelector->GetTextBox()})
        box->SetEditable(on);
    mPackSelector->GetTextBox().SetEditable(on && !playlistPreset);
    // The sets are what the view is edited with.
    if (mCharacteristicsView != nullptr)
        mCharacteristicsView->setEnabled(on);
    for (const auto& [category, set] : mCharacteristicSets)
        set->setEnabled(on);
    // The artist needs the sound-design mode in addition to editing, unlike the designer.
    if (mArtistBox != nullptr)
        mArtistBox->SetEditable(on && mPresetManager.IsSoundDesignMode());
    // Emitted on every call that turns editing off, even when it was off already, so connected
    // slots must accept repeats.
    if (!on && mDisableEditSignal != nullptr)
        (*mDisableEditSignal)();
    // A name shown with its modified mark is typed without one.
    if (on)
    {
        // The limit is worked out again here because another preset may have been loaded since the
        // box was set up: 13 characters for product 66, otherwise 32.
        mNameBox->SetInputRestriction(NameLength(mPresetManager.GetCurrentPreset().id.instrumentId),
                                      kAllowedCharacters);
        mPackSelector->GetTextBox().SetInputRestriction(24, kAllowedCharacters);
    }
}

// Reached when an edit in one of the boxes or selectors ends. An accepted edit saves the whole
// panel, not just that field; a dropped one only gives the keyboard back to the list.
void PresetInfoViewer::onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool accepted)
{
    // An empty artist box can mean that the user cleared it or that the presets differ. The flag
    // records the first case and must be set before SaveChanges, which reads and resets it. An
    // accepted edit in any other box lowers it.
    if (accepted && mArtistBox != nullptr)
        mArtistCleared = component == mArtistBox && mArtistBox->GetText().empty();
    DeclarativeUI::GuardCallback("PresetInfoViewer::onSmartComponentEditFinished",
                                 [this, accepted]
                                 {
                                     if (accepted)
                                         SaveChanges();
                                     else
                                         GiveFocusToResultList();
                                 });
}

// Acts only when this panel or one of its children has the keyboard, so a save started elsewhere
// does not pull the focus away.
void PresetInfoViewer::GiveFocusToResultList()
{
    if (!hasKeyboardFocus(true))
        return;
    // The browser component may be absent or of another class, and its list may not exist yet; in
    // either case the focus stays where it is.
    if (auto* browser = dynamic_cast<PresetBrowser*>(mController->GetBrowserComponent()))
        if (browser->GetResultList() != nullptr)
            browser->GetResultList()->ShowAndFocus();
}

// Keeps the shown name in step with the playing preset. The arguments are not used, since the
// current name is taken from the manager.
void PresetInfoViewer::OnPresetModified(const PresetDataId& /*id*/, int32_t /*child*/, int32_t /*subChild*/)
{
    // A name being typed must not be overwritten, and over several presets the box stands for none
    // of them.
    if (mNameBox == nullptr || IsMultipleSelection() || mNameBox->IsInEditMode())
        return;
    // A lit row of another preset keeps its own name, a playing preset
    // without a file among them: a save would rename it.
    const PresetData& current = mPresetManager.GetCurrentPreset();
    // A selected row counts as the playing preset only when both have the same path and it is not
    // empty. Two presets without a file would otherwise compare equal.
    if (!mShowsCurrentPreset &&
        (mShown.filePath.empty() || mShown.filePath != mPresetManager.GetCurrentPresetPath()))
        return;
    if (mNameBox->GetText() != current.id.name)
        mNameBox->SetText(current.id.name);
}

// Fills the shared popup and returns once it is set to show. With askFirst there is a second
// button, whose callback does nothing, so onOk runs only on "Ok".
void PresetInfoViewer::OpenPopup(int32_t type, const std::string& title, const std::string& message,
                                 bool askFirst, std::function<void()> onOk)
{
    if (mMessagePopup == nullptr)
        return;
    // Reset comes before the texts and buttons, so that nothing of an earlier message is left in
    // the shared popup.
    mMessagePopup->Reset(type);
    mMessagePopup->SetType(type);
    mMessagePopup->SetTitleLabelText(title);
    mMessagePopup->SetMessage(message);
    // The callback is captured by value because it runs after this method has returned. An empty
    // function is allowed and makes the message a plain notice.
    mMessagePopup->SetButton(0, "Ok",
                             [onOk]
                             {
                                 if (onOk)
                                     onOk();
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    if (askFirst)
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

// Reads the boxes into a new record, checks it, writes it under every shown key and refreshes the
// list and this panel. It returns true only when all of that was reached; with no model, no key,
// editing off or a refused destination it returns false.
bool PresetInfoViewer::SaveChanges()
{
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr || mShown.keys.empty() || !mEditing)
        return false;
    const bool multiple = mShown.keys.size() >= 2;
    // A box may hold the placeholder as real text. It is taken as empty, so it cannot be stored as
    // a designer or a pack.
    const auto unmixed = [](const std::string& text)
    { return text == PresetBrowserController::kMultipleSelection ? std::string() : text; };
    PresetInfoData edited;
    // The mark of a modified preset is not part of its name: "Pad*" is saved as "Pad". Only one
    // trailing star is removed.
    std::string name = TrimCharacters(mNameBox->GetText(), kWhiteSpaceCharacters);
    if (!name.empty() && name.back() == '*')
        name.pop_back();
    // Left empty over several presets, and the mask below then tells the update to keep each name.
    edited.name = multiple ? std::string() : name;
    edited.comment = unmixed(mCommentsBox->GetText());
    edited.designer = unmixed(TrimCharacters(mDesignerBox->GetText(), kWhiteSpaceCharacters));
    if (mArtistBox != nullptr)
    {
        edited.artist = unmixed(TrimCharacters(mArtistBox->GetText(), kWhiteSpaceCharacters));
        // The flag is used once and lowered, so a later save does not clear the artist again.
        edited.artistCleared = mArtistCleared;
        mArtistCleared = false;
    }
    else
    {
        // Without a box nothing edits the artist: each preset keeps its own.
        edited.artist = multiple ? std::string() : mShown.artist;
    }
    edited.packName = unmixed(TrimCharacters(mPackSelector->GetTextBox().GetText(), kWhiteSpaceCharacters));
    // The selector shows a subtype (or a type without one) and keeps the
    // type it belongs to.
    std::string subtype =
        unmixed(TrimCharacters(mTypeSelector->GetTextBox().GetText(), kWhiteSpaceCharacters));
    // If the selector shows "Sub" while mCurrentType is "Bass", the result is type "Bass" with
    // subtype "Sub".
    std::string type = mTypeSelector->mCurrentType;
    // Without a remembered type, the taxonomy is asked which type owns the typed subtype. A text
    // it does not know leaves the type empty, and the block that fills the type fields is then
    // skipped.
    if (type.empty() && !subtype.empty())
        if (const std::string* owner =
                TypeOfSubtype(TaxonomyForInstrument(PresetBrowserController::kProductInstrumentKey), subtype))
        {
            type = *owner;
            mTypeSelector->mCurrentType = type;
            mTypeSelector->mPreviousType = type;
        }
    // A type without a subtype shows its own name in the box. With "Bass" in both, the subtype is
    // cleared so that no subtype "Bass" is created under it.
    if (type == subtype)
        subtype.clear();
    if (!type.empty())
    {
        // The entries are created before their keys are read, otherwise a newly typed type or
        // subtype would have no key to store.
        model->GetOrCreateTypeV2KeyId(type);
        if (!subtype.empty())
            model->GetOrCreateSubtypeV2KeyId(subtype, type);
        edited.typeName = type;
        edited.typeKey = model->GetTypeV2KeyId(type);
        edited.subtypeName = subtype;
        edited.subtypeKey = model->GetSubtypeV2KeyId(subtype, type);
        // When the subtype has no key, the type's entry with an empty subtype is tried instead,
        // and the name is emptied to match that key.
        if (edited.subtypeKey.empty())
        {
            edited.subtypeName.clear();
            edited.subtypeKey = model->GetSubtypeV2KeyId("", type);
        }
        // Several presets take a new type only with a subtype of it.
        if (multiple && edited.subtypeKey.empty())
        {
            edited.typeName.clear();
            edited.typeKey.clear();
        }
    }
    if (!edited.packName.empty())
    {
        // Only a positive number is taken as a key; otherwise packKey stays empty while the name
        // is kept.
        const int32_t pack = model->GetOrCreatePackKeyId(edited.packName, mPresetManager.IsSoundDesignMode());
        if (pack > 0)
            edited.packKey = std::to_string(pack);
    }
    // A bank typed here is one of its names from now on.
    mPackSelector->RefreshItems();
    edited.favorite = mShown.favorite;
    // One preset keeps its like as it stands now: the heart may have changed
    // it since the panel showed the preset.
    if (!multiple)
    {
        // Only the like is taken from this fresh record. The other fields come from the boxes.
        PresetInfoData now;
        FillInfoFromKeys(now, {LeadingNumber(mShown.keys.front().c_str())}, *model);
        edited.favorite = now.favorite;
    }
    // A field left empty over presets that differ keeps each one's value.
    for (const auto& [code, value] :
         {std::pair<int32_t, const std::string*>{PresetInfoData::kName, &edited.name},
          {PresetInfoData::kComment, &edited.comment},
          {PresetInfoData::kTypeName, &edited.typeName},
          {PresetInfoData::kTypeKey, &edited.typeKey},
          {PresetInfoData::kSubtypeName, &edited.subtypeName},
          {PresetInfoData::kSubtypeKey, &edited.subtypeKey},
          {PresetInfoData::kPackName, &edited.packName},
          {PresetInfoData::kPackKey, &edited.packKey},
          {PresetInfoData::kDesigner, &edited.designer},
          {PresetInfoData::kArtist, &edited.artist}})
        if (value->empty() && (mShown.IsMixed(code) || (multiple && code == PresetInfoData::kName)))
            edited.mixedMask |= uint64_t{1} << static_cast<uint32_t>(code);
    // The check comes before any preset is rewritten. On refusal the popup gives the reason and
    // ShowInfo puts the shown record back into the boxes.
    std::string message;
    if (!mController->ValidatePresetDestination(edited, mShown, message))
    {
        OpenPopup(6, "Operation canceled", message, false, {});
        ShowInfo();
        return false;
    }
    // The characteristics are saved once for all shown presets, ahead of the loop, because its
    // result is an argument of every update.
    const bool characteristics = SaveCharacteristicSets(*model);
    for (const std::string& key : mShown.keys)
        mController->UpdatePresetInfo(edited, key, characteristics);
    // A bank, type or designer the edit left without presets goes.
    CleanDatabase(*model, /*ownTransaction=*/false);
    // Follows the cleaning, so the filters are refreshed from what is left in the database.
    mController->UpdateSmartFilledControllers(false);
    // The list's refill must not load a preset over the one being rewritten.
    mPresetManager.GetHolds().changingPresetInfo = true;
    // The hold must be lowered on both ways out. If it stayed up after an exception, later refills
    // of the list would still run under it.
    try
    {
        // The list is brought to the current preset only after the edit of a single one; several
        // edited presets give no one row to show.
        mController->FilterPresetList({.refilter = true, .revealCurrent = !multiple});
    }
    catch (...)
    {
        mPresetManager.GetHolds().changingPresetInfo = false;
        throw;
    }
    mPresetManager.GetHolds().changingPresetInfo = false;
    // The views of the sound (the bar's name, the lit row, this panel)
    // follow a rename or a move as they follow a load.
    if (!multiple)
        mPresetManager.NotifyPresetLoadedNow();
    // The playing copy of a playlist shows as edited, as after a change of
    // its sound.
    if (IsPlaylistPreset())
        mPresetManager.NotifyPresetModified(0);
    // The record is gathered again so that mShown holds what was stored and the rows as they now
    // stand, which the next save starts from.
    UpdateInfo();
    // The keys go back to the list, as after a choice made in it.
    GiveFocusToResultList();
    return true;
}

// Saves the panel's edits first, if there are any to make, and then asks for the sound itself to
// be saved through the signal.
void PresetInfoViewer::SavePreset(int value)
{
    if (value == 0)
        return;
    bool& skipRefresh = mPresetManager.GetHolds().skipListRefreshOnSave;
    // Outside editing there is nothing to write here. The hold is lowered so that the save does
    // refresh the list, which no edit has done.
    if (!mEditing)
    {
        skipRefresh = false;
        if (mSaveSignal != nullptr)
            (*mSaveSignal)();
        return;
    }
    // A refused or impossible edit stops here, so the sound is not saved on top of it.
    if (!SaveChanges())
        return;
    // The edit has refreshed the list already: the save need not again.
    struct LowerOnExit
    {
        bool& flag;
        ~LowerOnExit() { flag = false; }
    } lower{skipRefresh};
    skipRefresh = true;
    if (mSaveSignal != nullptr)
        (*mSaveSignal)();
}

// Moves one step on in the list even when SaveChanges returned false, so stepping through also
// works for presets that need no edit.
void PresetInfoViewer::SaveAndLoadNextPreset()
{
    SaveChanges();
    mController->BrowseAndLoad(BrowseDelta{1, 0.0f});
}

// Shortcuts for working through a bank quickly, active only in the sound-design mode while the
// panel is visible. Returning false lets JUCE offer the key to the parent components.
bool PresetInfoViewer::keyPressed(const juce::KeyPress& key)
{
    if (!mPresetManager.IsSoundDesignMode() || !isVisible())
        return false;
    // Set after each action, so an action that throws does not count as handled.
    bool handled = false;
    DeclarativeUI::GuardCallback("PresetInfoViewer::keyPressed",
                                 [&]
                                 {
                                     switch (key.getTextCharacter())
                                     {
                                     // Goes one step on without saving, unlike
                                     // SaveAndLoadNextPreset.
                                     case 'd':
                                         mController->BrowseAndLoad(BrowseDelta{1, 0.0f});
                                         handled = true;
                                         break;
                                     // The save has to come first, because SaveChanges refuses
                                     // once editing is off. Its closing UpdateInfo may also turn
                                     // editing on again, so the call that turns it off must
                                     // follow.
                                     case 'z':
                                         SaveChanges();
                                         EnableEditing(false);
                                         handled = true;
                                         break;
                                     case 'q':
                                         EnableEditing(true);
                                         // The pack box stays editable but waits for a click, so
                                         // the next shortcut is not typed into it.
                                         mPackSelector->GetTextBox().SetEditMode(false);
                                         handled = true;
                                         break;
                                     default:
                                         break;
                                     }
                                 });
    return handled;
}

// Checks whether the selected presets may be deleted, then asks. The deletion itself happens only
// in the popup's "Ok" callback, and the presets are those selected at that moment.
void PresetInfoViewer::DeletePreset()
{
    // Unsaved edits are dropped before asking, whatever the answer.
    if (mEditing)
    {
        ShowInfo();
        EnableEditing(false);
    }
    // Counts the selected rows, so a playing preset without a selected row is not deleted from
    // here.
    const size_t count = mController->ListState().GetSelectedRows().size();
    const bool allowed = count < 2 || !mShown.factory || mPresetManager.IsSoundDesignMode();
    // Looks at the rows themselves, since mShown is one record for the whole selection. One
    // factory preset among five is enough to refuse all five outside the sound-design mode.
    bool factory = false;
    for (int32_t row : mController->ListState().GetSelectedRows())
        if (row >= 0 && static_cast<size_t>(row) < mController->GetRows().size())
            factory = factory || mController->GetRows()[static_cast<size_t>(row)].id.isFactory;
    if (!allowed || (factory && !mPresetManager.IsSoundDesignMode()))
    {
        OpenPopup(1, "Delete Preset", "You are not allowed to delete the selected presets", false, {});
        return;
    }
    if (count == 0)
        return;
    // The callback captures the controller and not this, so it does not depend on the panel when
    // the answer comes.
    PresetBrowserController* controller = mController;
    // One selected row gives "delete 1 preset?" and three give "delete 3 presets?". The title
    // changes to the plural in the same way.
    OpenPopup(1, count > 1 ? "Delete Presets" : "Delete Preset",
              "Are you sure you want to delete " + std::to_string(count) + " preset" +
                  (count >= 2 ? "s" : "") + "?",
              true, [controller] { controller->DeleteSelectedPresets(); });
}

} // namespace Brenvik::JuceBrenvikLib
