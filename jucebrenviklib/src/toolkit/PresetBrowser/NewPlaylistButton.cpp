/*
 * Turns a click, a drop or the toolbar slot into a new playlist. All three end in
 * CreateNewPlaylist, which opens the name popup and leaves the presets with the popup's callback;
 * CreateNamedPlaylist makes the playlist once the user confirms a name. The drop hover has two
 * separate states: mDragOver decides whether a drop counts, while the fill stays after the drag
 * has left the button until "DragEnded" or a drop restores it.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/NewPlaylistButton.h"

#include <functional>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultList.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"

namespace Brenvik::JuceBrenvikLib
{

NewPlaylistButton::NewPlaylistButton(const std::string& name, IPresetManager& presetManager,
                                     IPlaylistController* controller)
    : Button(name, false), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager),
      mController(controller)
{
    AddListener(this);
    // The slots may be called after the button is gone, so they hold a SafePointer, which turns
    // null when the component is deleted, rather than this.
    const juce::Component::SafePointer<NewPlaylistButton> self(this);
    RegisterSlot("DragEnded", e_void_void,
                 std::function<void()>(
                     [self]
                     {
                         if (self == nullptr)
                             return;
                         self->mDragOver = false;
                         self->ShowDropHover(false);
                     }));
    RegisterSlot("NewPlaylistFromToolbar", e_void_void,
                 std::function<void()>(
                     [self]
                     {
                         DeclarativeUI::GuardCallback("NewPlaylistButton::NewPlaylistFromToolbar",
                                                      [&]
                                                      {
                                                          if (self != nullptr)
                                                              self->NewPlaylistFromToolbar();
                                                      });
                     }));
}

NewPlaylistButton::~NewPlaylistButton()
{
    RemoveListener(this);
}

NewPlaylistButton* NewPlaylistButton::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared, IPresetManager& presetManager,
                                             IPlaylistController* controller)
{
    // Held by a unique_ptr while the attributes are read, so an exception there does not leak the
    // button. The caller takes over ownership through release().
    auto button = std::make_unique<NewPlaylistButton>(name, presetManager, controller);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    ToggleAttribute toggle = GetToggleAttribute(node, style, shared);
    // A push button whatever the element says.
    toggle.toggleable = false;
    button->SetToggleAttributes(toggle);
    if (XMLUtils::GetAttributeBool("is-icon", node, style, false, shared.mNumericConstants))
        button->SetIconAttributes(GetIconAttribute(node, shared));
    return button.release();
}

void NewPlaylistButton::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    Button::InitAfterAllGUILoaded(shared);
    PopupsHelper::Init(shared);
    // ShowDropHover overwrites the background colour, so the normal fill has to be remembered here
    // to be restored later. A hover drawable without a colour of its own falls back to the normal
    // fill, and a drag then changes nothing to see.
    mNormalFill = GetBackground().GetColour();
    mHoverFill = GetHoverDrawable().GetBackground().GetOwnColour().value_or(mNormalFill);
    setVisible(true);
}

void NewPlaylistButton::ShowDropHover(bool over)
{
    SetBackgroundColour(over ? mHoverFill : mNormalFill);
    repaint();
}

void NewPlaylistButton::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    if (component == this)
        DeclarativeUI::GuardCallback("NewPlaylistButton click", [&] { CreateNewPlaylist({}); });
}

void NewPlaylistButton::CreateNewPlaylist(std::vector<DraggedPreset> presets)
{
    if (mController == nullptr)
        return;
    TextInputPopup* popup = GetTextInputPopup();
    if (popup == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "NewPlaylistButton: no text input popup to name a playlist with");
        return;
    }
    const juce::Component::SafePointer<NewPlaylistButton> self(this);
    // The presets move into the callback and stay there: a refused name keeps the popup open, so
    // the callback can run again and needs the same list.
    popup->Show(
        [self, presets = std::move(presets)](const std::string& text)
        {
            // Stays false when the button no longer exists or no playlist was made.
            bool created = false;
            DeclarativeUI::GuardCallback(
                "NewPlaylistButton name",
                [&] { created = self != nullptr && self->CreateNamedPlaylist(text, presets); });
            return created;
        },
        mController->MakeNewPlaylistName(), "New " + mController->GetDefaultPlaylistName(false),
        kNewPlaylistIcon, kNameMaxLength);
    // A proposed name: typing replaces it.
    popup->SelectGivenText();
    popup->OpenComponent();
}

bool NewPlaylistButton::CreateNamedPlaylist(const std::string& text,
                                            const std::vector<DraggedPreset>& presets)
{
    if (mController == nullptr)
        return false;
    std::vector<std::string> paths;
    paths.reserve(presets.size());
    for (const DraggedPreset& preset : presets)
        paths.push_back(preset.path);
    // A copy that CreatePlaylist may rewrite: when "Playlist 1" is taken, the new playlist becomes
    // "Playlist 1 (1)", and AddSong below must be given that name and not the typed one.
    std::string name = text;
    std::string error;
    const bool created = mController->CreatePlaylist(name, error, true, paths);
    bool songAdded = true;
    // The controller files dropped presets under a song of its own.
    if (created && presets.empty())
        songAdded = mController->AddSong(name, mController->GetDefaultSongName(false) + " 1", error, true);
    // Presets the new playlist could not take are said too.
    if (!created || !songAdded || !error.empty())
        OpenMessagePopup("Error", error, false);
    // A failed AddSong does not turn this into false. The playlist exists by then, and keeping the
    // popup open would invite a second one.
    return created;
}

// Looks for presets in three places: the paths named by the result list's menu, then a selection
// of two or more rows, then the current preset. A single selected row is passed over: with row 0
// selected and another preset loaded, the loaded one is used.
void NewPlaylistButton::NewPlaylistFromToolbar()
{
    if (mController == nullptr)
        return;
    PresetBrowserController& browser = mPresetManager.GetPresetBrowserController();
    std::vector<DraggedPreset> presets;
    // Without a browser component of this class the list stays null, and the current preset is
    // used.
    const auto* view = dynamic_cast<PresetBrowser*>(browser.GetBrowserComponent());
    const PresetBrowserResultList* list = view != nullptr ? view->GetResultList() : nullptr;
    const auto take = [&presets](const std::string& path)
    {
        DraggedPreset dragged;
        dragged.path = path;
        // A file that does not read is left out.
        if (PresetData::ReadPresetFile(dragged.path, dragged.preset, PresetData::kReadForManager))
            presets.push_back(std::move(dragged));
    };
    // The list's menu names its presets: the rows it was opened on.
    if (list != nullptr && !list->GetNewPlaylistPresetPaths().empty())
    {
        for (const std::string& path : list->GetNewPlaylistPresetPaths())
            take(path);
    }
    else if (list != nullptr && list->GetSelection().size() >= 2)
    {
        const std::vector<PresetListEntry>& rows = browser.GetRows();
        for (const int row : list->GetSelection())
        {
            // The row is tested for being negative before the cast, which would turn -1 into a
            // huge index.
            if (row >= 0 && static_cast<size_t>(row) < rows.size())
                take(rows[static_cast<size_t>(row)].filePath);
        }
    }
    else
    {
        DraggedPreset current;
        current.preset = mPresetManager.GetCurrentPreset();
        current.path = browser.FindPresetFilePath(current.preset.id);
        // An unsaved sound has no file to list.
        if (!current.path.empty())
            presets.push_back(std::move(current));
    }
    // The list can be empty here, after an unsaved sound or files that did not read. The result is
    // then the same as from a click: a playlist with one empty song.
    CreateNewPlaylist(std::move(presets));
}

bool NewPlaylistButton::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void NewPlaylistButton::itemDragEnter(const SourceDetails&)
{
    mDragOver = true;
    ShowDropHover(true);
}

void NewPlaylistButton::itemDragMove(const SourceDetails& details)
{
    // Repeating the enter on each move means that a move alone is enough to arm the drop and show
    // the hover, even after "DragEnded" or an exit has cleared them.
    itemDragEnter(details);
    if (details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void NewPlaylistButton::itemDragExit(const SourceDetails& details)
{
    if (details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
    // The fill stays until the drag ends ("DragEnded").
    mDragOver = false;
}

void NewPlaylistButton::itemDropped(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback(
        "NewPlaylistButton::itemDropped",
        [&]
        {
            if (mController == nullptr || mController->HasFixedSlots())
                return;
            if (details.sourceComponent != nullptr)
                details.sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
            auto* source = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
            // A drop counts only while the drag is over the button. Taking the presets uses up the
            // carried list, so it comes after the checks.
            if (mDragOver && source != nullptr)
                CreateNewPlaylist(source->TakeDraggedPresets());
            mDragOver = false;
            ShowDropHover(false);
        });
}

} // namespace Brenvik::JuceBrenvikLib
