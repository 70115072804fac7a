/*
 * Maps the element names of the preset browser's widgets to the functions that build them. The
 * registry is given one function pointer for each name, and calling it yields the widget. Two
 * kinds need the builder's preset manager and so have small creators of their own; the others go
 * through the CreateWidgetFromXml template.
 */
#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/ActiveFiltersComponent.h"
#include "jucebrenviklib/src/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/PresetBrowser/DropPresetComponent.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/PresetBrowser/PresetSavePopup.h"
#include "jucebrenviklib/src/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartSearchBar.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The combo box lists what the builder's preset manager knows.
SmartComponent* CreateBrowserCombobox(const XmlNode* element, const std::string& name, SShared& shared,
                                      UIBuilder& builder)
{
    // The manager is handed on as a pointer without a check here, so Create receives null when the
    // builder has none.
    return BrowserCombobox::Create(element, name, shared, builder.GetPresetManager());
}

SmartComponent* CreatePresetSavePopup(const XmlNode* element, const std::string& name, SShared& shared,
                                      UIBuilder& builder)
{
    return PresetSavePopup::Create(element, name, shared, builder.GetPresetManager());
}

} // namespace

void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    // The key is independent of the class name: renaming a class leaves it alone, while changing
    // the string changes the name the kind is registered under.
    registry.Register("browsercombobox", &CreateBrowserCombobox);
    registry.Register("preset-save-popup", &CreatePresetSavePopup);
    // The Create function is a template argument, so each of these lines yields a separate plain
    // function whose address can be registered. A Create that also needs the preset manager takes
    // its own creator, like the two above.
    registry.Register("activefilterscomponent", &CreateWidgetFromXml<&ActiveFiltersComponent::Create>);
    registry.Register("droppresetcomponent", &CreateWidgetFromXml<&DropPresetComponent::Create>);
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
    registry.Register("simplefilledcomponent", &CreateWidgetFromXml<&SimpleFilledComponent::Create>);
    registry.Register("smartfilledcomponent", &CreateWidgetFromXml<&SmartFilledComponent::Create>);
    registry.Register("editablesmartfilledcomponent",
                      &CreateWidgetFromXml<&EditableSmartFilledComponent::Create>);
    registry.Register("smartfilledicon", &CreateWidgetFromXml<&SmartFilledIcon::Create>);
    registry.Register("smartfilledwithimage", &CreateWidgetFromXml<&SmartFilledWithImage::Create>);
    registry.Register("smartsearchbar", &CreateWidgetFromXml<&SmartSearchBar::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
