/*
 * Builds tracer and envelope follower elements from XML text and checks their histories, their
 * column points and their build errors. The fixture publishes one AudioHistoryBuffer for each
 * stream parameter and puts its handle into the parameter's data, so a test can feed values at one
 * end and read the widget at the other. A typical test builds, feeds, calls UpdateFromStreams to
 * move whole columns into the histories, then UpdateVertices to turn them into points. The tests
 * make these calls themselves instead of waiting for timer ticks, so the counts are exact.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/StreamFeedbackTracer.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/NamedParamBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvFollowerVisualizer.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The ids tie three places together: the names used in the XML, the entries of the fake model and
// the keys of sources. "T" and "F" carry no stream.
const std::map<std::string, uint32_t> kTracerParams = {{"A0", 1}, {"A1", 2}, {"V0", 3}, {"T", 4}, {"F", 5}};

// Streams "A0", "A1" and "V0" of the engine host at 48000 values a second.
class StreamFeedbackTracerTest : public ::testing::Test
{
protected:
    StreamFeedbackTracerTest()
    {
        root.setBounds(0, 0, 600, 200);
        // T and F get 0 where the streams get 8, the byte count of the handle copied in below. F
        // is later bound in a stream's place to provoke the refusal.
        for (const auto& [name, id] : kTracerParams)
            model.params[id] = {name, {}, 0.0f, 0.0f, name == "T" || name == "F" ? 0u : 8u, {}};
        // The stream travels by handle: the 64-bit value from Publish is copied bytewise into the
        // parameter's data. The fixture keeps the shared pointer, so a test can write to the same
        // buffer and ask what is left in it.
        for (uint32_t id : {1u, 2u, 3u})
        {
            sources[id] = std::make_shared<AudioHistoryBuffer>();
            sources[id]->SetRate(48000.0f);
            const uint64_t handle = AudioHistoryStreams::Publish(sources[id]);
            model.params[id].data.resize(8);
            std::memcpy(model.params[id].data.data(), &handle, 8);
        }
    }
    // The destructor body runs before any member is destroyed, so the builder and the model still
    // exist during this call.
    ~StreamFeedbackTracerTest() override { root.ClearRecordedChildren(); }

    // Returns the builder's last error, which is empty after a good build. Tests compare with ""
    // for success and search the text for a failure.
    std::string Build(const std::string& element)
    {
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              element + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    static std::string Tracer(const std::string& attributes, const std::string& params)
    {
        return R"(<streamfeedbacktracer title="tracer" x="0" y="0" w="500" h="100" )" + attributes + ">" +
               params + "</streamfeedbacktracer>";
    }
    static std::string Param(const std::string& name, const std::string& title)
    {
        return "<multiple_params param=\"" + name + "\" title=\"" + title + "\"/>";
    }
    // Null for an unknown name as well as for a component of another type, so callers assert on it
    // before use.
    template <typename T> T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindComponent(name));
    }
    // The assertion checks that the buffer took the whole block. A failure inside this helper
    // returns only from the helper, so the calling test runs on.
    void Feed(uint32_t id, size_t count, float value)
    {
        const std::vector<float> block(count, value);
        ASSERT_EQ(sources[id]->Write(block.data(), nullptr, count), count);
    }

    // Declared first, so JUCE is set up before the other members are constructed and shut down
    // after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::testing::FakeControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::testing::NamedParamBuilder builder{root, model, kTracerParams};
    std::map<uint32_t, std::shared_ptr<AudioHistoryBuffer>> sources;
};

TEST_F(StreamFeedbackTracerTest, BadElementsAreBuildErrors)
{
    const std::string two = Param("A0", "AudioStream0") + Param("V0", "ValStream0");
    // Each case pairs an element with a part of the message it must give. A padding of 0.5 is
    // refused because it applies on both sides: 1 - 2 * 0.5 leaves no height to draw in.
    const std::pair<std::string, std::string> cases[] = {
        {Tracer("", ""), "tracer: You must specify at least one stream"},
        {Tracer(R"(nb-audio-streams="1" nb-val-streams="1" y-relative-padding="0.5")", two),
         "y-relative-padding attribute's value must be 0 <= x < 0.5, but is 0.500000"},
        {Tracer(R"(nb-audio-streams="1" nb-val-streams="1" ValStream0-value-computing-type="average")", two),
         "StreamFeedbackTracer: Attribute ValStream0-value-computing-type - value 'average' not expected."},
        {Tracer(R"(nb-val-streams="1")", Param("F", "ValStream0")), " param must be a stream data."},
        {Tracer(R"(nb-audio-streams="2")", Param("A0", "AudioStream0")),
         "tracer: no parameter for AudioStream1"},
        {Tracer(R"(nb-val-streams="1" x-grid-lines="1,two")", Param("V0", "ValStream0")),
         "Cannot convert two to float in attribute x-grid-lines"},
    };
    // Zero padding is the lower end of the permitted range and must build without error.
    EXPECT_EQ(Build(Tracer(R"(nb-val-streams="1" y-relative-padding="0")", Param("V0", "ValStream0"))), "");
    root.ClearRecordedChildren();
    for (const auto& [element, message] : cases)
    {
        EXPECT_NE(Build(element).find(message), std::string::npos) << message;
        root.ClearRecordedChildren();
    }
}

TEST_F(StreamFeedbackTracerTest, WholeColumnsAreTakenFromEveryStreamAlike)
{
    ASSERT_EQ(
        Build(Tracer(R"(nb-audio-streams="2" nb-val-streams="1" ValStream0-default="0.25")",
                     Param("A0", "AudioStream0") + Param("A1", "AudioStream1") + Param("V0", "ValStream0"))),
        "");
    auto* tracer = Find<StreamFeedbackTracer>("tracer");
    ASSERT_NE(tracer, nullptr);
    EXPECT_FLOAT_EQ(tracer->GetRate(), 48000.0f);
    ASSERT_EQ(tracer->GetHistory(0).size(), 144000u);
    EXPECT_FLOAT_EQ(tracer->GetHistory(2).back(), 0.25f);
    // 3 s at 48000 over 500 columns: 288 values a column. The emptiest
    // stream decides: 3 columns, 864 values, 136 left in every ring.
    Feed(1, 1000, 0.5f);
    // The second stream gets more than the others to show that its surplus stays behind: 1200 -
    // 864 = 336 values.
    Feed(2, 1200, 0.5f);
    Feed(3, 1000, 0.75f);
    tracer->UpdateVertices();
    const size_t before = tracer->GetColumnsToRedraw();
    tracer->UpdateFromStreams();
    EXPECT_EQ(sources[1]->Available(), 136u);
    EXPECT_EQ(sources[2]->Available(), 336u);
    EXPECT_EQ(tracer->GetHistory(2).back(), 0.75f);
    // The 864 new values fill indices 143136 to 143999, so 144000 - 865 = 143135 is the last one
    // that still holds the default.
    EXPECT_EQ(tracer->GetHistory(2)[144000 - 865], 0.25f);
    EXPECT_EQ(tracer->GetColumnsToRedraw(), std::min<size_t>(before + 3, 500));

    // The columns: an audio band between the column's extremes and zero,
    // the value stream's middle.
    tracer->UpdateVertices();
    // An audio stream has two points a column. The first 500 run left to right along the top edge,
    // the next 500 run back along the bottom, so 499 and 500 both belong to the newest column and
    // 0 and 999 to the oldest.
    const std::vector<juce::Point<float>> audio = tracer->GetColumnPoints(0);
    ASSERT_EQ(audio.size(), 1000u);
    // The default relative padding of 0.05 takes 5 pixels from each side of the 100 pixel height.
    // That leaves 90, so a value of 0.5 lies at 45.
    const float usable = 100.0f - 2.0f * 5.0f;
    EXPECT_FLOAT_EQ(audio[499].y, 0.5f * usable);
    EXPECT_FLOAT_EQ(audio[500].y, 0.0f);
    // A silent column still shows a band one line thick below its top.
    EXPECT_FLOAT_EQ(audio[0].y, 0.0f);
    EXPECT_FLOAT_EQ(audio[999].y, -2.0f);
    const std::vector<juce::Point<float>> value = tracer->GetColumnPoints(2);
    ASSERT_EQ(value.size(), 500u);
    EXPECT_FLOAT_EQ(value[499].y, 0.75f * usable);
    EXPECT_FLOAT_EQ(value[0].y, 0.25f * usable);

    // One more column: the old ones move one pixel to the left.
    Feed(1, 288, 1.0f);
    // Together with the 136 values left over, the first stream now holds 424, enough for one
    // column of 288 but not for two.
    Feed(2, 288, 1.0f);
    Feed(3, 288, 1.0f);
    tracer->UpdateFromStreams();
    EXPECT_EQ(tracer->GetColumnsToRedraw(), 1u);
    tracer->UpdateVertices();
    // Old points must be shifted rather than computed anew, hence the exact comparison with the
    // previous x less one pixel.
    const std::vector<juce::Point<float>> moved = tracer->GetColumnPoints(2);
    for (size_t i = 0; i + 1 < 500; ++i)
        ASSERT_EQ(moved[i], value[i + 1] - juce::Point<float>(1.0f, 0.0f)) << i;
    // The new column holds the 136 values left before and 152 new ones.
    EXPECT_FLOAT_EQ(moved[499].y, 0.875f * usable);
    // The bottom edge runs right to left, so the column that was newest at index 500 is found at
    // 501 after the move.
    EXPECT_EQ(tracer->GetColumnPoints(0)[501], audio[500] - juce::Point<float>(1.0f, 0.0f));
}

TEST_F(StreamFeedbackTracerTest, SlotsHideStreamsAndClearTheHistories)
{
    ASSERT_EQ(Build(Tracer(R"(nb-audio-streams="1" nb-val-streams="1" AudioStream0-default="0.1")",
                           Param("A0", "AudioStream0") +
                               Param("V0", "ValStream1")
                                   .replace(Param("V0", "ValStream1").find("ValStream1"), 10, "ValStream0"))),
              "");
    auto* tracer = Find<StreamFeedbackTracer>("tracer");
    ASSERT_NE(tracer, nullptr);
    tracer->ShowStream(1, 0);
    EXPECT_FALSE(tracer->IsStreamShown(1));
    tracer->ShowStream(1, 1);
    // The stream was shown just before, and 256 must hide it: being non-zero is not enough to
    // count as shown.
    tracer->ShowStream(1, 256);
    EXPECT_FALSE(tracer->IsStreamShown(1));
    // Index 7 lies beyond the two streams and must leave the existing ones as they are.
    tracer->ShowStream(7, 0);
    EXPECT_TRUE(tracer->IsStreamShown(0));

    // 576 values are exactly two columns of 288, so the update has whole columns to take.
    Feed(1, 576, 0.9f);
    Feed(3, 576, 0.9f);
    tracer->UpdateFromStreams();
    EXPECT_FLOAT_EQ(tracer->GetHistory(0).back(), 0.9f);
    tracer->ClearDisplayBuffers();
    for (float v : tracer->GetHistory(0))
        ASSERT_FLOAT_EQ(v, 0.1f);
    // Clearing touches the full history, so each of the 500 pixel columns has to be redrawn.
    EXPECT_EQ(tracer->GetColumnsToRedraw(), 500u);
    // A new rate makes new histories, full of their defaults.
    tracer->ResetHistories(1000.0f);
    // The span stays at 3 s, so 1000 values a second give 3000.
    EXPECT_EQ(tracer->GetHistory(1).size(), 3000u);
    // A history shorter than the widget: one value a column, interpolated.
    tracer->UpdateVertices();
    EXPECT_EQ(tracer->GetColumnPoints(1).size(), 500u);
}

TEST_F(StreamFeedbackTracerTest, TheEnvelopeFollowerShowsItsThresholdAsAGain)
{
    ASSERT_EQ(
        Build(
            R"(<env-follower-visualizer title="env" x="0" y="0" w="400" h="100" threshold-color="FF00FF00">)" +
            Param("A0", "audio-in") + Param("V0", "env-follower-out") + Param("T", "threshold") +
            "</env-follower-visualizer>"),
        "");
    auto* env = Find<EnvFollowerVisualizer>("env");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetHistory(0).size(), 4u * 48000u);
    EXPECT_EQ(env->GetThresholdColour(), 0xFF00FF00u);
    // 0 dB is the top of the widget, -6 dB about half of it.
    EXPECT_FLOAT_EQ(env->GetThresholdGain(), 1.0f);
    // The gain is 10^(dB / 20): -6 gives about 0.501 and the -12 further down about 0.2512.
    model.ChangeFromHost(4, -6.0f);
    EXPECT_NEAR(env->GetThresholdGain(), 0.501f, 0.001f);
    // A change while hidden is kept without a repaint; showing repaints.
    SignalInfo info;
    // The slot is fetched by name and holds a std::function<void(int)>. The any_cast throws if the
    // stored type differs, which fails the test.
    ASSERT_TRUE(env->GetSlot("DisplayEnvFollowerThreshold", info));
    const auto display = boost::any_cast<std::function<void(int)>>(info.object);
    display(0);
    EXPECT_FALSE(env->IsThresholdShown());
    const uint64_t requests = env->GetRepaintRequests();
    model.ChangeFromHost(4, -12.0f);
    EXPECT_EQ(env->GetRepaintRequests(), requests);
    EXPECT_NEAR(env->GetThresholdGain(), 0.2512f, 0.001f);
    display(1);
    EXPECT_TRUE(env->IsThresholdShown());
    EXPECT_EQ(env->GetRepaintRequests(), requests + 1);
    // A negative argument hides the threshold just as 0 does.
    display(-1);
    EXPECT_FALSE(env->IsThresholdShown());
    root.ClearRecordedChildren();
    EXPECT_NE(Build(R"(<env-follower-visualizer title="lone" x="0" y="0" w="40" h="10">)" +
                    Param("A0", "audio-in") + "</env-follower-visualizer>")
                  .find("lone: no parameter for env-follower-out"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
