#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;
class ZoomableComponent;

// A row of the stage view: its label left-aligned at its offset, the on
// state showing "current".
class PlaylistLiveRow : public Button
{
public:
    PlaylistLiveRow(const std::string& name, std::string label);
    void DrawBackground(juce::Graphics& g) override;

    std::string label;
    juce::Colour textOff;
    juce::Colour textOn;
    juce::Colour backgroundOff;
    juce::Colour backgroundOn;
    juce::Colour hover;
    bool hoverSet = false;
    float textX = 0.0f;
    juce::Font font;
    // The selection's background, drawn instead of the state's.
    std::optional<juce::Colour> highlight;
};

// A song of the song column.
class PlaylistLiveItem : public PlaylistLiveRow
{
public:
    using PlaylistLiveRow::PlaylistLiveRow;
};

// A preset of the shown song.
class PresetLiveComponent : public PlaylistLiveRow
{
public:
    using PlaylistLiveRow::PlaylistLiveRow;
    int32_t songIndex = -1;
    int32_t presetPosition = -1;
};

// The rows' style, read from a widget's own element or its predefined style.
struct PlaylistLiveItemAttributes
{
    juce::Colour textColourActive{0u};
    juce::Colour textColourInactive{0u};
    juce::Colour backgroundColourActive{0u};
    juce::Colour hoverColour{0u};
    int32_t itemHeight = 60;
    int32_t textXPosition = 0;

    // Throws CException for an unknown predefined style.
    void ReadStyle(const XmlNode* node, DeclarativeUI::SShared& shared);
    void FillItem(PlaylistLiveRow& row, float scale) const;
    // Stacks rows from y 0 across width, each of the style's height, with
    // the font at 0.44 of it; the bottom of the last row.
    int LayOutRows(const std::vector<PlaylistLiveRow*>& rows, const juce::Font& font, juce::Colour background,
                   int width, float scale) const;
};

// The element "liveplaylistcomponent": the presets of the song the panel
// shows, inside the zoomable "Playlist Content Viewport".
class PlaylistLiveComponent : public DeclarativeUI::SmartComponent, public PlaylistLiveItemAttributes
{
public:
    explicit PlaylistLiveComponent(const std::string& name);
    ~PlaylistLiveComponent() override;

    // Rows for the presets that have a name and a file.
    void SetSong(const std::string& name, int32_t songIndex,
                 const std::vector<PlaylistPresetRecord>& presets);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;

    const std::vector<std::unique_ptr<PresetLiveComponent>>& GetRows() const { return mRows; }
    const std::string& GetSongName() const { return mSongName; }
    ZoomableComponent* GetViewport() const { return mViewport; }

private:
    void Fit();

    std::string mSongName;
    std::vector<PlaylistPresetRecord> mPresets;
    std::vector<std::unique_ptr<PresetLiveComponent>> mRows;
    ZoomableComponent* mViewport = nullptr;
};

// The element "liveplaylistpanel": the stage view of the current playlist.
// Its column of songs shows one song's presets in the live component; a
// click on a song shows it and loads its first preset, a click on a preset
// loads it, the arrows and slots step through presets and songs, and the
// chooser button's menu makes another playlist current. Message thread.
class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IPlaylistController::IView,
                          public PlaylistLiveItemAttributes
{
public:
    // Throws std::runtime_error without the preset manager's browser
    // controller.
    PlaylistLivePanel(const std::string& name, IPresetManager* presetManager);
    ~PlaylistLivePanel() override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    void PlaylistContentChanged() override;
    void CurrentElementChanged(int32_t element) override;
    void ShowElement(int32_t element) override { AutoScrollToIndex(element); }
    void SelectedElementChanged(int32_t element) override;
    void AutoScrollToIndex(int32_t element);

    // Shows song s and, when the current preset lies elsewhere, loads its
    // first preset.
    void GoToSong(int32_t s);
    void StepPreset(bool forward);
    void StepSong(bool forward);
    // The chooser's menu, and what a choice does.
    juce::PopupMenu BuildChooserMenu() const;
    void OnChooserChosen(int chosen);

    int32_t GetShownSong() const { return mShownSong; }
    const std::vector<std::unique_ptr<PlaylistLiveItem>>& GetSongRows() const { return mSongRows; }
    PlaylistLiveComponent* GetLiveComponent() const { return mLiveComponent; }
    IPlaylistController* GetModel() const { return mModel; }

private:
    void Emit(std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& signal,
              const std::string& text);
    void StopListeningToPresetRows();
    void Scroll(ZoomableComponent& viewport, const juce::Component& row);
    // The header element of the song at position s; -1 none.
    int32_t HeaderOfSong(int32_t s) const;

    IPlaylistController* mModel = nullptr;
    IPresetManager* mPresetManager = nullptr;
    ZoomableComponent* mLiveViewport = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mChooser;
    juce::Component::SafePointer<PlaylistLiveComponent> mLiveComponent;
    int32_t mShownSong = 0;
    bool mPendingSelection = false;
    std::vector<std::unique_ptr<PlaylistLiveItem>> mSongRows;

    using TextSignal = boost::signals2::signal<void(const std::string&)>;
    std::unique_ptr<TextSignal> mSongNameChanged;
    std::unique_ptr<TextSignal> mPresetNameChanged;
    std::unique_ptr<TextSignal> mPresetCommentsChanged;
    std::unique_ptr<TextSignal> mSongPresetNameChanged;
};

} // namespace Brenvik::JuceBrenvikLib
