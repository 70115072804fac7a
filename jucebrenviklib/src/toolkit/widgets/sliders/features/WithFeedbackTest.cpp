/*
 * Drives a feedback slider through a parameter model and checks what it stores, computes and
 * draws. A test sets the parameters first, builds the slider from XML, then sends changes as a
 * host would and reads the history, the record or the probe's list of drawing calls. The build
 * fixes the data window and the history size, so data blocks must be set before it. Drawing calls
 * are compared as text with four decimals; the last test paints a real knob into an image instead.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFeedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFeedbackTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ::testing::ElementsAre;
using ::testing::FloatEq;
using FeedbackProbe = SliderOf<SliderTesting::FeatureProbeView, Feedback>;
constexpr SliderMaker kMakeFeedbackProbe = &MakeSlider<FeedbackProbe>;

// Packs floats into the bytes of a data block in the machine's own byte order, four bytes a
// sample. Two values give 8 bytes, so a block built here passes the multiple-of-4 rule for float
// windows.
std::vector<uint8_t> FeedbackTestFloats(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The slider and the probe are rebuilt by each Build call, so one test can go through several
// attribute sets, each starting with an empty history. The model keeps its parameters between
// builds, and changes made to them carry over.
class WithFeedbackTest : public SliderTesting::FeatureSliderTest
{
protected:
    WithFeedbackTest()
    {
        // The main value, 0.25, differs from the feedback value, so a drawing shows which of the
        // two it came from. Assigned starts at 1, which leaves the display on.
        model.params[1] = {"Main", {}, 0.25f, 0.0f, 0, {}};
        model.params[2] = {"Feedback", {}, 0.0f, 0.0f, 0, {}};
        model.params[3] = {"Assigned", {}, 1.0f, 0.0f, 0, {}};
    }

    // A probe slider on parameter 1 with feedback 2 (and assigned 3 when
    // asked), built with the extra attributes.
    void Build(const std::string& attributes, bool assigned = false)
    {
        // Assigning the new slider destroys the previous one, so the old probe pointer is stale
        // until the cast below replaces it. Fetch Feature() again after a Build rather than
        // keeping a reference across it.
        slider = BuildSlider(
            kMakeFeedbackProbe,
            "<slider param=\"1\" " + attributes + "><multiple_params param=\"2\" title=\"feedback\"/>" +
                (assigned ? "<multiple_params param=\"3\" title=\"assigned\"/>" : "") + "</slider>");
        probe = dynamic_cast<FeedbackProbe*>(slider.get());
        // ASSERT_NE needs a function that returns void, so Build hands over its results in the
        // members.
        ASSERT_NE(probe, nullptr);
    }
    // Needs a Build before it, since probe starts as null.
    WithFeedback& Feature() { return *probe; }

    // As a member of the derived fixture, the slider is destroyed before the members of the base
    // fixture.
    std::unique_ptr<ISlider> slider;
    // Points into the object that slider owns; it owns nothing itself.
    FeedbackProbe* probe = nullptr;
};

TEST_F(WithFeedbackTest, UnusableSettingsStopTheBuildWithTheirMessage)
{
    // The offsets and sizes below are measured against these 16 bytes. An offset of 8 with a size
    // of 12 ends at 20, and an offset of 17 is already outside with a size of 0.
    SetData(2, std::vector<uint8_t>(16, 0));
    const struct
    {
        const char* attributes;
        const char* error;
    } cases[] = {
        {R"(feedback-data-type="double")", "k: feedback-data-type unknown: double"},
        {R"(feedback-data-size="6")",
         "k: feedback-data-size must be a multiple of 4 for float data-type. Got 6 bytes."},
        {R"(feedback-data-offset="8" feedback-data-size="12")",
         "k: bad data size. Param has size 16, feedback-data-offset is 8, feedback-data-size is 12(total: "
         "20)."},
        {R"(feedback-data-type="byte" feedback-data-offset="17")",
         "k: bad data size. Param has size 16, feedback-data-offset is 17, feedback-data-size is 0(total: "
         "17)."},
        // The sum wraps to 0, which a plain offset + size check would pass.
        {R"(feedback-data-offset="4096" feedback-data-size="18446744073709547520")",
         "feedback-data-size is 18446744073709547520(total: above 2^64)."},
    };
    for (const auto& c : cases)
    {
        const std::string error =
            BuildError(kMakeFeedbackProbe, std::string("<slider param=\"1\" ") + c.attributes +
                                               R"(><multiple_params param="2" title="feedback"/></slider>)");
        // Searches within the error, because an expected text may be just a part of it: the last
        // case leaves out the start of the message.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << ": " << error;
    }
}

TEST_F(WithFeedbackTest, WindowAndHistoryDefaultToTheRestOfTheBlock)
{
    SetData(2, std::vector<uint8_t>(64, 0));
    Build(R"(feedback-data-offset="16")");
    // 64 bytes less the offset of 16 leave 48. The default history size takes the same number,
    // counted in samples, not the 12 floats that fit the window.
    EXPECT_EQ(Feature().GetFeedbackDataSize(), 48u);
    EXPECT_EQ(Feature().GetFeedbackHistorySize(), 48u);
    // This is a position in the slider's parameter list, not a parameter id: the slider's own
    // parameter is entry 0 and feedback, with id 2, is entry 1.
    EXPECT_EQ(Feature().GetFeedbackParamIndex(), 1);
    EXPECT_EQ(Feature().GetAssignedParamIndex(), -1);
    // Nothing received yet.
    EXPECT_EQ(Feature().GetFeedbackRecord().value, -1.0f);

    // A history the element sizes beyond reason is kept at the cap.
    Build(R"(feedback-history-size="4000000000")");
    EXPECT_EQ(Feature().GetFeedbackHistorySize(), WithFeedback::kMaxFeedbackHistorySize);
}

TEST_F(WithFeedbackTest, HistoryGivesRangeRecencyAndSmoothedValue)
{
    // Both cases receive the same samples and differ only in the smoothed value. Without a window
    // it is the mean of the whole history, (0.1 + 0.9 + 0.5) / 3 = 0.5; with a window of 2 it is
    // the mean of the newest two, (0.9 + 0.5) / 2 = 0.7.
    const struct
    {
        const char* attributes;
        float value;
    } cases[] = {{R"(feedback-history-size="10")", 0.5f},
                 {R"(feedback-history-size="10" feedback-smooth-window="2")", 0.7f}};
    for (const auto& c : cases)
    {
        Build(c.attributes);
        for (const float v : {0.1f, 0.9f, 0.5f})
            model.ChangeFromHost(2, v);
        EXPECT_EQ(Feature().GetFeedbackHistory(), (std::vector<float>{0.1f, 0.9f, 0.5f}));
        const WithFeedback::FeedbackRecord& record = Feature().GetFeedbackRecord();
        // The oldest sample, 0.1, takes no part in the range.
        EXPECT_FLOAT_EQ(record.from, 0.5f) << c.attributes;
        EXPECT_FLOAT_EQ(record.to, 0.9f) << c.attributes;
        // Recency falls by one part of the history size per step of age. The minimum, 0.5, is the
        // newest sample and has 1; the maximum, 0.9, is one step older and has 1 - 1/10 = 0.9.
        EXPECT_FLOAT_EQ(record.alphaFrom, 1.0f) << c.attributes;
        EXPECT_FLOAT_EQ(record.alphaTo, 0.9f) << c.attributes;
        EXPECT_FLOAT_EQ(record.value, c.value) << c.attributes;
        EXPECT_EQ(probe->Drawn(), std::vector<std::string>{
                                      "trail FFFF0000 2 0.5000 0.9000 " +
                                      std::string(c.value == 0.5f ? "0.5000" : "0.7000") + " 1.0000 0.9000"});
    }

    // One sample gives an empty range; mirrored, the full one.
    for (const bool reverse : {false, true})
    {
        // The only sample is also the oldest and is left out of the range, so the limits keep
        // their crossed start values, 1 and 0. Reversing maps each x to 1 - x, which swaps them
        // and turns 0.3 into 0.7.
        Build(std::string(R"(feedback-history-size="4" feedback-reverse=")") + (reverse ? "1" : "0") + "\"");
        model.ChangeFromHost(2, 0.3f);
        EXPECT_FLOAT_EQ(Feature().GetFeedbackRecord().from, reverse ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(Feature().GetFeedbackRecord().to, reverse ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(Feature().GetFeedbackRecord().value, reverse ? 0.7f : 0.3f);
    }
}

TEST_F(WithFeedbackTest, DataHistoryKeepsOnlyTheNewestSamples)
{
    // Two bytes per update into a history of three.
    SetData(2, {0, 0, 0, 0});
    Build(R"(feedback-data-type="byte" feedback-data-size="2" feedback-history-size="3")");
    // Bytes are scaled by 255, so 51 and 102 become 0.2 and 0.4. The two 7s lie beyond the window
    // of two bytes and must not show up. The second update adds 0.6 and 0.8 and pushes out 0.2.
    SendData(2, {51, 102, 7, 7});
    SendData(2, {153, 204, 7, 7});
    EXPECT_THAT(Feature().GetFeedbackHistory(), ElementsAre(FloatEq(0.4f), FloatEq(0.6f), FloatEq(0.8f)));
    EXPECT_FLOAT_EQ(Feature().GetFeedbackRecord().to, 0.8f);

    // One update of more samples than the history holds keeps the newest;
    // NaN samples are no values and are left out.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SetData(2, FeedbackTestFloats({0.0f, 0.0f, 0.0f, 0.0f}));
    Build(R"(feedback-history-size="2")");
    SendData(2, FeedbackTestFloats({0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(Feature().GetFeedbackHistory(), (std::vector<float>{0.3f, 0.4f}));
    // Only the last two slots of the block are considered for a history of two: 0.6 and NaN. The
    // NaN is dropped without reaching back to 0.1, so 0.6 is the one sample added and 0.4 stays.
    SendData(2, FeedbackTestFloats({0.1f, nan, 0.6f, nan}));
    EXPECT_EQ(Feature().GetFeedbackHistory(), (std::vector<float>{0.4f, 0.6f}));
    EXPECT_FLOAT_EQ(Feature().GetFeedbackRecord().value, 0.5f);

    // A block that shrank below the window is read whole.
    SendData(2, FeedbackTestFloats({0.9f}));
    EXPECT_EQ(Feature().GetFeedbackHistory(), (std::vector<float>{0.6f, 0.9f}));
}

TEST_F(WithFeedbackTest, DrawShowsMarkerSpanOrNewestSample)
{
    model.params[2].value = 0.75f;
    Build("");
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"marker FFFF0000 2 0.7500"});
    Build(R"(feedback-reverse="1" feedback-display-span="1" feedback-color="ff00ff00")");
    // The last two numbers are the start and the signed length. Reversing turns 0.75 into 0.25,
    // drawn from 0.
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"span FF00FF00 00FFFFFF 0 0.0000 0.2500"});
    // A bipolar slider has its origin at 0.5, so reaching 0.25 takes a length of -0.25.
    probe->bipolar = true;
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"span FF00FF00 00FFFFFF 0 0.5000 -0.2500"});

    // A disabled slider shows its own value in the feedback colour.
    Build("");
    probe->setEnabled(false);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"marker FFFF0000 2 0.2500"});

    // Before the first update a history display reads the newest sample
    // of the window, and nothing from a window too short for one.
    SetData(2, {0, 51, 0, 0, 0, 0});
    Build(R"(feedback-data-type="byte" feedback-data-size="2")");
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"marker FFFF0000 2 0.2000"});
    SetData(2, FeedbackTestFloats({0.125f, 0.375f}));
    Build("");
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"marker FFFF0000 2 0.3750"});
    // Shrinks the block without an update. Three bytes cannot hold one float, so nothing may be
    // drawn.
    model.params[2].data.resize(3);
    EXPECT_TRUE(probe->Drawn().empty());

    // With a span, the smoothed value is drawn from the origin, after a
    // trail up to the recent maximum.
    model.params[2] = {"Feedback", {}, 0.0f, 0.0f, 0, {}};
    Build(R"(feedback-history-size="4" feedback-display-span="1" feedback-smooth-span="1")");
    for (const float v : {0.2f, 0.8f, 0.4f})
        model.ChangeFromHost(2, v);
    // The mean is (0.2 + 0.8 + 0.4) / 3 = 0.4667. The maximum is one step old in a history of
    // four, hence 1 - 1/4 = 0.75. The trail comes first, so the span is painted over it.
    EXPECT_EQ(probe->Drawn(), (std::vector<std::string>{"trail FFFF0000 2 0.0000 0.8000 0.4667 1.0000 0.7500",
                                                        "span FFFF0000 00FFFFFF 0 0.0000 0.4667"}));
}

TEST_F(WithFeedbackTest, AssignedParameterSwitchesTheDisplay)
{
    model.params[3].value = 1.0f;
    Build(R"(feedback-history-size="5" feedback-hide-main-param="1" hide-slider-if-not-assigned="1")", true);
    root.addAndMakeVisible(*slider);
    EXPECT_TRUE(Feature().IsFeedbackActive());
    // No change of the active state yet: the hide mode is untouched.
    EXPECT_EQ(probe->GetHiddenMode(), 0);
    model.ChangeFromHost(2, 0.4f);
    EXPECT_EQ(Feature().GetFeedbackHistory().size(), 1u);

    // 0.25 counts as not assigned and 0.75, further down, as assigned. Switching off also empties
    // the history and resets the record to -1.
    model.ChangeFromHost(3, 0.25f);
    EXPECT_FALSE(Feature().IsFeedbackActive());
    EXPECT_TRUE(Feature().GetFeedbackHistory().empty());
    EXPECT_EQ(Feature().GetFeedbackRecord().value, -1.0f);
    EXPECT_FALSE(probe->isVisible());
    EXPECT_TRUE(probe->Drawn().empty());
    model.ChangeFromHost(3, 0.75f);
    EXPECT_TRUE(Feature().IsFeedbackActive());
    // Switching back on is a real change of state, so the hide mode is now applied.
    EXPECT_EQ(probe->GetHiddenMode(), 2);
    EXPECT_TRUE(probe->isVisible());
    // The root does not own its children, so the slider is taken out before the fixture releases
    // it.
    root.removeChildComponent(slider.get());
}

TEST_F(WithFeedbackTest, InternalAssignedParameterSwitchesTheDisplay)
{
    // Internal parameters' ids have the top bit set: negative as int32.
    constexpr uint32_t kInternal = 2147483651u;
    model.params[kInternal] = {"Assigned", {}, 1.0f, 0.0f, 0, {}};
    slider = BuildSlider(kMakeFeedbackProbe,
                         "<slider param=\"1\"><multiple_params param=\"2\" title=\"feedback\"/>"
                         "<multiple_params param=\"2147483651\" title=\"assigned\"/></slider>");
    probe = dynamic_cast<FeedbackProbe*>(slider.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(Feature().IsFeedbackActive());
    model.ChangeFromHost(kInternal, 0.25f);
    EXPECT_FALSE(Feature().IsFeedbackActive());
}

TEST_F(WithFeedbackTest, SlotsShowHideAndRecolour)
{
    Build(R"(feedback-history-size="5")");
    for (const float v : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f})
        model.ChangeFromHost(2, v);
    // The two slots read the same number in opposite ways: 0 hides through ShowHideFeedback and
    // shows through HideShowFeedback.
    testing::CallSlot(*probe, "ShowHideFeedback", 0);
    EXPECT_FALSE(Feature().IsFeedbackActive());
    EXPECT_TRUE(Feature().GetFeedbackHistory().empty());
    testing::CallSlot(*probe, "HideShowFeedback", 0);
    EXPECT_TRUE(Feature().IsFeedbackActive());
    model.ChangeFromHost(2, 0.6f);
    // Had hiding kept the old samples, the five earlier values would still be in front of 0.6.
    EXPECT_EQ(Feature().GetFeedbackHistory(), std::vector<float>{0.6f});

    testing::CallSlot(*probe, "SetFeedbackColor", std::string("ff00ff00"));
    EXPECT_EQ(Feature().GetFeedbackColour(), juce::Colour(0xFF00FF00u));
    // A text without a number keeps the colour instead of throwing.
    testing::CallSlot(*probe, "SetFeedbackColor", std::string("green"));
    EXPECT_EQ(Feature().GetFeedbackColour(), juce::Colour(0xFF00FF00u));
    // A leading space and a 0x prefix are accepted, and the first two digits are the alpha.
    testing::CallSlot(*probe, "SetFeedbackColor", std::string(" 0x80FF0000"));
    EXPECT_EQ(Feature().GetFeedbackColour(), juce::Colour(0x80FF0000u));
}

TEST_F(WithFeedbackTest, FeedbackTagBuildsFromViewXml)
{
    // Set directly and not sent as a change, so 0.6 does not become a sample of the history.
    model.params[2].value = 0.6f;
    ASSERT_EQ(BuildView(R"(<softknob title="k" x="0" y="0" w="100" h="100" param="1" type="feedback"
                                     feedback-color="ff0000ff" feedback-history-size="4">
                               <multiple_params param="2" title="feedback"/></softknob>)"),
              "");
    auto* knob = dynamic_cast<ISlider*>(builder.FindComponent("k"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetFeatureSetName(), "feedback");
    auto* feature = dynamic_cast<WithFeedback*>(knob);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetFeedbackColour(), juce::Colour(0xFF0000FFu));
    const DeclarativeUI::AttributesMap& map = knob->GetAttributesMap();
    EXPECT_NE(map.FindEntry("feedback-data-type"), nullptr);
    EXPECT_NE(map.FindEntry("hide-slider-if-not-assigned"), nullptr);
    EXPECT_EQ(map.FindEntry("feedback-smooth-span"), nullptr);

    // The recent range, 0.5 to 0.8, and the marker at the mean show in
    // the feedback colour on the knob's ring.
    for (const float v : {0.2f, 0.8f, 0.5f})
        model.ChangeFromHost(2, v);
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        // The inner scope ends the graphics context before the image is compared and its pixels
        // are read.
        juce::Graphics g(image);
        knob->PaintEntireComponent(g);
    }
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, "record"));
    int bluePixels = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            bluePixels += image.getPixelAt(x, y) == juce::Colour(0xFF0000FFu) ? 1 : 0;
    EXPECT_GT(bluePixels, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
