#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/editor/GUI/JucedBaseView.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/X11HostKeys.h"
#include "wrapperlib/src/editor/GUI/fixtures/EditorProduct.h"

namespace Brenvik::WrapperLib
{
namespace
{

const juce::ModifierKeys kKeysNoModifier;
const juce::ModifierKeys kKeysCommand(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kKeysShift(juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kKeysCommandShift(juce::ModifierKeys::commandModifier |
                                           juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kKeysAltCommand(juce::ModifierKeys::altModifier |
                                         juce::ModifierKeys::commandModifier);

// A browser that records what the shortcuts ask of it. The product's views
// (the buttons, the search bar, the types) are driven by the editor's tests
// in the test host.
class RecordingBrowser : public JuceBrenvikLib::PresetBrowserController
{
public:
    explicit RecordingBrowser(PresetManager* manager) : PresetBrowserController("", manager, {})
    {
        Toolbar().SetSave([this](JuceBrenvikLib::PresetSaveRequest request)
                          { calls.push_back(request.saveAs ? "save as" : "save"); });
    }
    void SetPresetListMode(int32_t mode, bool clearFilters) override
    {
        calls.push_back("mode " + std::to_string(mode));
        PresetBrowserController::SetPresetListMode(mode, clearFilters);
    }
    void ClearFilters(bool refilter, bool soundBanks) override
    {
        calls.push_back("clear");
        PresetBrowserController::ClearFilters(refilter, soundBanks);
    }
    std::vector<std::string> calls;
};

TEST(JucedBaseViewKeysTest, PianoKeysPlayTheEngineInTheStandaloneShell)
{
    fixture::EditorProduct product(kStandaloneHostName);
    fixture::SizeEditorView(product.view);
    product.Press("a");
    EXPECT_EQ(product.RenderNotes(), "90:48");
    // Held: a repeat of the key starts nothing.
    EXPECT_TRUE(product.Press('a', kKeysNoModifier, 'a'));
    MessageThread::CallSync([&] { EXPECT_FALSE(product.View().keyStateChanged(false)); });
    EXPECT_EQ(product.RenderNotes(), "90:48 80:48");

    // Two octaves up is the top: a third X is not the piano's.
    product.Press("xx");
    EXPECT_FALSE(product.Press('x', kKeysNoModifier, 'x'));
    EXPECT_EQ(product.Keyboard().GetOctaveShift(), 2);
    product.Press("a");
    // A modifier leaves the key to the other commands.
    EXPECT_FALSE(product.Press('w', kKeysShift, 'W'));
    MessageThread::CallSync(
        [&]
        {
            product.View().focusLost(juce::Component::focusChangedDirectly);
            product.View().focusLost(juce::Component::focusChangedDirectly);
        });
    EXPECT_EQ(product.RenderNotes(), "90:48 80:48 90:72 80:72");
}

TEST(JucedBaseViewKeysTest, InAHostThePianoAndUndoKeysAreTheHosts)
{
    fixture::EditorProduct product("");
    fixture::SizeEditorView(product.view);
    product.controller->GetUndo().GetUndoSystem().AddLambdaChange([] { return true; }, [] { return true; },
                                                                  "change");
    ASSERT_TRUE(product.controller->GetUndo().GetUndoSystem().CanUndo());
    for (int key : {'a', 'w', 'z', 'x'})
        EXPECT_FALSE(product.Press(key, kKeysNoModifier, static_cast<juce::juce_wchar>(key))) << char(key);
    EXPECT_FALSE(product.Press('z', kKeysCommand));
    EXPECT_EQ(product.controller->GetUndo().GetUndoSystem().GetCurrentTransactionNumber(), 1);
    EXPECT_EQ(product.RenderNotes(), "");
}

TEST(JucedBaseViewKeysTest, UndoAndRedoShowTheTransactionNameCutToTheStatusBar)
{
    fixture::EditorProduct product(kStandaloneHostName);
    fixture::SizeEditorView(product.view);
    UndoSystem& undo = product.controller->GetUndo().GetUndoSystem();
    const std::string longName(200, 'n');
    const std::string fitting(149, 'f');
    for (const std::string& name : {fitting, longName})
    {
        undo.BeginTransaction(name, true);
        undo.AddLambdaChange([] { return true; }, [] { return true; }, "change");
        undo.EndTransaction(false);
    }
    ASSERT_EQ(undo.GetNumberOfTransactions(), 2);
    std::unique_ptr<JuceBrenvikLib::StatusBar> statusBar;
    MessageThread::CallSync(
        [&]
        {
            statusBar = std::make_unique<JuceBrenvikLib::StatusBar>("status");
            product.controller->Editor().GetUIBuilder(0)->SetStatusBar(statusBar.get());
        });

    struct Case
    {
        int keyCode;
        juce::ModifierKeys modifiers;
        std::string message;
        int32_t transaction;
    };
    const Case cases[] = {
        {'z', kKeysCommand, "\"" + longName.substr(0, 146) + "...\" Undone !", 1},
        {'z', kKeysCommand, "\"" + fitting + "\" Undone !", 0},
        {'Z', kKeysCommandShift, "\"" + fitting + "\" Redone !", 1},
        {'y', kKeysCommand, "\"" + longName.substr(0, 146) + "...\" Redone !", 2},
    };
    for (const Case& test : cases)
    {
        EXPECT_TRUE(product.Press(test.keyCode, test.modifiers));
        fixture::Flush();
        MessageThread::CallSync([&] { EXPECT_EQ(statusBar->GetStatusText(), test.message); });
        EXPECT_EQ(undo.GetCurrentTransactionNumber(), test.transaction);
    }
    // Nothing left to redo: the key is not taken.
    EXPECT_FALSE(product.Press('y', kKeysCommand));
    MessageThread::CallSync(
        [&]
        {
            product.controller->Editor().GetUIBuilder(0)->SetStatusBar(nullptr);
            statusBar.reset();
        });
}

TEST(JucedBaseViewKeysTest, BrowserShortcutsEscapeAndZoom)
{
    fixture::EditorProduct product("");
    fixture::SizeEditorView(product.view);
    ::Brenvik::testing::LogCapture capture({"gui"});
    // Without a browser the shortcut is taken and its error logged.
    product.controller->GetPresetManager()->SetBrowserController(nullptr);
    EXPECT_TRUE(product.Press('f', kKeysCommand));
    EXPECT_EQ(capture.Matching(BaseController::kNoBrowser).size(), 1u);

    auto browser = std::make_unique<RecordingBrowser>(product.controller->GetPresetManager());
    RecordingBrowser& calls = *browser;
    product.controller->GetPresetManager()->SetBrowserController(std::move(browser));
    int escapes = 0;
    MessageThread::CallSync(
        [&]
        { product.controller->Editor().GetViewComponent()->mKeyPressedEchap.connect([&] { ++escapes; }); });

    struct Case
    {
        int keyCode;
        juce::ModifierKeys modifiers;
        juce::juce_wchar character;
        bool consumed;
    };
    const Case cases[] = {
        {'F', kKeysCommand, 0, true},
        {'l', kKeysAltCommand, 0, true},
        {'3', kKeysAltCommand, 0, true},
        {juce::KeyPress::numberPad0 + 9, kKeysAltCommand, 0, true},
        {'s',
         juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier |
                            juce::ModifierKeys::shiftModifier),
         0, true},
        {'s', juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier), 0,
         true},
        // Escape only without modifiers.
        {juce::KeyPress::escapeKey, kKeysNoModifier, 27, true},
        {juce::KeyPress::escapeKey, kKeysShift, 27, false},
        // Zoom: Cmd and '+' with or without Shift, Cmd and '-' alone.
        {'+', kKeysCommand, 0, true},
        {'+', kKeysCommandShift, 0, true},
        {'-', kKeysCommand, 0, true},
        {'-', kKeysCommandShift, 0, false},
        // Developer keys without the mode file are left to the host.
        {'R', kKeysShift, 'R', false},
        {'D', kKeysShift, 'D', false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(product.Press(test.keyCode, test.modifiers, test.character), test.consumed)
            << test.keyCode << " " << test.modifiers.getRawFlags();
    // Ctrl+F presses and fills views this editor does not have; the others
    // reach the browser: every preset, two quick entries, save as and save.
    EXPECT_EQ(calls.calls,
              (std::vector<std::string>{"mode 0", "clear", "mode 0", "mode 0", "save as", "save"}));
    EXPECT_EQ(escapes, 1);
}

} // namespace
} // namespace Brenvik::WrapperLib

namespace Brenvik::WrapperLib
{
namespace
{

// With the debug marker Shift+D opens the debug window beside the editor,
// which keeps the keyboard focus, and closes it again; Shift+Ctrl+D opens the
// widget editor with it.
TEST(JucedBaseViewKeysTest, ShiftDTogglesTheDebugWindowWhereTheMarkerIs)
{
    fixture::EditorProduct product("");
    fixture::SizeEditorView(product.view);
    const std::string marker = Resources::GetInstance()->GetProgramDataFolder() + "/Brenvik/debugmode.txt";
    std::filesystem::create_directories(std::filesystem::path(marker).parent_path());
    std::ofstream(marker) << "on";
    JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    // In a window of its own, as a host shows it, with the focus elsewhere.
    MessageThread::CallSync(
        [&]
        {
            product.View().addToDesktop(0);
            product.View().setVisible(true);
            juce::Component::unfocusAllComponents();
        });
    EXPECT_TRUE(product.Press('D', kKeysShift, 'D'));
    bool open = false;
    bool focused = false;
    MessageThread::CallSync(
        [&]
        {
            open = builder->GetDebugWindow() != nullptr;
            focused = product.View().hasKeyboardFocus(true);
        });
    EXPECT_TRUE(open);
    // The editor keeps the keys.
    EXPECT_TRUE(focused);

    // A rebuild of the editor brings the window back where it stood.
    MessageThread::CallSync(
        [&]
        {
            builder->GetDebugWindow()->setBounds(150, 120, 500, 680);
            product.controller->Editor().LoadGui(false);
            builder = product.controller->Editor().GetUIBuilder(0);
            ASSERT_NE(builder->GetDebugWindow(), nullptr);
            EXPECT_EQ(builder->GetDebugWindow()->getBounds().getPosition(), juce::Point<int>(150, 120));
        });
    // Alt held as well is still Shift+D.
    EXPECT_TRUE(product.Press(
        'D', juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier), 'D'));
    MessageThread::CallSync(
        [&]
        {
            open = builder->GetDebugWindow() != nullptr;
            product.View().removeFromDesktop();
        });
    EXPECT_FALSE(open);
    std::filesystem::remove(marker);
}

// The X symbols a key passed to the host is sent as: XK_s, XK_Return,
// XK_Left, XK_F5, XK_KP_Add, XK_8, a Unicode character's; a media key has
// none.
TEST(HostKeySymbolTest, EveryKindOfKeyCodeHasItsXSymbol)
{
    const struct
    {
        juce::KeyPress key;
        unsigned long symbol;
    } cases[] = {
        {juce::KeyPress('S', juce::ModifierKeys::ctrlModifier, 0), 0x73},
        {juce::KeyPress('s'), 0x73},
        {juce::KeyPress('!', juce::ModifierKeys::shiftModifier, '!'), 0x21},
        {juce::KeyPress(juce::KeyPress::spaceKey), 0x20},
        {juce::KeyPress(juce::KeyPress::returnKey), 0xFF0D},
        {juce::KeyPress(juce::KeyPress::escapeKey), 0xFF1B},
        {juce::KeyPress(juce::KeyPress::backspaceKey), 0xFF08},
        {juce::KeyPress(juce::KeyPress::tabKey), 0xFF09},
        {juce::KeyPress(juce::KeyPress::deleteKey), 0xFFFF},
        {juce::KeyPress(juce::KeyPress::leftKey), 0xFF51},
        {juce::KeyPress(juce::KeyPress::F5Key), 0xFFC2},
        {juce::KeyPress(juce::KeyPress::numberPadAdd), 0xFFAB},
        // Ctrl+8 as X gives it: the delete character.
        {juce::KeyPress(0x7F, juce::ModifierKeys::ctrlModifier, 0x7F), 0x38},
        {juce::KeyPress(0x20AC), 0x010020AC},
        {juce::KeyPress(juce::KeyPress::playKey), 0},
        {juce::KeyPress(), 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(HostKeySymbol(row.key), row.symbol) << row.key.getTextDescription();
}

} // namespace
} // namespace Brenvik::WrapperLib
