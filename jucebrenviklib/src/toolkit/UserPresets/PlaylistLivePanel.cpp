/*
 * Shows a playlist as a column of songs and a column with the presets of the shown song, and
 * drives the playlist model from clicks, arrow keys and named slots. The model holds the current
 * element, while the panel holds which song is shown, so the two can differ. User actions go to
 * the model, and the view methods read it back to mark rows and emit text signals. Changing the
 * shown song rebuilds both sets of rows, so listeners must come off the old rows first and a song
 * click is handled later, outside the click callback.
 */
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistLivePanel.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <stdexcept>
#include <utility>

#include "basictools/CException.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GuardedSlot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The UI's "no colour".
constexpr juce::uint32 kNoColour = 0x00FFFFFFu;

} // namespace

// ---- Rows ----

PlaylistLiveRow::PlaylistLiveRow(const std::string& name, std::string text)
    : Button(name, true), label(std::move(text))
{
    SetAccessibilityTexts(label, {}, {}, false);
}

void PlaylistLiveRow::DrawBackground(juce::Graphics& g)
{
    // The current row keeps its colour when it is also the selected one.
    const bool on = GetToggleState();
    // The first match wins: current, then highlighted, then hovered, then plain. A highlighted row
    // therefore does not change when the mouse moves over it.
    juce::Colour fill = backgroundOff;
    if (on)
        fill = backgroundOn;
    else if (highlight)
        fill = *highlight;
    else if (hoverSet && IsHovered())
        fill = hover;
    g.fillAll(fill);
    g.setColour(on ? textOn : textOff);
    g.setFont(font);
    const int x = static_cast<int>(textX);
    // The width is floored at zero because a row can be narrower than its text indent: a width of
    // 30 with an indent of 40 gives 0, not -10.
    g.drawText(label, x, 0, std::max(0, getWidth() - x), getHeight(), juce::Justification::centredLeft, true);
}

// ---- Style ----

void PlaylistLiveItemAttributes::ReadStyle(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // When the reader returns nothing, the member keeps the value it already had, so a node or
    // style can set just some of the colours.
    const auto colour = [&](const char* name, juce::Colour& value)
    {
        if (const auto read = AColour::GetOptionalColourAttribute(name, node, style, shared))
            value = *read;
    };
    colour("item-text-color-active", textColourActive);
    colour("item-text-color-inactive", textColourInactive);
    colour("item-bg-color-active", backgroundColourActive);
    colour("item-hover-color", hoverColour);
    itemHeight = XMLUtils::GetOptionalAttributeWithMax<int32_t>("item-height", node, style, itemHeight,
                                                                shared.mNumericConstants, INT32_MAX);
    textXPosition = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "item-text-x-pos", node, style, textXPosition, shared.mNumericConstants, INT32_MAX);
}

void PlaylistLiveItemAttributes::FillItem(PlaylistLiveRow& row, float scale) const
{
    row.textOff = textColourInactive;
    row.textOn = textColourActive;
    row.hover = hoverColour;
    // The comparison covers alpha too, so opaque white (0xFFFFFFFF) still counts as a hover
    // colour. Only fully transparent white turns it off, and SelectedElementChanged then has no
    // highlight colour for a row that is not current.
    row.hoverSet = hoverColour.getARGB() != kNoColour;
    row.backgroundOn = backgroundColourActive;
    row.textX = static_cast<float>(textXPosition) * scale;
    row.repaint();
}

// Stacks the rows from the top without gaps and returns the y just below the last one, which
// callers use as their own height. The scaled height is truncated once and then added up, so the
// total matches the rows exactly: itemHeight 25 at scale 1.5 gives h = 37, rows at 0, 37 and 74,
// and a result of 111. An empty list returns 0.
int PlaylistLiveItemAttributes::LayOutRows(const std::vector<PlaylistLiveRow*>& rows, const juce::Font& font,
                                           juce::Colour background, int width, float scale) const
{
    const int h = static_cast<int>(static_cast<float>(itemHeight) * scale);
    int y = 0;
    for (PlaylistLiveRow* row : rows)
    {
        row->setBounds(0, y, width, h);
        // The font follows the truncated row height, so h = 37 gives about 16.3. The lower bound
        // keeps the font height above zero when the row height comes out as 0.
        row->font = font.withHeight(std::clamp(0.44f * static_cast<float>(h), 0.1f, 10000.0f));
        row->backgroundOff = background;
        FillItem(*row, scale);
        y += h;
    }
    return y;
}

// ---- The preset column ----

PlaylistLiveComponent::PlaylistLiveComponent(const std::string& name) : SmartComponent(name)
{
}

PlaylistLiveComponent::~PlaylistLiveComponent()
{
    // The rows are owned by mRows and JUCE does not delete children here, so this only detaches
    // them before the members are destroyed.
    removeAllChildren();
}

// Replaces all rows, which destroys the old ones. Anyone listening to them has to unregister
// before this call and register on the new rows after it, as PlaylistContentChanged does.
void PlaylistLiveComponent::SetSong(const std::string& name, int32_t songIndex,
                                    const std::vector<PlaylistPresetRecord>& presets)
{
    mSongName = name;
    mPresets = presets;
    removeAllChildren();
    mRows.clear();
    for (const PlaylistPresetRecord& preset : mPresets)
    {
        if (preset.name.empty() || preset.filePath.empty())
            continue;
        auto row = std::make_unique<PresetLiveComponent>(preset.name, preset.name);
        row->songIndex = songIndex;
        // The record's own index is stored because skipped records make it differ from the place
        // in mRows. With records 0, 1 and 2, where 1 has no file path, mRows[1] holds position 2.
        row->presetPosition = preset.presetIndex;
        addAndMakeVisible(*row);
        mRows.push_back(std::move(row));
    }
    Fit();
}

// Lays the rows out at the present width and then takes its height from them. This must run after
// every change to the rows, the width or the scale.
void PlaylistLiveComponent::Fit()
{
    std::vector<PlaylistLiveRow*> rows;
    for (const auto& row : mRows)
        rows.push_back(row.get());
    const int bottom = LayOutRows(rows, GetTextFont(), GetBackgroundFillColour(), getWidth(), GetScale());
    // Without rows the column is hidden and kept one pixel high instead of zero, taking the
    // parent's width if there is one. The next Fit that finds rows makes it visible again.
    if (mRows.empty())
    {
        setSize(getParentWidth() > 0 ? getParentWidth() : getWidth(), 1);
        setVisible(false);
        return;
    }
    setSize(getWidth(), bottom);
    setVisible(true);
}

void PlaylistLiveComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    const auto found = shared.mComponents.find("Playlist Content Viewport");
    // A missing name and a component of another type both end up as null here, so the single check
    // below covers the two cases.
    mViewport = found != shared.mComponents.end() ? dynamic_cast<ZoomableComponent*>(found->second) : nullptr;
    if (mViewport == nullptr)
        throw CException("Cannot find zoomable parent of PlaylistLiveComponent(" + getName().toStdString() +
                             ") named Playlist Content Viewport",
                         "InitAfterAllGUILoaded", __LINE__);
}

void PlaylistLiveComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    Fit();
}

// ---- The panel ----

PlaylistLivePanel::PlaylistLivePanel(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager)
{
    // The null test has to come first, as the second test goes through the pointer. Throwing here
    // also means the controller is only fetched once the browser is known to exist.
    if (presetManager == nullptr || !presetManager->BrowserHooks().HasPresetBrowser())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mModel = presetManager->GetPresetBrowserController().GetPlaylistController();
    EnsureSignal(mSongNameChanged, "song-name-changed", e_void_string);
    EnsureSignal(mPresetNameChanged, "preset-name-changed", e_void_string);
    EnsureSignal(mPresetCommentsChanged, "preset-comments-changed", e_void_string);
    EnsureSignal(mSongPresetNameChanged, "song-preset-name-changed", e_void_string);
    const auto slot = [this](const char* slotName, std::function<void(PlaylistLivePanel&)> run)
    { DeclarativeUI::RegisterGuardedSlot(*this, slotName, std::move(run)); };
    slot("previous-preset", [](PlaylistLivePanel& panel) { panel.StepPreset(false); });
    slot("next-preset", [](PlaylistLivePanel& panel) { panel.StepPreset(true); });
    slot("previous-song", [](PlaylistLivePanel& panel) { panel.StepSong(false); });
    slot("next-song", [](PlaylistLivePanel& panel) { panel.StepSong(true); });
    // JUCE gives focus on a click only to components that ask for it, and keyPressed depends on
    // having it.
    setWantsKeyboardFocus(true);
}

PlaylistLivePanel::~PlaylistLivePanel()
{
    // The model is detached first so that it no longer holds this view while the rest is taken
    // down. The live component and the chooser belong to others and may already be gone, hence the
    // null tests.
    if (mModel != nullptr)
        mModel->RemoveView(this);
    StopListeningToPresetRows();
    if (mLiveComponent != nullptr)
        mLiveComponent->RemoveListener(this);
    if (mChooser != nullptr)
        mChooser->RemoveListener(this);
    removeAllChildren();
    mSongRows.clear();
}

void PlaylistLivePanel::Emit(std::unique_ptr<TextSignal>& signal, const std::string& text)
{
    if (signal != nullptr)
        (*signal)(text);
}

void PlaylistLivePanel::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    setVisible(true);
    mLiveViewport = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<ZoomableComponent>(
        shared, "Playlist Live Viewport", "liveplaylistpanel", "");
    DeclarativeUI::SmartComponent* live = DeclarativeUI::UIBuilderUtils::GetRequiredComponent(
        shared, "Live Playlist Component", "liveplaylistpanel", "");
    auto* typed = dynamic_cast<PlaylistLiveComponent*>(live);
    if (typed == nullptr)
        throw CException("[liveplaylistpanel] Mandatory component Live Playlist Component has wrong type.",
                         "GetRequiredComponentAs", __LINE__);
    mLiveComponent = typed;
    typed->AddListener(this);
    DeclarativeUI::SmartComponent* chooser = DeclarativeUI::UIBuilderUtils::GetRequiredComponent(
        shared, "Stage Choose Playlist Menu Button", "liveplaylistpanel", "");
    mChooser = chooser;
    chooser->AddListener(this);
    // The view is registered after the viewport, live component and chooser have been resolved, so
    // a notification from the model finds them in place. The explicit PlaylistContentChanged below
    // does the first fill.
    if (mModel != nullptr)
        mModel->AddView(this);
    PlaylistContentChanged();
}

// Bounds changes go through a full rebuild, not just a resize, so the rows are new objects
// afterwards and the text signals are emitted again. Row pointers must not be kept across this
// call.
void PlaylistLivePanel::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    PlaylistContentChanged();
}

// The preset rows belong to the live component but report clicks to this panel. This has to run
// while those rows still exist, that is before SetSong or before the live component goes away.
void PlaylistLivePanel::StopListeningToPresetRows()
{
    if (mLiveComponent == nullptr)
        return;
    for (const auto& row : mLiveComponent->GetRows())
        row->RemoveListener(this);
}

// Rebuilds both columns from the model in a fixed order: unregister, destroy, create, register,
// then mark the current preset. It must not run inside a song row's own click callback, since it
// destroys that row.
void PlaylistLivePanel::PlaylistContentChanged()
{
    if (mModel == nullptr)
        return;
    for (const auto& row : mSongRows)
        row->RemoveListener(this);
    StopListeningToPresetRows();
    removeAllChildren();
    mSongRows.clear();
    const std::vector<PlaylistSong>& songs = mModel->GetSongs();
    for (const PlaylistSong& song : songs)
    {
        auto row = std::make_unique<PlaylistLiveItem>(song.name, song.name);
        // A song's index is used both as its identity and as its place in GetSongs() and
        // mSongRows. The lookups by mShownSong below and in AutoScrollToIndex rely on the two
        // being equal.
        row->SetToggleState(song.index == mShownSong);
        row->AddListener(this);
        addAndMakeVisible(*row);
        mSongRows.push_back(std::move(row));
    }
    std::vector<PlaylistLiveRow*> rows;
    for (const auto& row : mSongRows)
        rows.push_back(row.get());
    const int bottom = LayOutRows(rows, GetTextFont(), GetBackgroundFillColour(), getWidth(), GetScale());
    if (mLiveComponent != nullptr)
    {
        if (mShownSong >= 0 && static_cast<size_t>(mShownSong) < songs.size())
        {
            const PlaylistSong& song = songs[static_cast<size_t>(mShownSong)];
            mLiveComponent->SetSong(song.name, song.index, song.presets);
            Emit(mSongNameChanged, song.name);
            if (mPendingSelection)
            {
                // The flag is cleared before the replay because SelectedElementChanged may set it
                // again, if the selection still lies in a song other than the shown one.
                mPendingSelection = false;
                SelectedElementChanged(mModel->GetSelectedElement());
            }
        }
        else
        {
            // No valid song is shown, for instance when the new playlist has fewer songs than
            // mShownSong. The preset column is emptied, which also hides it.
            mLiveComponent->SetSong({}, -1, {});
            Emit(mSongNameChanged, {});
        }
        for (const auto& row : mLiveComponent->GetRows())
            row->AddListener(this);
    }
    // The preset rows were just created, so the current mark has to be put back on them.
    CurrentElementChanged(mModel->GetCurrentElement());
    if (songs.empty())
    {
        setSize(getParentWidth() > 0 ? getParentWidth() : getWidth(), 1);
        setVisible(false);
        return;
    }
    setSize(getWidth(), bottom);
    setVisible(true);
}

// Moves the current mark and refreshes the text signals. The argument is ignored and the model is
// asked instead, so callers can use this at any time to resync the rows, as the click handler
// does.
void PlaylistLivePanel::CurrentElementChanged(int32_t /*element*/)
{
    if (mModel == nullptr)
        return;
    const int32_t current = mModel->GetCurrentElement();
    const std::vector<PlaylistElement>& elements = mModel->GetElements();
    const int32_t s = mModel->GetSongOfElement(current).index;
    const bool isPreset = current >= 0 && static_cast<size_t>(current) < elements.size() &&
                          !elements[static_cast<size_t>(current)].isSong;
    // -1 stands for no current preset: the current element is out of range or is a song header. It
    // keeps any row from being marked below.
    const int32_t p = isPreset ? elements[static_cast<size_t>(current)].preset.presetIndex : -1;
    std::string presetName;
    if (mLiveComponent != nullptr)
    {
        for (const auto& row : mLiveComponent->GetRows())
            if (row->GetToggleState())
                row->SetToggleState(false);
        // The current preset may belong to a song that is not on display. In that case no row is
        // marked, and the preset name and comment go out empty.
        if (s == mShownSong && p != -1)
        {
            const auto& rows = mLiveComponent->GetRows();
            // Rows are found by their stored position: gaps in a song's
            // positions do not shift them.
            for (const auto& row : rows)
                if (row->presetPosition == p)
                    row->SetToggleState(true);
            presetName = elements[static_cast<size_t>(current)].preset.name;
            Emit(mPresetCommentsChanged,
                 mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().id.comment : std::string());
        }
        else
            Emit(mPresetCommentsChanged, {});
    }
    Emit(mPresetNameChanged, presetName);
    const std::vector<PlaylistSong>& songs = mModel->GetSongs();
    const std::string song = mShownSong >= 0 && static_cast<size_t>(mShownSong) < songs.size()
                                 ? songs[static_cast<size_t>(mShownSong)].name
                                 : std::string();
    // The song part is the shown song, not the song of the current element. With "Intro" shown and
    // the current preset elsewhere, the text is "Intro : ".
    Emit(mSongPresetNameChanged, song + " : " + presetName);
}

// Moves the selection highlight, which is separate from the current mark. Old highlights are
// cleared before the early return, so selecting a header or an invalid index leaves nothing
// highlighted.
void PlaylistLivePanel::SelectedElementChanged(int32_t index)
{
    if (mModel == nullptr || mLiveComponent == nullptr)
        return;
    const std::vector<PlaylistElement>& elements = mModel->GetElements();
    int32_t p = -1;
    int32_t s = -1;
    // Index 0 is excluded along with negative values, so the first element is not taken as a
    // preset here; AutoScrollToIndex applies the same rule.
    if (index > 0 && static_cast<size_t>(index) < elements.size() &&
        !elements[static_cast<size_t>(index)].isSong)
    {
        p = elements[static_cast<size_t>(index)].preset.presetIndex;
        s = elements[static_cast<size_t>(index)].preset.songIndex;
    }
    for (const auto& row : mLiveComponent->GetRows())
    {
        row->highlight.reset();
        row->repaint();
    }
    if (s == -1 || p == -1)
        return;
    // The selected preset's song has no rows here yet. PlaylistContentChanged reads this flag and
    // applies the selection again once it has rebuilt the rows.
    if (s != mShownSong)
        mPendingSelection = true;
    for (const auto& row : mLiveComponent->GetRows())
        if (row->presetPosition == p)
        {
            if (row->GetToggleState())
                row->highlight = row->backgroundOn;
            else if (row->hoverSet)
                row->highlight = row->hover;
            row->repaint();
        }
}

// Leaves the view alone when the row is fully visible, so it does not jump without need. With the
// view at 100 and 300 high, a row from 380 to 420 counts as hidden because 420 is past 400.
void PlaylistLivePanel::Scroll(ZoomableComponent& viewport, const juce::Component& row)
{
    BrenvikViewport& view = viewport.GetViewport();
    const int top = row.getY();
    const int viewY = view.getViewPositionY();
    if (top >= viewY && row.getBottom() <= viewY + view.getViewHeight())
        return;
    // Puts the middle of the row at the middle of the viewport: top 400, height 40 and viewport
    // height 300 give 400 + 20 - 150 = 270.
    view.setViewPosition(0, top + row.getHeight() / 2 - viewport.getHeight() / 2);
}

// Brings a preset and its song into view, switching the shown song if needed. Headers and
// out-of-range indices are ignored. The work is posted to the message loop, so the shown song has
// not changed yet when this returns.
void PlaylistLivePanel::AutoScrollToIndex(int32_t index)
{
    if (mLiveViewport == nullptr || mModel == nullptr)
        return;
    const std::vector<PlaylistElement>& elements = mModel->GetElements();
    if (index <= 0 || static_cast<size_t>(index) >= elements.size() ||
        elements[static_cast<size_t>(index)].isSong)
        return;
    const int32_t s = elements[static_cast<size_t>(index)].preset.songIndex;
    const int32_t p = elements[static_cast<size_t>(index)].preset.presetIndex;
    if (s < 0 || static_cast<size_t>(s) >= mSongRows.size())
        return;
    // The panel can be deleted before the posted call runs, so the lambda holds a pointer that
    // turns null instead of a bare this. The two indices are captured by value because the element
    // list may have changed by then.
    const juce::Component::SafePointer<PlaylistLivePanel> self(this);
    juce::MessageManager::callAsync(
        [self, s, p]
        {
            DeclarativeUI::GuardCallback(
                "PlaylistLivePanel scroll",
                [&]
                {
                    if (self == nullptr || self->mLiveViewport == nullptr)
                        return;
                    PlaylistLivePanel& panel = *self;
                    if (s != panel.mShownSong)
                    {
                        panel.mShownSong = s;
                        panel.PlaylistContentChanged();
                    }
                    // The range is tested again because the song rows may have been rebuilt since
                    // the call was posted, possibly with fewer songs.
                    if (static_cast<size_t>(s) < panel.mSongRows.size())
                        panel.Scroll(*panel.mLiveViewport, *panel.mSongRows[static_cast<size_t>(s)]);
                    // The first preset row is never scrolled to.
                    PlaylistLiveComponent* live = panel.mLiveComponent.getComponent();
                    if (p < 1 || live == nullptr || live->GetViewport() == nullptr)
                        return;
                    for (const auto& row : live->GetRows())
                        if (row->presetPosition == p)
                            panel.Scroll(*live->GetViewport(), *row);
                });
        });
}

// Finds the place of a song's header in the flat element list, where headers and presets are
// mixed, or -1 if there is none. It does not test mModel, so callers must do that first.
int32_t PlaylistLivePanel::HeaderOfSong(int32_t s) const
{
    const std::vector<PlaylistElement>& elements = mModel->GetElements();
    for (size_t k = 0; k < elements.size(); ++k)
        if (elements[k].isSong && elements[k].song.index == s)
            return static_cast<int32_t>(k);
    return -1;
}

// Shows a song and, if it is not already the song of the current element, makes its first preset
// current. A song without presets is shown while the current element stays where it was.
void PlaylistLivePanel::GoToSong(int32_t s)
{
    if (mModel == nullptr)
        return;
    const std::vector<PlaylistSong>& songs = mModel->GetSongs();
    if (s >= 0 && s != mModel->GetSongOfElement(mModel->GetCurrentElement()).index &&
        static_cast<size_t>(s) < songs.size() && !songs[static_cast<size_t>(s)].presets.empty())
    {
        // The element after the header is the song's first preset. For header, preset, preset,
        // header, preset, going to song 1 finds header 3 and makes element 4 current.
        const int32_t header = HeaderOfSong(s);
        if (header >= 0)
            mModel->SetCurrentElement(header + 1, false);
    }
    if (s != mShownSong)
    {
        mShownSong = s;
        PlaylistContentChanged();
    }
}

// Moves to the nearest preset in the given direction, crossing song borders. For header, preset,
// preset, header, preset, stepping forward from 2 lands on 4, and stepping back from 1 finds only
// the header and does nothing.
void PlaylistLivePanel::StepPreset(bool forward)
{
    if (mModel == nullptr)
        return;
    const int32_t count = static_cast<int32_t>(mModel->GetElements().size());
    const int32_t current = mModel->GetCurrentElement();
    // There is no wrap-around at either end. A current element of -1 can still step forward,
    // starting at element 0, and an empty list returns here because -1 >= 0 - 1.
    if (forward ? current >= count - 1 : current < 1)
        return;
    // Song headers are passed over without being made current: a failed
    // load leaves the current element where it was.
    const int32_t step = forward ? 1 : -1;
    for (int32_t e = current + step; e >= 0 && e < count; e += step)
        if (!mModel->GetElements()[static_cast<size_t>(e)].isSong)
        {
            mModel->SetCurrentElement(e, false);
            return;
        }
}

// Steps from the shown song, not from the song of the current preset, and stops at both ends. With
// no song shown (-1), stepping forward goes to song 0.
void PlaylistLivePanel::StepSong(bool forward)
{
    if (mModel == nullptr)
        return;
    if (!forward && mShownSong > 0)
        GoToSong(mShownSong - 1);
    else if (forward && mShownSong + 1 < static_cast<int32_t>(mModel->GetSongs().size()))
        GoToSong(mShownSong + 1);
}

bool PlaylistLivePanel::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if ((code != juce::KeyPress::upKey && code != juce::KeyPress::downKey) ||
        key.getModifiers().isAnyModifierKeyDown())
        return SmartComponent::keyPressed(key);
    DeclarativeUI::GuardCallback("PlaylistLivePanel::keyPressed",
                                 [&] { StepPreset(code == juce::KeyPress::downKey); });
    // The key counts as handled even when there was nowhere to step, so it does not travel on to a
    // parent component.
    return true;
}

juce::PopupMenu PlaylistLivePanel::BuildChooserMenu() const
{
    juce::PopupMenu menu;
    if (mModel == nullptr)
        return menu;
    const std::vector<PlaylistInfo>& playlists = mModel->GetPlaylists();
    // Item ids start at 1 because JUCE reports 0 when a menu is dismissed without a choice.
    // OnChooserChosen subtracts the 1 again.
    for (size_t k = 0; k < playlists.size(); ++k)
        menu.addItem(static_cast<int>(k) + 1, playlists[k].name, true,
                     playlists[k].name == mModel->GetCurrentPlaylist());
    return menu;
}

// Takes the one-based menu id. A dismissed menu, an id beyond the present list and the playlist
// already in use all change nothing.
void PlaylistLivePanel::OnChooserChosen(int chosen)
{
    if (mModel == nullptr || chosen < 1 || static_cast<size_t>(chosen) > mModel->GetPlaylists().size())
        return;
    // The name is copied, not referenced, so it stays valid whatever SetPlaylist does to the list
    // it came from.
    const std::string name = mModel->GetPlaylists()[static_cast<size_t>(chosen) - 1].name;
    if (name == mModel->GetCurrentPlaylist())
        return;
    mModel->SetPlaylist(name);
    const std::vector<PlaylistElement>& elements = mModel->GetElements();
    // The search for a first preset starts just after the element the model reports once the
    // playlist is set: -1 starts at 0, and 0 starts at 1. If no preset follows, the current
    // element is left alone.
    for (size_t e = static_cast<size_t>(mModel->GetCurrentElement() + 1); e < elements.size(); ++e)
        if (!elements[e].isSong)
        {
            mModel->SetCurrentElement(static_cast<int32_t>(e), false);
            return;
        }
}

// Sorts clicks by sender: the chooser opens its menu, a preset row makes its preset current, and a
// song row changes the shown song. The panel also listens to the live component, whose own clicks
// match none of these and are dropped.
void PlaylistLivePanel::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback(
        "PlaylistLivePanel::onSmartComponentClicked",
        [&]
        {
            if (mModel == nullptr)
                return;
            // Both the menu result and the song change arrive after this handler has returned,
            // when the panel may be gone, so their callbacks test this pointer first.
            const juce::Component::SafePointer<PlaylistLivePanel> self(this);
            if (component != nullptr && component == mChooser.getComponent())
            {
                BuildChooserMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(component),
                                                 [self](int chosen)
                                                 {
                                                     DeclarativeUI::GuardCallback(
                                                         "PlaylistLivePanel chooser",
                                                         [&]
                                                         {
                                                             if (self != nullptr)
                                                                 self->OnChooserChosen(chosen);
                                                         });
                                                 });
                return;
            }
            if (auto* preset = dynamic_cast<PresetLiveComponent*>(component))
            {
                const std::vector<PlaylistSong>& songs = mModel->GetSongs();
                const int32_t s = preset->songIndex;
                const int32_t p = preset->presetPosition;
                if (s >= 0 && p >= 0 && static_cast<size_t>(s) < songs.size() &&
                    static_cast<size_t>(p) < songs[static_cast<size_t>(s)].presets.size())
                {
                    const int32_t header = HeaderOfSong(s);
                    if (header >= 0)
                        mModel->SetCurrentElement(header + p + 1, false);
                }
                // The click toggled the row: the marks follow the model.
                CurrentElementChanged(mModel->GetCurrentElement());
                return;
            }
            for (size_t s = 0; s < mSongRows.size(); ++s)
            {
                if (mSongRows[s].get() != component)
                    continue;
                // The click has already flipped the toggle. It is set back to match mShownSong
                // until the deferred GoToSong has really changed the song.
                mSongRows[s]->SetToggleState(static_cast<int32_t>(s) == mShownSong);
                const int32_t song = static_cast<int32_t>(s);
                // A song change rebuilds every row, the clicked one too.
                juce::MessageManager::callAsync(
                    [self, song]
                    {
                        DeclarativeUI::GuardCallback("PlaylistLivePanel song",
                                                     [&]
                                                     {
                                                         if (self != nullptr)
                                                             self->GoToSong(song);
                                                     });
                    });
                return;
            }
        });
}

// Drops pointers to components owned elsewhere, after which the other methods skip the parts that
// need them.
void PlaylistLivePanel::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component != nullptr && component == mLiveComponent.getComponent())
    {
        // This reaches the rows through mLiveComponent, so it has to come before the pointer is
        // cleared.
        StopListeningToPresetRows();
        mLiveComponent = nullptr;
    }
    else if (component != nullptr && component == mChooser.getComponent())
        mChooser = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
