#include <gtest/gtest.h>

#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TypeaheadEditor.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/fixtures/SoundDesignViewRig.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::TypeaheadTest
{
namespace
{

using Brenvik::testing::SoundDesignViewRig;

// The loaded instrument's parameters, by name.
class NamesWrapper : public IPresetParamWrapper
{
public:
    explicit NamesWrapper(std::vector<std::string> parameterNames) : names(std::move(parameterNames)) {}
    std::string GetInstrumentVersion(int32_t /*instrumentId*/) const override { return "1.0.0"; }
    std::vector<uint32_t> GetParameterIds(uint32_t /*child*/, int32_t /*mode*/) const override
    {
        std::vector<uint32_t> ids;
        // The id is simply the index into names, which GetParameterName turns back into the text;
        // at() throws for an id outside the list.
        for (uint32_t id = 0; id < names.size(); ++id)
            ids.push_back(id);
        return ids;
    }
    std::string GetParameterName(uint32_t parameterId, int32_t /*options*/) const override
    {
        return names.at(parameterId);
    }

private:
    std::vector<std::string> names;
};

juce::MouseEvent ClickOn(juce::Component& component)
{
    // The component is passed both as the event's target and as its originator. mouseDown looks at
    // the originator to decide whether the click was outside the field.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, {}, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &component, &component, juce::Time(0), {}, juce::Time(0), 1,
                            false);
}

void Type(TypeaheadEditor& editor, const juce::String& text)
{
    // The text is set silently and the listener method called by hand, so the filter runs exactly
    // once and before Type returns.
    editor.GetTextEditor().setText(text, juce::dontSendNotification);
    editor.textEditorTextChanged(editor.GetTextEditor());
}

// The popup is a window of its own: on a server without a window manager
// Xlib's default handler ends the process over its window type.
struct Display
{
    Display() { WrapperLib::InstallX11ErrorHandler(); }
};

bool PopupGone(TypeaheadEditor& editor)
{
    // After a pick the popup is released by an asynchronous callback, so the message loop has to
    // run before GetPopup can return null.
    return Brenvik::testing::PumpMessagesUntil([&editor]() { return editor.GetPopup() == nullptr; });
}

TEST(TypeaheadEditorTest, BeforeCheckTheFieldOffersOnlyTheHint)
{
    SoundDesignViewRig rig;
    // Created before any popup, so that the error handler is in place when the first window opens.
    const Display display;
    rig.Start();
    // allSameInstrument is left untouched, which sends the clicks below into the hint branch of
    // mouseDown.
    SoundDesignerModeController controller(rig.manager, 51, {});
    TypeaheadEditor editor(&controller);
    editor.setSize(200, 24);
    EXPECT_EQ(editor.GetTextEditor().getTextToShowWhenEmpty(), "Parameters");

    editor.mouseDown(ClickOn(editor));
    // A click on the inner text editor counts as inside the field too. The two clicks leave two
    // hints among the candidates but open nothing.
    editor.mouseDown(ClickOn(editor.GetTextEditor()));
    EXPECT_EQ(editor.GetPopup(), nullptr);
    EXPECT_EQ(controller.GetStatus().text, TypeaheadEditor::kHint);
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Error);

    // One hint per click; clicking one does nothing, Return takes it.
    Type(editor, "PRESS");
    ASSERT_NE(editor.GetPopup(), nullptr);
    // The lowered "press" occurs in both copies of the hint.
    EXPECT_EQ(editor.GetMatches().size(), 2u);
    editor.GetPopup()->listBoxItemClicked(0, ClickOn(*editor.GetPopup()));
    EXPECT_EQ(editor.GetTextEditor().getText(), "PRESS");
    // Row 1 is the second copy of the hint. The popup is hidden by the pick but still exists until
    // the messages are pumped.
    editor.GetPopup()->returnKeyPressed(1);
    EXPECT_EQ(editor.GetTextEditor().getText(), TypeaheadEditor::kHint);
    EXPECT_TRUE(PopupGone(editor));
}

TEST(TypeaheadEditorTest, TypedTextFiltersTheParameterNamesInThePopup)
{
    SoundDesignViewRig rig;
    const Display display;
    rig.Start();
    // The manager takes ownership of the wrapper and answers the editor's name queries from it.
    rig.manager.SetPresetParamWrapper(
        std::make_unique<NamesWrapper>(std::vector<std::string>{"Cutoff", "Filter Cutoff", "Resonance"}));
    SoundDesignerModeController controller(rig.manager, 51, {});
    // Set by hand here, so that the click asks for parameter names without a Check having run.
    controller.allSameInstrument = true;
    juce::Component window;
    window.setBounds(40, 30, 400, 100);
    TypeaheadEditor editor(&controller);
    window.addAndMakeVisible(editor);
    editor.setBounds(10, 20, 200, 24);

    editor.mouseDown(ClickOn(editor));
    EXPECT_EQ(editor.GetCandidates(), (std::vector<std::string>{"Cutoff", "Filter Cutoff", "Resonance"}));
    ASSERT_NE(editor.GetPopup(), nullptr);
    const juce::Point<int> corner = editor.localPointToGlobal(juce::Point<int>(0, 0));
    // The field is 200 wide and 24 high: the popup starts 24 below its corner, is 200 * 2.5 = 500
    // wide and has 3 rows of 22, 66 in all.
    EXPECT_EQ(editor.GetPopup()->getBounds(), juce::Rectangle<int>(corner.x, corner.y + 24, 500, 66));

    Type(editor, "cUt");
    EXPECT_EQ(editor.GetMatches(), (std::vector<std::string>{"Cutoff", "Filter Cutoff"}));
    // Two matches of 22 pixels each: the open popup shrinks with the list.
    EXPECT_EQ(editor.GetPopup()->getHeight(), 44);
    EXPECT_EQ(editor.GetPopup()->entries, editor.GetMatches());

    // Down moves to the list's first row; other keys stay the field's.
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &editor.GetTextEditor()));
    EXPECT_EQ(editor.GetPopup()->listBox.getSelectedRow(), 0);
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('a'), &editor.GetTextEditor()));
    // With a modifier held, Down is left to the text editor.
    EXPECT_FALSE(
        editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
                          &editor.GetTextEditor()));

    // A pick writes the name without filtering again.
    editor.GetPopup()->listBoxItemClicked(1, ClickOn(*editor.GetPopup()));
    EXPECT_EQ(editor.GetTextEditor().getText(), "Filter Cutoff");
    // Filtering by the picked "Filter Cutoff" would have left a single match; two show that the
    // filter did not run.
    EXPECT_EQ(editor.GetMatches().size(), 2u);
    EXPECT_TRUE(PopupGone(editor));

    // No match closes the popup; a click elsewhere too.
    Type(editor, "");
    // Empty text matches all three names, and a new popup is built because the picked one has been
    // released.
    ASSERT_NE(editor.GetPopup(), nullptr);
    Type(editor, "xyz");
    // This close happens inside ShowMenu itself, so no messages need pumping.
    EXPECT_EQ(editor.GetPopup(), nullptr);
    Type(editor, "");
    ASSERT_NE(editor.GetPopup(), nullptr);
    // The window is the editor's parent, not its child, so the click counts as outside.
    editor.mouseDown(ClickOn(window));
    EXPECT_EQ(editor.GetPopup(), nullptr);
    // The stopped timer shows that the click went through ClosePopup, which does more than release
    // the window.
    EXPECT_FALSE(editor.isTimerRunning());

    // At most 15 rows show.
    std::vector<std::string> many;
    for (int k = 0; k < 20; ++k)
        many.push_back("Param " + std::to_string(k));
    rig.manager.SetPresetParamWrapper(std::make_unique<NamesWrapper>(many));
    // The click replaces the old candidates with the new wrapper's names, and the empty field lets
    // all 20 through.
    editor.mouseDown(ClickOn(editor));
    ASSERT_NE(editor.GetPopup(), nullptr);
    EXPECT_EQ(editor.GetMatches().size(), 20u);
    // GetMatches keeps all 20, but the height is limited to 15 rows of 22 pixels; the list scrolls
    // to the others.
    EXPECT_EQ(editor.GetPopup()->getHeight(), 330);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::TypeaheadTest
