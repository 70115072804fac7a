#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/ActiveFiltersComponent.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowser.h"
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

// The result list reads the builder's preset manager.
SmartComponent* CreateResultListWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                       UIBuilder& builder)
{
    return CreatePresetBrowserResultList(element, name, shared, builder.GetPresetManager(), nullptr);
}

SmartComponent* CreateBrowserWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                    UIBuilder& builder)
{
    return PresetBrowser::Create(element, name, shared, builder.GetPresetManager());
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
    registry.Register("presetbrowserresultlist", &CreateResultListWidget);
    registry.Register("presetbrowserresultlistheader",
                      &CreateWidgetFromXml<&CreatePresetBrowserResultListHeader>);
    registry.Register("smartsearchbar", &CreateWidgetFromXml<&SmartSearchBar::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
