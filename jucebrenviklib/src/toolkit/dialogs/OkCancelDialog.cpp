/*
 * Sets up a three-button dialog on top of BrenvikDialog and lets "Ok" through only when the typed
 * or chosen names are valid. A click on "Ok" stores the values, checks the text fields and then
 * the combo boxes, and reaches the base class only if all pass. A failed check shows its reason
 * and disables "Ok"; new input enables it again.
 */
#include "jucebrenviklib/src/toolkit/dialogs/OkCancelDialog.h"

#include <algorithm>

#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/CaseChecker.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int kOkCancelWidth = 600;
constexpr int kOkCancelHeight = 130;
constexpr int kOkCancelFieldIndent = 20;
constexpr int kOkCancelDescriptionHeight = 50;

// Given texts are decoded as UTF-8, since juce::String's plain char constructor is meant for ASCII
// only.
juce::String OkCancelTextOr(const std::string& text, const char* fallback)
{
    return text.empty() ? juce::String(fallback) : juce::String::fromUTF8(text.c_str());
}

} // namespace

OkCancelDialog::OkCancelDialog(const std::string& name, const juce::String& description, ButtonCallback onOk,
                               const std::string& okText, const std::string& cancelText, bool showThirdButton,
                               ButtonCallback onThird, const std::string& thirdText)
    : BrenvikDialog(name, kOkCancelWidth, kOkCancelHeight, nullptr, true)
{
    BrenvikDialog::SetDescription(description, kOkCancelDescriptionHeight);
    mFieldIndent = kOkCancelFieldIndent;
    // The order of these calls fixes the indexes kThirdButton, kCancelButton and kOkButton. The
    // third button is therefore added even when it is not wanted, and only hidden.
    AddButton(OkCancelTextOr(thirdText, "Don't show this again"), std::move(onThird));
    AddButton(OkCancelTextOr(cancelText, "Cancel"), [](BrenvikDialog*) { return true; });
    AddButton(OkCancelTextOr(okText, "Ok"), std::move(onOk));
    GetButton(kThirdButton)->setVisible(showThirdButton);
}

std::unique_ptr<OkCancelDialog> OkCancelDialog::Create(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const XmlAttribute* title = XMLUtils::GetAttribute("window-title", node, style);
    // The title is required before ValueOf reads it below. A missing label just gives an empty
    // description.
    XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "window-title", "okcanceldialog " + name);
    const std::string label = XMLUtils::GetAttributeWithConstants(shared, "label", {}, node, style);
    const auto accepts = [](BrenvikDialog*) { return true; };
    auto dialog = std::make_unique<OkCancelDialog>(name, juce::String::fromUTF8(label.c_str()), accepts, "",
                                                   "", false, accepts, "");
    dialog->SetTitle(shared.ReplaceConstants(ValueOf(title)));
    return dialog;
}

void OkCancelDialog::SetDescription(const juce::String& text, int)
{
    BrenvikDialog::SetDescription(text, kOkCancelDescriptionHeight);
    // Drops any widening made by AddTextField, so fields added after this start again from an
    // indent of 20.
    mFieldIndent = kOkCancelFieldIndent;
}

void OkCancelDialog::SetErrorText(const juce::String& text, bool enableOk)
{
    GetOkButton().setEnabled(enableOk);
    BrenvikDialog::SetErrorText(text, enableOk);
}

void OkCancelDialog::AddTextField(const juce::String& name, const std::string& label,
                                  const std::string& initialText)
{
    // The narrow indent leaves no room for the label left of the field:
    // widen it to the label's text.
    if (!label.empty())
    {
        const juce::Label measure({}, juce::String::fromUTF8(label.c_str()));
        const int needed = measure.getFont().getStringWidth(measure.getText()) +
                           measure.getBorderSize().getLeftAndRight() + kOkCancelFieldIndent / 2;
        // A label 70 pixels wide with 10 of border needs 70 + 10 + 20 / 2 = 90. Taking the maximum
        // keeps a later, shorter label from narrowing the indent.
        mFieldIndent = std::max(mFieldIndent, needed);
    }
    BrenvikDialog::AddTextField(
        name, label, initialText, 25, kFieldMaxLength, [](BrenvikDialog*) { return true; }, false);
}

bool OkCancelDialog::Validate(const std::string& text)
{
    std::string message;
    // Success only returns true; enabling "Ok" again is left to the input callbacks.
    if (ValidateName(text, static_cast<size_t>(mMaxTextLength), message))
        return true;
    SetErrorText(juce::String::fromUTF8(message.c_str()), false);
    return false;
}

void OkCancelDialog::buttonClicked(juce::Button* button)
{
    if (button != &GetOkButton())
    {
        BrenvikDialog::buttonClicked(button);
        return;
    }
    StoreValues();
    bool valid = true;
    // Stops at the first bad name, so its message is the one left on show. mSkipValidation runs
    // parallel to mTextFields.
    for (size_t i = 0; valid && i < mTextFields.size(); ++i)
        if (!mSkipValidation[i])
            valid = Validate(mTextFields[i].editor->getText().toStdString());
    for (size_t i = 0; valid && i < mComboBoxes.size(); ++i)
        valid = Validate(mComboBoxes[i]->getText().toStdString());
    if (valid)
        BrenvikDialog::buttonClicked(button);
    if (mContent != nullptr && mContentNotification)
        mContentNotification();
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    // Any text enables "Ok" without a check here, because the click validates it anyway.
    if (editor.getText().isNotEmpty())
        GetOkButton().setEnabled(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (editor.getText().isEmpty())
        return;
    // A disabled JUCE button ignores triggerClick, so "Ok" is enabled first. Return can then
    // submit again after an error, and buttonClicked still validates.
    GetOkButton().setEnabled(true);
    GetOkButton().triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    GetButton(kCancelButton)->triggerClick();
}

void OkCancelDialog::comboBoxChanged(juce::ComboBox* box)
{
    // A bad choice has already disabled "Ok" inside Validate, so only the good case is handled
    // here.
    if (box != nullptr && Validate(box->getText().toStdString()))
        GetOkButton().setEnabled(true);
}

} // namespace Brenvik::JuceBrenvikLib
