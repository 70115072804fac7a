/*
 * Ties the element names used in view XML to the functions that build the multi-column browser
 * widgets. Five kinds go through the CreateWidgetFromXml template with their class's Create; the
 * toolbar preset browser has a function of its own, because its constructor also takes the
 * builder's preset manager.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBDispatcher.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBFileBrowser.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBSeparator.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBToolbarBrowser.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

SmartComponent* CreateToolbarBrowser(const XmlNode* element, const std::string& name, SShared& shared,
                                     UIBuilder& builder)
{
    // The manager may be null, as in a view built without a plug-in; the browser then keeps an
    // empty tree.
    return new MCBToolbarBrowser(element, name, shared, builder.GetPresetManager());
}

} // namespace

void RegisterMultiColumnBrowserWidgetKinds(WidgetRegistry& registry)
{
    // These strings are matched against the tags in the views, so renaming one breaks the views
    // that use it.
    registry.Register("MCBBrowsertextitem", &CreateWidgetFromXml<&MCBBrowserItem::Create>);
    registry.Register("MCBItemseparator", &CreateWidgetFromXml<&MCBSeparator::Create>);
    registry.Register("MCBBrowserlistcontainer", &CreateWidgetFromXml<&MCBBrowserListContainer::Create>);
    registry.Register("MCBFileBrowser", &CreateWidgetFromXml<&MCBFileBrowser::Create>);
    registry.Register("MCBDispatcher", &CreateWidgetFromXml<&MCBDispatcher::Create>);
    registry.Register("MCBToolbarPresetBrowser", &CreateToolbarBrowser);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
