#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3ListView.h"

#include <cctype>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

std::vector<std::string> PlaylistNames(const OutputHWManager& hw)
{
    std::vector<std::string> names;
    PresetManager* presets = hw.GetController().GetPresetManager();
    JuceBrenvikLib::PresetBrowserController* browser =
        presets != nullptr ? presets->GetBrowserController() : nullptr;
    JuceBrenvikLib::IPlaylistController* playlists =
        browser != nullptr ? browser->GetPlaylistController() : nullptr;
    if (playlists == nullptr)
        return names;
    for (const JuceBrenvikLib::PlaylistInfo& playlist : playlists->GetPlaylists())
        names.push_back(playlist.name);
    return names;
}

bool IsTwoPartSound(const JuceBrenvikLib::PresetDataId& id)
{
    return id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0 &&
           id.instrumentPart2 != 0;
}

} // namespace

DRV3PlaylistView::DRV3PlaylistView(const std::string& screenName, OutputHWManager& hw)
    : DRV3ListView<std::monostate>(screenName, hw, "Playlists")
{
    for (std::string& playlist : PlaylistNames(hw))
        model.rows.push_back({std::move(playlist), {}, std::nullopt});
}

bool DRV3PlaylistView::SelectElement(size_t index)
{
    BRENVIK_LOG("controllers", kLogWarning, "Choosing playlist ", index,
                " from the controller is not available");
    return true;
}

DRV3MoreMenu::DRV3MoreMenu(const std::string& screenName, OutputHWManager& hw, bool twoPartSound)
    : DRV3ListView<std::function<bool()>>(screenName, hw, "Edit preset")
{
    RegisterSlot<void(int)>("SetIsMulti", JuceBrenvikLib::e_void_int,
                            [this](int value)
                            {
                                if (!IsEffectivelyVisible())
                                    return;
                                twoParts = value > 0;
                                ResetListState(twoParts);
                            });
    mPresetChanged = browser->presetChanged.connect(
        [this]
        {
            if (IsEffectivelyVisible())
                SetTitleFromPreset();
        });
    mShown = shownSignal.connect(
        [this]
        {
            const PresetManager* presets = hardware.GetController().GetPresetManager();
            twoParts = presets != nullptr && IsTwoPartSound(presets->GetCurrentPreset().id);
            ResetListState(twoParts);
            SetTitleFromPreset();
        });
    twoParts = twoPartSound;
    ResetListState(twoPartSound);
}

DRV3MoreMenu::~DRV3MoreMenu() = default;

void DRV3MoreMenu::SetTitleFromPreset()
{
    const PresetManager* presets = hardware.GetController().GetPresetManager();
    std::string title = presets != nullptr ? presets->GetCurrentPreset().id.name : std::string();
    for (char& character : title)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    model.title = title;
    Display(false);
}

void DRV3MoreMenu::ResetListState(bool twoPartSound)
{
    SetTitleFromPreset();
    ClearRows();
    MidiControllerBrowser* target = browser;
    const auto add = [&](const char* text, std::function<void()> action)
    {
        model.AddRow({text,
                      [action = std::move(action)]
                      {
                          action();
                          return true;
                      },
                      std::nullopt});
    };
    add("EDIT PRESET", [target] { target->EnterEditPresetState(); });
    if (twoPartSound)
    {
        add("REPLACE PARTS", [target] { target->SetHotswappedSlot(1); });
        add("REMOVE PART 2", [target] { target->EnterRemovePart2State(); });
    }
    else
    {
        add("ADD PART 2", [target] { target->SetHotswappedSlot(2); });
    }
    add("KEYBOARD SETTINGS", [target] { target->EnterKeyboardSettingsState(); });
    model.shown = true;
    if (active)
        Display(false);
}

bool DRV3MoreMenu::SelectElement(size_t index)
{
    if (index >= model.rows.size())
        return false;
    BRENVIK_LOG("controllers", kLogDebug, "Selected element ", index, " => ", model.rows[index].text);
    return model.rows[index].payload();
}

} // namespace Brenvik::WrapperLib
