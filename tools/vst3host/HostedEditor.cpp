#include "HostedEditor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include <juce_gui_extra/juce_gui_extra.h>

#include "basictools/CException.h"

namespace Brenvik::vst3host
{

void HostedEditor::Window::childBoundsChanged(juce::Component* child)
{
    if (child != nullptr)
        setSize(child->getWidth(), child->getHeight());
}

void HostedEditor::Window::userTriedToCloseWindow()
{
    // The owner closes the editor; here the wish is only passed on.
    const char closed = 1;
    [[maybe_unused]] const ssize_t written = write(mClosedDescriptor, &closed, 1);
}

HostedEditor::HostedEditor(juce::AudioProcessor& processor)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        BRENVIK_THROW("no X display for the editor (DISPLAY is unset): run the host under xvfb-run");
    if (!processor.hasEditor())
        BRENVIK_THROW("the plug-in has no editor");
    mEditor.reset(processor.createEditorIfNeeded());
    if (mEditor == nullptr)
        BRENVIK_THROW("the plug-in did not create its editor");
    // The pointer starts at the screen's centre, over the editor: a widget
    // that lights up under it would make snapshots depend on timing.
    if (const juce::Displays::Display* screen =
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition(screen->totalArea.getBottomRight() - juce::Point<int>(1, 1));
    if (pipe2(mClosed, O_CLOEXEC | O_NONBLOCK) != 0)
        BRENVIK_THROW("no pipe for the editor's window");
    mWindow = std::make_unique<Window>(mClosed[1]);
    mWindow->setName(processor.getName() + " - morv-vst3host");
    mWindow->setSize(mEditor->getWidth(), mEditor->getHeight());
    mWindow->addChildComponent(mEditor.get());
    mWindow->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar |
                          juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
    if (mWindow->getPeer() == nullptr)
    {
        mWindow->removeChildComponent(mEditor.get());
        mEditor.reset();
        for (int& end : mClosed)
            close(std::exchange(end, -1));
        BRENVIK_THROW("cannot open a window on the X display " + std::string(display));
    }
    // Showing the window is what makes the hosted editor attach the view.
    mEditor->setVisible(true);
    mWindow->setVisible(true);
}

HostedEditor::~HostedEditor()
{
    // The editor detaches the plug-in's view (removed, setFrame(null)) and
    // releases it before its window goes.
    if (mWindow != nullptr && mEditor != nullptr)
        mWindow->removeChildComponent(mEditor.get());
    mEditor.reset();
    mWindow.reset();
    for (int& end : mClosed)
        if (end >= 0)
            close(std::exchange(end, -1));
}

void HostedEditor::LetEmbeddedWindowsGo()
{
    if (mEditor == nullptr)
        return;
    for (juce::Component* child : mEditor->getChildren())
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*>(child))
            embedding->removeClient();
}

juce::Rectangle<int> HostedEditor::Bounds() const
{
    return mEditor->getBounds();
}

void HostedEditor::Resize(int width, int height)
{
    mEditor->setSize(width, height);
}

unsigned long HostedEditor::NativeWindow() const
{
    const juce::ComponentPeer* peer = mWindow != nullptr ? mWindow->getPeer() : nullptr;
    return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
}

} // namespace Brenvik::vst3host
