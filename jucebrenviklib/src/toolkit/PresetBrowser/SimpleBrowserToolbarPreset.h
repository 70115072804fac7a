#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"

namespace Brenvik::JuceBrenvikLib
{

// The compact preset bar of views without a full browser (view element
// "simple_browser_toolbar_preset"): a click on the name opens a small menu
// that narrows the browser's list to one bank or one type and, with
// "inline-delete", deletes the current preset after asking. Message thread
// only.
class SimpleBrowserToolbarPreset : public BrowserToolbarPreset
{
public:
    enum FilterMode : int32_t
    {
        kAllPresets = 0,
        kOneBank = 1,
        kOneType = 2,
    };
    static constexpr int kAllItem = 1;
    static constexpr int kDeleteItem = -1;

    // Throws CException for an attribute that does not read.
    static SimpleBrowserToolbarPreset* Create(const XmlNode* node, const std::string& name,
                                              DeclarativeUI::SShared& shared, IPresetManager* presetManager,
                                              DeclarativeUI::UIBuilder* builder);
    using BrowserToolbarPreset::BrowserToolbarPreset;

    // The menu for the browser's current banks, types and selections;
    // throws std::runtime_error without a browser controller.
    juce::PopupMenu BuildFilterMenu();
    // Shows the menu at the name and applies the choice when it closes.
    void OpenPresetList() override;
    // What a menu result does (0: dismissed).
    void ApplyFilterChoice(int result);
    // Asks, then deletes the current preset (or this bar's part of it).
    void ConfirmDeleteCurrent();

    int32_t GetFilterMode() const { return mFilterMode; }
    using BrowserToolbarPreset::HasInlineDelete;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* clicked, const juce::MouseEvent& e) override;

private:
    PresetBrowserController& RequireController() const;

    int32_t mFilterMode = kAllPresets;
    // The names the open menu was built from, for its result.
    std::vector<std::string> mMenuBanks;
    std::vector<std::string> mMenuTypes;
};

} // namespace Brenvik::JuceBrenvikLib
