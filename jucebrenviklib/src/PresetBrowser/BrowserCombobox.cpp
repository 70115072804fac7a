#include "jucebrenviklib/src/PresetBrowser/BrowserCombobox.h"

namespace Brenvik::JuceBrenvikLib
{

BrowserCombobox::BrowserCombobox(const std::string& name)
    : SmartComponent(name), mTextBox(name + " TextBox", TextBoxAttributes())
{
    addAndMakeVisible(mTextBox);
    mTextBox.InheritRenderContext();
}

void BrowserCombobox::resized()
{
    SmartComponent::resized();
    mTextBox.setBounds(getLocalBounds());
}

} // namespace Brenvik::JuceBrenvikLib
