#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A small form in a window of its own: a description line, labelled text
// fields and a row of buttons. Built by code (a tool asks for a name) or
// declared in the view ("dialog"), where it also darkens its parent while
// open. Modal dialogs block the editor behind them but never the thread:
// the result arrives in a callback (the index of the button whose callback
// accepted, -1 when the dialog was dismissed). The typed values are stored
// by field name when the dialog closes. Message thread only.
class BrenvikDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComponentListener,
                      public juce::MessageListener
{
public:
    // True lets the click end a modal dialog.
    using ButtonCallback = std::function<bool(BrenvikDialog*)>;
    // The result of a modal showing: a button index, or kDismissed.
    using ResultCallback = std::function<void(int)>;

    static constexpr int kDismissed = -1;
    static constexpr juce::uint32 kModalBackgroundColour = 0xff27272du;

    // The temporary desktop window of one showing.
    class TempDialog : public juce::DialogWindow
    {
    public:
        TempDialog(BrenvikDialog& owner, juce::Colour background);

        void paint(juce::Graphics& g) override;
        void closeButtonPressed() override;
        // Dismisses like the close button, rather than the toolkit's hiding.
        bool escapeKeyPressed() override;

    private:
        BrenvikDialog& mOwner;
    };

    BrenvikDialog(const std::string& name, int width, int height, juce::Component* centreAround,
                  bool alwaysOnTop);
    ~BrenvikDialog() override;

    // Reads "window-title" (required), "padding-w", "comp-h", "edit-length",
    // "darkening-parent" and "modal". Throws CException.
    static std::unique_ptr<BrenvikDialog> Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);

    void visibilityChanged() override;
    void childBoundsChanged(juce::Component* child) override;
    // The parent (a SmartComponent, else CException) takes the panel.
    void UpdateAfterChildrenLoading() override;
    // Buttons right-aligned at the bottom, fields under the description,
    // then the embedded content; centred in its parent.
    void UpdateChildrenBounds() override;
    void OpenComponent() override { Show(); }
    void CloseComponent() override { Hide(); }

    // height -1: down to the button row. An empty text takes no room.
    virtual void SetDescription(const juce::String& text, int height);
    // The description as a red bold error line.
    virtual void SetErrorText(const juce::String& text, bool enableOk);
    void AddButton(const juce::String& text, ButtonCallback onClick);
    void AddTextField(const juce::String& name, const std::string& label, const std::string& initialText,
                      int height, int maxLength, ButtonCallback onChange, bool skipValidation);

    // A modal dialog runs ShowModal without a result callback.
    void Show();
    void ShowModal(ResultCallback onResult = {});
    // Emits "ButtonClosePressed"; a modal dialog ends with kDismissed.
    void Hide();
    // Toggles as "1" or "0", combo boxes and fields by their text.
    void StoreValues();
    // Empty, and logged, when nothing is stored under name.
    std::string GetAttributeValue(const std::string& name) const;

    void buttonClicked(juce::Button* button) override;
    virtual void NotifyTextField(juce::TextEditor* editor);
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void handleMessage(const juce::Message& message) override;
    void comboBoxChanged(juce::ComboBox*) override {}

    void SetTitle(const std::string& title) { mTitle = title; }
    const std::string& GetTitle() const { return mTitle; }
    void SetModal(bool modal) { mModal = modal; }
    bool IsModal() const { return mModal; }
    void SetFieldIndent(int indent) { mFieldIndent = indent; }
    void SetMaxTextLength(int length) { mMaxTextLength = length; }
    int GetMaxTextLength() const { return mMaxTextLength; }
    void SetComponentHeight(int height) { mComponentHeight = height; }
    juce::Label& GetDescriptionLabel() { return mDescription; }
    juce::TextButton* GetButton(size_t index) const
    {
        return index < mButtons.size() ? mButtons[index].button.get() : nullptr;
    }
    size_t GetButtonCount() const { return mButtons.size(); }
    juce::TextEditor* GetTextField(size_t index) const
    {
        return index < mTextFields.size() ? mTextFields[index].editor.get() : nullptr;
    }
    TempDialog* GetWindow() const { return mWindow.get(); }
    DeclarativeUI::SmartComponent& GetTransparentPanel() { return mTransparentPanel; }

protected:
    struct DialogButton
    {
        std::unique_ptr<juce::TextButton> button;
        ButtonCallback onClick;
    };
    struct TextField
    {
        std::unique_ptr<juce::TextEditor> editor;
        ButtonCallback onChange;
    };
    struct Toggle
    {
        std::unique_ptr<juce::Button> button;
        std::function<void(BrenvikDialog*)> onClick;
    };

    // Ends a modal showing with result (a no-op otherwise).
    void EndModal(int result);

    int mSideMargin = 10;
    int mButtonGap = 20;
    int mFieldIndent = 100;
    int mSpacing = 5;
    int mButtonRowHeight = 32;
    bool mModal = true;
    std::string mTitle;
    int mInitialWidth = 0;
    int mInitialHeight = 0;
    std::vector<DialogButton> mButtons;
    juce::Label mDescription{"DialogDescription", ""};
    int mMaxTextLength = 128;
    std::vector<Toggle> mToggles;
    std::vector<std::unique_ptr<juce::ComboBox>> mComboBoxes;
    std::vector<TextField> mTextFields;
    std::vector<bool> mSkipValidation;
    std::vector<std::unique_ptr<juce::Component>> mOwnedComponents;
    // Not owned.
    juce::Component* mContent = nullptr;
    std::function<void()> mContentNotification;
    juce::Component::SafePointer<juce::Component> mCentreAround;
    int mComponentHeight = -1;
    std::vector<juce::TextEditor*> mFieldOrder;
    std::unordered_map<std::string, std::string> mValues;

private:
    // Posted to itself: the window goes once its own callbacks returned.
    class CloseNonModalMessage : public juce::Message
    {
    };

    void CreateWindow(juce::Colour background);
    void CoverParentWithPanel();
    // Takes the dialog out of the window and deletes the window.
    void TearDownWindow();
    void FocusFirstField();

    std::unique_ptr<TempDialog> mWindow;
    DeclarativeUI::SmartComponent* mDarkenedParent = nullptr;
    DeclarativeUI::SmartComponent mTransparentPanel;
    bool mAlwaysOnTop = false;
    ResultCallback mResultCallback;
    boost::signals2::signal<void()> mClosePressedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
