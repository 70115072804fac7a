#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxOptions.h"

namespace Brenvik::JuceBrenvikLib
{

class TextBox;

// Ends the editing of its box on a click anywhere in the application
// outside the box's editor, at its release; a release outside after a press
// inside ends it too, unless the drag selected text.
class GlobalMouseHandler : public juce::MouseListener
{
public:
    explicit GlobalMouseHandler(TextBox& box) : mBox(box) {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool IsPressPending() const { return mPressedOutside; }

private:
    TextBox& mBox;
    // The press fell outside the editor while the box was being edited: the
    // release ends the edit even when the editor has heard of its focus loss
    // in between (the toolkit tells it later, from the message loop).
    bool mPressedOutside = false;
};

// How a number typed in a decimal or hexadecimal box reads: unsigned, an
// optional sign (a minus negates modulo 2^64), "0x" allowed in base 16,
// stopping at the first character that is no digit of the base.
struct TextBoxNumber
{
    enum class Status
    {
        Valid,
        // No digit at all.
        Invalid,
        // More than 64 bits; value holds the clamp.
        TooBig,
    };
    Status status = Status::Invalid;
    // At most 4294967295.
    uint32_t value = 0;
};
TextBoxNumber ParseTextBoxNumber(std::string_view text, bool hex);
// value in base 16 with "0x" and lower-case digits, or in base 10.
std::string FormatTextBoxNumber(uint32_t value, bool hex);

// An editable text: the displayed text is the component's own drawable
// text, the editor text what the embedded editor holds while the user types.
// The box filters what it accepts by data type, keeps an editing state with
// its own border and caret colours, shows an optional placeholder, shortens
// a long idle text with "..." and talks to views through named signals and
// slots. Elements "textbox" and "text-box". Message thread only.
class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    using STextBoxAttribute = JuceBrenvikLib::STextBoxAttribute;

    // The box's accessibility handler: an editable text.
    class TextBoxAH : public SmartComponentAH
    {
    public:
        explicit TextBoxAH(TextBox& box) : SmartComponentAH(box, juce::AccessibilityRole::editableText) {}
    };

    TextBox(const std::string& name, const STextBoxAttribute& attributes);
    ~TextBox() override;

    // The factory of "textbox": a TextBoxControlled when the element names a
    // parameter, else a plain box. Throws CException for bad options.
    static DeclarativeUI::SmartComponent* CreateTextBox(const XmlNode* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // Text from outside: filtered into the displayed text, which the editor
    // and the tooltip then show. The displayed text's one path is UpdateText.
    virtual void SetTextBoxText(std::string_view text);
    // The same as SetTextBoxText without the caret and tooltip: code and the
    // builder's "text" attribute reach the box here.
    void SetText(std::string_view text) override;
    void SetTextColour(juce::Colour colour) override;
    // The next focus loss of the editor counts as a validation.
    virtual void SetValidateOnFocusLost(bool validate) { mValidateOnFocusLost = validate; }

    // juce::TextEditor::Listener; the toolkit calls them asynchronously.
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    virtual void NotifyTextValidated(bool validated);
    void SetFont(const juce::Font& font, bool alsoSetSize) override;
    // The editor's accessibility title becomes the displayed text.
    virtual void UpdateEditorTitle();
    virtual void UpdateText(std::string_view text);
    // The displayed text changed: the listeners hear of it.
    virtual void OnTextChanged();

    void SetEditMode(bool editing);
    // Listens to clicks anywhere only while one can end the editing.
    void UpdateOutsideClickWatch();
    // Focuses the editor (when showing) and selects all of its text.
    void StartEditing();
    void SelectAllText();
    void CommitEditorText();
    // Replaces the editor's input filter: maxLength characters at most (0:
    // no limit) of allowed (empty: any).
    void SetInputRestriction(int32_t maxLength, const std::string& allowed);
    void SetEditable(bool editable);
    bool IsEditable() const;
    void SetEmptyText(const std::string& text);
    void SetMultiLine(bool multiLine);
    void SetHighlightColour(juce::Colour colour);
    void SetHighlightedTextColour(juce::Colour colour);
    void SetFocusedBorderColour(juce::Colour colour) { mFocusedBorderColour = colour; }
    void SetTakeFocusOnEdit(bool take) { mTakeFocusOnEdit = take; }
    void SetEditOnFocusGain(bool edit) { mEditOnFocusGain = edit; }
    // The input filter keeps to what is typed or pasted: a text given by
    // code shows whole, as a name made elsewhere with letters the filter
    // refuses, and stays whole when the box commits it.
    void SetFilterTypingOnly(bool only) { mFilterTypingOnly = only; }

    bool IsInEditMode() const { return mEditMode; }
    bool IsTruncated() const { return mTruncated; }
    TextBoxDataType GetDataType() const { return mDataType; }
    const std::string& GetFullText() const { return mFullText; }
    // The embedded editor, made again first when the box rests.
    juce::TextEditor& GetEditor() { return EditorNow(); }

    // Every juce::TextEditor makes the toolkit poll the pointer ten times a
    // second for as long as it lives: a box in no window lets go of its
    // editor (unless it is being edited) and makes it again, as it was, when
    // it wakes or its editor is next needed. Text set meanwhile reaches the
    // displayed text only.
    void Rest();
    void Wake();
    bool IsResting() const { return mEditor == nullptr; }
    // The component and its ancestors are enabled, or it reacts to the mouse
    // when disabled.
    bool IsMouseEnabled() const { return mReactToMouseWhenDisabled || isEnabled(); }

    void SetAccessibilityTexts(const std::string& title, const std::string& description,
                               const std::string& helpText, bool notify) override;

    // ---- Toolkit and builder hooks ----
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // What the data type accepts of text: a number written again for the
    // number types (logged when unreadable or too big), else what the input
    // filter keeps of it typed into an empty editor.
    std::string FilterInputText(std::string_view text);
    // With force-empty-text, an empty editor takes the placeholder text.
    void ApplyForcedEmptyText();
    // The editor over the drawable's text area, its indents and font.
    void LayoutEditor();
    void PlaceEditorOverTextArea();
    // Tells every listener; listeners may leave or delete the box meanwhile.
    template <typename F> void NotifyTextBoxListeners(F&& notify);
    void EmitCurrentlyEditing(int editing);
    void SetEditorText(const std::string& text);
    // The border and caret of the editing state, or the normal border.
    void UpdateBorderForEditMode(bool editing);

    // The editor with its undo transactions in reach of the box.
    class Editor : public juce::TextEditor
    {
    public:
        using juce::TextEditor::newTransaction;
        // On one line, the box's listeners may take a plain Up or Down
        // before the caret moves (a combo box opens its list on Down).
        bool keyPressed(const juce::KeyPress& key) override;
    };
    Editor& EditorNow();
    // A new editor with the box's settings, as the box's child.
    void MakeEditor();
    // A remade editor: a derived box puts back what it set on the editor
    // itself.
    virtual void EditorRemade() {}
    void SetEditorVisible(bool visible);

    // The filter outlives the editor, which only borrows it.
    std::unique_ptr<juce::TextEditor::InputFilter> mInputFilter;
    // Declared before the state that refers to it; null while resting.
    std::unique_ptr<Editor> mEditor;
    int mEditorIndex = -1;
    juce::juce_wchar mPasswordCharacter = 0;
    bool mMultiLine = false;
    bool mReturnStartsNewLine = false;
    std::optional<juce::Colour> mHighlightColour;
    std::optional<juce::Colour> mHighlightedTextColour;
    // What the resting editor held beyond the box's own state.
    std::optional<juce::Colour> mRestCaretColour;
    juce::String mRestTitle;
    juce::String mRestDescription;
    juce::String mRestHelpText;
    TextBoxDataType mDataType = TextBoxDataType::String;
    bool mEditable = false;
    bool mShowScrollbar = false;
    int32_t mScrollbarWidth = -1;
    bool mInWheelMove = false;
    std::string mEmptyText;
    bool mForceEmptyText = false;
    std::string mFullText;
    bool mImmediateTextUpdate = true;
    bool mTakeFocusOnEdit = true;
    bool mEditOnFocusGain = true;
    bool mFilterTypingOnly = false;
    int32_t mDiscreteOffset = 0;
    bool mTruncated = false;
    bool mJustifyTextEditor = false;
    bool mHideEditorIfNotFocused = false;
    bool mEditMode = false;
    // The global mouse listener is on (while editing or focused).
    bool mWatchingOutsideClicks = false;
    bool mFitToText = false;
    bool mDontEditOnSimpleClick = false;
    bool mValidateOnFocusLost = false;
    // Cleared while SetEditable commits, which is no edit of the user's.
    bool mUserChange = true;
    juce::Colour mFocusedBorderColour = juce::Colours::transparentWhite;
    juce::Colour mNormalBorderColour = juce::Colours::transparentWhite;
    juce::Colour mNormalFillColour = juce::Colours::transparentWhite;
    GlobalMouseHandler mGlobalMouseHandler{*this};

    std::unique_ptr<VoidSignal> mReturnKeyPressedSignal;
    std::unique_ptr<VoidSignal> mEscapeKeyPressedSignal;
    std::unique_ptr<VoidSignal> mTextEditorFocusLostSignal;
    std::unique_ptr<IntSignal> mCurrentlyEditingSignal;
    std::unique_ptr<StringSignal> mTextValidatedSignal;

private:
    friend class GlobalMouseHandler;
};

// Puts every text box in root's tree to rest, or wakes them.
void SetTextBoxesResting(juce::Component& root, bool resting);

} // namespace Brenvik::JuceBrenvikLib
