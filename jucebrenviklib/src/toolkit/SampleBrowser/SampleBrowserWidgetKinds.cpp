/*
 * Ties the element names that view XML may use to the sample browser classes that build them. Each
 * name goes into the registry with a CreateWidgetFromXml instance made for that class's static
 * Create function, so the widget is built by Create from its XML element.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleBrowser.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleList.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBankList.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowser.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleFolderExplorer.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleList.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterSampleBrowserWidgetKinds(WidgetRegistry& registry)
{
    // These strings are what view files write as element names; changing one breaks the views that
    // use it.
    registry.Register("samplebanklist", &CreateWidgetFromXml<&SampleBankList::Create>);
    registry.Register("newsamplebanklist", &CreateWidgetFromXml<&NewSampleBankList::Create>);
    registry.Register("samplelist", &CreateWidgetFromXml<&SampleList::Create>);
    registry.Register("samplebrowser", &CreateWidgetFromXml<&SampleBrowser::Create>);
    registry.Register("newsamplelist", &CreateWidgetFromXml<&NewSampleList::Create>);
    registry.Register("newsamplebrowser", &CreateWidgetFromXml<&NewSampleBrowser::Create>);
    registry.Register("samplefolderexplorer", &CreateWidgetFromXml<&SampleFolderExplorer::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
