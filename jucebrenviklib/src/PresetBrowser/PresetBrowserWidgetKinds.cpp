#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/ActiveFiltersComponent.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserSignalNames.h"
#include "jucebrenviklib/src/PresetBrowser/PresetInfoViewer.h"
#include "jucebrenviklib/src/PresetBrowser/PresetsResultList.h"
#include "jucebrenviklib/src/PresetBrowser/PresetsResultListHeader.h"
#include "jucebrenviklib/src/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartSearchBar.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

using WrapperLib::PresetManager;

// The browser and its list need the browser controller of the builder's
// preset manager. An editor built without one (no presets folder yet) keeps
// a plain, logged stand-in instead of failing as a whole.
// The stand-in answers the browser's slots, so that the view's connections
// hold, and does nothing.
template <typename Make>
SmartComponent* WithBrowserController(const std::string& name, UIBuilder& builder, Make&& make)
{
    PresetManager* manager = builder.GetPresetManager();
    if (manager != nullptr && manager->GetBrowserController() != nullptr)
        return make(manager);
    BRENVIK_LOG("gui", kLogError, name, ": The preset Browser Controller hasn't been created yet");
    auto standIn = std::make_unique<SmartComponent>(name);
    for (const PresetBrowserEndpoint& slot : PresetBrowserSlots)
    {
        if (slot.type == e_void_void)
            standIn->RegisterSlot(slot.name, slot.type, std::function<void()>([] {}));
        else if (slot.type == e_void_int)
            standIn->RegisterSlot(slot.name, slot.type, std::function<void(int)>([](int) {}));
        else if (slot.type == e_void_string)
            standIn->RegisterSlot(slot.name, slot.type,
                                  std::function<void(const std::string&)>([](const std::string&) {}));
        else
            standIn->RegisterSlot(
                slot.name, slot.type,
                std::function<void(const std::string&, int)>([](const std::string&, int) {}));
    }
    return standIn.release();
}

SmartComponent* CreateResultListWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                       UIBuilder& builder)
{
    return WithBrowserController(
        name, builder,
        [&](PresetManager* manager)
        { return CreatePresetBrowserResultList(element, name, shared, manager, nullptr); });
}

SmartComponent* CreateBrowserWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                    UIBuilder& builder)
{
    return WithBrowserController(name, builder,
                                 [&](PresetManager* manager)
                                 { return PresetBrowser::Create(element, name, shared, manager); });
}

SmartComponent* CreateViewerWidget(const XmlNode*, const std::string& name, SShared&, UIBuilder& builder)
{
    return WithBrowserController(
        name, builder, [&](PresetManager* manager) { return new PresetInfoViewer(name, *manager); });
}

} // namespace

void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("activefilterscomponent", &CreateWidgetFromXml<&ActiveFiltersComponent::Create>);
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
    registry.Register("simplefilledcomponent", &CreateWidgetFromXml<&SimpleFilledComponent::Create>);
    registry.Register("smartfilledcomponent", &CreateWidgetFromXml<&SmartFilledComponent::Create>);
    registry.Register("editablesmartfilledcomponent",
                      &CreateWidgetFromXml<&EditableSmartFilledComponent::Create>);
    registry.Register("smartfilledicon", &CreateWidgetFromXml<&SmartFilledIcon::Create>);
    registry.Register("smartfilledwithimage", &CreateWidgetFromXml<&SmartFilledWithImage::Create>);
    registry.Register("presetbrowser", &CreateBrowserWidget);
    registry.Register("preset-viewer", &CreateViewerWidget);
    registry.Register("presetbrowserresultlist", &CreateResultListWidget);
    registry.Register("presetbrowserresultlistheader",
                      &CreateWidgetFromXml<&CreatePresetBrowserResultListHeader>);
    registry.Register("smartsearchbar", &CreateWidgetFromXml<&SmartSearchBar::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
