#include "jucebrenviklib/src/toolkit/dialogs/EditorFileChooser.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The dialog's size when the editor leaves room for it, and its margin to
// the editor's edges.
constexpr int kDialogWidth = 600;
constexpr int kDialogHeight = 500;
constexpr int kDialogMargin = 10;

// Where the browser starts: a proposed file keeps its name in a folder that
// is there.
juce::File StartOf(const juce::File& start)
{
    if (start == juce::File() || start.isDirectory())
        return EditorFileChooser::ExistingFolder(start);
    return EditorFileChooser::ExistingFolder(start.getParentDirectory()).getChildFile(start.getFileName());
}

// The first child of parent of that kind; null when none.
template <typename Part> Part* ChildOf(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* part = dynamic_cast<Part*>(child))
            return part;
    }
    return nullptr;
}

juce::TextEditor* FileNameBox(juce::FileBrowserComponent& browser)
{
    return ChildOf<juce::TextEditor>(browser);
}

template <typename Visit> void ForEachButton(juce::Component& parent, Visit visit)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            visit(*button);
        ForEachButton(*child, visit);
    }
}

// A name field that shows where its caret and selection are, over the light
// field of the dialog: the editor's look draws both white.
void ShowCaretAndSelection(juce::TextEditor& box, const juce::FileBrowserComponent& browser)
{
    const juce::Colour text = browser.findColour(juce::FileBrowserComponent::filenameBoxTextColourId);
    box.setColour(juce::TextEditor::highlightColourId,
                  browser.findColour(juce::DirectoryContentsDisplayComponent::highlightColourId));
    box.setColour(juce::TextEditor::highlightedTextColourId, text);
    box.setColour(juce::CaretComponent::caretColourId, text);
}

} // namespace

// Sends the keys back to the file name after a click on a button or in the
// list, or a move to another folder: a button or list that kept them would
// take Return for itself (the up button going up once more, the list asking
// to overwrite its file). Tab and Shift+Tab go between the dialog's two
// fields, the folder's path and the file name. Remembers the last name the
// dialog showed, which a typed folder keeps.
class EditorFileChooser::KeysToName : public juce::Button::Listener,
                                      public juce::FileBrowserListener,
                                      public juce::MouseListener,
                                      public juce::KeyListener
{
public:
    KeysToName(juce::Component& dialog, juce::FileBrowserComponent& browser, juce::TextEditor& box)
        : mBrowser(browser), mBox(&box), mPath(ChildOf<juce::ComboBox>(browser)), mName(box.getText())
    {
        ForEachButton(dialog,
                      [this](juce::Button& button)
                      {
                          button.setWantsKeyboardFocus(false);
                          button.addListener(this);
                          mButtons.emplace_back(&button);
                      });
        mBrowser.addListener(this);
        mBrowser.addKeyListener(this);
        if (auto* list = dynamic_cast<juce::Component*>(mBrowser.getDisplayComponent()))
        {
            mList = list;
            list->addMouseListener(this, true);
        }
    }
    ~KeysToName() override
    {
        if (mList != nullptr)
            mList->removeMouseListener(this);
        mBrowser.removeKeyListener(this);
        mBrowser.removeListener(this);
        for (const juce::Component::SafePointer<juce::Button>& button : mButtons)
            if (button != nullptr)
                button->removeListener(this);
    }
    KeysToName(const KeysToName&) = delete;
    KeysToName& operator=(const KeysToName&) = delete;

    void buttonClicked(juce::Button*) override { FocusName(); }
    void browserRootChanged(const juce::File&) override { FocusName(); }
    // A file clicked in the list has put its name in the field by now.
    void mouseUp(const juce::MouseEvent&) override { FocusName(); }
    void selectionChanged() override
    {
        if (!mTyping)
            Remember();
    }
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked(const juce::File&) override {}

    // The keys the browser's parts leave: Tab from the name edits the path,
    // from the path (or the list) goes back to the name, a typed path
    // entered first as Return enters it.
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        const juce::ModifierKeys modifiers = key.getModifiers();
        if (!key.isKeyCode(juce::KeyPress::tabKey) || modifiers.isCtrlDown() || modifiers.isAltDown() ||
            modifiers.isCommandDown())
            return false;
        if (mPath != nullptr && mPath->isShowing() && mBox != nullptr && mBox->hasKeyboardFocus(true))
        {
            mPath->showEditor();
            return true;
        }
        if (mPath != nullptr && mPath->hasKeyboardFocus(true))
            if (auto* label = ChildOf<juce::Label>(*mPath))
                label->hideEditor(/*discardCurrentEditorContents=*/false);
        FocusName();
        return true;
    }

    // What is typed may be a path on its way: the name kept stays the last
    // one the dialog showed.
    template <typename Edit> void WhileTyping(Edit edit)
    {
        mTyping = true;
        edit();
        mTyping = false;
    }
    const juce::String& GetName() const { return mName; }

    void FocusName()
    {
        juce::MessageManager::callAsync(
            [field = mBox]
            {
                // A question the dialog asks (a new folder's name) keeps them.
                if (field == nullptr || !field->isShowing() ||
                    field->isCurrentlyBlockedByAnotherModalComponent())
                    return;
                field->grabKeyboardFocus();
                field->selectAll();
            });
    }

private:
    void Remember()
    {
        const juce::String text = mBox != nullptr ? mBox->getText() : juce::String();
        if (text.isNotEmpty() && !text.containsChar(juce::File::getSeparatorChar()))
            mName = text;
    }

    juce::FileBrowserComponent& mBrowser;
    juce::Component::SafePointer<juce::TextEditor> mBox;
    // The folder's path, typed into its box or chosen from its list.
    juce::Component::SafePointer<juce::ComboBox> mPath;
    juce::Component::SafePointer<juce::Component> mList;
    std::vector<juce::Component::SafePointer<juce::Button>> mButtons;
    juce::String mName;
    bool mTyping = false;
};

// The name of a new folder, asked inside the dialog: a window of its own
// would get no keys from the host's window. The folder is made in the folder
// shown and entered; the keys then go back to the file name.
class EditorFileChooser::NewFolderQuestion : public juce::Component
{
public:
    NewFolderQuestion(juce::FileBrowserComponent& browser, juce::TextEditor& nameBox, KeysToName& keys)
        : mBrowser(browser), mKeys(keys)
    {
        setWantsKeyboardFocus(false);
        mMessage.setJustificationType(juce::Justification::centred);
        mMessage.setColour(juce::Label::textColourId,
                           browser.findColour(juce::FileBrowserComponent::filenameBoxTextColourId));
        addAndMakeVisible(mMessage);
        for (const int id : {static_cast<int>(juce::TextEditor::backgroundColourId),
                             static_cast<int>(juce::TextEditor::textColourId),
                             static_cast<int>(juce::TextEditor::outlineColourId),
                             static_cast<int>(juce::TextEditor::focusedOutlineColourId),
                             static_cast<int>(juce::TextEditor::highlightColourId),
                             static_cast<int>(juce::TextEditor::highlightedTextColourId),
                             static_cast<int>(juce::CaretComponent::caretColourId)})
            mField.setColour(id, nameBox.findColour(id));
        mField.setFont(nameBox.getFont());
        mField.onReturnKey = [this] { Create(); };
        mField.onEscapeKey = [this] { Close(); };
        addAndMakeVisible(mField);
        mCreate.onClick = [this] { Create(); };
        mCancel.onClick = [this] { Close(); };
        for (juce::TextButton* button : {&mCreate, &mCancel})
        {
            button->setWantsKeyboardFocus(false);
            addAndMakeVisible(*button);
        }
    }

    void Ask(juce::Component& dialog)
    {
        mMessage.setText(kAskText, juce::dontSendNotification);
        mField.clear();
        dialog.addAndMakeVisible(this);
        setBounds(dialog.getLocalBounds().withSizeKeepingCentre(std::min(400, dialog.getWidth() - 20), 150));
        toFront(false);
        enterModalState(/*shouldTakeFocus=*/false);
        mField.grabKeyboardFocus();
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(mBrowser.findColour(juce::AlertWindow::backgroundColourId).darker(0.05f));
        g.setColour(mBrowser.findColour(juce::FileBrowserComponent::filenameBoxTextColourId).withAlpha(0.4f));
        g.drawRect(getLocalBounds(), 1);
    }

    void resized() override
    {
        juce::Rectangle<int> area = getLocalBounds().reduced(16, 12);
        mMessage.setBounds(area.removeFromTop(28));
        mField.setBounds(area.removeFromTop(28).reduced(0, 2));
        juce::Rectangle<int> buttons = area.removeFromBottom(28);
        mCancel.changeWidthToFitText(buttons.getHeight());
        mCancel.setBounds(buttons.removeFromRight(mCancel.getWidth()));
        buttons.removeFromRight(12);
        mCreate.changeWidthToFitText(buttons.getHeight());
        mCreate.setBounds(buttons.removeFromRight(mCreate.getWidth()));
    }

private:
    static constexpr const char* kAskText = "Please enter the name for the folder";

    void Create()
    {
        const juce::String name = mField.getText().trim();
        if (name.isEmpty())
            return;
        if (name == "." || name == ".." || name.containsChar(juce::File::getSeparatorChar()))
        {
            mMessage.setText("A folder's name cannot be \".\", \"..\" or hold \"/\".",
                             juce::dontSendNotification);
            return;
        }
        const juce::File folder = mBrowser.getRoot().getChildFile(name);
        if (const juce::Result made = folder.createDirectory(); made.failed())
        {
            mMessage.setText("The folder could not be made: " + made.getErrorMessage(),
                             juce::dontSendNotification);
            return;
        }
        Close();
        mBrowser.setRoot(folder);
    }

    void Close()
    {
        exitModalState(0);
        setVisible(false);
        mKeys.FocusName();
    }

    juce::FileBrowserComponent& mBrowser;
    KeysToName& mKeys;
    juce::Label mMessage;
    juce::TextEditor mField;
    juce::TextButton mCreate{"Create Folder"};
    juce::TextButton mCancel{"Cancel"};
};

juce::String EditorFileChooser::SavedExtension(const juce::String& patterns)
{
    const juce::String pattern = patterns.trim();
    if (!pattern.startsWith("*.") || pattern.length() < 3 || pattern.substring(1).containsAnyOf("*?;, "))
        return {};
    return pattern.substring(1);
}

juce::File EditorFileChooser::ExistingFolder(const juce::File& folder)
{
    for (juce::File candidate = folder; candidate != juce::File();)
    {
        if (candidate.isDirectory())
            return candidate;
        const juce::File parent = candidate.getParentDirectory();
        if (parent == candidate)
            break;
        candidate = parent;
    }
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

EditorFileChooser::EditorFileChooser(juce::Component* openedFrom, const std::string& title,
                                     const juce::File& start, const juce::String& patterns, int flags,
                                     Answer answer)
    : mFilter((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? patterns : juce::String(),
              (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {}),
      mBrowser(flags, StartOf(start), &mFilter, nullptr), mAnswer(std::move(answer)),
      mExtension((flags & juce::FileBrowserComponent::saveMode) != 0 ? SavedExtension(patterns)
                                                                     : juce::String()),
      mAskOverwrite((flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0)
{
    juce::Component* editor = openedFrom != nullptr ? openedFrom->getTopLevelComponent() : nullptr;
    mDialog = std::make_unique<juce::FileChooserDialogBox>(
        juce::String::fromUTF8(title.c_str()), juce::String(), mBrowser,
        (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
        mBrowser.findColour(juce::AlertWindow::backgroundColourId), editor);
    if (editor != nullptr)
        mDialog->centreWithSize(
            std::min(kDialogWidth, std::max(300, editor->getWidth() - 2 * kDialogMargin)),
            std::min(kDialogHeight, std::max(300, editor->getHeight() - 2 * kDialogMargin)));
    else
        mDialog->centreWithDefaultSize(nullptr);

    // A typed path first moves the browser to its folder: a file's path is
    // then answered as its name alone would be, a folder's keeps the name.
    if (juce::TextEditor* box = FileNameBox(mBrowser))
    {
        ShowCaretAndSelection(*box, mBrowser);
        mKeysToName = std::make_unique<KeysToName>(*mDialog, mBrowser, *box);
        mNewFolder = std::make_unique<NewFolderQuestion>(mBrowser, *box, *mKeysToName);
        ForEachButton(*mDialog,
                      [this](juce::Button& button)
                      {
                          if (button.getButtonText() == TRANS("New Folder"))
                              button.onClick = [this]
                              {
                                  if (juce::Component* content = mDialog->getContentComponent())
                                      mNewFolder->Ask(*content);
                              };
                      });
        box->onTextChange = [keys = mKeysToName.get(), given = box->onTextChange]
        {
            if (given)
                keys->WhileTyping(given);
        };
        box->onReturnKey = [box, browser = &mBrowser, keys = mKeysToName.get(), given = box->onReturnKey]
        {
            const juce::String typed = box->getText();
            const bool typedPath = typed.containsChar(juce::File::getSeparatorChar());
            // A folder's name alone is entered as its path is: the toolkit
            // leaves the name in the field then, which names no file to save.
            const juce::File typedFolder = browser->getRoot().getChildFile(typed);
            const bool namesFolder = typed.isNotEmpty() && typedFolder.isDirectory();
            const juce::String kept = keys->GetName();
            if (given)
                given();
            if (namesFolder && browser->getRoot() == typedFolder)
                box->setText(kept, true);
            else if (typedPath && given && box->getText().isNotEmpty() &&
                     !box->getText().containsChar(juce::File::getSeparatorChar()))
                given();
        };
        // The field takes Escape for itself: the dialog's Cancel never hears it.
        box->onEscapeKey = [dialog = juce::Component::SafePointer<juce::Component>(mDialog.get())]
        {
            if (dialog != nullptr && dialog->isCurrentlyModal())
                dialog->exitModalState(0);
        };
    }

    const std::weak_ptr<bool> alive = mAlive;
    mDialog->enterModalState(true,
                             juce::ModalCallbackFunction::create(
                                 [this, alive](int result)
                                 {
                                     if (!alive.expired())
                                         Finish(result);
                                 }),
                             false);
    // Typing at once replaces the proposed name; once the menu that opened
    // the dialog has given the keys back.
    if (juce::TextEditor* box = FileNameBox(mBrowser))
    {
        juce::MessageManager::callAsync(
            [field = juce::Component::SafePointer<juce::TextEditor>(box)]
            {
                if (field == nullptr || !field->isShowing())
                    return;
                field->grabKeyboardFocus();
                field->selectAll();
            });
    }
}

EditorFileChooser::~EditorFileChooser()
{
    mAlive.reset();
    if (mDialog != nullptr)
        mDialog->exitModalState(0);
}

void EditorFileChooser::Finish(int result)
{
    juce::File chosen;
    mChosen.clear();
    if (result != 0)
        for (int i = 0; i < mBrowser.getNumSelectedFiles(); ++i)
            mChosen.add(mBrowser.getSelectedFile(i));
    if (!mChosen.isEmpty())
        chosen = mChosen.getFirst();
    mDialog->setVisible(false);
    // A name without the extension gets it; a file of that name is then one
    // the dialog did not ask about.
    if (chosen != juce::File() && mExtension.isNotEmpty() &&
        !chosen.getFileName().endsWithIgnoreCase(mExtension))
    {
        chosen = chosen.getSiblingFile(chosen.getFileName() + mExtension);
        if (mAskOverwrite && chosen.exists())
        {
            const std::weak_ptr<bool> alive = mAlive;
            juce::AlertWindow::showOkCancelBox(
                juce::MessageBoxIconType::WarningIcon, TRANS("File already exists"),
                TRANS("There's already a file called: FLNM").replace("FLNM", chosen.getFullPathName()) +
                    "\n\n" + TRANS("Are you sure you want to overwrite it?"),
                TRANS("Overwrite"), TRANS("Cancel"), mDialog->getParentComponent(),
                juce::ModalCallbackFunction::create(
                    [this, alive, chosen](int overwrite)
                    {
                        if (alive.expired())
                            return;
                        const Answer answer = mAnswer;
                        if (answer)
                            answer(overwrite != 0 ? chosen : juce::File());
                    }));
            return;
        }
    }
    // The answer may destroy this chooser.
    const Answer answer = mAnswer;
    if (answer)
        answer(chosen);
}

} // namespace Brenvik::JuceBrenvikLib
