/*
 * Turns a hardware keyboard's encoder moves and button presses into preset browsing, loading,
 * likes and part edits, then reports the outcome on the hardware display, as an announcement, or
 * both. Browse and validate handlers get the browser ready before acting on it, and act before
 * updating the display. A press on a validate control only starts the long-press timer; the
 * short-press work waits for the release. If the timer fires first and likes the preset,
 * mHardwarePresetLoaded tells the preset control's release to load nothing. Part edits bypass the
 * browser and step internal parameters of slot 0.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareControls.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

using JuceBrenvikLib::PresetBrowserController;

// Per-slot internal parameters of the hardware's part edits.
enum : int32_t
{
    // These are the numbers GetInternalParamId takes. The light guide code finds its own by
    // position in InternalParamIds::GetInternalNames(), but here they are fixed, so an entry
    // inserted earlier in that list would make them point at other parameters.
    kPart1LowNote = 29,
    kPart1HighNote = 30,
    kPart1MidiChannel = 31,
    kPart1Transpose = 32,
    kPart1Octave = 33,
    kPart2LowNote = 34,
    kPart2HighNote = 35,
    kPart2MidiChannel = 36,
    kPart2Transpose = 37,
    kPart2Octave = 38,
    kOtherPageParam = 69,
};

constexpr int32_t kLongPressMs = 1000;
constexpr const char* kBrowsingPresetsPrefix = "Browsing presets, ";

// Throws instead of returning null. A caller that must stay quiet without a browser has to test
// GetBrowserController() itself, as EmitPresetBrowserViewSignal does.
PresetBrowserController& RequireBrowser(PresetManager& presets)
{
    if (presets.GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *presets.GetBrowserController();
}

// The browser, its first load done; nullptr without a preset manager.
PresetBrowserController* ReadyBrowser(PresetManager* presets)
{
    if (presets == nullptr)
        return nullptr;
    // Only a missing manager gives the quiet nullptr; a manager without a browser throws here.
    PresetBrowserController& browser = RequireBrowser(*presets);
    browser.CompleteInitialization();
    return &browser;
}

// Either part is enough: {0, 0.25f} is a movement although it holds no whole tick, while {0, 0.0f}
// is not.
bool IsMovement(HardwareEncoderStep amount)
{
    // -0.0 compares equal to 0.0.
    return amount.mTicks != 0 || amount.mFraction != 0.0f;
}

JuceBrenvikLib::BrowseDelta ToDelta(HardwareEncoderStep amount)
{
    return {amount.mTicks, amount.mFraction};
}

// A press starts the long-press timer and a release stops it; true for a
// press, whose work waits for the timer or the release.
bool TimeLongPress(ControllerMessages& messages, bool pressed)
{
    // Without a listener no timer runs, but the result stays the same, so a release still does its
    // short-press work.
    if (messages.GetListener() != nullptr)
    {
        if (pressed)
            messages.GetListener()->startTimer(ControllerMessages::kHardwarePresetTimer, kLongPressMs);
        else
            messages.GetListener()->stopTimer(ControllerMessages::kHardwarePresetTimer);
    }
    return pressed;
}

void ShowFilterInfo(OutputHWManager* output, const PresetBrowserController::BrowsingInfo& info)
{
    if (output != nullptr)
        output->ShowFilterInfo(ToBrowserItemText(info));
}

const std::vector<std::string>& ValueTexts(const ParamDescriptor& descriptor)
{
    // The function returns a reference, so a descriptor without an item list needs an empty vector
    // that outlives the call.
    static const std::vector<std::string> kNone;
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames : kNone;
}

// The item a normalised value falls on; 0 for an empty list.
int32_t ItemIndex(float value, size_t count)
{
    // NaN must be caught here: std::clamp would pass it through, and converting it to an integer
    // is undefined.
    if (count == 0 || !std::isfinite(value))
        return 0;
    // Clamping before the cast keeps huge values within int32_t. With 5 items, 0.5 gives 2.5 and
    // so item 2; 1.0 gives 5, which the second clamp brings back to the last item, 4.
    const float scaled = std::clamp(value * static_cast<float>(count), -1.0f, static_cast<float>(count));
    return std::clamp(static_cast<int32_t>(scaled), 0, static_cast<int32_t>(count) - 1);
}

} // namespace

// Only one route is taken: an installed announcer replaces the accessibility announcement rather
// than adding to it.
void HardwareControls::AnnounceHardwareBrowsing(const std::string& text)
{
    if (mAnnouncer)
        mAnnouncer(text);
    else
        ControllerAccessibility::PostAccessibilityAnnouncement(text);
}

// An empty function brings back the accessibility announcement.
void HardwareControls::SetAnnouncer(std::function<void(const std::string&)> announcer)
{
    mAnnouncer = std::move(announcer);
}

// The sink, when set, takes the text in place of the editor. With neither a sink nor an editor the
// text is dropped.
void HardwareControls::ShowHardwareMessageInEditor(const std::string& text)
{
    if (mEditorMessageSink)
        mEditorMessageSink(text);
    else if (mController.GetEditorLink().GetEditor() != nullptr)
        mController.GetEditorLink().GetEditor()->ShowStatusMessage(text);
}

void HardwareControls::SetEditorMessageSink(std::function<void(const std::string&)> sink)
{
    mEditorMessageSink = std::move(sink);
}

// With fromTimer false this acts as a release of the validate control:
// LoadHardwareBrowsedPreset(false) stops the timer, then loads unless a long press has already
// liked the preset. A missing preset manager is ignored, a missing browser throws.
void HardwareControls::LoadHardwareSelectedPreset(bool fromTimer)
{
    if (mController.GetPresetManager() == nullptr)
        return;
    if (mController.GetPresetManager()->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // The timer ends a long press of a validate control: it likes the
    // highlighted preset instead of loading it.
    if (fromTimer)
        ToggleLikeOfHighlightedPreset(true);
    else
        LoadHardwareBrowsedPreset(false);
}

// Fires a parameterless signal that the browser's view publishes under the given name. Each
// missing link on the way (manager, browser, view, name, matching type) returns false instead of
// throwing, so a caller may ignore the result.
bool HardwareControls::EmitPresetBrowserViewSignal(const std::string& name)
{
    if (mController.GetPresetManager() == nullptr ||
        mController.GetPresetManager()->GetBrowserController() == nullptr)
        return false;
    // dynamic_cast turns a null component into null, so the check below covers both no view and a
    // view that offers no signals.
    auto* view = dynamic_cast<JuceBrenvikLib::Signals*>(
        mController.GetPresetManager()->GetBrowserController()->GetBrowserComponent());
    JuceBrenvikLib::SignalInfo info;
    if (view == nullptr || !view->GetSignal(name, info))
        return false;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The object
    // must hold a pointer to exactly a void() signal; the second test below catches a stored
    // pointer that is itself null.
    auto* const* signal = boost::any_cast<boost::signals2::signal<void()>*>(&info.object);
    if (signal == nullptr || *signal == nullptr)
        return false;
    (**signal)();
    return true;
}

// Steps one part's transpose or octave, then shows and announces the resulting item. Any part
// other than 1 selects the part 2 parameter.
void HardwareControls::SetHardwareTransposeOrOctave(int32_t part, int32_t steps, bool transpose)
{
    const int32_t number = transpose ? (part == 1 ? kPart1Transpose : kPart2Transpose)
                                     : (part == 1 ? kPart1Octave : kPart2Octave);
    const std::optional<uint32_t> id = mController.GetParameters().GetInternalParamId(number, 0);
    if (!id)
        return;
    mController.GetGestures().IncrementParamValue(*id, {steps, 0.0f});
    const std::vector<std::string>& texts = ValueTexts(mController.GetParamDescriptorById(*id));
    // Read back after the step, so the display and the announcement name the item the parameter
    // ended on rather than the one the step aimed at.
    const int32_t index = ItemIndex(mController.GetParameters().GetParamFloatValue(*id), texts.size());
    // ItemIndex returns 0 for an empty list, which would index past its end, hence the test for
    // empty first.
    const std::string valueText = texts.empty() ? std::string() : texts[static_cast<size_t>(index)];
    if (mOutputHWManager != nullptr)
        mOutputHWManager->GetParts().ShowPartTransposeOrOctave(part, valueText, transpose, steps);
    AnnounceHardwareBrowsing(std::string(transpose ? "Transpose" : "Octave") + " Part " +
                             std::to_string(part) + " " + valueText);
}

namespace
{

// Steps a list parameter by items, held at the list's ends; the text of the
// new item (its index when the list has none).
std::string StepListParam(BaseController& controller, uint32_t id, int32_t steps)
{
    const std::vector<std::string>& texts = ValueTexts(controller.GetParamDescriptorById(id));
    // 64-bit arithmetic keeps current + steps from overflowing when steps is very large.
    const auto count = static_cast<int64_t>(texts.size());
    const int64_t current = ItemIndex(controller.GetParameters().GetParamFloatValue(id), texts.size());
    // With 17 items and item 15 current, +3 would reach 18 and is held at 16, while -20 gives -5,
    // which the next line raises to 0. An empty list gives at most -1 here and ends at 0 too.
    int64_t next = current + steps < count ? current + steps : count - 1;
    next = std::max<int64_t>(next, 0);
    // Dividing by count - 1 puts the last item at 1.0, and ItemIndex maps the result back to the
    // same item: item 2 of 5 is written as 0.5 and read as 2.5, so 2. A single item has no such
    // scale and gets 0.
    const float value = count > 1 ? static_cast<float>(next) / static_cast<float>(count - 1) : 0.0f;
    controller.SetParamValueFromSource(ParamSource::kController, id, ParamValue(value));
    // Only an empty list lets next reach count, in which case the text is "0".
    return next < count ? texts[static_cast<size_t>(next)] : std::to_string(next);
}

} // namespace

// Steps the part's MIDI channel. The display gets the text StepListParam returns, and a part other
// than 1 or 2 is ignored.
void HardwareControls::SetHardwarePartParam(int32_t part, int32_t steps)
{
    if (part != 1 && part != 2)
        return;
    const std::optional<uint32_t> id =
        mController.GetParameters().GetInternalParamId(part == 1 ? kPart1MidiChannel : kPart2MidiChannel, 0);
    if (!id)
        return;
    const std::string text = StepListParam(mController, *id, steps);
    if (mOutputHWManager != nullptr)
        mOutputHWManager->GetParts().DisplayPartMidiChannelText(part, text);
}

// Edits whichever value the hardware's part edit page stands on, so without a hardware manager
// there is no page and nothing happens.
void HardwareControls::SetHardwarePageParam(int32_t steps)
{
    if (mOutputHWManager == nullptr)
        return;
    static constexpr std::array<int32_t, 4> kPageParams{kPart1LowNote, kPart1HighNote, kPart2LowNote,
                                                        kPart2HighNote};
    const int32_t page = mOutputHWManager->GetParts().GetPartEditPage();
    // The range test guards the array access: page 2 picks kPart2LowNote, while -1 or 4 falls back
    // to kOtherPageParam.
    const int32_t number = page >= 0 && page < 4 ? kPageParams[static_cast<size_t>(page)] : kOtherPageParam;
    const std::optional<uint32_t> id = mController.GetParameters().GetInternalParamId(number, 0);
    if (!id)
        return;
    StepListParam(mController, *id, steps);
    // Must follow the parameter change, so that the redrawn page can pick up the new value.
    mOutputHWManager->GetParts().RedisplayPartsEditing();
}

void HardwareControls::OpenLibraryPageIfHidden()
{
    if (mController.GetPresetManager() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    const juce::Component* view = RequireBrowser(*mController.GetPresetManager()).GetBrowserComponent();
    // isShowing() is also false when a parent component is hidden, so the page is requested then
    // as well. Without a component there is nothing to open, and the signal's result is ignored.
    if (view != nullptr && !view->isShowing())
        EmitPresetBrowserViewSignal("OpenGuiPageLibrary");
}

void HardwareControls::BrowseHardwareFilter(EncoderStep amount, bool clamp)
{
    // The browser is fetched only for a real move, so a zero step neither triggers its first load
    // nor throws when it is absent.
    PresetBrowserController* browser =
        IsMovement(amount) ? ReadyBrowser(mController.GetPresetManager()) : nullptr;
    if (browser == nullptr)
        return;
    mController.GetPresetManager()->AddUsageEvent("HW", "Browse Filter", 1);
    const PresetBrowserController::BrowsingInfo info = browser->Hardware().BrowseStep(ToDelta(amount), clamp);
    OpenLibraryPageIfHidden();
    ShowFilterInfo(mOutputHWManager.get(), info);
}

void HardwareControls::ValidateHardwareFilter(bool pressed)
{
    // Done on the press as well as the release, so the browser's first load is over before the
    // long-press timer starts.
    PresetBrowserController* browser = ReadyBrowser(mController.GetPresetManager());
    if (browser == nullptr)
        return;
    if (TimeLongPress(mController.GetMessages(), pressed))
        return;
    mController.GetPresetManager()->AddUsageEvent("HW", "Validate Filter", 1);
    const PresetBrowserController::BrowsingInfo info = browser->Hardware().BrowseEnter(true);
    AnnounceHardwareBrowsing(browser->Hardware().GetBrowsingDescription(info.firstText, info.secondText));
    ShowFilterInfo(mOutputHWManager.get(), info);
}

void HardwareControls::BrowseHardwarePresets(EncoderStep amount)
{
    if (mController.GetPresetManager() == nullptr)
        return;
    PresetBrowserController& browser = RequireBrowser(*mController.GetPresetManager());
    // Runs before the movement test, so here even a zero step completes the browser's first load,
    // unlike in BrowseHardwareFilter.
    browser.CompleteInitialization();
    if (!IsMovement(amount))
        return;
    mController.GetPresetManager()->AddUsageEvent("HW", "Browse Preset", 1);
    const JuceBrenvikLib::PresetDataId id = browser.BrowsePreset(ToDelta(amount));
    const auto show = [this, &id]
    {
        if (mOutputHWManager == nullptr)
            return;
        // Only the id is filled in; the other fields of the preset data keep their defaults.
        JuceBrenvikLib::PresetData shown;
        shown.id = id;
        mOutputHWManager->DisplayPreset(shown, {});
    };
    // With an active playlist the id is displayed whatever it holds and nothing is announced.
    // Otherwise an id without an instrument or a name is neither shown nor announced.
    if (browser.IsPlaylistActive())
    {
        show();
    }
    else if (id.instrumentId != 0 && !id.name.empty())
    {
        show();
        // A reference, so the assignment below updates the prefix kept in the browsing tree for
        // the next step.
        std::string& last = browser.Hardware().Tree().LastBrowsingPrefix();
        std::string text = id.name;
        // The prefix is spoken only when the last one differed: the first step says "Browsing
        // presets, A", the next just "B".
        if (last != kBrowsingPresetsPrefix)
        {
            last = kBrowsingPresetsPrefix;
            text = last + text;
        }
        AnnounceHardwareBrowsing(text);
    }
    OpenLibraryPageIfHidden();
}

// True when the current preset's given part already holds this preset, compared by name, pack and
// instrument.
bool HardwareControls::IsPresetOfPart(const JuceBrenvikLib::PresetDataId& id, int32_t part)
{
    if (mController.GetPresetManager() == nullptr || part < 1)
        return false;
    const std::vector<JuceBrenvikLib::PresetDataId>& parts =
        mController.GetPresetManager()->GetCurrentPreset().children;
    // Parts count from 1 and children from 0, so part 2 needs at least two children and reads
    // index 1.
    if (static_cast<size_t>(part) > parts.size())
        return false;
    const JuceBrenvikLib::PresetDataId& held = parts[static_cast<size_t>(part - 1)];
    // A multi instrument counts as the instrument of its part.
    int32_t number = id.instrumentId;
    // With part instruments 5 and 7 the number becomes 7; with 5 and 0 it becomes 5.
    if (number == 60)
        number = id.instrumentPart2 != 0 ? id.instrumentPart2 : id.instrumentPart1;
    return id.name == held.name && id.pack == held.pack && number == held.instrumentId;
}

void HardwareControls::LoadHardwareBrowsedPreset(bool pressed)
{
    if (mController.GetPresetManager() == nullptr)
        return;
    PresetBrowserController& browser = RequireBrowser(*mController.GetPresetManager());
    browser.CompleteInitialization();
    // Set before the early return below, so that both the press and the release update it.
    browser.Hardware().validateHeld = pressed;
    if (TimeLongPress(mController.GetMessages(), pressed))
        return;
    if (mHardwarePresetLoaded)
    {
        // The long press liked the preset: the release loads nothing.
        mHardwarePresetLoaded = false;
    }
    else
    {
        mController.GetPresetManager()->AddUsageEvent("HW", "Validate Preset", 1);
        const int32_t part = browser.Host().GetMultiPartMode();
        // Taken before the load and used for both the comparison and the announcement, which is
        // also made when only the live slot is selected.
        const JuceBrenvikLib::PresetDataId id = browser.BrowsePreset({0, 0.0f});
        // Validating the preset a part already holds only ends the part
        // browsing; the third model decides that on its own screens.
        if (mOutputHWManager != nullptr && !mOutputHWManager->IsDorvel3() && (part == 1 || part == 2) &&
            IsPresetOfPart(id, part))
            mOutputHWManager->GetParts().SelectLiveSlot();
        else
            browser.LoadBrowsedPreset();
        AnnounceHardwareBrowsing("Load " + id.name);
    }
    // Reached on a release, whether it loaded a preset or only ended a long press, so the display
    // shows the playlist's preset again after a like too.
    if (browser.IsPlaylistActive() && mOutputHWManager != nullptr)
    {
        JuceBrenvikLib::PresetData shown;
        shown.id = browser.BrowsePreset({0, 0.0f});
        mOutputHWManager->DisplayPreset(shown, {});
    }
}

void HardwareControls::ToggleLikeOfHighlightedPreset(bool fromTimer)
{
    if (mController.GetPresetManager() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    PresetBrowserController& browser = RequireBrowser(*mController.GetPresetManager());
    // While a part is browsed only the preset list likes.
    if (browser.Host().GetMultiPartMode() != 0)
    {
        const PresetBrowserController::BrowsingNode* node = browser.Hardware().Tree().Current();
        if (node == nullptr || node->kind != PresetBrowserController::kItemsNode)
            return;
    }
    // Read before the toggle, so the display is told about the preset that was highlighted when
    // the like changed.
    const JuceBrenvikLib::PresetDataId highlighted = browser.GetBrowsedPresetId();
    const bool liked = browser.ToggleCurrentPresetFavorite();
    if (mOutputHWManager != nullptr)
        mOutputHWManager->ShowLikeState(liked, highlighted);
    if (fromTimer)
    {
        // A JUCE timer repeats until stopped; left running, it would toggle the like again after
        // each further second of holding.
        if (mController.GetMessages().GetListener() != nullptr)
            mController.GetMessages().GetListener()->stopTimer(ControllerMessages::kHardwarePresetTimer);
        // Makes the coming release in LoadHardwareBrowsedPreset clear this flag instead of loading
        // the preset just liked.
        mHardwarePresetLoaded = true;
    }
}

} // namespace Brenvik::WrapperLib
