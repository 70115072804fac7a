/*
 * Makes preset loaders available to declarative layouts by registering a creation function under
 * the kind "presetloader", which passes the builder's preset manager on to the new component.
 */
#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/Preset/PresetLoaderComponent.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The loaders take the builder's preset manager.
SmartComponent* CreatePresetLoader(const XmlNode* element, const std::string& name, SShared& shared,
                                   UIBuilder& builder)
{
    IPresetManager* manager = builder.GetPresetManager();
    return PresetLoaderComponent::Create(element, name, shared, manager);
}

} // namespace

void RegisterPresetWidgetKinds(WidgetRegistry& registry)
{
    // The registry keeps the function under this name, so layouts depend on its exact spelling.
    registry.Register("presetloader", &CreatePresetLoader);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
