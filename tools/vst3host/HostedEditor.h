#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

namespace Brenvik::vst3host
{

// The plug-in's editor in a window of the host's own, as a host shows it:
// JUCE's hosted VST 3 editor embeds the plug-in's view (IPlugView on an X11
// window) and sizes itself as the view asks. Message thread only.
class HostedEditor
{
public:
    // Throws CException when the plug-in has no editor or there is no
    // display to show it on.
    explicit HostedEditor(juce::AudioProcessor& processor);
    ~HostedEditor();
    HostedEditor(const HostedEditor&) = delete;
    HostedEditor& operator=(const HostedEditor&) = delete;

    // The editor's area in the host's window.
    juce::Rectangle<int> Bounds() const;
    // What a user dragging the window's corner does; the editor may refuse
    // and keep its own size.
    void Resize(int width, int height);
    // Message thread, a message before the editor goes: the plug-in's
    // windows leave their embedding. Stock JUCE's embedding posts a call
    // holding a raw pointer to itself on each ConfigureNotify of the
    // plug-in's window; once let go it posts none, and the calls already
    // queued run before a later message deletes it.
    void LetEmbeddedWindowsGo();
    // The X11 window of the host's window, 0 without one.
    unsigned long NativeWindow() const;
    // Readable once the user asked to close the window (its close button or
    // the window manager); any thread may wait on it.
    int ClosedDescriptor() const { return mClosed[0]; }

private:
    // The host's top-level window: it follows the editor's size.
    class Window : public juce::Component
    {
    public:
        explicit Window(int closedDescriptor) : mClosedDescriptor(closedDescriptor) { setOpaque(true); }
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
        void childBoundsChanged(juce::Component* child) override;
        void userTriedToCloseWindow() override;

    private:
        int mClosedDescriptor;
    };

    int mClosed[2] = {-1, -1};

    std::unique_ptr<Window> mWindow;
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
};

} // namespace Brenvik::vst3host
