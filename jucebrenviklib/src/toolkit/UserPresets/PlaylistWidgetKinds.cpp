#include <memory>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistLivePanel.h"
#include "jucebrenviklib/src/toolkit/graphics/ResultListStyle.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The playlist view edits the playlists of the browser controller; a view
// built without one (no preset manager) stays empty.
SmartComponent* CreatePlaylistComponent(const XmlNode* element, const std::string& name, SShared& shared,
                                        UIBuilder& builder)
{
    WrapperLib::PresetManager* manager = builder.GetPresetManager();
    PresetBrowserController* controller = manager != nullptr ? manager->GetBrowserController() : nullptr;
    const SResultListInfos infos = ResultListStyle::InitFromXML(element, name, shared);
    auto view = std::make_unique<PlaylistComponent>(
        name, infos, controller != nullptr ? controller->GetPlaylistController() : nullptr);
    const XmlNode* style = UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", element, nullptr), shared.mPredefinedStyles);
    view->SetMinimumHeightName(XMLUtils::GetAttributeString("minimum-height-component", element, style));
    if (const auto colour =
            AColour::GetOptionalColourAttribute("dragging-line-color", element, style, shared))
        view->SetDragLineColour(*colour);
    return view.release();
}

SmartComponent* CreateLivePlaylistPanel(const XmlNode* element, const std::string& name, SShared& shared,
                                        UIBuilder& builder)
{
    auto panel = std::make_unique<PlaylistLivePanel>(name, builder.GetPresetManager());
    panel->ReadStyle(element, shared);
    return panel.release();
}

SmartComponent* CreateLivePlaylistComponent(const XmlNode* element, const std::string& name, SShared& shared,
                                            UIBuilder& /*builder*/)
{
    auto live = std::make_unique<PlaylistLiveComponent>(name);
    live->ReadStyle(element, shared);
    return live.release();
}

} // namespace

void RegisterPlaylistWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("playlistcomponent", &CreatePlaylistComponent);
    registry.Register("liveplaylistpanel", &CreateLivePlaylistPanel);
    registry.Register("liveplaylistcomponent", &CreateLivePlaylistComponent);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
