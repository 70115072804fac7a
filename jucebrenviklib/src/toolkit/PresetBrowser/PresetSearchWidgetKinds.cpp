/*
 * Registers the view elements for preset search under their tag names. The registry calls a
 * creator for an element, which asks the builder's preset manager for the browser controller. With
 * a controller the full widget is created around it; without one the error is logged and a simpler
 * widget takes its place, so the view can still be built.
 */
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SearchResultDialog.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// Null when there is no manager or it has no controller yet. The log names the element, and the
// callers choose the substitute.
PresetBrowserController* FindBrowserController(const std::string& name, UIBuilder& builder)
{
    WrapperLib::PresetManager* manager = builder.GetPresetManager();
    PresetBrowserController* controller = manager != nullptr ? manager->GetBrowserController() : nullptr;
    if (controller == nullptr)
        BRENVIK_LOG("gui", kLogError, name, ": The preset Browser Controller hasn't been created yet");
    return controller;
}

// Without a browser controller the field still takes a name search.
SmartComponent* CreateSearchBar(const XmlNode* element, const std::string& name, SShared& shared,
                                UIBuilder& builder)
{
    if (PresetBrowserController* controller = FindBrowserController(name, builder))
        return SmartSearchBarPresetBrowser::Create(element, name, shared, *controller);
    return SmartSearchBar::Create(element, name, shared);
}

SmartComponent* CreateResultDialog(const XmlNode* element, const std::string& name, SShared& shared,
                                   UIBuilder& builder)
{
    if (PresetBrowserController* controller = FindBrowserController(name, builder))
        return SearchResultDialog::Create(element, name, shared, *controller);
    // An invisible component under the same name, so the caller gets a component, not null.
    auto* standIn = new SmartComponent(name);
    standIn->setVisible(false);
    return standIn;
}

} // namespace

void RegisterPresetSearchWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("smartsearchbarpresetbrowser", &CreateSearchBar);
    registry.Register("search-result-dialog", &CreateResultDialog);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
