#pragma once

#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class IPlaylistController;
class IPresetManager;

// Creates a playlist under a name the user confirms: empty with one song
// from a click, or holding the presets dropped on it or selected in the
// browser ("NewPlaylistFromToolbar"). Element "newplaylistbutton". Message
// thread only.
class NewPlaylistButton : public Button,
                          public DeclarativeUI::ISmartComponentListener,
                          public PopupsHelper,
                          public juce::DragAndDropTarget
{
public:
    // U+EB2B of the icon font.
    static constexpr const char* kNewPlaylistIcon = "\xEE\xAC\xAB";
    static constexpr int kNameMaxLength = 32;

    NewPlaylistButton(const std::string& name, IPresetManager& presetManager,
                      IPlaylistController* controller);
    ~NewPlaylistButton() override;

    static NewPlaylistButton* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared, IPresetManager& presetManager,
                                     IPlaylistController* controller);

    // Opens the name popup proposing the first free default name.
    virtual void CreateNewPlaylist(std::vector<DraggedPreset> presets);
    // What the name popup does with the typed text: false, with the error
    // shown, keeps the popup open.
    bool CreateNamedPlaylist(const std::string& text, const std::vector<DraggedPreset>& presets);
    // The browser's selected presets when two or more rows are selected,
    // else the current preset. Throws std::runtime_error without a browser
    // controller.
    void NewPlaylistFromToolbar();
    bool IsDragOver() const { return mDragOver; }

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    void ShowDropHover(bool over);

    IPresetManager& mPresetManager;
    IPlaylistController* mController = nullptr;
    bool mDragOver = false;
    juce::Colour mNormalFill;
    juce::Colour mHoverFill;
};

} // namespace Brenvik::JuceBrenvikLib
