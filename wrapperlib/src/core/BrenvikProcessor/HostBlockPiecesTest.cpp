#include "wrapperlib/src/core/BrenvikProcessor/HostBlockPieces.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using namespace Steinberg;
using testing::FakeEventList;
using testing::FakeParamChanges;

// What a piece brought, taken while it was current.
struct SeenPiece
{
    int32 samples = 0;
    ptrdiff_t outputAt = 0;
    std::vector<int32> eventOffsets;
    std::vector<std::pair<int32, double>> points;
    Vst::TSamples projectTime = 0;
    double musicTime = 0.0;
};

// A block of 9000 samples in pieces of 4096: each piece carries its part of
// the buffers, the events and points that fall in it at its own offsets
// (those before the block in the first, those past it in the last), a ramp
// crossing into it from its line's value at its start and one going on past
// it to its line's value at its last sample, and the transport at its first
// sample; what the engines send back lands at the block's offsets.
TEST(HostBlockPiecesTest, ALongBlockComesAsPiecesOfItsOwnParts)
{
    constexpr int32 kSamples = 9000;
    HostBlockPieces pieces(4096);
    std::vector<float> left(kSamples, 1.0f);
    std::vector<float> right(kSamples, 1.0f);
    std::array<float*, 2> channels{left.data(), right.data()};
    Vst::AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels.data();

    FakeEventList events;
    for (const int32 offset : {-5, 0, 4095, 4096, 8191, 8999, 9500})
        events.events.push_back(FakeEventList::NoteOn(0, 60, 1.0f, offset));
    FakeParamChanges changes;
    changes.Add(7, {{100, 0.0}, {6000, 1.0}});
    FakeEventList sent;
    Vst::ProcessContext context{};
    context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.projectTimeSamples = 1000;
    context.projectTimeMusic = 2.0;

    Vst::ProcessData data{};
    data.numSamples = kSamples;
    data.symbolicSampleSize = Vst::kSample32;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputEvents = &events;
    data.outputEvents = &sent;
    data.inputParameterChanges = &changes;
    data.processContext = &context;

    std::vector<SeenPiece> seen;
    pieces.ForEach(data,
                   [&](Vst::ProcessData& piece)
                   {
                       SeenPiece s;
                       s.samples = piece.numSamples;
                       s.outputAt = piece.outputs[0].channelBuffers32[1] - right.data();
                       for (int32 i = 0; i < piece.inputEvents->getEventCount(); ++i)
                       {
                           Vst::Event event{};
                           ASSERT_EQ(piece.inputEvents->getEvent(i, event), kResultOk);
                           s.eventOffsets.push_back(event.sampleOffset);
                       }
                       for (int32 q = 0; q < piece.inputParameterChanges->getParameterCount(); ++q)
                       {
                           Vst::IParamValueQueue* queue = piece.inputParameterChanges->getParameterData(q);
                           ASSERT_EQ(queue->getParameterId(), 7u);
                           for (int32 k = 0; k < queue->getPointCount(); ++k)
                           {
                               std::pair<int32, double> point;
                               ASSERT_EQ(queue->getPoint(k, point.first, point.second), kResultOk);
                               s.points.push_back(point);
                           }
                       }
                       s.projectTime = piece.processContext->projectTimeSamples;
                       s.musicTime = piece.processContext->projectTimeMusic;
                       Vst::Event note = FakeEventList::NoteOn(0, 61, 1.0f, 10);
                       piece.outputEvents->addEvent(note);
                       piece.outputs[0].silenceFlags = seen.size() == 1 ? 0 : 3;
                       seen.push_back(s);
                   });

    ASSERT_EQ(seen.size(), 3u);
    const double rampEnd = 3995.0 / 5900.0;
    const double ramp = 3996.0 / 5900.0;
    const struct
    {
        int32 samples;
        ptrdiff_t outputAt;
        std::vector<int32> eventOffsets;
        std::vector<std::pair<int32, double>> points;
        Vst::TSamples projectTime;
    } expected[] = {
        {4096, 0, {-5, 0, 4095}, {{100, 0.0}, {4095, rampEnd}}, 1000},
        {4096, 4096, {0, 4095}, {{0, ramp}, {6000 - 4096, 1.0}}, 1000 + 4096},
        {808, 8192, {807, 1308}, {}, 1000 + 8192},
    };
    for (size_t p = 0; p < seen.size(); ++p)
    {
        SCOPED_TRACE(p);
        EXPECT_EQ(seen[p].samples, expected[p].samples);
        EXPECT_EQ(seen[p].outputAt, expected[p].outputAt);
        EXPECT_EQ(seen[p].eventOffsets, expected[p].eventOffsets);
        ASSERT_EQ(seen[p].points.size(), expected[p].points.size());
        for (size_t k = 0; k < seen[p].points.size(); ++k)
        {
            EXPECT_EQ(seen[p].points[k].first, expected[p].points[k].first);
            EXPECT_DOUBLE_EQ(seen[p].points[k].second, expected[p].points[k].second);
        }
        EXPECT_EQ(seen[p].projectTime, expected[p].projectTime);
        // Half a beat per 12000 samples at 120 beats a minute.
        EXPECT_DOUBLE_EQ(seen[p].musicTime, 2.0 + static_cast<double>(expected[p].outputAt) / 24000.0);
    }
    ASSERT_EQ(sent.events.size(), 3u);
    EXPECT_EQ(sent.events[1].sampleOffset, 4096 + 10);
    EXPECT_EQ(sent.events[2].sampleOffset, 8192 + 10);
    // Silent only where every piece was.
    EXPECT_EQ(output.silenceFlags, 0u);

    // A block that fits is the host's own.
    data.numSamples = 4096;
    int calls = 0;
    pieces.ForEach(data,
                   [&](Vst::ProcessData& piece)
                   {
                       EXPECT_EQ(&piece, &data);
                       ++calls;
                   });
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace Brenvik::WrapperLib
