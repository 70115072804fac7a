#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/ActiveFiltersComponent.h"
#include "jucebrenviklib/src/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartFilledBank.h"
#include "jucebrenviklib/src/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartSearchBar.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The toolbar takes the builder's preset manager and the builder itself.
SmartComponent* CreateBrowserToolbar(const XmlNode* element, const std::string& name, SShared& shared,
                                     UIBuilder& builder)
{
    return BrowserToolbarPreset::Create(element, name, shared, builder.GetPresetManager(), &builder);
}

} // namespace

void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("browser_toolbar_preset", &CreateBrowserToolbar);
    registry.Register("activefilterscomponent", &CreateWidgetFromXml<&ActiveFiltersComponent::Create>);
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
    registry.Register("simplefilledcomponent", &CreateWidgetFromXml<&SimpleFilledComponent::Create>);
    registry.Register("smartfilledcomponent", &CreateWidgetFromXml<&SmartFilledComponent::Create>);
    registry.Register("editablesmartfilledcomponent",
                      &CreateWidgetFromXml<&EditableSmartFilledComponent::Create>);
    registry.Register("smartfilledicon", &CreateWidgetFromXml<&SmartFilledIcon::Create>);
    registry.Register("smartfilledwithimage", &CreateWidgetFromXml<&SmartFilledWithImage::Create>);
    registry.Register("smartfilledbankimage", &CreateWidgetFromXml<&SmartFilledBankImage::Create>);
    registry.Register("smartfilledbanklist", &CreateWidgetFromXml<&SmartFilledBankList::Create>);
    registry.Register("smartsearchbar", &CreateWidgetFromXml<&SmartSearchBar::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
