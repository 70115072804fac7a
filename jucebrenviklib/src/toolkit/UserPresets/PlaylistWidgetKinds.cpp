/*
 * Creates the three playlist widgets from their layout elements and registers the creating
 * functions under the element names. Each function holds its widget in a unique_ptr until the
 * style is read, then hands ownership to the caller as a raw pointer.
 */
#include <memory>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistLivePanel.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The playlist view edits the playlists of the browser controller. An
// editor built without one (a tool's, or the editor alone) still builds, as
// with the browser's other lists: the view stays empty and the log says
// why.
SmartComponent* CreatePlaylistComponent(const XmlNode* element, const std::string& name, SShared& shared,
                                        UIBuilder& builder)
{
    // A missing manager and a manager without a browser controller both end as null here, and the
    // view is then given a null playlist controller.
    WrapperLib::PresetManager* manager = builder.GetPresetManager();
    PresetBrowserController* controller = manager != nullptr ? manager->GetBrowserController() : nullptr;
    if (controller == nullptr)
        BRENVIK_LOG("gui", kLogError, name, ": The preset Browser Controller hasn't been created yet");
    auto view = std::make_unique<PlaylistComponent>(
        name, controller != nullptr ? controller->GetPlaylistController() : nullptr);
    view->ReadStyle(element, shared);
    return view.release();
}

// Unlike the playlist view, this panel cannot exist without a browser controller: its constructor
// throws std::runtime_error.
SmartComponent* CreateLivePlaylistPanel(const XmlNode* element, const std::string& name, SShared& shared,
                                        UIBuilder& builder)
{
    auto panel = std::make_unique<PlaylistLivePanel>(name, builder.GetPresetManager());
    // Throws CException for an unknown predefined style; the unique_ptr then frees the panel.
    panel->ReadStyle(element, shared);
    return panel.release();
}

// Needs no builder, as its rows arrive later through SetSong; the parameter stays so that the
// signature matches the other two.
SmartComponent* CreateLivePlaylistComponent(const XmlNode* element, const std::string& name, SShared& shared,
                                            UIBuilder& /*builder*/)
{
    auto live = std::make_unique<PlaylistLiveComponent>(name);
    live->ReadStyle(element, shared);
    return live.release();
}

} // namespace

// The creating functions are local to this source, so layouts reach them only through these names.
void RegisterPlaylistWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("playlistcomponent", &CreatePlaylistComponent);
    registry.Register("liveplaylistpanel", &CreateLivePlaylistPanel);
    registry.Register("liveplaylistcomponent", &CreateLivePlaylistComponent);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
