#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Shows over the slider a value that the sound engine reports back through
// the parameter titled "feedback": a plain parameter (its value), or a data
// parameter whose bytes carry samples (floats or bytes). With a history it
// draws the recent range, faded by age, and a smoothed value. An optional
// parameter titled "assigned" switches the display on and off. Message
// thread only.
class WithFeedback : public SliderFeature
{
public:
    enum class FeedbackDataType : uint32_t
    {
        Float = 0,
        Byte = 1,
    };
    // Minimum, maximum, smoothed value and the recencies of the two
    // extremes (1 for the newest sample); -1 values: nothing received yet.
    using FeedbackRecord = ISlider::ValueMarker;

    // The most samples a history keeps: the engine updates the display at
    // screen rate, and a larger window would only cost time per update.
    static constexpr uint64_t kMaxFeedbackHistorySize = 65536;

    // "float" or "byte"; throws CException naming context otherwise.
    static FeedbackDataType ParseFeedbackDataType(const std::string& text, const std::string& context);

    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException on an unknown data type, a float window whose size
    // is not a multiple of 4, or a window outside the feedback data.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void ParamChanged(int32_t paramId);
    void Draw(juce::Graphics& g);

    const FeedbackRecord& GetFeedbackRecord() const { return mFeedbackRecord; }
    bool IsFeedbackActive() const { return mFeedbackActive; }
    // Samples held now, oldest first.
    std::vector<float> GetFeedbackHistory() const;
    uint64_t GetFeedbackHistorySize() const { return mFeedbackHistorySize; }
    uint64_t GetFeedbackDataSize() const { return mFeedbackDataSize; }
    uint64_t GetFeedbackDataOffset() const { return mFeedbackDataOffset; }
    juce::Colour GetFeedbackColour() const { return mFeedbackColour; }
    int32_t GetFeedbackParamIndex() const { return mFeedbackEntry; }
    int32_t GetAssignedParamIndex() const { return mAssignedEntry; }

protected:
    WithFeedback() = default;
    ~WithFeedback() = default;

    // The controller bound at a list entry; null for none, an unbound entry
    // or (logged) an index outside the list.
    const IParameterController* EntryController(int32_t listIndex) const;
    // The controller of the slider's current entry (the first when none).
    const IParameterController* CurrentEntryController() const;
    // The bound id of a list entry; -1 as above.
    int32_t ParamIdAt(int32_t listIndex) const;
    // The slider value (1 - x on reversed sliders, 0 for NaN) of a list
    // entry; an entry without a parameter reads the slider's current one,
    // as the binding does for an id it cannot resolve.
    float SliderValueAt(int32_t listIndex) const;
    // Switches the display; leaving it drops the history.
    void SetFeedbackActive(bool active);
    // Forgets every sample: the next update starts a new history.
    void ClearFeedbackHistory();
    // The hide mode that the display asks for outside modulation.
    int32_t FeedbackHiddenMode() const { return mFeedbackHideMainParam && mFeedbackActive ? 2 : 0; }
    // Slots on the slider whose bodies never let an exception reach the
    // signal that calls them.
    void RegisterFeatureSlot(const std::string& name, std::function<void()> slot);
    void RegisterFeatureSlot(const std::string& name, std::function<void(int)> slot);
    void RegisterFeatureSlot(const std::string& name, std::function<void(const std::string&)> slot);

    bool mFeedbackReverse = false;
    bool mFeedbackHideMainParam = false;
    uint32_t mFeedbackSmoothWindow = 0;
    bool mFeedbackOverModulation = false;
    FeedbackDataType mFeedbackDataType = FeedbackDataType::Float;
    uint64_t mFeedbackBaseDataOffset = 0;
    uint64_t mFeedbackDataOffset = 0;
    uint64_t mFeedbackDataSize = 0;
    uint64_t mFeedbackHistorySize = 0;
    juce::Colour mFeedbackColour{0xFFFF0000u};
    bool mHideSliderIfNotAssigned = false;
    bool mFeedbackActive = true;
    bool mFeedbackDisplaySpan = false;
    bool mFeedbackSmoothSpan = false;
    int32_t mFeedbackEntry = -1;
    int32_t mAssignedEntry = -1;
    FeedbackRecord mFeedbackRecord{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool mAssignedParamAsData = false;
    uint64_t mDestinationIndex = 0;

private:
    // The window of the feedback data: its bytes from the offset in use,
    // or the whole block when the window no longer fits it.
    std::pair<const uint8_t*, uint64_t> FeedbackWindow() const;
    void AppendFeedbackSample(float sample);
    FeedbackRecord ComputeFeedbackRecord() const;
    void UpdateFeedbackHistory();
    void UpdateAssigned();
    // The newest sample of the data window, read directly; none when the
    // window holds less than one sample.
    std::optional<float> NewestWindowSample() const;
    // A span from the view's origin to value, or a marker at value.
    void DrawFeedbackValue(juce::Graphics& g, float value, int32_t feedbackId);

    // Oldest first from mHistoryStart, wrapping; sized to the history size
    // once, so that updates never allocate.
    std::vector<float> mFeedbackHistory;
    size_t mHistoryStart = 0;
    size_t mHistoryCount = 0;
};

} // namespace Brenvik::JuceBrenvikLib
