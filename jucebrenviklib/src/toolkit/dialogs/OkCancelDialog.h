#pragma once

#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/dialogs/BrenvikDialog.h"

namespace Brenvik::JuceBrenvikLib
{

// The ready-made confirmation and naming dialog: a description, then
// "Don't show this again" (optional), "Cancel" and "Ok". Its fields and combo
// boxes must hold valid names before "Ok" may close it; a bad name shows a
// red error line and disables "Ok" until the input changes. Modal and on
// top. Message thread only.
class OkCancelDialog : public BrenvikDialog
{
public:
    static constexpr int kThirdButton = 0;
    static constexpr int kCancelButton = 1;
    static constexpr int kOkButton = 2;
    static constexpr int kFieldMaxLength = 32;

    // Empty texts take the defaults ("Ok", "Cancel", "Don't show this again").
    OkCancelDialog(const std::string& name, const juce::String& description, ButtonCallback onOk,
                   const std::string& okText, const std::string& cancelText, bool showThirdButton,
                   ButtonCallback onThird, const std::string& thirdText);

    // "window-title" (required) and "label". Throws CException.
    static std::unique_ptr<OkCancelDialog> Create(const XmlNode* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    // Always one 50-pixel line, whatever height.
    void SetDescription(const juce::String& text, int height) override;
    void SetErrorText(const juce::String& text, bool enableOk) override;
    using BrenvikDialog::AddTextField;
    // A validated field of at most 32 characters, 25 pixels high.
    void AddTextField(const juce::String& name, const std::string& label, const std::string& initialText);
    // False, with the reason shown and "Ok" disabled, for a bad name.
    bool Validate(const std::string& text);

    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    juce::TextButton& GetOkButton() const { return *GetButton(kOkButton); }
};

} // namespace Brenvik::JuceBrenvikLib
