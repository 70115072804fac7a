/*
 * Turns the editor's key presses into commands and looks after the notes its computer-keyboard
 * piano holds. keyPressed tries the rules of HandleKeyCommand in order, the first match winning,
 * and offers a key that nothing there took to the host's window. Shortcuts that need the preset
 * browser get it through KeyCommandBrowser, which throws when there is none; keyPressed logs the
 * exception and still takes the key. Key releases and focus changes stop piano notes, so none
 * hangs when the editor no longer hears the keyboard.
 */
#include "wrapperlib/src/editor/GUI/JucedBaseView.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "basictools/files/SystemFolders.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/SoundStore/SoundStore.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/widgets/KeyDigit.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/editor/GUI/X11EventPump.h"
#include "wrapperlib/src/editor/GUI/X11FocusRegain.h"
#include "wrapperlib/src/editor/GUI/X11HostKeys.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::ReadModeFile;
using JuceBrenvikLib::DeclarativeUI::UIBuilder;

constexpr int kKeyCommandMessageMs = 2000;
// Longer transaction names are cut so that the notice fits the status bar.
constexpr size_t kUndoMessageMaxLength = 150;
// The cut applies to the text with its opening quote already in place: 147 characters are that
// quote and 146 of the name, and the dots bring it back to 150. A name of 149 characters still
// fits uncut. The closing quote and the suffix come on top of the limit.
constexpr size_t kUndoMessageCutLength = 147;
constexpr int32_t kEscapeKeyCode = 27;

// Never returns null: a missing manager or browser becomes an exception, so callers can use the
// result unchecked but must run under keyPressed's handlers.
JuceBrenvikLib::PresetBrowserController& KeyCommandBrowser(UIBuilder& builder)
{
    PresetManager* presetManager = builder.GetPresetManager();
    JuceBrenvikLib::PresetBrowserController* browser =
        presetManager != nullptr ? presetManager->GetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    return *browser;
}

// The letter must be given in upper case; 'f' and 'F' then both match 'F'. The range test comes
// first because toupper is defined only for unsigned char values and EOF, while codes of special
// keys can lie far outside.
bool IsKeyLetter(int32_t keyCode, char letter)
{
    return keyCode > 0 && keyCode < 0x80 && std::toupper(keyCode) == letter;
}

std::string UndoKeyMessage(const std::string& transactionName, const char* suffix)
{
    std::string message = "\"" + transactionName;
    if (message.size() > kUndoMessageMaxLength)
    {
        message.resize(kUndoMessageCutLength);
        message += "...";
    }
    return message + "\"" + suffix;
}

} // namespace

bool JucedBaseView::keyPressed(const juce::KeyPress& key)
{
    try
    {
        // The host's window gets a key only when the command rules return false, so returning true
        // from a rule is what keeps the key in the editor.
        return HandleKeyCommand(key) || PassKeyToHostWindow(key);
    }
    catch (const std::exception& error)
    {
        JuceBrenvikLib::DeclarativeUI::LogCallbackException("JucedBaseView::keyPressed", error.what());
    }
    catch (...)
    {
        JuceBrenvikLib::DeclarativeUI::LogCallbackException("JucedBaseView::keyPressed", "unknown exception");
    }
    // The key named a command that could not run; nothing else should take it.
    return true;
}

bool JucedBaseView::HandleKeyCommand(const juce::KeyPress& key)
{
    const int32_t keyCode = key.getKeyCode();
    // A mouse button held during the key press would otherwise set bits in the flags and defeat
    // the exact comparisons below.
    const juce::ModifierKeys modifiers = key.getModifiers().withoutMouseButtons();
    const int flags = modifiers.getRawFlags();
    const bool shift = modifiers.isShiftDown();
    const bool alt = modifiers.isAltDown();
    const bool command = modifiers.isCommandDown();
    const bool commandOrCtrl = command || modifiers.isCtrlDown();
    UIBuilder* builder = BaseView::GetUIBuilder();

    // The flags are compared whole, so adding Shift or Alt makes it another key. The rules below
    // that test single modifiers accept extra ones.
    if (IsKeyLetter(keyCode, 'F') &&
        (flags == juce::ModifierKeys::commandModifier || flags == juce::ModifierKeys::ctrlModifier))
    {
        if (builder != nullptr)
            OpenBrowserSearch(KeyCommandBrowser(*builder));
        return true;
    }
    // Has to stand before the Alt+L rule further down, which does not look at Command and would
    // take this key for the session logs.
    if (IsKeyLetter(keyCode, 'L') && alt && command)
    {
        if (builder != nullptr)
            JuceBrenvikLib::ShowAllPresets(KeyCommandBrowser(*builder));
        return true;
    }
    // Zero means the key is no digit, so 1 to 9 become the entries 0 to 8: Alt+Command+3 selects
    // index 2. With an effect in slot 0 the key is still taken but selects nothing.
    if (const int32_t digit = JuceBrenvikLib::KeyPressDigit(key); digit != 0 && alt && command)
    {
        if (builder != nullptr && mController != nullptr &&
            !JuceBrenvikLib::IsEffectInstrument(mController->GetParameters().GetSlotInstrumentId(0)))
            SelectBrowserEntry(KeyCommandBrowser(*builder), digit - 1);
        return true;
    }
    // The developer's debug window, only where its marker file is.
    if (IsKeyLetter(keyCode, 'D') && shift && builder != nullptr && ReadModeFile("debug"))
    {
        builder->ToggleDebugWindow(commandOrCtrl);
        // The keys stay the editor's, not the window's that just opened.
        grabKeyboardFocus();
        return true;
    }
    if (IsKeyLetter(keyCode, 'L') && alt)
    {
        ActivateSessionLogs();
        return true;
    }
    if (IsKeyLetter(keyCode, 'S') && alt && commandOrCtrl)
    {
        // Shift chooses save as (1) over plain save (0).
        if (builder != nullptr)
            KeyCommandBrowser(*builder).SelectResultIfValid(shift ? 1 : 0);
        return true;
    }
    // Without the developer's mode file the host may act on Shift+R.
    if (IsKeyLetter(keyCode, 'R') && shift)
    {
        // Returning here also skips the undo, piano, zoom and toolkit rules; keyPressed then
        // offers the key to the host.
        if (builder == nullptr || !ReadModeFile("debug"))
            return false;
        RequestRebuild();
        return true;
    }
    const juce::juce_wchar character = key.getTextCharacter();
    // The text character may be missing (0) or be the escape character itself; with any modifier
    // held, the key falls through to the later rules.
    if (flags == 0 && (character == kEscapeKeyCode || character == 0) && keyCode == kEscapeKeyCode)
    {
        if (builder != nullptr)
            JuceBrenvikLib::CloseSoundStore(*builder);
        if (JucedViewComp* root = GetJucedRoot())
            root->mKeyPressedEchap();
        return true;
    }
    if (HandleUndoKeys(keyCode, shift, commandOrCtrl))
        return true;
    if (mComputerKeyboard.HandleKeyPress(key))
        return true;
    if (builder != nullptr)
    {
        const int exactCommand = juce::ModifierKeys::commandModifier;
        const bool plus = keyCode == '+' || keyCode == juce::KeyPress::numberPadAdd;
        const bool minus = keyCode == '-' || keyCode == juce::KeyPress::numberPadSubtract;
        // Shift is accepted with plus because many layouts need it to type that character; minus
        // has to come with Command alone.
        if (plus && (flags == exactCommand || flags == (exactCommand | juce::ModifierKeys::shiftModifier)))
        {
            builder->Resolutions().SelectNextResolution();
            return true;
        }
        if (minus && flags == exactCommand)
        {
            builder->Resolutions().SelectPreviousResolution();
            return true;
        }
    }
    return BaseView::keyPressed(key);
}

bool JucedBaseView::PassKeyToHostWindow(const juce::KeyPress& key) const
{
    // The parent pointer carries the window's number, not an address to read through. The display
    // test comes before the call so that no key is sent over a lost connection.
    return mParentView != nullptr && !X11EventPump::IsDisplayLost() &&
           PassKeyToHost(key, reinterpret_cast<uintptr_t>(mParentView));
}

void JucedBaseView::OpenBrowserSearch(JuceBrenvikLib::PresetBrowserController& browser)
{
    JuceBrenvikLib::OpenBrowserFromToolbar(browser);
    // Back to the list of every preset, where the search bar is.
    JuceBrenvikLib::PressButton(browser.GetBrowserViewButton());
    // A browser component of another type, or none, gives null here, and the search is left out.
    if (auto* view = dynamic_cast<JuceBrenvikLib::PresetBrowser*>(browser.GetBrowserComponent()))
        view->StartSearch();
}

void JucedBaseView::SelectBrowserEntry(JuceBrenvikLib::PresetBrowserController& browser, int32_t index)
{
    JuceBrenvikLib::OpenBrowserFromToolbar(browser);
    browser.SetPresetListMode(JuceBrenvikLib::kListAllPresets, /*clearFilters=*/true);
    if (auto* view = dynamic_cast<JuceBrenvikLib::PresetBrowser*>(browser.GetBrowserComponent()))
        view->SelectEntry(index);
    // Comes last, so that the list is filtered with the entry just selected.
    browser.FilterPresetList({.refilter = true, .revealCurrent = true});
}

bool JucedBaseView::HandleUndoKeys(int32_t keyCode, bool shift, bool commandOrCtrl)
{
    // In a host the host's own undo keys apply.
    if (mController == nullptr || mController->GetHostName() != kStandaloneHostName || !commandOrCtrl)
        return false;
    UndoSystem& undo = mController->GetUndo().GetUndoSystem();
    if (undo.CanUndo() && IsKeyLetter(keyCode, 'Z') && !shift)
    {
        // The name is read before Undo moves the current number. With two transactions done, the
        // message names number 2 and the undo then leaves number 1 current.
        ShowStatusMessage(
            UndoKeyMessage(undo.GetTransactionName(undo.GetCurrentTransactionNumber()), " Undone !"));
        undo.Undo();
        return true;
    }
    if (undo.CanRedo() && (IsKeyLetter(keyCode, 'Y') || (IsKeyLetter(keyCode, 'Z') && shift)))
    {
        // The transaction to redo is the one after the current: at number 1 the message names 2.
        ShowStatusMessage(
            UndoKeyMessage(undo.GetTransactionName(undo.GetCurrentTransactionNumber() + 1), " Redone !"));
        undo.Redo();
        return true;
    }
    return false;
}

bool JucedBaseView::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown && mComputerKeyboard.IsActive())
        mComputerKeyboard.ReleaseKeysNoLongerDown();
    return false;
}

void JucedBaseView::focusLost(FocusChangeType)
{
    // The release of a held key goes to whatever has the focus next, so its note would sound on
    // without this.
    if (mComputerKeyboard.IsActive())
        mComputerKeyboard.ReleaseAllKeys();
    WatchWindow();
}

void JucedBaseView::focusOfChildComponentChanged(FocusChangeType)
{
    if (mComputerKeyboard.IsActive())
        mComputerKeyboard.ReleaseAllKeys();
    // A component took the focus while the toolkit counted the window
    // unfocused, as a window manager's click leaves it.
    if (hasKeyboardFocus(true))
        KeepFocusWhereItArrived(*this);
    WatchWindow();
}

void JucedBaseView::ActivateSessionLogs()
{
    std::string confPath;
    std::string desktop;
    if (GetSystemFolder(kSystemFolderDesktop, desktop))
    {
        // With the error code, exists does not throw; a path that cannot be examined counts as
        // absent and confPath stays empty.
        std::error_code error;
        const std::string candidate = desktop + "/sdk.log.conf";
        if (std::filesystem::exists(candidate, error))
            confPath = candidate;
    }
    const std::string logFile = JuceBrenvikLib::GetInstrumentName(
                                    static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId), true) +
                                "_Log.txt";
    CLog& log = *CLog::GetInstance();
    {
        // The inner block frees the settings mutex before the notice below is logged.
        const std::lock_guard<std::mutex> lock(log.SettingsMutex());
        log.ParseConfFile(confPath, logFile, false, false);
    }
    BRENVIK_LOG("gui", kLogNotice, "Activate Logs for this session");
    ShowStatusMessage("Logs activated on this session.");
}

void JucedBaseView::ShowStatusMessage(const std::string& text)
{
    // Without a builder or status bar the text is dropped silently, and the command that sent it
    // carries on.
    if (UIBuilder* builder = BaseView::GetUIBuilder())
        if (JuceBrenvikLib::IStatusBar* statusBar = builder->GetStatusBar())
            statusBar->ShowTemporaryMessage(text, kKeyCommandMessageMs);
}

} // namespace Brenvik::WrapperLib
