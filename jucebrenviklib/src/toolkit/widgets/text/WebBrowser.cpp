/*
 * Does its work in the constructor: white placeholder text, then two string signals registered by
 * pointers to the widget's own members.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/WebBrowser.h"

namespace Brenvik::JuceBrenvikLib
{

WebBrowser::WebBrowser(const std::string& name) : SmartComponent(name)
{
    SetTextColour(juce::Colours::white);
    SetText(kPlaceholderText);
    RegisterSignal("newurl", e_void_string, &mNewUrl);
    RegisterSignal("newurlfinished", e_void_string, &mNewUrlFinished);
}

WebBrowser::~WebBrowser() = default;

} // namespace Brenvik::JuceBrenvikLib
