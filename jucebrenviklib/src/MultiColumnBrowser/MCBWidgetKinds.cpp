/*
 * Ties the XML element names of the browser's text item and separator to their Create functions,
 * which are called through a CreateWidgetFromXml instance made for each widget.
 */
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/MultiColumnBrowser/MCBSeparator.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterMultiColumnBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("MCBBrowsertextitem", &CreateWidgetFromXml<&MCBBrowserItem::Create>);
    registry.Register("MCBItemseparator", &CreateWidgetFromXml<&MCBSeparator::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
