/*
 * Builds tracers from XML against a fake parameter model and checks the compressed history, the
 * repaint count, the slots and the grid weights. Samples arrive either straight through Append or
 * as bytes through Send, which goes by way of the model as a host change would. Results are read
 * back through GetPoints, where the runs show how samples were merged.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/FeedbackTracer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/NamedParamBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// "Feed" is a 256-byte data parameter at id 9.
class FeedbackTracerTest : public ::testing::Test
{
protected:
    FeedbackTracerTest()
    {
        root.setBounds(0, 0, 300, 100);
        model.params[9] = {"Feed", {}, 0.0f, 0.0f, 256, std::vector<uint8_t>(256, 0)};
    }
    // The body runs before the members are destroyed, so the recorded children are cleared while
    // model and builder still exist.
    ~FeedbackTracerTest() override { root.ClearRecordedChildren(); }

    // The attributes are pasted into the element as they stand. Returns null when no tracer named
    // "trace" came out, as after a failed build; error then tells why.
    FeedbackTracer* Build(const std::string& attributes, std::string* error = nullptr)
    {
        const std::string main = folder.Write(
            "main.xml",
            R"(<rootnode syntax_version="2"><components><feedbacktracer title="trace" x="0" y="0" w="200" h="60" param="Feed" )" +
                attributes + "/></components></rootnode>");
        builder.BuildUI(main);
        if (error != nullptr)
            *error = builder.GetLastError();
        return dynamic_cast<FeedbackTracer*>(builder.FindComponent("trace"));
    }
    void Send(const std::vector<uint8_t>& bytes)
    {
        // The data must be in place before the change is announced, because the tracer reads the
        // block while handling it.
        model.params[9].data = bytes;
        model.ChangeFromHost(9, 0.0f);
    }

    // Members are built in this order and destroyed in reverse, so JUCE is up before the
    // components and outlives them.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::testing::FakeControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::testing::NamedParamBuilder builder{root, model, {{"Feed", 9}}};
};

std::vector<float> Runs(const std::vector<FeedbackTracer::Point>& points)
{
    std::vector<float> runs;
    for (const FeedbackTracer::Point& p : points)
        runs.push_back(p.run);
    return runs;
}

TEST_F(FeedbackTracerTest, ARampIsCompressedAndAFullHistoryIsTrimmedAtItsOldEnd)
{
    FeedbackTracer* tracer = Build(R"(feedback-history-size="100")");
    ASSERT_NE(tracer, nullptr);
    std::vector<float> ramp;
    for (int i = 0; i < 20; ++i)
        ramp.push_back(0.1f * static_cast<float>(i));
    tracer->Append(ramp);
    // The first sample gives the start point with run 0 and a point with run 1. The step to 0.1
    // breaks the level slope, then the 19 rising samples split into 8, 8 and 3.
    EXPECT_EQ(Runs(tracer->GetPoints()), (std::vector<float>{0, 1, 8, 8, 3}));
    EXPECT_EQ(tracer->GetTotalSamples(), 20u);
    // 120 samples into 100: 20 go from the oldest side, one point cut with
    // an interpolated value.
    std::vector<float> more(100);
    // Jumps between 0 and 1 turn the slope round at each sample, so none are merged.
    for (size_t i = 0; i < more.size(); ++i)
        more[i] = i % 2 == 0 ? 0.0f : 1.0f;
    tracer->Append(more);
    EXPECT_EQ(tracer->GetTotalSamples(), 100u);
    const std::vector<FeedbackTracer::Point> points = tracer->GetPoints();
    float covered = 0.0f;
    for (const FeedbackTracer::Point& p : points)
        covered += p.run;
    EXPECT_FLOAT_EQ(covered, 100.0f);
    EXPECT_FLOAT_EQ(points.front().run, 0.0f);
}

TEST_F(FeedbackTracerTest, ByteBlocksReadAsFractionsOf255)
{
    FeedbackTracer* bytes = Build(R"(feedback-data-type="byte")");
    ASSERT_NE(bytes, nullptr);
    Send({128});
    // No size was given, so it comes from the parameter's declared 256 bytes, not from the single
    // byte sent.
    EXPECT_EQ(bytes->GetHistorySize(), 256u);
    EXPECT_NEAR(bytes->GetPoints().back().value, 0.50196f, 1e-5f);
    // 255 continues the slope from 0.50196 within its tolerance: absorbed.
    Send({0, 128, 255});
    const std::vector<FeedbackTracer::Point> points = bytes->GetPoints();
    // The start point, the first 128, the drop to 0, and one point for the rise through 128 to
    // 255.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points[2].value, 0.0f);
    EXPECT_FLOAT_EQ(points[3].value, 1.0f);
    EXPECT_FLOAT_EQ(points[3].run, 2.0f);
}

TEST_F(FeedbackTracerTest, AFlatFullHistoryStopsRepaintingAndHidingEmptiesIt)
{
    FeedbackTracer* flat = Build(R"(feedback-history-size="64")");
    ASSERT_NE(flat, nullptr);
    // 64 floats are 256 bytes, so one block fills both the parameter and the whole history.
    const std::vector<float> half(64, 0.5f);
    std::vector<uint8_t> block(256);
    std::memcpy(block.data(), half.data(), 256);
    Send(block);
    const uint64_t first = flat->GetRepaintRequests();
    EXPECT_GE(first, 1u);
    Send(block);
    Send(block);
    // The level is still 0.5 and the history still full, so neither block asked for a repaint.
    EXPECT_EQ(flat->GetRepaintRequests(), first);
    // Hidden, the history empties and changes are ignored.
    flat->ShowFeedback(false);
    EXPECT_TRUE(flat->GetPoints().empty());
    Send(block);
    EXPECT_TRUE(flat->GetPoints().empty());
    flat->ShowFeedback(true);
    EXPECT_TRUE(flat->GetPoints().empty());
}

TEST_F(FeedbackTracerTest, SlotsAndAttributes)
{
    std::string error;
    // Create throws for the unknown type, which shows here as a null component and a message that
    // starts with the component's name.
    EXPECT_EQ(Build(R"(feedback-data-type="int")", &error), nullptr);
    EXPECT_NE(error.find("trace: feedback-data-type unknown: int"), std::string::npos);
    root.ClearRecordedChildren();
    FeedbackTracer* tracer = Build(R"(bipolar="1")");
    ASSERT_NE(tracer, nullptr);
    EXPECT_TRUE(tracer->IsBipolar());
    tracer->SetFeedbackColour("FF00FF00");
    EXPECT_EQ(tracer->GetFeedbackColour(), 0xFF00FF00u);
    // Six digits are read as a plain number, so the alpha byte is 0.
    tracer->SetFeedbackColour("00FF00");
    EXPECT_EQ(tracer->GetFeedbackColour(), 0x0000FF00u);
    tracer->SetFeedbackColour("green");
    EXPECT_EQ(tracer->GetFeedbackColour(), 0x00FFFFFFu);
    SignalInfo info;
    ASSERT_TRUE(tracer->GetSlot("SetUnipolar", info));
    // The cast has to name the exact function type the slot was registered with. Passing 1
    // switches the bipolar tracer to unipolar.
    boost::any_cast<std::function<void(int)>>(info.object)(1);
    EXPECT_FALSE(tracer->IsBipolar());
    // Grid weights for 16 and 32 divisions.
    EXPECT_FLOAT_EQ(FeedbackTracer::GridLineAlpha(16, 4), 1.0f);
    EXPECT_FLOAT_EQ(FeedbackTracer::GridLineAlpha(16, 5), 0.35f);
    EXPECT_FLOAT_EQ(FeedbackTracer::GridLineAlpha(32, 12), 0.675f);
    EXPECT_FLOAT_EQ(FeedbackTracer::GridLineAlpha(32, 16), 1.0f);
    EXPECT_FLOAT_EQ(FeedbackTracer::GridLineAlpha(32, 6), 0.35f);
    EXPECT_FLOAT_EQ(FeedbackTracer::GridLineAlpha(8, 3), 1.0f);
    // Without a context nothing is drawn; the software painting runs.
    tracer->RenderOpenGLContent();
    // A software image lets DrawBackground run without a GL context. There is no expectation on
    // the pixels; the call only has to finish.
    juce::Image picture(juce::Image::ARGB, 200, 60, true, juce::SoftwareImageType());
    juce::Graphics g(picture);
    tracer->DrawBackground(g);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
