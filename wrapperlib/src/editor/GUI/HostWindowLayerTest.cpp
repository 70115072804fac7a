/*
 * Moves one editor into a host window, out, in and out again, and checks that its text box rests
 * once the editor is out and wakes when it is back. A plain desktop component plays the host, and
 * its native handle is the parent given to the attach call. All of this runs in a single call on
 * the message thread, and the test skips itself where DISPLAY is empty.
 */
#include "wrapperlib/src/editor/GUI/HostWindowLayer.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::WrapperLib
{
namespace
{

// An editor's content with one text box in it.
struct HostedTextBoxEditor : public juce::Component
{
    HostedTextBoxEditor()
    {
        setSize(200, 60);
        box.setBounds(10, 10, 120, 24);
        addAndMakeVisible(box);
    }
    JuceBrenvikLib::TextBox box{"name", JuceBrenvikLib::STextBoxAttribute{}};
};

TEST(HostWindowLayerTest, TextBoxesRestWhileTheEditorIsOutOfTheHostsWindow)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "the host's window needs an X display";
    InstallX11ErrorHandler();
    const MessageThread::ScopedUser messageThread;
    MessageThread::CallSync(
        [&]
        {
            juce::Component hostWindow;
            hostWindow.setSize(300, 100);
            hostWindow.addToDesktop(0);
            // A failed assertion leaves only the lambda, which is enough: the next line needs the
            // peer.
            ASSERT_NE(hostWindow.getPeer(), nullptr);
            void* const parent = hostWindow.getPeer()->getNativeHandle();
            HostedTextBoxEditor editor;
            editor.box.SetTextBoxText("Lead");

            AttachComponentToHostView(editor, parent);
            EXPECT_FALSE(editor.box.IsResting());
            DetachComponentFromHostView(editor);
            EXPECT_TRUE(editor.box.IsResting()) << "a closed editor leaves the toolkit no editor to poll for";

            // Text set while the box rests has to show once the editor is back.
            editor.box.SetTextBoxText("Bass");
            AttachComponentToHostView(editor, parent);
            EXPECT_FALSE(editor.box.IsResting());
            EXPECT_EQ(editor.box.GetEditor().getText(), "Bass");
            EXPECT_TRUE(editor.box.GetEditor().isShowing());
            DetachComponentFromHostView(editor);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
