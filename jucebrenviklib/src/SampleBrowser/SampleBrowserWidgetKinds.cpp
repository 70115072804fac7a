/*
 * Binds widget kind names to the functions that create the sample lists and browsers from view
 * XML. Each function is the same template with one class's Create fixed as its argument, so an
 * entry is a plain function without state of its own.
 */
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/SampleBrowser/NewSampleBrowser.h"
#include "jucebrenviklib/src/SampleBrowser/NewSampleList.h"
#include "jucebrenviklib/src/SampleBrowser/SampleBankList.h"
#include "jucebrenviklib/src/SampleBrowser/SampleBrowser.h"
#include "jucebrenviklib/src/SampleBrowser/SampleFolderExplorer.h"
#include "jucebrenviklib/src/SampleBrowser/SampleList.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Create is passed as a template argument, so it has to be a function known at compile time; a
// lambda with captures cannot take its place.
void RegisterSampleBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("samplebanklist", &CreateWidgetFromXml<&SampleBankList::Create>);
    registry.Register("newsamplebanklist", &CreateWidgetFromXml<&NewSampleBankList::Create>);
    registry.Register("samplelist", &CreateWidgetFromXml<&SampleList::Create>);
    registry.Register("samplebrowser", &CreateWidgetFromXml<&SampleBrowser::Create>);
    registry.Register("newsamplelist", &CreateWidgetFromXml<&NewSampleList::Create>);
    registry.Register("newsamplebrowser", &CreateWidgetFromXml<&NewSampleBrowser::Create>);
    registry.Register("samplefolderexplorer", &CreateWidgetFromXml<&SampleFolderExplorer::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
