/*
 * Shows a second, incoming value on a slider, such as a modulation result, next to the slider's
 * own. SetAttributes reads the settings, finds the "feedback" and "assigned" entries and checks
 * the data window against the parameter's block. After that ParamChanged drives everything: a
 * change of the feedback parameter updates one value or a ring of recent samples, and a change of
 * the assigned parameter turns the display on or off. The ring is reduced to a range and a mean in
 * mFeedbackRecord, which decides what is repainted and which Draw then paints.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFeedback.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The overlay colour that changes nothing.
const juce::Colour kFeedbackNoOverlay{0x00FFFFFFu};

// Args repeats the parameter types of Sig, because the lambda needs them spelled out; a void()
// slot passes none. The name and the slot are stored in the returned function, so it does not
// depend on the caller's variables.
template <typename Sig, typename... Args>
std::function<Sig> FeedbackGuardedSlot(const std::string& name, std::function<Sig> slot)
{
    // A slot runs inside whatever emitted the signal, often a toolkit
    // callback: what it throws is logged here.
    return [name, slot = std::move(slot)](Args... args)
    {
        try
        {
            slot(args...);
        }
        catch (const std::exception& error)
        {
            DeclarativeUI::LogCallbackException(name.c_str(), error.what());
        }
        catch (...)
        {
            DeclarativeUI::LogCallbackException(name.c_str(), "unknown exception");
        }
    };
}

} // namespace

// Accepts exactly "float" and "byte", in lower case. Anything else throws, with the context in
// front so that the message names the element. The attribute map uses it as its parser too.
WithFeedback::FeedbackDataType WithFeedback::ParseFeedbackDataType(const std::string& text,
                                                                   const std::string& context)
{
    if (text == "float")
        return FeedbackDataType::Float;
    if (text == "byte")
        return FeedbackDataType::Byte;
    BRENVIK_THROW(context + ": feedback-data-type unknown: " + text);
}

// Binds attribute names to fields with their defaults. Values written through the map skip the
// checks in SetAttributes, which is why UpdateFeedbackHistory limits the history size once more.
void WithFeedback::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("feedback-hide-main-param", &WithFeedback::mFeedbackHideMainParam, false)
        .DefReadWrite("feedback-color", &WithFeedback::mFeedbackColour, juce::Colour(0xFFFF0000u))
        .DefReadWrite("feedback-reverse", &WithFeedback::mFeedbackReverse, false)
        .DefReadWrite("feedback-display-span", &WithFeedback::mFeedbackDisplaySpan, false)
        .DefReadWrite("feedback-history-size", &WithFeedback::mFeedbackHistorySize, 0u)
        .DefReadWrite("feedback-smooth-window", &WithFeedback::mFeedbackSmoothWindow, 0)
        .DefReadWrite("feedback-data-type", &WithFeedback::mFeedbackDataType, FeedbackDataType::Float,
                      &WithFeedback::ParseFeedbackDataType)
        .DefReadWrite("feedback-data-offset", &WithFeedback::mFeedbackBaseDataOffset, 0u)
        .DefReadWrite("feedback-data-size", &WithFeedback::mFeedbackDataSize, 0u)
        .DefReadWrite("feedback-over-modulation", &WithFeedback::mFeedbackOverModulation, false)
        .DefReadWrite("use-assign-param-as-data", &WithFeedback::mAssignedParamAsData, false)
        .DefReadWrite("hide-slider-if-not-assigned", &WithFeedback::mHideSliderIfNotAssigned, false);
}

// The order matters: the entries are looked up before their controllers are used, and the window
// is checked before its open sizes are filled in. The slider's entries must exist by then, or the
// block can't be checked.
void WithFeedback::SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                 const ParametersAttributes& parameters)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    // The field's current value is passed as the default, so an attribute missing from both the
    // node and its style leaves the field as it was.
    const auto readBool = [&](const char* attribute, bool& field)
    { field = XMLUtils::GetAttributeBool(attribute, node, style, field, constants); };
    constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();

    if (const std::optional<juce::Colour> colour =
            AColour::GetOptionalColourAttribute("feedback-color", node, style, shared))
        mFeedbackColour = *colour;
    readBool("feedback-over-modulation", mFeedbackOverModulation);
    readBool("feedback-reverse", mFeedbackReverse);
    readBool("feedback-hide-main-param", mFeedbackHideMainParam);
    readBool("feedback-display-span", mFeedbackDisplaySpan);
    readBool("feedback-smooth-span", mFeedbackSmoothSpan);

    // A negative index stands for no such parameter. EntryController answers it with null, and
    // Draw paints nothing without a feedback entry.
    mFeedbackEntry = FindParamTitle(parameters, "feedback");
    mAssignedEntry = FindParamTitle(parameters, "assigned");

    mFeedbackSmoothWindow = XMLUtils::GetOptionalAttributeWithMax<uint32_t>(
        "feedback-smooth-window", node, style, mFeedbackSmoothWindow, constants, 0xFFFFFFFFu);
    mFeedbackDataType = ParseFeedbackDataType(
        XMLUtils::GetAttributeWithConstants(shared, "feedback-data-type", {}, node, style, "float"), name);
    mFeedbackBaseDataOffset = XMLUtils::GetOptionalAttributeWithMax<uint64_t>("feedback-data-offset", node,
                                                                              style, 0u, constants, kMaxU64);
    // FeedbackWindow reads with this copy, while the base keeps the offset as configured.
    mFeedbackDataOffset = mFeedbackBaseDataOffset;
    mFeedbackDataSize = XMLUtils::GetOptionalAttributeWithMax<uint64_t>("feedback-data-size", node, style, 0u,
                                                                        constants, kMaxU64);
    readBool("use-assign-param-as-data", mAssignedParamAsData);
    readBool("hide-slider-if-not-assigned", mHideSliderIfNotAssigned);

    // A float sample takes 4 bytes: a size of 10 leaves 2 over and throws. A size of 0 passes here
    // and may be filled in from the block further down.
    if (mFeedbackDataType == FeedbackDataType::Float && mFeedbackDataSize % 4 != 0)
        BRENVIK_THROW(name + ": feedback-data-size must be a multiple of 4 for float data-type. Got " +
                      std::to_string(mFeedbackDataSize) + " bytes.");
    mFeedbackHistorySize = XMLUtils::GetOptionalAttributeWithMax<uint64_t>("feedback-history-size", node,
                                                                           style, 0u, constants, kMaxU64);

    const IParameterController* feedback = EntryController(mFeedbackEntry);
    if (feedback != nullptr && feedback->IsDataParam())
    {
        // With a block of 100 bytes and an offset of 96, a size of 4 fits. A size of 8 is more
        // than the 4 bytes left and throws with the total 104.
        const uint64_t blockSize = feedback->GetDataSize();
        const uint64_t offset = mFeedbackDataOffset;
        const uint64_t size = mFeedbackDataSize;
        // Compared without forming offset + size, which may wrap.
        if (offset > blockSize || size > blockSize - offset)
        {
            // Needed for the message alone. The builtin returns true when the sum wraps, and the
            // text then says so instead of printing a small wrong total.
            uint64_t total = 0;
            const std::string totalText = __builtin_add_overflow(offset, size, &total)
                                              ? std::string("above 2^64")
                                              : std::to_string(total);
            BRENVIK_THROW(name + ": bad data size. Param has size " + std::to_string(blockSize) +
                          ", feedback-data-offset is " + std::to_string(offset) + ", feedback-data-size is " +
                          std::to_string(size) + "(total: " + totalText + ").");
        }
        // Sizes left at 0 take the rest of the block: 100 bytes with an offset of 20 give 80. The
        // history counts samples and the block counts bytes, so with floats those 80 places hold
        // four blocks of 20 samples.
        if (mFeedbackHistorySize == 0)
            mFeedbackHistorySize = blockSize - offset;
        if (mFeedbackDataSize == 0)
            mFeedbackDataSize = blockSize - offset;
    }
    // A large block can raise the size above the cap as well, so this comes after the defaults are
    // filled in. The message is written first because it reports the size asked for.
    if (mFeedbackHistorySize > kMaxFeedbackHistorySize)
    {
        BRENVIK_LOG("gui", kLogWarning, name, ": feedback-history-size ", mFeedbackHistorySize, " kept at ",
                    kMaxFeedbackHistorySize);
        mFeedbackHistorySize = kMaxFeedbackHistorySize;
    }

    // -1 lies outside the normal 0 to 1 range and means that no record has been computed yet. Draw
    // tests for exactly this value.
    mFeedbackRecord.from = -1.0f;
    mFeedbackRecord.to = -1.0f;
    mFeedbackRecord.value = -1.0f;

    // The two slots are opposites for every integer: 1 shows with this one and hides with the
    // next, 0 the other way round. SetFeedbackActive repaints just on a change, so the slot asks
    // for a repaint itself.
    RegisterFeatureSlot("ShowHideFeedback", std::function<void(int)>(
                                                [this](int value)
                                                {
                                                    SetFeedbackActive(value > 0);
                                                    GetComponent().RepaintPaintBounds();
                                                }));
    RegisterFeatureSlot("HideShowFeedback", std::function<void(int)>(
                                                [this](int value)
                                                {
                                                    SetFeedbackActive(value < 1);
                                                    GetComponent().RepaintPaintBounds();
                                                }));
    RegisterFeatureSlot("SetFeedbackColor", std::function<void(const std::string&)>(
                                                [this](const std::string& text)
                                                {
                                                    // Text without a colour is logged and changes
                                                    // nothing, and a colour equal to the current one
                                                    // returns without a repaint.
                                                    const std::optional<juce::Colour> colour =
                                                        DeclarativeUI::SmartComponent::ParseColourText(text);
                                                    if (!colour)
                                                    {
                                                        BRENVIK_LOG("gui", kLogWarning,
                                                                    "SetFeedbackColor: no colour in '", text,
                                                                    "', colour kept");
                                                        return;
                                                    }
                                                    if (*colour == mFeedbackColour)
                                                        return;
                                                    mFeedbackColour = *colour;
                                                    GetComponent().RepaintPaintBounds();
                                                }));
}

// The three overloads differ in the slot's argument. The template signature and the e_void_ tag
// beside it describe the same type and must be changed together.
void WithFeedback::RegisterFeatureSlot(const std::string& name, std::function<void()> slot)
{
    GetComponent().RegisterSlot<void()>(name, e_void_void,
                                        FeedbackGuardedSlot<void()>(name, std::move(slot)));
}

void WithFeedback::RegisterFeatureSlot(const std::string& name, std::function<void(int)> slot)
{
    GetComponent().RegisterSlot<void(int)>(name, e_void_int,
                                           FeedbackGuardedSlot<void(int), int>(name, std::move(slot)));
}

void WithFeedback::RegisterFeatureSlot(const std::string& name, std::function<void(const std::string&)> slot)
{
    GetComponent().RegisterSlot<void(const std::string&)>(
        name, e_void_string,
        FeedbackGuardedSlot<void(const std::string&), const std::string&>(name, std::move(slot)));
}

// Returns null for a negative index, for one past the end and for an entry without a controller,
// so callers have one case to test. The sign is checked before the cast, which would turn -1 into
// a huge index. The entry keeps ownership of the controller.
const IParameterController* WithFeedback::EntryController(int32_t listIndex) const
{
    if (listIndex < 0)
        return nullptr;
    const std::vector<ParamControllerEntry>& entries = GetSlider().GetEntries();
    if (static_cast<size_t>(listIndex) >= entries.size())
    {
        GetSlider().GetParamIdFromIdx(listIndex);
        return nullptr;
    }
    return entries[static_cast<size_t>(listIndex)].controller.get();
}

// A slider without a current entry falls back to its first one.
const IParameterController* WithFeedback::CurrentEntryController() const
{
    const int32_t current = GetSlider().GetCurrentIdx();
    return EntryController(current >= 0 ? current : 0);
}

// Returns -1 when there is no controller. ParamChanged tests for that before comparing, so a
// missing entry can't match a change.
int32_t WithFeedback::ParamIdAt(int32_t listIndex) const
{
    const IParameterController* controller = EntryController(listIndex);
    return controller != nullptr ? static_cast<int32_t>(controller->GetInterfaceParamId()) : -1;
}

// Without a controller at the given index, the slider's current entry is read instead, and 0 is
// the last resort. Not-a-number becomes 0 before the reversal, so on a reversed slider it reads as
// 1.
float WithFeedback::SliderValueAt(int32_t listIndex) const
{
    const ISlider& slider = GetSlider();
    const IParameterController* controller = EntryController(listIndex);
    if (controller == nullptr)
        controller = CurrentEntryController();
    if (controller == nullptr)
        return 0.0f;
    const float value = controller->GetValue();
    const float normalised = std::isnan(value) ? 0.0f : value;
    return slider.IsValueReversed() ? 1.0f - normalised : normalised;
}

// Copies the ring in order, oldest sample first. With 4 places, all in use, and a start of 2, the
// places are read as 2, 3, 0, 1. An unused history skips the loop, so there is no division by its
// zero size.
std::vector<float> WithFeedback::GetFeedbackHistory() const
{
    std::vector<float> samples;
    samples.reserve(mHistoryCount);
    for (size_t i = 0; i < mHistoryCount; ++i)
        samples.push_back(mFeedbackHistory[(mHistoryStart + i) % mFeedbackHistory.size()]);
    return samples;
}

// Resetting the positions is enough: old samples stay in memory but are no longer counted. With
// the record back at -1, Draw falls back to the newest sample in the data block.
void WithFeedback::ClearFeedbackHistory()
{
    mHistoryStart = 0;
    mHistoryCount = 0;
    mFeedbackRecord.from = -1.0f;
    mFeedbackRecord.to = -1.0f;
    mFeedbackRecord.value = -1.0f;
}

// Does nothing when the state stays the same, so repeated parameter changes cost no repaint.
// Turning off drops the collected samples, and the next activation starts with an empty history.
void WithFeedback::SetFeedbackActive(bool active)
{
    if (active == mFeedbackActive)
        return;
    mFeedbackActive = active;
    if (!active && mFeedbackHistorySize != 0)
        ClearFeedbackHistory();
    // Applies when the feedback is to replace the slider's own value: the hidden mode is set while
    // feedback is active and put back to 0 when it ends.
    if (mFeedbackHideMainParam)
        GetComponent().SetHiddenMode(active ? 2 : 0);
    GetComponent().RepaintPaintBounds();
}

void WithFeedback::AppendFeedbackSample(float sample)
{
    // Not a value: one such sample would spoil the mean of the whole window.
    if (!std::isfinite(sample))
        return;
    // The history must have at least one place here, as the code below divides by the capacity and
    // writes to the start. UpdateFeedbackHistory returns early for a size of 0.
    const size_t capacity = mFeedbackHistory.size();
    if (mHistoryCount < capacity)
    {
        mFeedbackHistory[(mHistoryStart + mHistoryCount) % capacity] = sample;
        ++mHistoryCount;
        return;
    }
    // Full: the newest sample takes the place of the oldest.
    mFeedbackHistory[mHistoryStart] = sample;
    // The start moves to the sample that is now the oldest, wrapping at the end: with 4 places, 3
    // goes to 0.
    mHistoryStart = (mHistoryStart + 1) % capacity;
}

// Gives the configured part of the feedback block as a pointer and a byte count. The pointer
// belongs to the controller's data and is not a copy, so callers use it at once and don't store
// it. Null means no data parameter or no block.
std::pair<const uint8_t*, uint64_t> WithFeedback::FeedbackWindow() const
{
    const IParameterController* feedback = EntryController(mFeedbackEntry);
    if (feedback == nullptr || !feedback->IsDataParam())
        return {nullptr, 0};
    const auto [data, size] = feedback->GetData();
    if (data == nullptr)
        return {nullptr, 0};
    // A block that shrank below the window is read whole.
    if (mFeedbackDataOffset <= size && mFeedbackDataSize <= size - mFeedbackDataOffset)
        return {data + mFeedbackDataOffset, mFeedbackDataSize};
    return {data, size};
}

// The last sample in the window counts as the newest. Draw uses it while no record exists, so a
// new display can show something before the first update.
std::optional<float> WithFeedback::NewestWindowSample() const
{
    const auto [window, length] = FeedbackWindow();
    if (window == nullptr)
        return std::nullopt;
    if (mFeedbackDataType == FeedbackDataType::Byte)
    {
        if (length < 1)
            return std::nullopt;
        // Scales a byte to the 0 to 1 range: 255 gives 1 and 51 gives 0.2.
        return static_cast<float>(window[length - 1]) * (1.0f / 255.0f);
    }
    // Leftover bytes at the end are ignored: of 10 bytes 8 are used, and the sample is read from
    // bytes 4 to 7.
    const uint64_t whole = length - length % 4;
    if (whole < 4)
        return std::nullopt;
    float sample = 0.0f;
    // Copied byte by byte because the window can start at an offset that is not aligned for a
    // float.
    std::memcpy(&sample, window + whole - 4, sizeof(sample));
    return sample;
}

// Brings the ring up to date, computes a new record and repaints what changed. ParamChanged calls
// it while feedback is active.
void WithFeedback::UpdateFeedbackHistory()
{
    const auto capacity = static_cast<size_t>(std::min(mFeedbackHistorySize, kMaxFeedbackHistorySize));
    // Sized once; again only when the history size was changed by name.
    if (mFeedbackHistory.size() != capacity)
    {
        mFeedbackHistory.assign(capacity, 0.0f);
        mHistoryStart = 0;
        mHistoryCount = 0;
    }
    if (capacity == 0)
        return;

    const IParameterController* feedback = EntryController(mFeedbackEntry);
    if (feedback != nullptr && feedback->IsDataParam())
    {
        const auto [window, length] = FeedbackWindow();
        if (window != nullptr && mFeedbackDataType == FeedbackDataType::Byte)
        {
            // Only the newest samples that the history can hold are read.
            for (uint64_t i = length - std::min<uint64_t>(length, capacity); i < length; ++i)
                AppendFeedbackSample(static_cast<float>(window[i]) * (1.0f / 255.0f));
        }
        else if (window != nullptr)
        {
            // Counts whole floats. When a block brings more than the ring can hold, the older ones
            // are skipped: 20 samples for 8 places start at index 12.
            const uint64_t count = length / 4;
            for (uint64_t i = count - std::min<uint64_t>(count, capacity); i < count; ++i)
            {
                float sample = 0.0f;
                std::memcpy(&sample, window + i * 4, sizeof(sample));
                AppendFeedbackSample(sample);
            }
        }
    }
    else
    {
        // An ordinary parameter adds one sample per change, so its history builds up over several
        // calls.
        AppendFeedbackSample(SliderValueAt(mFeedbackEntry));
    }

    const FeedbackRecord record = ComputeFeedbackRecord();
    // The record is compared byte for byte. When nothing changed, the repaint is skipped, though
    // the new samples are already stored.
    if (std::memcmp(&record, &mFeedbackRecord, sizeof(record)) == 0)
        return;
    // The old record is kept for the repaint calls, which need both the old and the new range: the
    // old one to erase, the new one to paint.
    const FeedbackRecord old = mFeedbackRecord;
    mFeedbackRecord = record;
    ISlider& slider = GetComponent();
    slider.RepaintValueRange({old.from, old.to}, {record.from, record.to});
    slider.RepaintValueMarker(old.value, record.value);
}

// Reduces the ring to the smallest and largest recent sample, their ages and a mean. With no
// samples it returns all zeros, which also keeps the division for the mean from meeting a zero
// count.
WithFeedback::FeedbackRecord WithFeedback::ComputeFeedbackRecord() const
{
    FeedbackRecord record{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const size_t n = mHistoryCount;
    if (n == 0)
        return record;
    const size_t capacity = mFeedbackHistory.size();
    const auto at = [&](size_t i) { return mFeedbackHistory[(mHistoryStart + i) % capacity]; };

    // Newest first, down to the second oldest sample: the oldest takes no
    // part, so one sample alone gives an empty range (minimum above maximum).
    float minimum = 1.0f;
    // Minimum and maximum start at opposite ends, so the first sample between 0 and 1 replaces
    // both.
    float maximum = 0.0f;
    size_t minimumIndex = 0;
    size_t maximumIndex = 0;
    // Stopping at 1 also keeps the unsigned index from wrapping below 0. The comparisons are
    // strict and run from the newest back, so among equal samples the newest keeps its place and
    // gets the stronger alpha.
    for (size_t i = n - 1; i >= 1; --i)
    {
        const float sample = at(i);
        if (sample < minimum)
        {
            minimum = sample;
            minimumIndex = i;
        }
        if (sample > maximum)
        {
            maximum = sample;
            maximumIndex = i;
        }
    }
    // The history's length in use: the size, unless a size written by name
    // went past the cap.
    const auto history = static_cast<float>(capacity);
    // The newest sample gives 1 and older ones less. With 10 places and 4 samples, index 3 gives
    // (3 + 10 - 4 + 1) / 10 = 1 and index 1 gives 0.8.
    const auto recency = [&](size_t i) { return static_cast<float>(i + capacity - n + 1) / history; };

    // Until enough samples have arrived, the mean covers all of them. With a window of 5, 3
    // samples are all averaged; of 8 samples, indices 3 to 7 are.
    const size_t window =
        mFeedbackSmoothWindow != 0 && n >= mFeedbackSmoothWindow ? mFeedbackSmoothWindow : n;
    double sum = 0.0;
    for (size_t i = n - window; i < n; ++i)
        sum += static_cast<double>(at(i));
    const auto mean = static_cast<float>(sum / static_cast<double>(window));

    // Mirroring turns the range round: 0.2 to 0.7 becomes from = 0.8 and to = 0.3. Code that uses
    // the record can't assume that from is the smaller one.
    record.from = mFeedbackReverse ? 1.0f - minimum : minimum;
    record.to = mFeedbackReverse ? 1.0f - maximum : maximum;
    record.value = mFeedbackReverse ? 1.0f - mean : mean;
    record.alphaFrom = recency(minimumIndex);
    record.alphaTo = recency(maximumIndex);
    return record;
}

// Works out whether this slider's destination is assigned and passes that on as the active state.
// The source is either one byte per destination in a data block or a plain value above 0.5.
void WithFeedback::UpdateAssigned()
{
    bool assigned = false;
    if (mAssignedParamAsData)
    {
        // A block too short for this destination means not assigned.
        const IParameterController* controller = EntryController(mAssignedEntry);
        if (controller != nullptr)
        {
            const auto [data, size] = controller->GetData();
            // The tests run from left to right: the pointer and the length are checked before the
            // byte is read.
            assigned = data != nullptr && mDestinationIndex < size && data[mDestinationIndex] != 0;
        }
    }
    else
    {
        assigned = SliderValueAt(mAssignedEntry) > 0.5f;
    }
    SetFeedbackActive(assigned);

    if (!mHideSliderIfNotAssigned)
        return;
    ISlider& slider = GetComponent();
    // Visibility is set just when it differs from what is wanted, so an unchanged assignment
    // leaves the component alone.
    if (assigned && !slider.isVisible())
        slider.setVisible(true);
    else if (!assigned && slider.isVisible())
        slider.setVisible(false);
}

// The entry point for parameter changes. The two checks are independent, not an either-or, because
// one parameter may serve as both feedback and assignment.
void WithFeedback::ParamChanged(int32_t paramId)
{
    if (paramId == -1)
        return;
    if (const int32_t feedbackId = ParamIdAt(mFeedbackEntry); feedbackId != -1 && paramId == feedbackId)
    {
        // Without a history the record's value field holds the last value shown. It is passed to
        // the repaint before it is overwritten, so the old marker gets erased. The other record
        // fields stay unused on this path.
        if (mFeedbackHistorySize == 0)
        {
            float value = SliderValueAt(mFeedbackEntry);
            if (mFeedbackReverse)
                value = 1.0f - value;
            if (value != mFeedbackRecord.value)
            {
                GetComponent().RepaintValueMarker(mFeedbackRecord.value, value);
                mFeedbackRecord.value = value;
            }
        }
        else if (mFeedbackActive)
        {
            UpdateFeedbackHistory();
        }
    }
    if (const int32_t assignedId = ParamIdAt(mAssignedEntry); assignedId != -1 && paramId == assignedId)
        UpdateAssigned();
}

// Draws one value as a span or as a marker. A span starts at the middle for a bipolar slider and
// may run backwards: 0.2 gives an origin of 0.5 and a length of -0.3.
void WithFeedback::DrawFeedbackValue(juce::Graphics& g, float value, int32_t feedbackId)
{
    ISlider& slider = GetComponent();
    if (mFeedbackDisplaySpan)
    {
        const float origin = slider.IsBipolar() ? 0.5f : 0.0f;
        slider.DrawSpan(g, mFeedbackColour, kFeedbackNoOverlay, false, origin, value - origin);
        return;
    }
    slider.DrawValueMarker(g, mFeedbackColour, kFeedbackNoOverlay, feedbackId, value);
}

// Picks one of several looks by state, from the simplest to the full history, and returns after
// the first that fits. It reads the record but does not change it, so painting can be repeated at
// will.
void WithFeedback::Draw(juce::Graphics& g)
{
    if (mFeedbackEntry < 0 || !mFeedbackActive)
        return;
    ISlider& slider = GetComponent();
    const int32_t feedbackId = ParamIdAt(mFeedbackEntry);
    const auto mirrored = [this](float value) { return mFeedbackReverse ? 1.0f - value : value; };

    // A disabled slider shows its own value in the feedback colour.
    if (!slider.isEnabled())
    {
        DrawFeedbackValue(g, SliderValueAt(slider.GetCurrentIdx()), feedbackId);
        return;
    }
    if (mFeedbackHistorySize == 0)
    {
        DrawFeedbackValue(g, mirrored(SliderValueAt(mFeedbackEntry)), feedbackId);
        return;
    }
    // No record yet: the newest sample of the block stands in, and without a data block nothing is
    // drawn. The exact comparison works because -1 is assigned as such and not computed.
    if (mFeedbackRecord.value == -1.0f)
    {
        if (const std::optional<float> sample = NewestWindowSample())
            DrawFeedbackValue(g, mirrored(*sample), feedbackId);
        return;
    }
    if (!mFeedbackDisplaySpan)
    {
        slider.DrawValueMarkerWithTrail(g, mFeedbackRecord, mFeedbackColour, kFeedbackNoOverlay, feedbackId);
        return;
    }
    const float origin = slider.IsBipolar() ? 0.5f : 0.0f;
    if (mFeedbackSmoothSpan && mFeedbackRecord.value < mFeedbackRecord.to)
    {
        // A faded trail from the origin to the recent maximum.
        FeedbackRecord trail = mFeedbackRecord;
        // Changes a copy, since the stored record is still needed for the next comparison and
        // repaint.
        trail.from = origin;
        slider.DrawValueMarkerWithTrail(g, trail, mFeedbackColour, kFeedbackNoOverlay, feedbackId);
    }
    // Drawn after the trail, so the solid span up to the mean lies on top of the faded part.
    slider.DrawSpan(g, mFeedbackColour, kFeedbackNoOverlay, false, origin, mFeedbackRecord.value - origin);
}

} // namespace Brenvik::JuceBrenvikLib
