#include <algorithm>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicPresetManager.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicUIBuilder.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetMultiLoaderComponent.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The plug-in's preset manager, or the basic one of a view built to run
// without the plug-in.
IPresetManager* PresetManagerOf(const UIBuilder& builder)
{
    if (dynamic_cast<const BasicUIBuilder*>(&builder) != nullptr)
        return BasicPresetManager::GetInstance();
    return builder.GetPresetManager();
}

// The loaders take the builder's preset manager.
SmartComponent* CreatePresetLoader(const XmlNode* element, const std::string& name, SShared& shared,
                                   UIBuilder& builder)
{
    IPresetManager* manager = PresetManagerOf(builder);
    return PresetLoaderComponent::Create(element, name, shared, manager);
}

// The voices are the parts of the builder's slot (0: the preset's children).
SmartComponent* CreatePresetMultiLoader(const XmlNode* element, const std::string& name, SShared& shared,
                                        UIBuilder& builder)
{
    IPresetManager* manager = PresetManagerOf(builder);
    if (manager == nullptr)
        throw CException(name + ": presetmultiloader needs a preset manager", __FILE__, __LINE__);
    const PresetMultiLoaderAttributes attributes = ReadPresetMultiLoaderAttributes(element, name, shared);
    return new PresetMultiLoaderComponent(name, *manager, attributes,
                                          static_cast<uint32_t>(std::max(builder.GetSlotIndex(), 0)));
}

} // namespace

void RegisterPresetWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("presetloader", &CreatePresetLoader);
    registry.Register("presetmultiloader", &CreatePresetMultiLoader);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
