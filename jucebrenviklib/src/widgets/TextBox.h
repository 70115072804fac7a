#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The options of a text box.
struct TextBoxAttributes
{
    // -1: no data type.
    int32_t dataType = -1;
    // 0: no maximum length.
    int32_t maxLength = 0;
};

// A line of text that can be edited in place: it shows its text like any
// widget and, in edit mode, an editor over itself. Return and Escape typed
// in the editor reach the box's listeners. Message thread only.
class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    TextBox(const std::string& name, const TextBoxAttributes& attributes);
    ~TextBox() override;

    // UTF-8; the editor's text while editing.
    const std::string& GetText() const override;
    void SetText(std::string_view text) override;
    // Shows the editor and gives it the keyboard focus, or takes the edited
    // text back and hides it.
    void SetEditMode(bool edit);
    bool IsInEditMode() const { return mEditor.isVisible(); }
    // Typed input stops at maxLength characters (0: no limit) of allowed
    // (empty: any).
    void SetInputRestriction(int32_t maxLength, const std::string& allowed);
    juce::TextEditor& GetEditor() { return mEditor; }
    const TextBoxAttributes& GetAttributes() const { return mAttributes; }

    void resized() override;
    // The editor's keys, told to the box's listeners.
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

private:
    TextBoxAttributes mAttributes;
    juce::TextEditor mEditor;
    // What GetText hands out while editing.
    mutable std::string mEditedText;
};

} // namespace Brenvik::JuceBrenvikLib
