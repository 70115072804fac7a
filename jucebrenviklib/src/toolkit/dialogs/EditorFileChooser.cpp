#include "jucebrenviklib/src/toolkit/dialogs/EditorFileChooser.h"

#include <algorithm>
#include <utility>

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

} // namespace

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
      mBrowser(flags, StartOf(start), &mFilter, nullptr), mAnswer(std::move(answer))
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
    // then answered as its name alone would be.
    if (juce::TextEditor* box = FileNameBox(mBrowser))
    {
        box->onReturnKey = [box, given = box->onReturnKey]
        {
            const bool typedPath = box->getText().containsChar(juce::File::getSeparatorChar());
            if (given)
                given();
            if (typedPath && given && box->getText().isNotEmpty() &&
                !box->getText().containsChar(juce::File::getSeparatorChar()))
                given();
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
    // The answer may destroy this chooser.
    const Answer answer = mAnswer;
    if (answer)
        answer(chosen);
}

} // namespace Brenvik::JuceBrenvikLib
