/*
 * Runs a form that is moved into a temporary desktop window for a showing and taken out again
 * afterwards, so one dialog object can be shown repeatedly. Show or ShowModal covers the parent
 * with the panel, and CreateWindow then makes the dialog the window's content. A modal showing
 * ends through EndModal, whose result arrives later in the modal callback; a non-modal one ends
 * when its window is hidden, which posts a message to the dialog. Both ways store the values first
 * and then meet in TearDownWindow. A null mWindow means that nothing is being shown.
 */
#include "jucebrenviklib/src/toolkit/dialogs/BrenvikDialog.h"

#include <algorithm>
#include <climits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The widest a button gets; UpdateChildrenBounds narrows the buttons when the row does not fit.
constexpr int kDialogButtonWidth = 80;
constexpr juce::uint32 kDialogErrorColour = 0xffff0000u;
// Colours are ARGB: alpha 0x80 is half-transparent black, while alpha 0x00 below leaves the panel
// invisible although it still covers the parent.
constexpr juce::uint32 kDialogDarkeningColour = 0x80000000u;
constexpr juce::uint32 kDialogNoDarkeningColour = 0x00ffffffu;

} // namespace

// The flags let escape act on the window and put it on the desktop at once, at scale 1.
BrenvikDialog::TempDialog::TempDialog(BrenvikDialog& owner, juce::Colour background)
    : juce::DialogWindow({}, background, true, true, 1.0f), mOwner(owner)
{
    setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
}

void BrenvikDialog::TempDialog::paint(juce::Graphics& g)
{
    // Calls the grandparent's paint on purpose: DocumentWindow::paint would draw the title bar in
    // its own way, and the bar is drawn below with the text on the left, no icon and 6 pixels free
    // at both ends.
    juce::ResizableWindow::paint(g);
    const juce::Rectangle<int> bar = getTitleBarArea();
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(bar);
    g.setOrigin(bar.getPosition());
    // In a bar of 12 pixels or less the title space would be zero or negative, so it is held at 1.
    getLookAndFeel().drawDocumentWindowTitleBar(*this, g, bar.getWidth(), bar.getHeight(), 6,
                                                std::max(1, bar.getWidth() - 12), nullptr, true);
}

void BrenvikDialog::TempDialog::closeButtonPressed()
{
    // Hide runs the handlers connected to the close signal, and an exception from one of them must
    // not escape into JUCE's event handling.
    try
    {
        mOwner.Hide();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("BrenvikDialog::TempDialog::closeButtonPressed", error.what());
    }
}

bool BrenvikDialog::TempDialog::escapeKeyPressed()
{
    closeButtonPressed();
    // True marks the key as handled.
    return true;
}

// The signal is registered by the address of a member, so the dialog has to stay where it was
// constructed. The width and height are also kept as initial values, which UpdateChildrenBounds
// uses to size a dialog with embedded content.
BrenvikDialog::BrenvikDialog(const std::string& name, int width, int height, juce::Component* centreAround,
                             bool alwaysOnTop)
    : SmartComponent(name), mTitle(name), mInitialWidth(width), mInitialHeight(height),
      mCentreAround(centreAround), mTransparentPanel(name + "_TransparentPanel"), mAlwaysOnTop(alwaysOnTop)
{
    setSize(width, height);
    mDescription.setVisible(true);
    addAndMakeVisible(mDescription);
    mTransparentPanel.setVisible(false);
    RegisterSignal<void()>("ButtonClosePressed", e_void_void, &mClosePressedSignal);
}

BrenvikDialog::~BrenvikDialog()
{
    if (mWindow != nullptr)
    {
        // Listening stops first, so that closing the window cannot call back into a half-destroyed
        // dialog. A modal result still on its way is dropped, because the callback then finds its
        // SafePointer null.
        mWindow->removeComponentListener(this);
        if (mWindow->isCurrentlyModal(false))
            mWindow->exitModalState(kDismissed);
        // The window does not own the dialog, so the dialog is detached before the window is
        // deleted.
        mWindow->clearContentComponent();
        mWindow.reset();
    }
    if (juce::Component* parent = mTransparentPanel.getParentComponent())
        parent->removeChildComponent(&mTransparentPanel);
}

std::unique_ptr<BrenvikDialog> BrenvikDialog::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const XmlAttribute* title = XMLUtils::GetAttribute("window-title", node, style);
    // This check has to come before ValueOf(title), as the attribute may be absent.
    XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "window-title", "dialog " + name);
    // The size starts at 0 by 0 and is left to the caller. Outside standalone mode the window is
    // kept on top.
    auto dialog = std::make_unique<BrenvikDialog>(name, 0, 0, shared.mRootComponent, !shared.mStandalone);
    dialog->SetTitle(shared.ReplaceConstants(ValueOf(title)));
    dialog->mFieldIndent = XMLUtils::GetOptionalAttributeWithMax<int32_t>("padding-w", node, style,
                                                                          dialog->mFieldIndent, INT_MAX);
    dialog->mComponentHeight = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "comp-h", node, style, dialog->mComponentHeight, INT_MAX);
    dialog->mMaxTextLength = XMLUtils::GetOptionalAttributeWithMax<int32_t>("edit-length", node, style,
                                                                            dialog->mMaxTextLength, INT_MAX);
    // Without the attribute the panel keeps the background it already has.
    if (const XmlAttribute* darkening = XMLUtils::GetAttribute("darkening-parent", node, style))
    {
        const bool darken = XMLUtils::StringToBoolWithConstants(ValueOf(darkening), "darkening-parent",
                                                                NameOf(node), shared.mNumericConstants);
        dialog->mTransparentPanel.SetBackgroundColour(
            juce::Colour(darken ? kDialogDarkeningColour : kDialogNoDarkeningColour));
    }
    dialog->mModal = XMLUtils::GetAttributeBool("modal", node, style, true, shared.mNumericConstants);
    return dialog;
}

void BrenvikDialog::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (mContent != nullptr)
    {
        mContent->setVisible(isVisible());
        mContent->repaint();
    }
}

void BrenvikDialog::childBoundsChanged(juce::Component* child)
{
    // The content dictates the height, plus 30 for the button row if there is one: content 100
    // high gives 130 with buttons and 100 without. The width stays.
    if (child != nullptr && child == mContent)
        setSize(getWidth(), mContent->getHeight() + (mButtons.empty() ? 0 : 30));
}

void BrenvikDialog::UpdateAfterChildrenLoading()
{
    // The parent is looked up here because it is known once the tree is built, and it is
    // remembered because the dialog leaves it when shown. Dialogs built by code never come here,
    // so they have no darkened parent and no panel on display.
    mDarkenedParent = dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent());
    if (mDarkenedParent == nullptr)
        BRENVIK_THROW("The parent component of toplevel " + getName().toStdString() +
                      " should be a smartcomponent");
    mDarkenedParent->addChildComponent(mTransparentPanel);
    // Declared in the tree, shown in a window of its own when opened.
    setVisible(false);
}

void BrenvikDialog::UpdateChildrenBounds()
{
    // The order matters: the size is settled first, the buttons hang from the bottom edge, and the
    // fields start below the description, so that must have its bounds already.
    SmartComponent::UpdateChildrenBounds();
    if (mContent != nullptr)
        setSize(mInitialWidth, mContent->getHeight() + mInitialHeight);
    const int width = getWidth();
    const int height = getHeight();
    const auto count = static_cast<int>(mButtons.size());
    int buttonWidth = kDialogButtonWidth;
    // Three buttons in a width of 200 need 3 * 100 = 300, so they shrink to 200 / 3 - 20 = 46. The
    // test on count also keeps the division away from zero.
    if (count > 0 && (mButtonGap + kDialogButtonWidth) * count > width)
        buttonWidth = width / count - mButtonGap;
    for (int i = 1; i <= count; ++i)
        mButtons[static_cast<size_t>(i - 1)].button->setBounds(
            width - (count + 1 - i) * (buttonWidth + mButtonGap), height + mSpacing - mButtonRowHeight,
            buttonWidth, mButtonRowHeight - 2 * mSpacing);
    int y = mSpacing + mDescription.getY() + mDescription.getHeight();
    for (juce::TextEditor* field : mFieldOrder)
    {
        // The indent on the left is the room for the attached label, and the same amount is left
        // free on the right. A field keeps the height it was given in AddTextField.
        field->setBounds(mFieldIndent, y, width - 2 * mFieldIndent, field->getHeight());
        y += field->getHeight() + mSpacing;
    }
    if (mContent != nullptr)
        mContent->setTopLeftPosition(mSideMargin, y);
    // In its window the window places it.
    if (juce::Component* parent = getParentComponent(); parent != nullptr && parent != mWindow.get())
        setCentreRelative(0.5f, 0.5f);
}

void BrenvikDialog::SetDescription(const juce::String& text, int height)
{
    mDescription.setText(text, juce::dontSendNotification);
    // For a height of 150, -1 gives 150 - 5 - 32 = 113.
    const int shown = height == -1 ? getHeight() - mSpacing - mButtonRowHeight : height;
    mDescription.setBounds(mSideMargin, mSpacing, getWidth() - 2 * mSideMargin, shown);
    // Zeroed after setBounds, so the label keeps its position while the fields move up. The layout
    // must run last, as it reads the label's bottom edge.
    if (text.isEmpty())
        mDescription.setSize(0, 0);
    UpdateChildrenBounds();
}

// The flag is unused here and is there for overrides. The red colour and bold font stay on the
// label, so a later SetDescription shows its text in them too.
void BrenvikDialog::SetErrorText(const juce::String& text, bool)
{
    SetDescription(text, 30);
    mDescription.setFont(mDescription.getFont().boldened());
    mDescription.setColour(juce::Label::textColourId, juce::Colour(kDialogErrorColour));
    mDescription.setVisible(true);
}

void BrenvikDialog::AddButton(const juce::String& text, ButtonCallback onClick)
{
    auto button = std::make_unique<juce::TextButton>(text);
    button->addListener(this);
    addAndMakeVisible(*button);
    // The position in this vector is the result a modal showing delivers, so the order of the
    // AddButton calls is part of the contract with the caller.
    mButtons.push_back({std::move(button), std::move(onClick)});
    UpdateChildrenBounds();
}

void BrenvikDialog::AddTextField(const juce::String& name, const std::string& label,
                                 const std::string& initialText, int height, int maxLength,
                                 ButtonCallback onChange, bool skipValidation)
{
    auto editor = std::make_unique<juce::TextEditor>(name);
    addAndMakeVisible(*editor);
    editor->setWantsKeyboardFocus(true);
    editor->setSelectAllWhenFocused(true);
    // Holds the limit of the field added last; each editor enforces its own through the filter,
    // which it owns.
    mMaxTextLength = maxLength;
    editor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maxLength, {}), true);
    editor->addListener(this);
    // JUCE posts the change notification instead of calling it here. It arrives when the field is
    // already in mTextFields, so a non-empty initial text reaches onChange as well.
    editor->setText(juce::String::fromUTF8(initialText.c_str()), true);
    editor->setSize(getWidth() - 2 * mFieldIndent, height);
    const juce::String labelText = juce::String::fromUTF8(label.c_str());
    auto fieldLabel = std::make_unique<juce::Label>(labelText, labelText);
    fieldLabel->attachToComponent(editor.get(), true);
    addAndMakeVisible(*fieldLabel);
    mOwnedComponents.push_back(std::move(fieldLabel));
    // The raw pointer must be taken before the editor is moved into mTextFields. It stays valid
    // when that vector grows, since the editor itself does not move.
    mFieldOrder.push_back(editor.get());
    mTextFields.push_back({std::move(editor), std::move(onChange)});
    mSkipValidation.push_back(skipValidation);
    UpdateChildrenBounds();
}

void BrenvikDialog::CoverParentWithPanel()
{
    // Null for a dialog that was not declared in a view.
    if (mDarkenedParent == nullptr)
        return;
    // Sized again at each opening, because the parent may have been resized since the last one.
    mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(),
                                mDarkenedParent->getWidth(), mDarkenedParent->getHeight());
    mTransparentPanel.setVisible(true);
    mTransparentPanel.toFront(false);
}

void BrenvikDialog::CreateWindow(juce::Colour background)
{
    if (mWindow != nullptr)
        TearDownWindow();
    mWindow = std::make_unique<TempDialog>(*this, background);
    if (mAlwaysOnTop)
        mWindow->setAlwaysOnTop(true);
    mWindow->addComponentListener(this);
    // Reparents the dialog into the window, makes it visible and fits the window to its size.
    // Non-owned means that deleting the window leaves the dialog alive.
    mWindow->setContentNonOwned(this, true);
    mWindow->setName(juce::String::fromUTF8(mTitle.c_str()));
    mWindow->centreAroundComponent(mCentreAround.getComponent(), mWindow->getWidth(), mWindow->getHeight());
}

void BrenvikDialog::FocusFirstField()
{
    // A component that is not showing cannot take the keyboard focus.
    if (!mFieldOrder.empty() && mFieldOrder.front()->isShowing())
        mFieldOrder.front()->grabKeyboardFocus();
}

void BrenvikDialog::Show()
{
    if (mModal)
    {
        ShowModal();
        return;
    }
    CoverParentWithPanel();
    CreateWindow(AColour::GetInstance()->GetColour("window-bg"));
    mWindow->setVisible(true);
    mWindow->toFront(true);
    // Non-modal windows stay on top whatever mAlwaysOnTop says.
    mWindow->setAlwaysOnTop(true);
    FocusFirstField();
}

void BrenvikDialog::ShowModal(ResultCallback onResult)
{
    mResultCallback = std::move(onResult);
    CoverParentWithPanel();
    CreateWindow(juce::Colour(kModalBackgroundColour));
    // The callback runs from the message loop after this method has returned, and the dialog may
    // be gone by then.
    const juce::Component::SafePointer<BrenvikDialog> self(this);
    mWindow->enterModalState(true,
                             juce::ModalCallbackFunction::create(
                                 [self](int result)
                                 {
                                     if (self == nullptr)
                                         return;
                                     try
                                     {
                                         // The values are stored before the result is delivered,
                                         // so that the receiver can read them with
                                         // GetAttributeValue.
                                         self->StoreValues();
                                         self->TearDownWindow();
                                         // Moved to a local because the receiver may open the
                                         // dialog again, which sets a new callback, or delete it.
                                         // Nothing touches self after done has run.
                                         const ResultCallback done = std::move(self->mResultCallback);
                                         self->mResultCallback = nullptr;
                                         if (done)
                                             done(result);
                                     }
                                     catch (const std::exception& error)
                                     {
                                         DeclarativeUI::LogCallbackException("BrenvikDialog::ShowModal",
                                                                             error.what());
                                     }
                                 }),
                             false);
    FocusFirstField();
}

void BrenvikDialog::EndModal(int result)
{
    // False asks whether the window is modal at all, even beneath another modal one. Once a result
    // is given the window is no longer modal, so a second call is ignored.
    if (mWindow != nullptr && mWindow->isCurrentlyModal(false))
        mWindow->exitModalState(result);
}

void BrenvikDialog::Hide()
{
    // Emitted before anything closes, so handlers still find the dialog open.
    mClosePressedSignal();
    if (mModal)
    {
        EndModal(kDismissed);
        return;
    }
    if (mWindow != nullptr)
        mWindow->setVisible(false);
    else
        setVisible(false);
}

void BrenvikDialog::TearDownWindow()
{
    if (mWindow == nullptr)
        return;
    // Without this, changes to the window during teardown could come back as listener calls. The
    // dialog ends up hidden and without a parent until CreateWindow places it in a new window.
    mWindow->removeComponentListener(this);
    mWindow->clearContentComponent();
    mTransparentPanel.setVisible(false);
    setVisible(false);
    mWindow.reset();
}

void BrenvikDialog::StoreValues()
{
    // Keys are component names in one shared map. Where names clash, a combo box overrides a
    // toggle and a text field overrides both.
    for (const Toggle& toggle : mToggles)
        mValues[toggle.button->getName().toStdString()] = toggle.button->getToggleState() ? "1" : "0";
    for (const std::unique_ptr<juce::ComboBox>& box : mComboBoxes)
        mValues[box->getName().toStdString()] = box->getText().toStdString();
    for (const TextField& field : mTextFields)
        mValues[field.editor->getName().toStdString()] = field.editor->getText().toStdString();
}

std::string BrenvikDialog::GetAttributeValue(const std::string& name) const
{
    // Reads the values of the last StoreValues, not what is in the fields now.
    const auto found = mValues.find(name);
    if (found != mValues.end())
        return found->second;
    BRENVIK_LOG_AT("gui", kLogError, "Attribute ", name, " not found for dialog ", getName().toStdString());
    return {};
}

void BrenvikDialog::buttonClicked(juce::Button* button)
{
    for (const Toggle& toggle : mToggles)
        if (toggle.button.get() == button && toggle.onClick)
            toggle.onClick(this);
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        if (mButtons[i].button.get() != button)
            continue;
        // Copied, since the callback may add buttons and so reallocate the vector that holds it.
        // An empty callback, or one that returns false, leaves the dialog open; true ends a modal
        // showing with the index, 1 for the second button.
        const ButtonCallback onClick = mButtons[i].onClick;
        if (onClick && onClick(this))
            EndModal(static_cast<int>(i));
        return;
    }
}

void BrenvikDialog::NotifyTextField(juce::TextEditor* editor)
{
    // Text changes, return and escape all arrive here, so onChange can run with the text
    // unchanged. Its return value is ignored.
    for (const TextField& field : mTextFields)
        if (field.editor.get() == editor && field.onChange)
            field.onChange(this);
}

void BrenvikDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    NotifyTextField(&editor);
}

void BrenvikDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    NotifyTextField(&editor);
}

void BrenvikDialog::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    NotifyTextField(&editor);
}

void BrenvikDialog::componentVisibilityChanged(juce::Component& component)
{
    // Modal showings are finished by their own callback. Comparing the pointers before calling
    // isVisible also rules out a null mWindow.
    if (mModal || &component != mWindow.get() || mWindow->isVisible())
        return;
    // The values are taken at once, but the window is in the middle of notifying its listeners, so
    // deleting it has to wait for the message.
    StoreValues();
    postMessage(new CloseNonModalMessage());
}

void BrenvikDialog::handleMessage(const juce::Message& message)
{
    // If the window has gone in the meantime, TearDownWindow does nothing.
    if (dynamic_cast<const CloseNonModalMessage*>(&message) != nullptr)
        TearDownWindow();
}

} // namespace Brenvik::JuceBrenvikLib
