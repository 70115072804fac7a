/*
 * Keeps the list of tags read from the Tags_V2 table and writes tag changes back through TagFile
 * objects. UpdateTags refills the entries from the database, and the display name and the
 * highlighted row are then looked up in them. The view hears of changes in two ways: row updates
 * and focus are posted to the message queue, while highlights reach it at once. Edits load a tag
 * file, change its presets, save it and then filter the browser's list again if it is showing a
 * tag. Posted work and menu actions hold a weak reference to the controller, so they do nothing
 * once it is gone.
 */
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Runs for each result row, with context pointing to the entry vector. It returns 0 for a short
// row too, so such a row is skipped without being reported as an error.
int AppendTagEntry(void* context, int columns, char** values, char** /*names*/)
{
    if (columns < 4)
        return 0;
    const auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
    // A null column becomes an empty string, and a null or "0" in the fourth column leaves the tag
    // marked as not shown.
    static_cast<std::vector<TagEntry>*>(context)->push_back(
        {text(values[0]), text(values[1]), text(values[2]),
         values[3] != nullptr && std::atoi(values[3]) != 0});
    return 0;
}

} // namespace

void TagsController::UpdateTags()
{
    // Cleared before the database check, so without a model the list is empty rather than stale.
    // Positions and references taken from the entries earlier no longer hold.
    mEntries.clear();
    PresetBrowserModel* model = mOwner.GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return;
    // AppendTagEntry reads the columns by position, so their order here must match its use of
    // values[0] to values[3].
    std::string sql = "SELECT DISTINCT t.name, t.display_name, t.color, t.show_in_menu FROM Tags_V2 t ";
    if (!mEditMode)
        sql += "WHERE t.show_in_menu = 1 ";
    sql += "ORDER BY t.idx";
    model->GetDatabase()->execute(sql, AppendTagEntry, &mEntries);
}

void TagsController::Reload()
{
    UpdateTags();
    PostViewUpdate(true, false);
}

void TagsController::SetView(ITagsListView* view)
{
    mView = view;
    // A view attached while a tag is current gets a posted update; with no current tag nothing is
    // posted, and the caller has to bring the rows up to date.
    if (!mCurrentTag.empty())
        PostViewUpdate(false, false);
}

void TagsController::SetCurrentTag(const std::string& name, bool focus)
{
    mCurrentTag = name;
    PostViewUpdate(false, focus);
}

void TagsController::PostViewUpdate(bool recreate, bool focus)
{
    if (mView == nullptr)
        return;
    // The view is not captured but read from the controller when the message runs. A view replaced
    // in the meantime is therefore not called; its successor is, or nobody if it was set to null.
    juce::MessageManager::callAsync(
        [alive = std::weak_ptr<TagsController*>(mAlive), recreate, focus]
        {
            const std::shared_ptr<TagsController*> controller = alive.lock();
            if (controller == nullptr || (*controller)->mView == nullptr)
                return;
            ITagsListView& view = *(*controller)->mView;
            // Rows come first, so that focus moves after the view has caught up.
            view.UpdateTagRows(recreate);
            if (focus)
                view.FocusResultList();
        });
}

// Calls the view directly, without posting. The row number is the position in mEntries, so the
// view's rows must be in the same order: with Red, Orange, Yellow, the name "Yellow" gives row 2.
// An unknown or empty name switches the highlight off at row 0.
void TagsController::SelectTagInView(const std::string& name)
{
    if (mView == nullptr)
        return;
    const auto found = std::find_if(mEntries.begin(), mEntries.end(),
                                    [&name](const TagEntry& entry) { return entry.name == name; });
    if (found == mEntries.end())
        mView->SetHighlightedTagRow(0, false);
    else
        mView->SetHighlightedTagRow(static_cast<int32_t>(found - mEntries.begin()), true);
}

// The liked presets have no entry here, so their name is returned as it stands. A tag absent from
// the entries, such as a hidden one outside edit mode, gives an empty string.
std::string TagsController::GetCurrentTagDisplayName() const
{
    if (mCurrentTag == LikedTagName || mCurrentTag.empty())
        return mCurrentTag;
    for (const TagEntry& entry : mEntries)
    {
        if (entry.name == mCurrentTag)
            return entry.display_name;
    }
    return {};
}

void TagsController::RefreshTagView()
{
    // The rows under every filter, and the list and its count shown afresh.
    if (mOwner.ViewState().GetViewMode() == kTagViewMode)
        mOwner.FilterPresetList({.refilter = true, .revealCurrent = true});
}

void TagsController::AddPresetsToTag(const std::vector<std::string>& presetPaths, const std::string& tag)
{
    PresetBrowserModel* model = mOwner.GetModel();
    if (model == nullptr)
        return;
    bool shownNow = false;
    {
        TagFile file(tag, *model);
        // Read before the presets are added, because tagging can make a hidden tag visible, and
        // only that change calls for new tag rows.
        const bool shownBefore = file.GetData().show_in_menu;
        for (const std::string& path : presetPaths)
            file.AddPreset(path);
        file.Save(1);
        // True just for the step from hidden to shown: false before and true after reloads the
        // lists, while a tag that was already shown leaves them alone.
        shownNow = !shownBefore && file.GetData().show_in_menu;
    }
    if (shownNow)
    {
        Reload();
        mOwner.Hardware().UpdateTagsList();
    }
    RefreshTagView();
}

// Unlike adding, this does not compare the tag's visibility and so never reloads the tag rows; it
// only has the preset list filtered again.
void TagsController::RemovePresetsFromTag(const std::vector<std::string>& presetPaths, const std::string& tag)
{
    PresetBrowserModel* model = mOwner.GetModel();
    if (model == nullptr)
        return;
    {
        TagFile file(tag, *model);
        for (const std::string& path : presetPaths)
            file.RemovePreset(path);
        file.Save(1);
    }
    RefreshTagView();
}

void TagsController::UpdatePresetPathInTag(const std::string& oldPath, const std::string& newPath,
                                           const std::string& tag)
{
    UpdatePresetPathsInTag({{oldPath, newPath}}, tag);
}

// Moves are applied in order, each seeing the result of the one before: with A to B and then B to
// C, an entry for A ends as C. The preset list is not filtered again here.
void TagsController::UpdatePresetPathsInTag(const std::vector<std::pair<std::string, std::string>>& moves,
                                            const std::string& tag)
{
    PresetBrowserModel* model = mOwner.GetModel();
    if (model == nullptr)
        return;
    TagFile file(tag, *model);
    std::vector<JsonData::TagPreset>& presets = file.GetData().presets;
    for (const auto& [oldPath, newPath] : moves)
    {
        const std::string oldRelative = file.GetRelativePath(oldPath);
        const std::string newRelative = file.GetRelativePath(newPath);
        // If the tag already lists the new path, renaming would leave two entries for one file, so
        // the old entry is dropped instead.
        if (std::any_of(presets.begin(), presets.end(),
                        [&newRelative](const JsonData::TagPreset& preset)
                        { return preset.path == newRelative; }))
            file.RemovePreset(oldPath);
        else
        {
            // Renaming in place keeps the preset's position in the tag.
            for (JsonData::TagPreset& preset : presets)
            {
                if (preset.path == oldRelative)
                    preset.path = newRelative;
            }
        }
    }
    file.Save(1);
}

void TagsController::FollowMovedPresets(const std::vector<std::pair<std::string, std::string>>& moves)
{
    PresetBrowserModel* model = mOwner.GetModel();
    if (model == nullptr || moves.empty())
        return;
    std::vector<std::string> moved;
    moved.reserve(moves.size());
    // The database rows have moved already, so the tags are looked up by the new paths; the old
    // ones are needed only inside the tag files.
    for (const auto& move : moves)
        moved.push_back(move.second);
    for (const std::string& tag : model->GetTagsOfPresets(moved))
    {
        // The try sits inside the loop so that one tag's failure does not keep the remaining tags
        // from following.
        try
        {
            UpdatePresetPathsInTag(moves, tag);
        }
        catch (const std::exception& failure)
        {
            // A single move is logged with its new path, several as a count such as "3 presets".
            BRENVIK_LOG("preset", kLogError, "Tag ", tag, " keeps the old path of ",
                        moves.size() == 1 ? moves.front().second : std::to_string(moves.size()) + " presets",
                        ": ", failure.what());
        }
    }
}

juce::Image TagsController::CreateTagIcon(const std::string& colour, bool filled)
{
    // The last argument clears the image, so whatever the shape leaves uncovered stays
    // transparent.
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Graphics graphics(image);
    graphics.setColour(AColour::GetColourFromHex(colour));
    if (filled)
        graphics.fillEllipse(0.0f, 0.0f, 100.0f, 100.0f);
    else
        graphics.drawEllipse(15.0f, 15.0f, 70.0f, 70.0f, 10.0f);
    return image;
}

void TagsController::AddTagMenuItem(juce::PopupMenu& menu, const TagRow& tag, bool carried, int id,
                                    std::function<void()> action)
{
    juce::PopupMenu::Item item(juce::String::fromUTF8(tag.displayName.c_str()));
    item.setTicked(carried);
    // An entry with an ID ignores action; the caller must act on the menu's result itself.
    if (id != 0)
        item.setID(id);
    else
        item.setAction(std::move(action));
    try
    {
        item.setImage(std::make_unique<juce::DrawableImage>(CreateTagIcon(tag.colour, carried)));
    }
    catch (const std::exception&)
    {
        // A colour that does not read shows no icon.
    }
    menu.addItem(std::move(item));
}

void TagsController::BuildTagMenu(juce::PopupMenu& menu, const std::vector<std::string>& presetPaths)
{
    PresetBrowserModel* model = mOwner.GetModel();
    if (model == nullptr || presetPaths.empty())
        return;
    const std::set<std::string> carried = model->GetTagsOfPresets(presetPaths);
    // Must stay weak: a shared copy in a menu action would make lock() succeed after the
    // controller is destroyed and hand out a dangling pointer.
    const std::weak_ptr<TagsController*> alive = mAlive;
    for (const TagRow& tag : model->GetTags(true))
    {
        const bool on = carried.count(tag.name) > 0;
        // The action may run long after this loop, so it owns copies of the paths and the name. It
        // also keeps the state the tick showed, and picking a ticked entry removes the presets
        // even if their tags have changed since.
        AddTagMenuItem(menu, tag, on, 0,
                       [alive, presetPaths, name = tag.name, on]
                       {
                           const std::shared_ptr<TagsController*> self = alive.lock();
                           if (self == nullptr)
                               return;
                           // Tag file errors are logged here instead of escaping into the menu's
                           // callback.
                           try
                           {
                               if (on)
                                   (*self)->RemovePresetsFromTag(presetPaths, name);
                               else
                                   (*self)->AddPresetsToTag(presetPaths, name);
                           }
                           catch (const std::exception& error)
                           {
                               BRENVIK_LOG("Tags", kLogError, "Tag ", name, " not changed: ", error.what());
                           }
                       });
    }
}

} // namespace Brenvik::JuceBrenvikLib
