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

juce::TextEditor* FileNameBox(juce::FileBrowserComponent& browser)
{
    for (juce::Component* child : browser.getChildren())
    {
        if (auto* box = dynamic_cast<juce::TextEditor*>(child))
            return box;
    }
    return nullptr;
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

} // namespace

// Sends the keys back to the file name after a click on a button or a move
// to another folder: a button that kept them would take Return for itself
// (the up button going up once more, then the dialog's own Return saving
// there). Remembers the last name shown, which a typed folder keeps.
class EditorFileChooser::KeysToName : public juce::Button::Listener, public juce::FileBrowserListener
{
public:
    KeysToName(juce::Component& dialog, juce::FileBrowserComponent& browser, juce::TextEditor& box)
        : mBrowser(browser), mBox(&box), mName(box.getText())
    {
        ForEachButton(dialog,
                      [this](juce::Button& button)
                      {
                          button.setWantsKeyboardFocus(false);
                          button.addListener(this);
                          mButtons.emplace_back(&button);
                      });
        mBrowser.addListener(this);
    }
    ~KeysToName() override
    {
        mBrowser.removeListener(this);
        for (const juce::Component::SafePointer<juce::Button>& button : mButtons)
            if (button != nullptr)
                button->removeListener(this);
    }
    KeysToName(const KeysToName&) = delete;
    KeysToName& operator=(const KeysToName&) = delete;

    void buttonClicked(juce::Button*) override { FocusName(); }
    void browserRootChanged(const juce::File&) override { FocusName(); }
    void selectionChanged() override { Remember(); }
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked(const juce::File&) override {}

    // The name shown, when it is a name and not a path being typed.
    void Remember()
    {
        const juce::String text = mBox != nullptr ? mBox->getText() : juce::String();
        if (text.isNotEmpty() && !text.containsChar(juce::File::getSeparatorChar()))
            mName = text;
    }
    const juce::String& GetName() const { return mName; }

private:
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

    juce::FileBrowserComponent& mBrowser;
    juce::Component::SafePointer<juce::TextEditor> mBox;
    std::vector<juce::Component::SafePointer<juce::Button>> mButtons;
    juce::String mName;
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
        mKeysToName = std::make_unique<KeysToName>(*mDialog, mBrowser, *box);
        box->onTextChange = [keys = mKeysToName.get(), given = box->onTextChange]
        {
            keys->Remember();
            if (given)
                given();
        };
        box->onReturnKey = [box, keys = mKeysToName.get(), given = box->onReturnKey]
        {
            const bool typedPath = box->getText().containsChar(juce::File::getSeparatorChar());
            const juce::String kept = keys->GetName();
            if (given)
                given();
            if (typedPath && box->getText().isEmpty() && kept.isNotEmpty())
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
    if (result != 0 && mBrowser.getNumSelectedFiles() > 0)
        chosen = mBrowser.getSelectedFile(0);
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
