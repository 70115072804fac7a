/*
 * Drives a real controller through the calls a VST3 host makes, over a fake engine or none, and
 * checks its busses, its audio and its reaction to sample rates. ProcessProduct sets the
 * controller up and takes it down again; HostBlock plays the host's buffers. A test builds a
 * product, calls Start when it needs audio, then passes the same block to process as often as it
 * needs. Silence is checked as exact zeros against buffers filled with another value.
 */
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/fixtures/ProcessDataRig.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;
using testing::FakeEventList;
using testing::FakeParamChanges;
namespace Vst = Steinberg::Vst;

// Serves both as the announced maximum block size and as the length of the buffers, so a block
// never exceeds what setupProcessing was told.
constexpr int32_t kBlock = 64;

// The using declarations make these inherited members public, so the tests can read them directly.
class ProcessController : public fixture::TestController
{
public:
    using BaseController::mMaxSampleRate;
    using BaseController::mMidiEventPending;
    using BaseController::mMinSampleRate;
    using BaseController::mTransition;
};

// A controller over the fake engine (or over no engine at all), set up and
// active at a rate.
struct ProcessProduct
{
    // Instances that share a rig share the product's files, as instances
    // in one host do: the contents file is read once per path and process.
    explicit ProcessProduct(bool withEngine = true, const FakeEngineConfig* config = nullptr,
                            ControllerRig* sharedRig = nullptr)
        : rig(sharedRig != nullptr ? *sharedRig : ownRig.emplace())
    {
        // The files and the engine link have to be in place before initialize, which runs at the
        // end of this constructor.
        rig.Write("Morv V.xml", fixture::FakeContents());
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        if (withEngine)
            rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        // Set before initialize, because the busses checked after it depend on these settings.
        if (config != nullptr)
            fake.Configure(*config);
        controller = new ProcessController();
        controller->LocateResources(rig.Resources() + "/Morv V");
        // Kept instead of asserted: ASSERT macros return from the function and cannot be used in a
        // constructor, so each test checks the result where it matters.
        initResult = controller->initialize(nullptr);
    }
    // Undoes the set-up in reverse: inactive first, then terminated, then released. release drops
    // the reference that came with new. The body runs before the members are destroyed, so the rig
    // and the fake engine outlive the controller.
    ~ProcessProduct()
    {
        controller->setActive(false);
        controller->terminate();
        controller->release();
    }
    void Start(double rate = 48000.0)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, rate};
        // A failed ASSERT leaves only Start, not the test that called it; the controller then
        // stays inactive and the test goes on.
        ASSERT_EQ(controller->setupProcessing(setup), Steinberg::kResultOk);
        controller->setActive(true);
    }
    // An empty string stands for a bus that does not exist, so a comparison with the expected name
    // also proves that the bus is there. The narrowing cast keeps only plain ASCII names intact.
    std::string BusName(Vst::MediaType type, Vst::BusDirection direction, int32_t index)
    {
        Vst::BusInfo info{};
        if (controller->getBusInfo(type, direction, index, info) != Steinberg::kResultOk)
            return "";
        std::string name;
        for (int k = 0; info.name[k] != 0; ++k)
            name += static_cast<char>(info.name[k]);
        return name;
    }

    testing::FakeEngineLibrary fake;
    // Must stay declared before rig. Members are initialised in declaration order, and the
    // initialiser of rig may call ownRig.emplace(); declared later, ownRig would be reset to empty
    // afterwards and leave rig dangling.
    std::optional<ControllerRig> ownRig;
    ControllerRig& rig;
    ProcessController* controller = nullptr;
    Steinberg::tresult initResult = Steinberg::kResultFalse;
};

// Host buffers of one stereo output (and optionally a stereo input).
struct HostBlock
{
    explicit HostBlock(bool withInput = false, bool inPlace = false)
    {
        // Filled with a value that is not silence, so an output that process leaves untouched
        // cannot pass as silent.
        for (auto* channel : {&left, &right})
            channel->assign(kBlock, 9.0f);
        for (auto* channel : {&inLeft, &inRight})
            channel->assign(kBlock, 0.5f);
        outPointers = {left.data(), right.data()};
        // In place, the input is the output memory: it holds 9.0 at first and the previous block's
        // output later, not the 0.5 of the separate buffers.
        inPointers = inPlace ? outPointers : std::array<float*, 2>{inLeft.data(), inRight.data()};
        output.numChannels = 2;
        output.channelBuffers32 = outPointers.data();
        input.numChannels = 2;
        input.channelBuffers32 = inPointers.data();
        data.numSamples = kBlock;
        data.symbolicSampleSize = Vst::kSample32;
        data.numOutputs = 1;
        // data, output and input point into this object's own members, so a copied HostBlock would
        // still refer to the buffers of the first one.
        data.outputs = &output;
        data.numInputs = withInput ? 1 : 0;
        data.inputs = withInput ? &input : nullptr;
        data.inputEvents = &events;
    }
    bool IsSilent() const
    {
        // Compares with exact zero on both channels: a single tiny remainder, or a NaN, counts as
        // sound.
        for (const auto* channel : {&left, &right})
            for (float v : *channel)
                if (v != 0.0f)
                    return false;
        return true;
    }

    std::vector<float> left, right, inLeft, inRight;
    std::array<float*, 2> outPointers{};
    std::array<float*, 2> inPointers{};
    Vst::AudioBusBuffers output{};
    Vst::AudioBusBuffers input{};
    FakeEventList events;
    Vst::ProcessData data{};
};

TEST(BaseControllerProcessTest, SafetyClipCurve)
{
    // The knee is continuous with the straight part and the ceiling.
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f},          {2.5f, 2.5f},           {-2.5f, -2.5f},          {2.5118864f, 2.5118864f},
        {3.0f, 2.9594582f},    {-3.0f, -2.9594582f},   {-6.0f, -3.9810717f},    {5.4502573f, 3.9810717f},
        {1.0e9f, 3.9810717f},  {2.5118865f, 2.5118864f}, {5.45f, 3.9810717f},
    };
    std::vector<float> samples;
    // Eleven cases make two groups of four and a tail of three. Negative inputs are mixed in to
    // show that the curve mirrors around zero: 3.0 gives 2.9594582 and -3.0 gives -2.9594582.
    for (const auto& entry : cases)
        samples.push_back(entry.first);
    // An odd count covers the four-sample body and the tail.
    BaseController::SafetyClip(samples.data(), static_cast<int32_t>(samples.size()));
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_NEAR(samples[k], cases[k].second, 2e-6f) << cases[k].first;
}

TEST(BaseControllerProcessTest, EngineCreationAndRenderedBlock)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ASSERT_NE(controller.GetPlugInsMixer(), nullptr);
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kOutput, 0), "Stereo Out");
    EXPECT_EQ(product.BusName(Vst::kEvent, Vst::kInput, 0), "Midi In");
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(controller.getBusCount(Vst::kEvent, Vst::kOutput), 0);

    product.Start();
    HostBlock block;
    bool rendered = false;
    // Early blocks may still be silent, so up to eight are tried: 8 * 64 = 512 samples, about 10.7
    // ms at 48000 Hz. The loop stops at the first block with sound, which stays in the buffers for
    // the checks below.
    for (int k = 0; k < 8 && !rendered; ++k)
    {
        ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        rendered = !block.IsSilent();
    }
    ASSERT_TRUE(rendered);
    // The fake engine's running counter passes the ceiling: clipped.
    for (float v : block.left)
        EXPECT_LE(std::fabs(v), 3.9810718f);
    EXPECT_TRUE(controller.IsAudioProcessingRunning());

    // Initialised again (as the wrapper hosts do), nothing is duplicated.
    ASSERT_TRUE(controller.InitProcessing());
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(controller.getBusCount(Vst::kEvent, Vst::kInput), 1);
}

TEST(BaseControllerProcessTest, EngineFlagsAddBusses)
{
    // Supplies only the default settings; the product configures its own fake with the changed
    // copy.
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    // Two input channels make one stereo bus, not two busses. The side inputs follow as a bus of
    // their own at index 1, marked as auxiliary.
    config.inputs = 2;
    config.sideInputs = 2;
    config.slotMidiOutputs = 1;
    ProcessProduct product(true, &config);
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kInput, 0), "Stereo In");
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kInput, 1), "Sidechain");
    Vst::BusInfo info{};
    ASSERT_EQ(product.controller->getBusInfo(Vst::kAudio, Vst::kInput, 1, info), Steinberg::kResultOk);
    EXPECT_EQ(info.busType, Vst::kAux);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(product.BusName(Vst::kEvent, Vst::kOutput, 0), "Midi Out");
    ASSERT_EQ(product.controller->getBusInfo(Vst::kEvent, Vst::kOutput, 0, info), Steinberg::kResultOk);
    // info still held 2 channels from the sidechain query, so the 0 must have been written by the
    // second call.
    EXPECT_EQ(info.channelCount, 0);
}

TEST(BaseControllerProcessTest, MissingEngineLoadsLogsAndStaysSilent)
{
    // Has to exist before the product, whose constructor already runs initialize and logs the
    // failed engine.
    Brenvik::testing::LogCapture log({"init"});
    ProcessProduct product(false);
    ProcessController& controller = *product.controller;
    // A missing engine is no reason to fail: the host still gets a loaded plug-in with its
    // standard busses and a default range of sample rates.
    EXPECT_EQ(product.initResult, Steinberg::kResultOk);
    EXPECT_FALSE(log.Matching("failed: ").empty());
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kOutput, 0), "Stereo Out");
    EXPECT_EQ(product.BusName(Vst::kEvent, Vst::kInput, 0), "Midi In");
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(controller.mMinSampleRate, 44100.0f);
    EXPECT_EQ(controller.mMaxSampleRate, 384000.0f);

    product.Start();
    HostBlock block;
    // A note is sent along, so the silence is not merely that of an instrument with nothing to
    // play.
    Vst::Event on = FakeEventList::NoteOn(0, 69, 1.0f);
    block.events.addEvent(on);
    ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
    EXPECT_TRUE(block.IsSilent());
}

TEST(BaseControllerProcessTest, UnsupportedRateIsSilentWithOneNotice)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    product.Start(22050.0);
    EXPECT_FALSE(controller.IsSampleRateSupported());
    EXPECT_FALSE(controller.IsSampleRateNoticeArmed());
    // The mixer falls back to 44100 Hz, and the step follows that rate, not the requested 22050:
    // 44100 * 0.005 = 220.5 samples. At 96000 Hz the same 5 ms make the 480 samples expected at
    // the end.
    EXPECT_FLOAT_EQ(controller.mTransition.fastStep, 1.0f / 220.5f);
    EXPECT_FLOAT_EQ(controller.GetPlugInsMixer()->GetSampleRate(), 44100.0f);

    HostBlock block;
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        EXPECT_TRUE(block.IsSilent());
    }

    // A NaN rate is unsupported too; a good rate clears the state.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, std::nan("")};
    // Every ordered comparison with NaN is false, so a range check that only looks for values too
    // low or too high would let this rate through.
    controller.setupProcessing(setup);
    EXPECT_FALSE(controller.IsSampleRateSupported());
    setup.sampleRate = 96000.0;
    controller.setupProcessing(setup);
    EXPECT_TRUE(controller.IsSampleRateSupported());
    EXPECT_FLOAT_EQ(controller.mTransition.fastStep, 1.0f / 480.0f);
}

TEST(BaseControllerProcessTest, InPlaceAndSeparateBuffersGiveEqualAudio)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.inputs = 2;
    std::vector<float> results[2];
    // Declared outside the loop so that both products read their files from the same path.
    ControllerRig rig;
    for (int inPlace = 0; inPlace < 2; ++inPlace)
    {
        // Each pass gets a new controller, so no engine state from the first run reaches the
        // second.
        ProcessProduct product(true, &config, &rig);
        product.Start();
        HostBlock block(true, inPlace != 0);
        float** hostInputs = block.input.channelBuffers32;
        for (int k = 0; k < 6; ++k)
        {
            ASSERT_EQ(product.controller->process(block.data), Steinberg::kResultOk);
            // process may not leave the host's bus pointing at other buffers; the pointer has to
            // be the same after each block.
            EXPECT_EQ(block.input.channelBuffers32, hostInputs);
            results[inPlace].insert(results[inPlace].end(), block.left.begin(), block.left.end());
        }
    }
    // Exact equality over 6 * 64 = 384 samples of the left channel, without a tolerance.
    EXPECT_EQ(results[0], results[1]);
}

TEST(BaseControllerProcessTest, BlockWithoutSamplesAndNoteFlag)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    product.Start();

    // No samples: parameters only, the buffers stay as they were.
    HostBlock empty;
    FakeParamChanges changes;
    changes.Add(0, {{0, 0.5}});
    // Overrides the 64 set by HostBlock; the buffers stay attached, so the test would notice if
    // process wrote to them.
    empty.data.numSamples = 0;
    empty.data.inputParameterChanges = &changes;
    ASSERT_EQ(controller.process(empty.data), Steinberg::kResultOk);
    EXPECT_EQ(empty.left[0], 9.0f);

    // A note-off alone marks MIDI activity.
    HostBlock block;
    Vst::Event off{};
    off.type = Vst::Event::kNoteOffEvent;
    block.events.addEvent(off);
    // Still 0 after the empty block: a parameter change alone does not count as MIDI activity.
    EXPECT_EQ(controller.mMidiEventPending.load(), 0);
    ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
    EXPECT_EQ(controller.mMidiEventPending.load(), 1);
    // process only raises the mark; this call takes it down again.
    controller.ApplyPendingMidiEvent();
    EXPECT_EQ(controller.mMidiEventPending.load(), 0);
}

TEST(BaseControllerProcessTest, StateRestoreSilencesEveryChannel)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    product.Start();
    controller.SetStateRestoring(true);
    HostBlock block(true);
    // Silence is required from the first block on, so a fade-out over several blocks would fail
    // here.
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        EXPECT_TRUE(block.IsSilent());
    }
    // Pairs with the call above, so the product is not torn down in the middle of a restore.
    controller.SetStateRestoring(false);
}

TEST(BaseControllerProcessTest, BusArrangements)
{
    ProcessProduct product(false);
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    // An arrangement without speakers is not the same as having no bus: one output with this value
    // is refused, while zero outputs are accepted.
    Vst::SpeakerArrangement none = 0;
    Vst::SpeakerArrangement surround = Vst::SpeakerArr::k51;
    struct Case
    {
        Vst::SpeakerArrangement* in;
        int32_t inCount;
        Vst::SpeakerArrangement* out;
        int32_t outCount;
        Steinberg::tresult expected;
    };
    // Only stereo passes, on either side. The second case offers a stereo input that is accepted
    // although this product, without an engine, has no audio input bus.
    const Case cases[] = {
        {nullptr, 0, &stereo, 1, Steinberg::kResultOk}, {&stereo, 1, &stereo, 1, Steinberg::kResultOk},
        {nullptr, 0, &mono, 1, Steinberg::kResultFalse}, {&mono, 1, &stereo, 1, Steinberg::kResultFalse},
        {nullptr, 0, &none, 1, Steinberg::kResultFalse}, {nullptr, 0, &surround, 1, Steinberg::kResultFalse},
        {nullptr, 0, nullptr, 0, Steinberg::kResultOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(product.controller->setBusArrangements(c.in, c.inCount, c.out, c.outCount), c.expected);
}

} // namespace
} // namespace Brenvik::WrapperLib
