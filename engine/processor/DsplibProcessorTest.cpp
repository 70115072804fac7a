/*
 * Checks the host adapter through its public calls, with two products behind it. A fake product
 * without modules logs the blocks it is given, which shows clearing, splitting, clamping and event
 * conversion by plain numbers; the synthesizer's own tree serves where real parameter texts or
 * voices are needed. Processors are built by Create and released by delete, as a host would do it,
 * and GetProduct lets a test look at the tree behind the interface. BlockRecord supplies the
 * process data, filled with values that show whether the adapter wrote to them.
 */
#include "engine/processor/DsplibProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/processor/MorvProcessor.h"
#include "engine/processor/SynthProcessor.h"
#include "engine/testing/EngineDriver.h"

namespace Brenvik::Processor
{
namespace
{

using engine::testing::RecordingHandler;

// A product without modules: three own parameters, the second with a name
// too long for the host's field. It records the blocks it renders and
// writes 0.5 into them.
class FakeProduct : public SynthProcessor<4, 2, true>
{
public:
    // Has to match the number of entries in Params, because the adapter derives its own ids from
    // it: 3 for the tooltip request and 4 for the text.
    static constexpr uint32_t kParameterCount = 3;

    FakeProduct() : SynthProcessor(Params()) {}

    void PrepareBuffers(uint32_t blockSize, float sampleRate) override
    {
        // Keeps what SetSampleRate passed down, so a test can see the clamped rate and the block
        // size that goes with it.
        preparedBlock = blockSize;
        preparedRate = sampleRate;
    }
    void ResetVoices(bool) override {}
    bool UpdateControls(const dsp::ProcessContext&) override { return true; }
    bool RenderBlock(const dsp::ProcessContext& context) override
    {
        renderedFrames.push_back(context.frameCount);
        midiSeen.push_back(context.midiInput->count);
        // Adds instead of assigning, so a buffer the adapter failed to clear shows up: from
        // BlockRecord's 1.0 it would end at 1.5, not 0.5.
        for (uint32_t c = 0; c < context.outputCount; ++c)
            for (uint32_t i = 0; i < context.frameCount; ++i)
                context.outputs[c][i] += 0.5f;
        for (int i = 0; i < outputEventsToWrite; ++i)
        {
            EventEntry& entry = context.midiOutput->entries[context.midiOutput->count++];
            // Odd entries get a type that is not MIDI, so five written entries hold three for the
            // adapter to convert: 0, 2 and 4.
            entry.type = i % 2 == 0 ? EventEntry::kMidiType : 7;
            entry.message[0] = 0x90;
            entry.message[1] = static_cast<uint8_t>(i);
        }
        return true;
    }
    void ResetState() override
    {
        // Counts the call and then runs the inherited reset, so the count does not replace the
        // behaviour under test.
        ++resetStateCalls;
        SynthProcessor::ResetState();
    }

    uint32_t preparedBlock = 0;
    float preparedRate = 0.0f;
    int resetStateCalls = 0;
    int outputEventsToWrite = 0;
    std::vector<uint32_t> renderedFrames;
    std::vector<uint32_t> midiSeen;

private:
    static std::vector<dsp::ModuleParam> Params()
    {
        std::vector<dsp::ModuleParam> params;
        params.emplace_back("Gain");
        // 300 characters plus the terminator exceed the 256 of the host's field.
        params.emplace_back(std::string(300, 'x'));
        // With four steps the normalized value 1 stands for step 3, which shows whether clamping
        // happens before the conversion.
        params.emplace_back("Mode", 4, 0.0f, 1.0f);
        return params;
    }
};

using FakeProcessor = DsplibProcessor<FakeProduct, true>;
using MorvDsplib = DsplibProcessor<MorvProcessor, true>;

template <typename P> struct Destroy
{
    // Deleting through the processor's type picks its own operator delete, which matches the
    // aligned allocation in Create.
    void operator()(P* processor) const { delete processor; }
};

template <typename P> std::unique_ptr<P, Destroy<P>> Make()
{
    // The downcast holds because Create builds exactly a P. A null from a failed Create would give
    // an empty pointer, which the tests do not check for.
    return std::unique_ptr<P, Destroy<P>>(static_cast<P*>(P::Create()));
}

// The process data points into the record's own arrays and vectors, so a copied record would still
// refer to the buffers of the first one.
class BlockRecord
{
public:
    explicit BlockRecord(uint32_t frames, uint32_t inputCount = 0)
        : left(frames, 1.0f), right(frames, 1.0f), aux(frames, 1.0f)
    {
        // Leaves the fields not set below at zero, among them the tempo, which the adapter
        // replaces with its last usable one, and the input pointers, even when inputCount is not
        // 0.
        std::memset(&data, 0, sizeof(data));
        outputs[0] = left.data();
        outputs[1] = right.data();
        auxOutputs[0] = aux.data();
        data.outputs = outputs;
        data.outputCount = 2;
        data.auxOutputs = auxOutputs;
        data.auxOutputCount = 1;
        data.inputCount = inputCount;
        data.frameCount = frames;
        // An arbitrary count that shows whether Process wrote the field.
        data.midiOutCount = 77;
    }

    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> aux;
    float* outputs[2];
    float* auxOutputs[1];
    BrenvikProcessData data;
};

// Fails halfway through building its tree.
class ThrowingProduct : public FakeProduct
{
public:
    // The base and the vector are complete when this throws, so both have to be released on the
    // way out of Create.
    ThrowingProduct() : partial(std::make_unique<std::vector<float>>(1024)) { throw std::bad_alloc(); }

private:
    std::unique_ptr<std::vector<float>> partial;
};

TEST(DsplibProcessorTest, FailedConstructionReturnsNullAndReleasesEverything)
{
    // The leak checker of the test build sees anything left behind.
    using Throwing = DsplibProcessor<ThrowingProduct, true>;
    EXPECT_EQ(Throwing::Create(), nullptr);
    IProcessor* created = FakeProcessor::Create();
    ASSERT_NE(created, nullptr);
    // The address is checked because the class promises 16-byte alignment to whatever it contains.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(created) % 16, 0u);
    delete created;
}

TEST(DsplibProcessorTest, ControlBlockIsAboutOneMillisecond)
{
    auto processor = Make<FakeProcessor>();
    // 96000 gives 23.95 groups of four, rounded to 24 and so 96 samples. 8000, -1 and NaN are
    // raised to the lowest rate, 44100, and give 44; a million and infinity are held to 384000 and
    // give 384.
    const struct
    {
        float rate;
        uint32_t block;
    } cases[] = {
        {8000.0f, 44},
        {22050.0f, 44},
        {44100.0f, 44},
        {48000.0f, 48},
        {88200.0f, 88},
        {96000.0f, 96},
        {176400.0f, 176},
        {192000.0f, 192},
        {384000.0f, 384},
        {1000000.0f, 384},
        {std::numeric_limits<float>::quiet_NaN(), 44},
        {-1.0f, 44},
        {std::numeric_limits<float>::infinity(), 384},
    };
    for (const auto& c : cases)
        EXPECT_EQ(processor->GetControlBlockSize(c.rate), c.block) << c.rate;

    // The rate handed to the tree is clamped the same way.
    processor->SetSampleRate(1e6f);
    // Rate and block have to be clamped together: a tree told 1000000 with a block of 384 would
    // run its times at the wrong speed.
    EXPECT_EQ(processor->GetProduct().preparedRate, 384000.0f);
    EXPECT_EQ(processor->GetProduct().preparedBlock, 384u);
    processor->SetSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(processor->GetProduct().preparedRate, 44100.0f);
    EXPECT_EQ(processor->GetLatency(), 44u);
}

TEST(DsplibProcessorTest, DescribesTreeAndTooltipParameters)
{
    auto processor = Make<FakeProcessor>();
    RecordingHandler handler;
    processor->Init(&handler);
    // Three parameters of the product and the two tooltip ids.
    EXPECT_EQ(processor->GetParameterCount(), 5u);

    ParamDescription description;
    uint32_t id = 99;
    ASSERT_TRUE(processor->GetParameterInfo(0, &id, &description));
    EXPECT_EQ(id, 0u);
    EXPECT_STREQ(description.name, "Gain");
    EXPECT_EQ(description.isNumeric, 1);

    ParamDescription text;
    ASSERT_TRUE(processor->GetParameterInfo(4, &id, &text));
    EXPECT_EQ(id, 4u);
    EXPECT_STREQ(text.name, "ToolTipText");
    EXPECT_EQ(text.isNumeric, 0);
    EXPECT_EQ(text.textSize, 256u);

    ParamDescription update;
    ASSERT_TRUE(processor->GetParameterInfo(3, &id, &update));
    EXPECT_STREQ(update.name, "ToolTipUpdate");
    EXPECT_EQ(update.isNumeric, 1);
    EXPECT_EQ(update.maxValue, 1.0f);

    ParamDescription beyond;
    // Set back to 99 to show that a refused index leaves the caller's id alone.
    id = 99;
    EXPECT_FALSE(processor->GetParameterInfo(5, &id, &beyond));
    EXPECT_EQ(id, 99u);
    EXPECT_FALSE(processor->GetParameterDescription(5, &beyond));
    EXPECT_STREQ(beyond.name, "");

    // A name longer than the field is refused and reported once.
    ParamDescription tooLong;
    EXPECT_FALSE(processor->GetParameterDescription(1, &tooLong));
    // The descriptions fetched before this one logged nothing, so the single message belongs to
    // the long name.
    ASSERT_EQ(handler.messages.size(), 1u);
    EXPECT_EQ(handler.messages[0].type, 2);
    // 301 includes the terminator, while the quoted name is the part that fitted: 255 characters
    // and a terminator in 256.
    EXPECT_EQ(handler.messages[0].text,
              "Param name too long: (301 chars instead of 256) : " + std::string(255, 'x'));

    // With no handler to report to, the name must still be refused and the missing handler not
    // called.
    processor->handler = nullptr;
    EXPECT_FALSE(processor->GetParameterDescription(1, &tooLong));
}

TEST(DsplibProcessorTest, ParameterReadsAndWrites)
{
    auto processor = Make<FakeProcessor>();
    FakeProduct& product = processor->GetProduct();

    EXPECT_TRUE(processor->SetParameter(0, 0.25f));
    // A start value outside 0 to 1, so the read below cannot pass without having written
    // something.
    float value = -5.0f;
    EXPECT_TRUE(processor->GetParameter(0, &value));
    EXPECT_FLOAT_EQ(value, 0.25f);

    // Host values are normalized: held to 0..1, and a NaN is dropped.
    EXPECT_TRUE(processor->SetParameter(2, 7.0f));
    EXPECT_FLOAT_EQ(product.GetParameter(2), 1.0f);
    // 7 is held to 1, the last of four steps; converted without the clamp it would lie far beyond
    // step 3.
    EXPECT_FLOAT_EQ(product.extraParams[2].GetValue(), 3.0f);
    EXPECT_TRUE(processor->SetParameter(2, -0.5f));
    EXPECT_FLOAT_EQ(product.GetParameter(2), 0.0f);
    EXPECT_FALSE(processor->SetParameter(2, std::numeric_limits<float>::quiet_NaN()));
    // Still the 0 from the write before, so the NaN did not reach the tree.
    EXPECT_FLOAT_EQ(product.GetParameter(2), 0.0f);

    // The update id is write-only, the text id read-only.
    value = 0.75f;
    EXPECT_TRUE(processor->GetParameter(3, &value));
    EXPECT_EQ(value, 0.75f);
    value = -1.0f;
    EXPECT_FALSE(processor->GetParameter(4, &value));
    EXPECT_FALSE(processor->SetParameter(4, 0.5f));
    EXPECT_FALSE(processor->SetParameter(9, 0.5f));
    // The null size shows that neither the text nor its length is looked at for this id.
    EXPECT_TRUE(processor->SetParameterString(4, "ignored", nullptr));
    EXPECT_FALSE(processor->SetParameterString(0, "ignored", nullptr));

    char buffer[16];
    uint32_t size = sizeof(buffer);
    EXPECT_FALSE(processor->GetParameterString(0, buffer, &size));
    // The capacity of 16 is replaced by the string's length, which is 0 for a numeric parameter.
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(processor->GetParameterString(4, buffer, &size));
    EXPECT_FALSE(processor->GetParameterString(3, buffer, &size));

    // Reset reaches the tree's reset hook and nothing else.
    processor->Reset();
    EXPECT_EQ(product.resetStateCalls, 1);
    // The parameter keeps its value, so a reset does not bring back defaults.
    EXPECT_FLOAT_EQ(product.GetParameter(0), 0.25f);
}

TEST(DsplibProcessorTest, TooltipRequestsGiveOnePacketEach)
{
    // Uses the full tree because the texts come from its parameters; its tooltip ids are 2490 and
    // 2491.
    auto processor = Make<MorvDsplib>();
    OutputPacket* packets = nullptr;
    int32_t count = -1;
    EXPECT_FALSE(processor->GetOutputPackets(&packets, &count));
    EXPECT_EQ(packets, nullptr);
    EXPECT_EQ(count, 0);

    // 36.9 is cut to 36. Parameter 5 and -3 have no text but still answer with an empty packet.
    // 2491 is the last id below the count of 2492 and is answered too, while 2492 and NaN are
    // accepted and ignored.
    const struct
    {
        float request;
        bool packet;
        const char* text;
    } cases[] = {
        {36.0f, true, "29.1 Hz"},
        {36.9f, true, "29.1 Hz"},
        {5.0f, true, ""},
        {-3.0f, true, ""},
        {2491.0f, true, ""},
        {2492.0f, false, ""},
        {std::numeric_limits<float>::quiet_NaN(), false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.request);
        EXPECT_TRUE(processor->SetParameter(2490, c.request));
        EXPECT_EQ(processor->GetOutputPackets(&packets, &count), c.packet);
        if (!c.packet)
        {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(count, 1);
        EXPECT_EQ(packets[0].id, 2491);
        EXPECT_EQ(packets[0].size, 256u);
        EXPECT_STREQ(static_cast<const char*>(packets[0].data), c.text);
        // The pending flag went down with the first query, so asking again finds nothing.
        EXPECT_FALSE(processor->GetOutputPackets(&packets, &count)) << "handed out once";
    }
}

TEST(DsplibProcessorTest, MidiInputQueueHoldsOneBlock)
{
    auto processor = Make<FakeProcessor>();
    processor->SetSampleRate(44100.0f);
    MidiEvent event;
    event.data[0] = 0x90;
    // One push more than the queue's 256 entries; the extra one is dropped but reported as taken.
    for (int i = 0; i < 257; ++i)
        EXPECT_TRUE(processor->PushMidiEvent(&event));
    BlockRecord block(44);
    processor->Process(&block.data);
    // Without this call the queue would still be full, the three pushes would be dropped and the
    // second block would see 256 again.
    processor->BeginBlock();
    for (int i = 0; i < 3; ++i)
        processor->PushMidiEvent(&event);
    processor->Process(&block.data);
    EXPECT_EQ(processor->GetProduct().midiSeen, (std::vector<uint32_t>{256, 3}));
}

// Key pressure reaches the first voice playing its key at once, as
// (p/127)^3, and stays through the blocks after; another voice on the same
// key and the other keys keep theirs. The first message makes pressure per
// voice, even for a key that no voice plays.
TEST(DsplibProcessorTest, KeyPressureReachesTheFirstVoiceOfItsKey)
{
    // The index of the pressure source in the modulation matrix, used both as a bit of the global
    // mask and as a buffer number.
    constexpr uint32_t kPressure = 6;
    const auto push = [](MorvDsplib& processor, uint8_t status, uint8_t key, uint8_t value)
    {
        MidiEvent event;
        event.data[0] = status;
        event.data[1] = key;
        event.data[2] = value;
        processor.PushMidiEvent(&event);
    };
    const auto render = [](MorvDsplib& processor)
    {
        // BeginBlock comes after Process, so events pushed before a render reach exactly that
        // block.
        BlockRecord block(48);
        processor.Process(&block.data);
        processor.BeginBlock();
    };
    const auto cube = [](uint8_t value)
    {
        // The voices' values are compared exactly with this result, so it has to round as the
        // engine's own calculation does. 64 gives about 0.504, and cubed about 0.128.
        const float linear = static_cast<float>(value) * 0.007874016f;
        return linear * linear * linear;
    };

    auto unplayed = Make<MorvDsplib>();
    unplayed->SetSampleRate(48000.0f);
    render(*unplayed);
    MorvProcessor& idle = unplayed->GetProduct();
    ASSERT_NE(idle.Modulations().Matrix().globalSourceMask >> kPressure & 1u, 0u) << "channel pressure first";
    push(*unplayed, 0xA0, 70, 100);
    // Read without rendering in between: the pushed message itself clears the shared bit, even
    // though no voice plays key 70.
    EXPECT_EQ(idle.Modulations().Matrix().globalSourceMask >> kPressure & 1u, 0u);
    EXPECT_EQ(idle.Own(MorvProcessor::kAftertouchTypeId), 1.0f);

    auto processor = Make<MorvDsplib>();
    processor->SetSampleRate(48000.0f);
    MorvProcessor& product = processor->GetProduct();
    // The setting has to give the three notes below a voice each, or the counts of voices found
    // would fail.
    processor->SetParameter(MorvProcessor::kPolyphonyId, 3.0f / 9.0f);
    // Key 60 twice (two voices), then 64.
    push(*processor, 0x90, 60, 100);
    push(*processor, 0x90, 60, 100);
    push(*processor, 0x90, 64, 100);
    render(*processor);
    std::vector<uint32_t> on60;
    // 16 is one past the last voice index and means that no voice was found for key 64.
    uint32_t on64 = 16;
    // Going up through the indexes puts the lower voice of key 60 first, which is the one expected
    // to take the pressure.
    for (uint32_t v = 0; v < 16; ++v)
    {
        if (product.voices[v].state != Playing)
            continue;
        if (product.voices[v].note == 60)
            on60.push_back(v);
        else if (product.voices[v].note == 64)
            on64 = v;
    }
    ASSERT_EQ(on60.size(), 2u);
    ASSERT_LT(on64, 16u);
    ModulationMatrix& matrix = product.Modulations().Matrix();
    const auto pressure = [&matrix](uint32_t voice)
    { return matrix.GetVoiceSourceBuffer(voice, kPressure).second[0]; };

    // The rows build on each other: the expected values of a row include what earlier messages
    // left behind, such as cube(64) on key 60 while keys 64 and 70 are pressed.
    const struct
    {
        uint8_t status;
        uint8_t key;
        uint8_t value;
        float first60;
        float second60;
        float of64;
    } steps[] = {
        {0xA3, 60, 64, cube(64), 0.0f, 0.0f},  // any channel; about 0.128
        {0xA0, 64, 127, cube(64), 0.0f, 1.0f}, // the other key keeps its own
        {0xA0, 70, 90, cube(64), 0.0f, 1.0f},  // no voice plays 70
        {0xA0, 60, 0, 0.0f, 0.0f, 1.0f},       // released pressure
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(static_cast<int>(step.key));
        push(*processor, step.status, step.key, step.value);
        // The first pass reads right after the push, before any render; the second reads after a
        // rendered block and shows that the value lasts.
        for (int block = 0; block < 2; ++block)
        {
            EXPECT_EQ(pressure(on60[0]), step.first60);
            EXPECT_EQ(pressure(on60[1]), step.second60);
            EXPECT_EQ(pressure(on64), step.of64);
            EXPECT_EQ(product.Own(MorvProcessor::kAftertouchTypeId), 1.0f);
            render(*processor);
        }
    }
    EXPECT_NEAR(cube(64), 0.128f, 0.001f);

    // Channel pressure afterwards is shared by every voice again, from its
    // first message on.
    processor->SetParameter(MorvProcessor::kAfterTouchId, 0.5f);
    // The parameter change takes effect on the matrix with a block, so one is rendered before
    // looking.
    render(*processor);
    EXPECT_NE(matrix.globalSourceMask >> kPressure & 1u, 0u);
    EXPECT_EQ(product.Own(MorvProcessor::kAftertouchTypeId), 0.0f);
    // 0.5 cubed, which a float holds exactly.
    EXPECT_EQ(matrix.GetSourceBuffer(kPressure).second[0], 0.125f);
}

TEST(DsplibProcessorTest, ProcessClearsAndRendersOnlyWhenSetUp)
{
    auto processor = Make<FakeProcessor>();
    BlockRecord before(44);
    // No sample rate has been set, so the call succeeds with cleared buffers and never reaches the
    // product.
    EXPECT_TRUE(processor->Process(&before.data));
    EXPECT_EQ(before.left, std::vector<float>(44, 0.0f));
    EXPECT_EQ(before.aux, std::vector<float>(44, 0.0f));
    EXPECT_EQ(before.data.midiOutCount, 77u) << "left as the host set it";
    EXPECT_TRUE(processor->GetProduct().renderedFrames.empty());

    processor->SetSampleRate(44100.0f);
    // A single input is already more than this product takes, so the block is refused after its
    // outputs were cleared.
    BlockRecord withInput(44, 1);
    EXPECT_TRUE(processor->Process(&withInput.data));
    EXPECT_EQ(withInput.left, std::vector<float>(44, 0.0f)) << "more inputs than the product takes";
    EXPECT_TRUE(processor->GetProduct().renderedFrames.empty());

    BlockRecord block(44);
    processor->GetProduct().outputEventsToWrite = 5;
    EXPECT_TRUE(processor->Process(&block.data));
    // Exactly 0.5 means the 1.0 in the buffer was cleared first and the product added to it once.
    EXPECT_EQ(block.right, std::vector<float>(44, 0.5f));
    EXPECT_EQ(block.aux, std::vector<float>(44, 0.0f));
    ASSERT_EQ(block.data.midiOutCount, 3u) << "only MIDI entries are converted";
    EXPECT_EQ(block.data.midiOut[1].data[0], 0x90);
    // Records are packed without gaps: entry 1 is not MIDI, so the second record holds entry 2.
    EXPECT_EQ(block.data.midiOut[1].data[1], 2);
    EXPECT_EQ(block.data.midiOut[1].length, 3u);
}

TEST(DsplibProcessorTest, LongerBlocksRenderInPreparedPieces)
{
    auto processor = Make<FakeProcessor>();
    processor->SetSampleRate(48000.0f);
    MidiEvent event;
    processor->PushMidiEvent(&event);
    // 116 frames against a prepared size of 48, which leaves a short last piece of 20.
    BlockRecord block(48 * 2 + 20);
    processor->Process(&block.data);
    EXPECT_EQ(processor->GetProduct().renderedFrames, (std::vector<uint32_t>{48, 48, 20}));
    EXPECT_EQ(processor->GetProduct().midiSeen, (std::vector<uint32_t>{1, 0, 0}));
    // An overlap between pieces would leave 1.0 somewhere and a gap would leave 0, so equal
    // samples prove that the pieces join up.
    EXPECT_EQ(block.left, std::vector<float>(116, 0.5f));
}

TEST(DsplibProcessorTest, OutputChangesAreDrainedAfterEachBlock)
{
    auto processor = Make<FakeProcessor>();
    FakeProduct& product = processor->GetProduct();
    ParamChange* changes = nullptr;
    int32_t count = -1;
    EXPECT_FALSE(processor->GetOutputParameterChanges(&changes, &count));
    EXPECT_EQ(changes, nullptr);
    EXPECT_EQ(count, 0);

    // Id 2 is added before id 0 to show that changes come out in the order they were added, not
    // sorted by id.
    product.AddParameterChange(2, 0.5f);
    product.AddParameterChange(0, 1.0f);
    EXPECT_TRUE(processor->GetOutputParameterChanges(&changes, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(changes[0].id, 2);
    EXPECT_EQ(changes[1].value, 1.0f);
    EXPECT_EQ(changes[1].sampleOffset, 0);
    // The first call took both changes, so a second one before the next change finds none.
    EXPECT_FALSE(processor->GetOutputParameterChanges(&changes, &count));

    // Nothing is reported while a preset loads.
    product.presetLoading = true;
    product.AddParameterChange(2, 0.5f);
    EXPECT_FALSE(processor->GetOutputParameterChanges(&changes, &count));
    // The null pointers are fine here because this call ignores its arguments.
    EXPECT_FALSE(processor->GetOutputEvents(nullptr, nullptr));
}

} // namespace
} // namespace Brenvik::Processor
