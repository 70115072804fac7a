#pragma once

#include <memory>
#include <string>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetBrowserHooks.h"

namespace Brenvik::WrapperLib
{

// The preset manager's browser controller, once the controller makes one,
// and the library's hooks answered through it: a save's side in the
// browser, the database its lists show and the preset last opened. Each
// does nothing (or answers empty) without a browser controller.
class PresetBrowserLink final : public JuceBrenvikLib::IPresetBrowserHooks
{
public:
    // Null until the controller creates it.
    JuceBrenvikLib::PresetBrowserController* Get() const { return mController.get(); }
    // Installs a new browser controller, deleting the one it replaces.
    void Set(std::unique_ptr<JuceBrenvikLib::PresetBrowserController> controller)
    {
        mController = std::move(controller);
    }

    bool HasPresetBrowser() const override { return mController != nullptr; }
    std::string FindPresetFilePath(const JuceBrenvikLib::PresetDataId& id) override;
    bool AddOrUpdatePresetInBrowser(const JuceBrenvikLib::PresetDataId& id, const std::string& path) override;
    // A save touched one row: the lists follow once the saves pause.
    void RefreshPresetBrowser(bool viewFlag) override;
    JuceBrenvikLib::PresetBrowserModel* GetPresetDatabase() override;
    void UpdatePresetBrowserLists() override;
    void NotifyPresetSavedToBrowser(const JuceBrenvikLib::PresetData& preset) override;
    // The copy of the playlist's current preset entry; empty when the
    // current element is no preset.
    std::string GetPlaylistPresetPath() override;
    void RecordPresetOpened(const std::string& path) override;

private:
    std::unique_ptr<JuceBrenvikLib::PresetBrowserController> mController;
};

} // namespace Brenvik::WrapperLib
