#include "jucebrenviklib/src/PresetBrowser/BrowserCombobox.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The pack name is typed in the box.
STextBoxAttribute EditableTextBox()
{
    STextBoxAttribute attributes;
    attributes.editable = true;
    return attributes;
}

} // namespace

BrowserCombobox::BrowserCombobox(const std::string& name)
    : SmartComponent(name), mTextBox(name + " TextBox", EditableTextBox())
{
    addAndMakeVisible(mTextBox);
    mTextBox.InheritRenderContext();
    // Built here rather than by the view builder, which would finish it so.
    mTextBox.UpdateAfterChildrenLoading();
}

void BrowserCombobox::resized()
{
    SmartComponent::resized();
    mTextBox.setBounds(getLocalBounds());
}

} // namespace Brenvik::JuceBrenvikLib
