/*
 * Turns letter key presses into note parameter changes and ends the notes again. A press runs
 * through HandleKeyPress and the key table to SetNoteParam; the note off comes from a check of
 * which keys are still down, from a focus change or from an octave step, as no key-up event is
 * handled here. These paths share the table's held flags and the octave shift. A note's number is
 * worked out anew on release, so the shift may change only while no key is held.
 */
#include "wrapperlib/src/editor/GUI/ComputerKeyboard.h"

#include <cctype>
#include <exception>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Velocity 100 as the note parameters read it.
constexpr float kComputerKeyboardVelocity = 100.0f / 127.0f;

// Letters must be upper case, as a press is converted before the comparison. The offset is the
// note at shift 0: A plays 48, and over the shifts -3 to 2 the table spans 12 (A) to 86 (L),
// inside the 0 to 127 that SetNoteParam accepts.
constexpr std::array<ComputerKeyboard::KeyMapping, ComputerKeyboard::kKeyCount> kComputerKeyboardKeys = {{
    {'A', 48},
    {'W', 49},
    {'S', 50},
    {'E', 51},
    {'D', 52},
    {'F', 53},
    {'T', 54},
    {'G', 55},
    {'Y', 56},
    {'H', 57},
    {'U', 58},
    {'J', 59},
    {'K', 60},
    {'O', 61},
    {'L', 62},
}};

bool HasPianoBlockingModifier(juce::ModifierKeys modifiers)
{
    return modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() ||
           modifiers.isCommandDown();
}

bool IsPlayableProduct(const BaseController* controller)
{
    if (controller == nullptr)
        return false;
    const int32_t id = controller->GetParameters().GetSlotInstrumentId(0);
    // The id is about to index the category table, so one outside it has to end here.
    if (id < 0 || id >= JuceBrenvikLib::kInstrumentCount)
        return false;
    const int32_t category = JuceBrenvikLib::kInstrumentCategories[static_cast<size_t>(id)];
    return category != 0 && category != JuceBrenvikLib::kEffectsCategory;
}

} // namespace

void SetNoteParam(BaseController* controller, int32_t note, bool on, bool force)
{
    // Note ids are counted up from the first one, so a note outside 0 to 127 could land on some
    // other parameter.
    if (controller == nullptr || note < 0 || note > 127)
        return;
    const std::optional<uint32_t> base =
        controller->GetParameters().GetInternalParamId(InternalParamIds::kKeyboardNote1, 0);
    if (!base)
        return;
    const uint32_t id = *base + static_cast<uint32_t>(note);
    // An unforced off is dropped when the parameter already reads 0; Release forces it, so the off
    // goes out whatever the parameter holds.
    if (!on && !force)
    {
        const ParamValue& value = controller->GetParameters().GetParamInterface(id).GetValue();
        if (value.EqualsFloat(0.0f))
            return;
    }
    controller->BeginEdit(ParamSource::kController, id);
    controller->SetParamValueFromSource(ParamSource::kController, id,
                                        ParamValue(on ? kComputerKeyboardVelocity : 0.0f));
    controller->EndEdit(ParamSource::kController, id);
}

void GlobalMouseHandler::globalFocusChanged(juce::Component* focused)
{
    JuceBrenvikLib::DeclarativeUI::GuardCallback("GlobalMouseHandler::globalFocusChanged",
                                                 [&]
                                                 {
                                                     // Focus moving to nothing, to the view or to
                                                     // anything inside it leaves the notes sounding.
                                                     juce::Component& view = mKeyboard.GetView();
                                                     if (focused != nullptr && focused != &view &&
                                                         !view.isParentOf(focused) && mKeyboard.IsActive())
                                                         mKeyboard.ReleaseAllKeys();
                                                 });
}

ComputerKeyboard::ComputerKeyboard(BaseController* controller, juce::Component& view)
    : mController(controller), mView(view), mKeys(kComputerKeyboardKeys),
      mEnabledByShell(controller != nullptr && controller->GetHostName() == kStandaloneHostName),
      mEnabledByProduct(IsPlayableProduct(controller)),
      mIsKeyDown([](int32_t keyCode) { return juce::KeyPress::isKeyCurrentlyDown(keyCode); })
{
    UpdateTimer();
}

void ComputerKeyboard::FollowFocus()
{
    // A second call must not register again. The same flag tells the destructor whether there is a
    // listener to remove, so it need not create the desktop to find out.
    if (std::exchange(mFollowingFocus, true))
        return;
    juce::Desktop::getInstance().addFocusChangeListener(&mFocusHandler);
}

void ComputerKeyboard::SetEnabledByShell(bool enabled)
{
    mEnabledByShell = enabled;
    UpdateTimer();
}

void ComputerKeyboard::UpdateTimer()
{
    // The poll serves only a piano that can play.
    if (mEnabledByShell && mEnabledByProduct)
    {
        if (!isTimerRunning())
            startTimer(kPollPeriodMs);
    }
    else
        stopTimer();
}

ComputerKeyboard::~ComputerKeyboard()
{
    stopTimer();
    if (mFollowingFocus)
        juce::Desktop::getInstance().removeFocusChangeListener(&mFocusHandler);
}

bool ComputerKeyboard::IsActive(juce::ModifierKeys keyModifiers) const
{
    return mEnabledByShell && mEnabledByProduct && !HasPianoBlockingModifier(keyModifiers) &&
           !HasPianoBlockingModifier(juce::ModifierKeys::currentModifiers);
}

bool ComputerKeyboard::HandleKeyPress(const juce::KeyPress& key)
{
    if (!IsActive(key.getModifiers()))
        return false;
    const int32_t keyCode = key.getKeyCode();
    // Keeps special keys out and stays within the range toupper accepts.
    if (keyCode <= 0 || keyCode > 0x7F)
        return false;
    const int32_t letter = std::toupper(keyCode);
    if (letter == kOctaveUpKey || letter == kOctaveDownKey)
        return StepOctave(letter == kOctaveUpKey ? 1 : -1);
    for (KeyMapping& mapping : mKeys)
    {
        if (mapping.mKey != letter)
            continue;
        // Key repeat lands here: the key is taken, but the note is not struck again.
        if (mapping.mHeld)
            return true;
        // Marked before the note is sent, so if sending throws, the key still counts as held and
        // can get its note off later.
        mapping.mHeld = true;
        mapping.mStartKeyCode = keyCode;
        SetNoteParam(mController, mOctaveShift * 12 + mapping.mNoteOffset, true, false);
        return true;
    }
    return false;
}

bool ComputerKeyboard::StepOctave(int32_t step)
{
    const int32_t next = mOctaveShift + step;
    // At shift 2 the X key asks for 3 and is refused before anything is released, so held notes
    // play on.
    if (next < kLowestOctaveShift || next > kHighestOctaveShift)
        return false;
    // The notes stop at the octave they started in.
    ReleaseAllKeys();
    // Changed only now because Release uses the current shift: A struck at shift 0 is note 48, and
    // with the shift already at 1 the off would go to 60 and leave 48 sounding.
    mOctaveShift = next;
    return true;
}

void ComputerKeyboard::Release(KeyMapping& key)
{
    key.mHeld = false;
    key.mStartKeyCode = -1;
    SetNoteParam(mController, mOctaveShift * 12 + key.mNoteOffset, false, true);
}

void ComputerKeyboard::ReleaseKeysNoLongerDown()
{
    JuceBrenvikLib::DeclarativeUI::GuardCallback("ComputerKeyboard::ReleaseKeysNoLongerDown",
                                                 [this]
                                                 {
                                                     for (KeyMapping& key : mKeys)
                                                     {
                                                         // Asks for the code the press came with: a
                                                         // lower-case a is 97, while the table holds 65.
                                                         if (key.mHeld && !mIsKeyDown(key.mStartKeyCode))
                                                             Release(key);
                                                     }
                                                 });
}

void ComputerKeyboard::ReleaseAllKeys()
{
    JuceBrenvikLib::DeclarativeUI::GuardCallback("ComputerKeyboard::ReleaseAllKeys",
                                                 [this]
                                                 {
                                                     for (KeyMapping& key : mKeys)
                                                     {
                                                         if (key.mHeld)
                                                             Release(key);
                                                     }
                                                 });
}

void ComputerKeyboard::timerCallback()
{
    JuceBrenvikLib::DeclarativeUI::GuardCallback(
        "ComputerKeyboard::timerCallback",
        [this]
        {
            // With no modal component open the tick does nothing.
            if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 && IsActive())
                ReleaseKeysNoLongerDown();
        });
}

} // namespace Brenvik::WrapperLib
