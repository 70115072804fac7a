#include "jucebrenviklib/src/toolkit/graphics/FocusedCaret.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

const FocusedCaret* CaretOf(const juce::Component& component)
{
    for (const juce::Component* child : component.getChildren())
    {
        if (const auto* caret = dynamic_cast<const FocusedCaret*>(child))
            return caret;
        if (const FocusedCaret* caret = CaretOf(*child))
            return caret;
    }
    return nullptr;
}

// Text boxes laid out and never focused keep no blink timer; the focus
// starts the one of the box that takes it and stops the one of the box that
// loses it, and text set meanwhile does not start it again.
TEST(FocusedCaretTest, OnlyTheFocusedTextBoxBlinks)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keyboard focus needs a window on an X display";
    WrapperLib::InstallX11ErrorHandler();
    juce::ScopedJuceInitialiser_GUI toolkit;
    // The look fills the font registry, which goes with the plug-in's
    // process-wide look; none runs here, so it goes before the toolkit.
    const struct FontsGo
    {
        ~FontsGo() { AFont::DestroyInstance(); }
    } fontsGo;
    BaseLookAndFeel look("");
    juce::Component window;
    window.setLookAndFeel(&look);
    window.setBounds(0, 0, 200, 60);
    juce::TextEditor first;
    juce::TextEditor second;
    first.setBounds(0, 0, 200, 30);
    second.setBounds(0, 30, 200, 30);
    window.addAndMakeVisible(first);
    window.addAndMakeVisible(second);
    window.addToDesktop(0);
    window.setVisible(true);

    const FocusedCaret* firstCaret = CaretOf(first);
    const FocusedCaret* secondCaret = CaretOf(second);
    ASSERT_NE(firstCaret, nullptr);
    ASSERT_NE(secondCaret, nullptr);
    EXPECT_FALSE(firstCaret->IsBlinking());
    EXPECT_FALSE(secondCaret->IsBlinking());

    first.grabKeyboardFocus();
    ASSERT_TRUE(first.hasKeyboardFocus(false));
    EXPECT_TRUE(firstCaret->IsBlinking());
    EXPECT_TRUE(firstCaret->isVisible());
    EXPECT_FALSE(secondCaret->IsBlinking());

    second.grabKeyboardFocus();
    ASSERT_TRUE(second.hasKeyboardFocus(false));
    EXPECT_FALSE(firstCaret->IsBlinking());
    EXPECT_FALSE(firstCaret->isVisible());
    EXPECT_TRUE(secondCaret->IsBlinking());
    first.setText("set while another box has the focus");
    EXPECT_FALSE(firstCaret->IsBlinking());

    window.removeFromDesktop();
    window.setLookAndFeel(nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
