#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::WrapperLib
{

class BaseController;
class ComputerKeyboard;

// Plays (on) or stops a note through slot 0's keyboard note parameters, as
// one editor gesture. A note off for a note that does not sound is skipped
// unless forced. Message thread.
void SetNoteParam(BaseController* controller, int32_t note, bool on, bool force);

// Hears every keyboard-focus change of the application: a pop-up or another
// window taking the focus away from the editor takes the held notes with it.
class GlobalMouseHandler : public juce::FocusChangeListener
{
public:
    explicit GlobalMouseHandler(ComputerKeyboard& keyboard) : mKeyboard(keyboard) {}
    void globalFocusChanged(juce::Component* focused) override;

private:
    ComputerKeyboard& mKeyboard;
};

// The letter keys as a small piano, for the stand-alone shell: A W S E D F T
// G Y H U J K O L play one octave and a fourth from C, Z and X step the
// octave. Keys are told apart by their key code, the letter's whatever the
// case, since the toolkit gives no layout-independent key code here. Lives
// with the editor view; message thread only.
class ComputerKeyboard : public juce::Timer
{
public:
    struct KeyMapping
    {
        int32_t mKey;
        int32_t mNoteOffset;
        bool mHeld = false;
        // The key code the note started with, -1 while not held.
        int32_t mStartKeyCode = -1;
    };

    static constexpr int kPollPeriodMs = 50;
    static constexpr int32_t kOctaveDownKey = 'Z';
    static constexpr int32_t kOctaveUpKey = 'X';
    static constexpr int32_t kLowestOctaveShift = -3;
    static constexpr int32_t kHighestOctaveShift = 2;
    static constexpr size_t kKeyCount = 15;

    // Whether the key that started a note is still down.
    using KeyDownQuery = std::function<bool(int32_t keyCode)>;

    // view is the editor view whose focus the piano follows once
    // FollowFocus is called.
    ComputerKeyboard(BaseController* controller, juce::Component& view);
    ~ComputerKeyboard() override;
    ComputerKeyboard(const ComputerKeyboard&) = delete;
    ComputerKeyboard& operator=(const ComputerKeyboard&) = delete;

    // In the stand-alone shell, for an instrument, with no modifier held
    // (neither on the key press given nor in the toolkit's current state).
    bool IsActive(juce::ModifierKeys keyModifiers = {}) const;
    // The octave keys and the piano keys; true when the key was taken.
    bool HandleKeyPress(const juce::KeyPress& key);
    // Forced note offs for the held keys that are up again. Both run from
    // toolkit callbacks: what they throw is logged.
    void ReleaseKeysNoLongerDown();
    // Forced note offs for every held key.
    void ReleaseAllKeys();

    // While a modal component takes the key events away from the view.
    void timerCallback() override;

    int32_t GetOctaveShift() const { return mOctaveShift; }
    const std::array<KeyMapping, kKeyCount>& GetKeys() const { return mKeys; }
    juce::Component& GetView() const { return mView; }
    void SetKeyDownQuery(KeyDownQuery query) { mIsKeyDown = std::move(query); }
    void SetEnabledByShell(bool enabled);
    // Hears the application's focus changes from now on. The view calls it
    // once it has its editor: hearing them makes the toolkit's desktop,
    // which a view the host only probes must not (see the view's build).
    void FollowFocus();

private:
    // False at the end of the range: the key goes on to the editor's other
    // commands.
    bool StepOctave(int32_t step);
    // Its timer runs only while the piano can play.
    void UpdateTimer();
    void Release(KeyMapping& key);

    BaseController* mController;
    juce::Component& mView;
    int32_t mOctaveShift = 0;
    std::array<KeyMapping, kKeyCount> mKeys;
    bool mEnabledByShell;
    bool mEnabledByProduct;
    KeyDownQuery mIsKeyDown;
    GlobalMouseHandler mFocusHandler{*this};
    bool mFollowingFocus = false;
};

} // namespace Brenvik::WrapperLib
