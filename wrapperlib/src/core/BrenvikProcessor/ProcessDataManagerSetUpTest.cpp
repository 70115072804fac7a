/*
 * Drives the manager that prepares an audio block and checks what lands in the block record: audio
 * channels, parameter changes from the editor, from other slots and from the host, and MIDI. The
 * rigs build on each other: the base one runs the parameter set-up, one adds the helper ids
 * through which controllers reach parameters, and one adds host events and the MIDI gate. A test
 * fills the manager's queues or the fake host lists, runs a block, then reads the record, the
 * value tables or the log. A rig keeps its manager from block to block, so the order of calls
 * within a test matters.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using namespace Steinberg;
using Brenvik::testing::LogCapture;
using JuceBrenvikLib::MidiCCAssignment;
using testing::FakeEventList;
using testing::FakeParamChanges;
using testing::ProcessDataRig;

// The instrument the rig runs as. Editor changes pushed by the tests carry this number, and the
// next higher one plays the wrong instrument.
constexpr int32_t kSetUpInstrument = 7111;

struct SetUpRig : ProcessDataRig
{
    SetUpRig() : ProcessDataRig(kSetUpInstrument) { manager->SetOwner(&owner); }

    // Runs the parameter set-up of one block. The host's list is replaced at each call, with null
    // for a host that sent nothing, so a list needs to live only as long as the call that uses it.
    // SetUpAudio and SetUpMidi are called separately by the tests that need them.
    bool Run(FakeParamChanges* changes, uint32_t slot = 0)
    {
        vst.inputParameterChanges = changes;
        return manager->SetUpBrenvikProcessData(vst, pd, slot, *handler, true);
    }
};

TEST(ProcessDataManagerSetUp, AudioChannelsFollowTheBusesAndWhatTheProcessorDeclared)
{
    SetUpRig rig;
    float left[8] = {};
    float right[8] = {};
    float* stereo[2] = {left, right};
    float* nullFirst[2] = {nullptr, right};
    // The declared counts go in and the expected ones come out through the same two fields of the
    // block record, which is why each case writes them again before the call.
    struct Case
    {
        const char* name;
        uint32_t declaredInputs;
        uint32_t declaredSide;
        int32_t inputBuses;
        int32_t channels;
        float** mainChannels;
        uint32_t expectInputs;
        uint32_t expectSide;
        bool expectInputPointer;
        bool expectSidePointer;
    };
    // In the first case no side chain is declared, yet the second bus is delivered as one. In the
    // second case no main input is declared, so the single bus there is becomes the side chain and
    // the main input stays empty.
    const Case cases[] = {
        {"stereo input and side chain", 2, 0, 2, 2, stereo, 2, 2, true, true},
        {"side-chain only takes the first bus as side chain", 0, 2, 1, 2, stereo, 0, 2, false, true},
        {"a null first channel drops the input", 2, 0, 1, 2, nullFirst, 0, 0, false, false},
        {"no input bus", 2, 0, 0, 2, stereo, 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        Vst::AudioBusBuffers inputs[2]{};
        inputs[0].numChannels = c.channels;
        inputs[0].channelBuffers32 = c.mainChannels;
        inputs[1].numChannels = 2;
        inputs[1].channelBuffers32 = stereo;
        Vst::AudioBusBuffers output{};
        output.numChannels = 2;
        output.channelBuffers32 = stereo;
        rig.vst.numSamples = 8;
        rig.vst.numInputs = c.inputBuses;
        // A host without input buses may pass no array at all, so the last case must get by on the
        // count of 0 without touching the pointer.
        rig.vst.inputs = c.inputBuses > 0 ? inputs : nullptr;
        rig.vst.numOutputs = 1;
        rig.vst.outputs = &output;
        rig.pd.inputCount = c.declaredInputs;
        rig.pd.sideInputCount = c.declaredSide;
        rig.manager->SetUpAudio(rig.vst, rig.pd, *rig.handler);
        EXPECT_EQ(rig.pd.frameCount, 8u) << c.name;
        EXPECT_EQ(rig.pd.outputCount, 2u) << c.name;
        EXPECT_EQ(rig.pd.outputs, stereo) << c.name;
        EXPECT_EQ(rig.pd.inputCount, c.expectInputs) << c.name;
        EXPECT_EQ(rig.pd.sideInputCount, c.expectSide) << c.name;
        // Count and pointer are checked apart because they must agree: a channel count of 0 goes
        // with a null pointer, also when the host did supply a bus whose first channel is null.
        EXPECT_EQ(rig.pd.inputs != nullptr, c.expectInputPointer) << c.name;
        EXPECT_EQ(rig.pd.sideInputs != nullptr, c.expectSidePointer) << c.name;
    }
}

// Three sources feed one list. The editor's change comes first, then the one forwarded from
// another slot with its offset of 17 kept, then the host's two points at 5 and 9. The list is thus
// ordered by source and not by sample offset.
TEST(ProcessDataManagerSetUp, EditorThenForwardedThenHostChangesInOrder)
{
    SetUpRig rig;
    auto& queues = rig.manager->GetQueues(0);
    ASSERT_TRUE(queues.mParamInputQueue.Push({kSetUpInstrument, 1, 0.25f}));
    // Meant for another instrument, this change must be dropped and logged once; that leaves four
    // entries in the list, not five.
    ASSERT_TRUE(queues.mParamInputQueue.Push({kSetUpInstrument + 1, 2, 0.5f}));
    ASSERT_TRUE(queues.mForwardedParamQueue.Push({3, 0.75f, 17}));
    FakeParamChanges changes;
    changes.Add(4, {{5, 0.1}, {9, 0.2}});
    LogCapture capture;

    EXPECT_TRUE(rig.Run(&changes));

    const std::vector<Processor::ParamChange> params = rig.Params();
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].id, 1);
    EXPECT_FLOAT_EQ(params[0].value, 0.25f);
    EXPECT_EQ(params[1].id, 3);
    EXPECT_EQ(params[1].sampleOffset, 17);
    EXPECT_EQ(params[2].id, 4);
    EXPECT_EQ(params[2].sampleOffset, 5);
    EXPECT_EQ(params[3].sampleOffset, 9);
    EXPECT_FLOAT_EQ(params[3].value, 0.2f);
    EXPECT_EQ(capture.Matching(" GUI pushed an internal parameter for the wrong instrument").size(), 1u);
    // The host's value is mirrored for the audio side.
    EXPECT_FLOAT_EQ(rig.manager->GetValueTables(0).mVstValues[4], 0.2f);
}

// A new sound's values wait while held, until the audio thread releases them;
// the host's changes made meanwhile wait after them, so that the last edit
// wins. Held again before its release, the sound waits on.
TEST(ProcessDataManagerSetUp, HeldValuesWaitAndTheHostsLaterChangesFollowThem)
{
    SetUpRig rig;
    ProcessDataManager& manager = *rig.manager;
    // Holding comes before anything is queued, so that both the editor's change and the host's
    // first point fall into the waiting period.
    manager.HoldSlotValues(0);
    ASSERT_TRUE(manager.GetQueues(0).mParamInputQueue.Push({kSetUpInstrument, 1, 0.25f}));
    FakeParamChanges first;
    first.Add(4, {{5, 0.1}});
    EXPECT_TRUE(rig.Run(&first));
    EXPECT_TRUE(rig.Params().empty());

    // The new hold cancels the release just requested, so the release call has nothing to act on
    // and gives false. A second request is then needed before the values can go.
    manager.RequestSlotValuesRelease(0);
    manager.HoldSlotValues(0);
    EXPECT_FALSE(manager.ReleaseSlotValues(0)) << "held again by a newer change";
    manager.RequestSlotValuesRelease(0);
    FakeParamChanges second;
    second.Add(4, {{3, 0.3}});
    // The release has been requested again by now, but a block on its own doesn't carry it out:
    // this host change still joins those waiting.
    EXPECT_TRUE(rig.Run(&second));
    EXPECT_TRUE(rig.Params().empty()) << "released only by the audio thread";

    EXPECT_TRUE(manager.ReleaseSlotValues(0));
    EXPECT_FALSE(manager.AreSlotValuesHeld(0));
    FakeParamChanges third;
    third.Add(4, {{7, 0.4}});
    EXPECT_TRUE(rig.Run(&third));
    const std::vector<Processor::ParamChange> params = rig.Params();
    ASSERT_EQ(params.size(), 4u);
    // The editor's 0.25 and the host's 0.1 and 0.3 waited in that order; 0.4 belongs to the
    // releasing block itself. The three older ones lose their offsets and start at 0, while the
    // last keeps its 7.
    const std::pair<int32_t, float> expected[] = {{1, 0.25f}, {4, 0.1f}, {4, 0.3f}, {4, 0.4f}};
    for (size_t k = 0; k < params.size(); ++k)
    {
        EXPECT_EQ(params[k].id, expected[k].first) << k;
        EXPECT_FLOAT_EQ(params[k].value, expected[k].second) << k;
    }
    EXPECT_EQ(params[1].sampleOffset, 0) << "what waited starts the block";
    EXPECT_EQ(params[3].sampleOffset, 7);
    // One more block without host changes shows that the waiting values were handed over once and
    // don't come again.
    EXPECT_TRUE(rig.Run(nullptr));
    EXPECT_TRUE(rig.Params().empty());
}

TEST(ProcessDataManagerSetUp, LinkChainsOfParametersNotSentInvertAtEachLink)
{
    SetUpRig rig;
    // C is sent; B passes to C, A to B; D ends a chain and is reported.
    const uint32_t d = rig.AddVst(
        []
        {
            ParamDescriptor descriptor = ProcessDataRig::NotSent("D", -1);
            descriptor.mReportsChainEnd = true;
            return descriptor;
        }());
    // A link holds the id of its target, so targets are added first: B before A, and D before ToD.
    const uint32_t b = rig.AddVst(ProcessDataRig::NotSent("B", 6));
    const uint32_t a = rig.AddVst(ProcessDataRig::NotSent("A", static_cast<int32_t>(b)));
    const uint32_t silent = rig.AddVst(ProcessDataRig::NotSent("Silent", -1));
    const uint32_t toD = rig.AddVst(ProcessDataRig::NotSent("ToD", static_cast<int32_t>(d)));

    rig.manager->AddParameterPacketOnOutputQueue(rig.pd, a, 3, 0, *rig.handler, 0.2f);
    rig.manager->AddParameterPacketOnOutputQueue(rig.pd, silent, 0, 0, *rig.handler, 0.9f);
    rig.manager->AddParameterPacketOnOutputQueue(rig.pd, toD, 0, 0, *rig.handler, 0.3f);
    // Another slot's parameter goes to that slot's forwarded queue.
    rig.manager->AddParameterPacketOnOutputQueue(rig.pd, MakeParamId(1, 2), 11, 0, *rig.handler, 0.4f);

    const std::vector<Processor::ParamChange> params = rig.Params();
    // Only A's chain reaches a parameter that is sent. Silent has no link and no report, so its
    // 0.9 must appear neither here nor in the output queue.
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].id, 6);
    EXPECT_EQ(params[0].sampleOffset, 3);
    EXPECT_FLOAT_EQ(params[0].value, 0.2f);
    ProcessDataManager::ReportedChange reported;
    ASSERT_TRUE(rig.manager->GetQueues(0).mParamOutputQueue.Pop(reported));
    EXPECT_EQ(reported.id, static_cast<int32_t>(d));
    EXPECT_FLOAT_EQ(reported.value, 0.7f);
    // The second pop has to fail: D is the one chain end that reports, and the links passed on the
    // way report nothing.
    EXPECT_FALSE(rig.manager->GetQueues(0).mParamOutputQueue.Pop(reported));
    ProcessDataManager::ForwardedParamChange forwarded;
    ASSERT_TRUE(rig.manager->GetQueues(1).mForwardedParamQueue.Pop(forwarded));
    EXPECT_EQ(forwarded.mParamId, static_cast<int32_t>(MakeParamId(1, 2)));
    EXPECT_EQ(forwarded.mSampleOffset, 11);
}

// The two parameters link to each other and neither is sent, so following the links finds no end.
// The test passes when the call returns and has added no change.
TEST(ProcessDataManagerSetUp, LinkCycleEndsInsteadOfLooping)
{
    SetUpRig rig;
    // The next parameter added gets the current table size as its id, so both links can be written
    // down before their targets exist.
    const auto first = static_cast<uint32_t>(rig.descriptors.GetVstParamDescriptors().size());
    rig.AddVst(ProcessDataRig::NotSent("Loop1", static_cast<int32_t>(first + 1)));
    rig.AddVst(ProcessDataRig::NotSent("Loop2", static_cast<int32_t>(first)));
    rig.manager->AddParameterPacketOnOutputQueue(rig.pd, first, 0, 0, *rig.handler, 0.5f);
    EXPECT_EQ(rig.pd.paramChangeCount, 0u);
}

// Adds the helper parameters through which a host delivers MIDI controllers. Each channel takes
// 130 ids in a row: controller 7 on channel 1, counted from 0, has the id 100 + 7 + 130 = 237. The
// assignment table uses the same layout without the 100.
struct MidiHelperRig : SetUpRig
{
    static constexpr uint32_t kFirstHelper = 100;

    MidiHelperRig()
    {
        descriptors.SetFirstMIDIHelper(kFirstHelper);
        owner.midi.GetCurrentMidiConfig(false).SetName("Mine");
    }
    void Assign(int32_t cc, int32_t channel, MidiCCAssignment entry)
    {
        owner.midi.GetCurrentMidiConfig(false).GetCCAssignments()[cc + channel * 130] = entry;
        // The audio side reads the published assignments.
        owner.midi.PublishAssignments();
    }
    // Plays one controller value through a block of its own and gives the change it led to. An id
    // of -1 says that the block didn't hold exactly one change, which the tests read as a value
    // that was skipped.
    Processor::ParamChange Send(int32_t cc, int32_t channel, double value)
    {
        FakeParamChanges changes;
        changes.Add(kFirstHelper + static_cast<uint32_t>(cc + channel * 130), {{0, value}});
        EXPECT_TRUE(Run(&changes));
        return pd.paramChangeCount == 1 ? pd.paramChanges[0] : Processor::ParamChange{-1, 0, -1.0f};
    }
};

TEST(ProcessDataManagerSetUp, MidiHelperReachesTheAssignedParameterScaledIntoItsRange)
{
    MidiHelperRig rig;
    MidiCCAssignment entry;
    entry.paramId = 2;
    // Integer division makes the range 25 to 76 in MIDI steps. The controller's 0.5 then lands
    // halfway, at 50.5 / 127, or about 0.398.
    entry.min = 127 / 5;
    entry.max = 127 * 3 / 5;
    rig.Assign(7, 1, entry);

    const Processor::ParamChange change = rig.Send(7, 1, 0.5);
    EXPECT_EQ(change.id, 2);
    const float min = static_cast<float>(entry.min) / 127.0f;
    const float max = static_cast<float>(entry.max) / 127.0f;
    EXPECT_FLOAT_EQ(change.value, min + 0.5f * (max - min));

    // Unassigned controllers and preset loading skip the change.
    EXPECT_EQ(rig.Send(8, 1, 0.5).id, -1);
    rig.owner.presetLoading = true;
    EXPECT_EQ(rig.Send(7, 1, 0.5).id, -1);
}

// A relative controller sends a step and not a position: 64 means no movement and 127 means 63
// steps up. Starting at 0.25, the second value gives 0.25 + 63 / 127, or about 0.746.
TEST(ProcessDataManagerSetUp, RelativeAssignmentStepsAroundTheCentre)
{
    MidiHelperRig rig;
    MidiCCAssignment entry;
    entry.paramId = 3;
    entry.isRelative = 1;
    entry.min = 0;
    entry.max = 127;
    rig.Assign(20, 0, entry);
    // The step is added to the value the audio side knows, so the start must be in this table
    // before the first move.
    rig.manager->GetValueTables(0).mVstValues[3] = 0.25f;

    EXPECT_NEAR(rig.Send(20, 0, 64.0 / 127.0).value, 0.25f, 1e-6f);
    EXPECT_NEAR(rig.Send(20, 0, 1.0).value, 0.25f + 63.0f / 127.0f, 1e-6f);
}

// With this takeover the controller has no effect until it reaches or passes the current value of
// 0.5. The moves to 0.1 and 0.2 stay below it; the jump from 0.2 to 0.7 passes it and is taken.
TEST(ProcessDataManagerSetUp, HookTakeoverWaitsUntilTheControllerMeetsTheValue)
{
    MidiHelperRig rig;
    MidiCCAssignment entry;
    entry.paramId = 5;
    entry.takeover = JuceBrenvikLib::kTakeoverHook;
    rig.Assign(1, 0, entry);
    rig.manager->GetValueTables(0).mVstValues[5] = 0.5f;

    EXPECT_EQ(rig.Send(1, 0, 0.1).id, -1);
    EXPECT_EQ(rig.Send(1, 0, 0.2).id, -1);
    // Crossing the value picks the parameter up.
    const Processor::ParamChange change = rig.Send(1, 0, 0.7);
    EXPECT_EQ(change.id, 5);
    EXPECT_NEAR(change.value, 0.7f, 1e-6f);
    // Offline rendering takes every value at once.
    rig.manager->GetValueTables(0).mVstValues[5] = 0.7f;
    // A second controller gets the same entry so that it starts without having picked up the
    // parameter. Its 0.1 is far from 0.7 and would have to wait in live playing.
    rig.Assign(2, 0, entry);
    rig.pd.Header().offline = 1;
    EXPECT_EQ(rig.Send(2, 0, 0.1).id, 5);
}

// The controller tells the host each learned move it sees; the host passes
// those values back, late and perhaps only the last of several, while the
// audio side went on with the controller's later moves.
TEST(ProcessDataManagerSetUp, HostEchoesOfLearnedMovesLeaveTheLaterMovesAndAutomationPasses)
{
    MidiHelperRig rig;
    MidiCCAssignment entry;
    entry.paramId = 2;
    rig.Assign(7, 0, entry);
    // Sends the value straight to parameter 2 and not through a helper id, as a host does for
    // automation and for echoes alike. The manager can tell the two apart only by its notes.
    const auto host = [&rig](double value)
    {
        FakeParamChanges changes;
        changes.Add(2, {{0, value}});
        EXPECT_TRUE(rig.Run(&changes));
        return rig.Params();
    };

    EXPECT_FLOAT_EQ(rig.Send(7, 0, 1.0).value, 1.0f);
    ASSERT_TRUE(rig.manager->NoteLearnedEcho(2, 1.0f));
    EXPECT_FLOAT_EQ(rig.Send(7, 0, 0.25).value, 0.25f);
    // The echo of the first move comes after the second: dropped.
    EXPECT_TRUE(host(1.0).empty());
    // Dropping the echo has to spare the value table as well, or the audio side would fall back
    // from 0.25 to 1.0.
    EXPECT_FLOAT_EQ(rig.manager->GetValueTables(0).mVstValues[2], 0.25f);

    // Three moves told, only the last echoed: the older notes go with it,
    // so automation equal to one of them later still plays.
    for (const float value : {0.3f, 0.4f, 0.5f})
        ASSERT_TRUE(rig.manager->NoteLearnedEcho(2, value));
    EXPECT_TRUE(host(0.5).empty());
    // 0.3 and 0.5 were both noted before, and both must play now: the echo of 0.5 used up its own
    // note and the older ones, 0.3 and 0.4.
    for (const double value : {0.3, 0.5, 0.6})
    {
        const std::vector<Processor::ParamChange> params = host(value);
        ASSERT_EQ(params.size(), 1u) << value;
        EXPECT_FLOAT_EQ(params[0].value, static_cast<float>(value));
    }
    // A note for another parameter leaves this one's automation alone.
    ASSERT_TRUE(rig.manager->NoteLearnedEcho(3, 0.7f));
    EXPECT_EQ(host(0.7).size(), 1u);
}

// A host hands each controller of an RPN its own queue, in the order of the
// controllers' ids; the message is what arrived in time.
TEST(ProcessDataManagerSetUp, RpnAndNrpnDecodeInTheOrderTheyArrived)
{
    MidiHelperRig rig;
    auto& fallback = rig.owner.midi.GetCurrentMidiConfig(true);
    fallback.SetName("Keys");
    // 130 is the 14-bit number 1 * 128 + 2, sent as controller 99 with 1 and controller 98 with 2.
    // It is assigned on channel 0 as an NRPN.
    fallback.SetRpnAssignment(130, 0, true, 2, false, 0.0f, 1.0f, false, false);
    // The learn file's own RPN answers where the controller's has none.
    rig.owner.midi.GetCurrentMidiConfig(false).SetRpnAssignment(7, 1, false, 3, false, 0.0f, 1.0f, false,
                                                                false);
    // The named controller configuration answers the plain controllers.
    MidiCCAssignment plain;
    plain.paramId = 4;
    fallback.GetCCAssignments()[38 + 2 * 130] = plain;
    rig.owner.midi.PublishAssignments();

    const auto proxy = [](int32_t cc, int32_t channel)
    { return MidiHelperRig::kFirstHelper + static_cast<uint32_t>(cc + channel * 130); };
    struct Point
    {
        int32_t cc;
        int32 offset;
        int32_t value;
    };
    // The points are listed in the order they arrive, which may differ from the order of the
    // queues built from them. Each case plays on a channel of its own because the rig is shared.
    struct Case
    {
        const char* name;
        int32_t channel;
        std::vector<Point> points;
        std::vector<std::pair<int32_t, float>> expected;
    };
    // Data is put together as 14 bits too: 3 in controller 6 and 5 in controller 38 give 3 * 128 +
    // 5 = 389. The two halves lead to one change, whichever comes first. In the second case,
    // number and upper data share offset 4, and the number must still count as the earlier one.
    const std::vector<Case> cases = {
        {"NRPN, number first", 0, {{99, 0, 1}, {98, 1, 2}, {38, 2, 5}, {6, 3, 3}}, {{2, 389.0f / 16383.0f}}},
        {"RPN of the learn file",
         1,
         {{101, 4, 0}, {100, 4, 7}, {6, 4, 1}, {38, 5, 0}},
         {{3, 128.0f / 16383.0f}}},
        // Data before its number is dropped; the lone data LSB then reaches
        // its plain assignment.
        {"data first", 2, {{6, 0, 1}, {38, 1, 64}, {99, 2, 1}, {98, 3, 2}}, {{4, 64.0f / 127.0f}}},
    };
    for (const Case& c : cases)
    {
        FakeParamChanges changes;
        // In ascending order the data controllers 6 and 38 get their queues before the number
        // controllers 98 to 101. Reading queue after queue would therefore meet the data before
        // its number.
        for (const int32_t cc : {6, 38, 98, 99, 100, 101})
        {
            std::vector<std::pair<int32, double>> points;
            for (const Point& point : c.points)
                if (point.cc == cc)
                    points.emplace_back(point.offset, point.value / 127.0);
            // A controller without points gets no queue, as the host lists only parameters that
            // changed.
            if (!points.empty())
                changes.Add(proxy(cc, c.channel), std::move(points));
        }
        ASSERT_TRUE(rig.Run(&changes)) << c.name;
        std::vector<std::pair<int32_t, float>> got;
        for (const Processor::ParamChange& change : rig.Params())
            got.emplace_back(change.id, change.value);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < got.size(); ++k)
        {
            EXPECT_EQ(got[k].first, c.expected[k].first) << c.name;
            EXPECT_NEAR(got[k].second, c.expected[k].second, 1e-6f) << c.name;
        }
    }
}

struct MidiRig : SetUpRig
{
    FakeEventList events;
    int32_t gate = 0;

    MidiRig() { vst.inputEvents = &events; }
    // Plays one block and gives a copy of its MIDI, since the record behind it is used again by
    // the next block. The host events are cleared after use, so a test lists only what is new. The
    // gate is kept in the rig because the set-up may change it.
    std::vector<Processor::MidiEvent> Block()
    {
        EXPECT_TRUE(Run(nullptr));
        manager->SetUpMidi(vst, pd, 0, *handler, gate);
        events.events.clear();
        return {pd.midiEvents, pd.midiEvents + pd.midiEventCount};
    }
};

// The first note-on at an armed gate is kept back and moves the gate to holding. The test then
// opens the gate itself, and the next block plays what waited: the two host notes, then the
// editor's.
TEST(ProcessDataManagerSetUp, ArmedGateHoldsTheNoteOnUntilItOpens)
{
    MidiRig rig;
    rig.gate = ProcessDataManager::kMidiGateArmed;
    rig.events.events = {FakeEventList::NoteOn(0, 60, 1.0f, 12)};
    EXPECT_TRUE(rig.Block().empty());
    EXPECT_EQ(rig.gate, ProcessDataManager::kMidiGateHolding);

    // While holding, everything waits, the editor's keyboard too.
    Processor::MidiEvent ui{};
    ui.data[0] = 0x90;
    ui.data[1] = 64;
    ui.data[2] = 100;
    ASSERT_TRUE(rig.manager->GetQueues(0).mUiMidiQueue.Push(ui));
    rig.events.events = {FakeEventList::NoteOn(0, 62, 1.0f, 5)};
    EXPECT_TRUE(rig.Block().empty());

    rig.gate = 0;
    const std::vector<Processor::MidiEvent> replayed = rig.Block();
    ASSERT_EQ(replayed.size(), 3u);
    EXPECT_EQ(replayed[0].data[1], 60);
    // The note came at offset 12 of an earlier block, which means nothing in this one, so it
    // starts at 0.
    EXPECT_EQ(GetMidiEventOffset(replayed[0]), 0);
    EXPECT_EQ(replayed[1].data[1], 62);
    EXPECT_EQ(replayed[2].data[1], 64);
    EXPECT_EQ(rig.manager->GetHeldNotes(0).mCount, 3u);
}

// Of the three events, the note-on for 61 is dropped, while the real note-off for 60 and the
// note-on of velocity 0 for 62 go through. Were they stopped too, notes still sounding would hang.
TEST(ProcessDataManagerSetUp, ReleasingGatePassesOnlyNoteOffs)
{
    MidiRig rig;
    rig.gate = ProcessDataManager::kMidiGateReleasing;
    Vst::Event off{};
    off.type = Vst::Event::kNoteOffEvent;
    off.noteOff.pitch = 60;
    rig.events.events = {FakeEventList::NoteOn(0, 61, 0.5f), off, FakeEventList::NoteOn(0, 62, 0.0f)};
    const std::vector<Processor::MidiEvent> passed = rig.Block();
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].data[0], 0x80);
    // A note-on of velocity 0 is a note-off.
    EXPECT_EQ(passed[1].data[1], 62);
}

TEST(ProcessDataManagerSetUp, ChannelFilterAndInputOverflow)
{
    MidiRig rig;
    rig.owner.midiChannelParam = kInternalParamFlag | 5u;
    // The rig's constructor attached the owner before the channel parameter was chosen, so the
    // owner is attached once more with it in place.
    rig.manager->SetOwner(&rig.owner);
    // The parameter counts channels from 1 in sixteenths: 3 / 16 selects channel 3, which has the
    // status byte 0x92, and 0 lets every channel pass.
    rig.owner.values[*rig.owner.midiChannelParam] = 3.0f / 16.0f;
    for (int16 channel = 0; channel < 4; ++channel)
        rig.events.events.push_back(FakeEventList::NoteOn(channel, 60, 1.0f));
    std::vector<Processor::MidiEvent> passed = rig.Block();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].data[0], 0x92);
    EXPECT_EQ(passed[0].data[2], 127);

    rig.owner.values[*rig.owner.midiChannelParam] = 0.0f;
    LogCapture capture;
    // The block takes 1024 events, so the last 76 of these 1100 are dropped. The overflow must be
    // logged once for the block and not once for each lost event.
    for (int32 i = 0; i < 1100; ++i)
        rig.events.events.push_back(FakeEventList::NoteOn(static_cast<int16>(i % 16), 60, 1.0f, i));
    passed = rig.Block();
    EXPECT_EQ(passed.size(), 1024u);
    EXPECT_EQ(capture.Matching("too many midi messages in input, overflow, some message are ignored").size(),
              1u);
}

TEST(ProcessDataManagerSetUp, BlockWithQueuedAndHostChangesAllocatesNothing)
{
    SetUpRig rig;
    FakeParamChanges changes;
    changes.Add(4, {{0, 0.1}, {30, 0.3}});
    FakeEventList events;
    events.events = {FakeEventList::NoteOn(0, 60, 1.0f)};
    rig.vst.inputEvents = &events;
    int32_t gate = 0;
    // An uncounted first block lets whatever is allocated on first use happen before the counting
    // starts.
    rig.Run(&changes);
    rig.manager->SetUpMidi(rig.vst, rig.pd, 0, *rig.handler, gate);

    ASSERT_TRUE(rig.manager->GetQueues(0).mParamInputQueue.Push({kSetUpInstrument, 1, 0.25f}));
    Brenvik::testing::StartCountingAllocations();
    // Only the two set-up calls are counted. MidiRig's Block wouldn't do here, as it returns a
    // vector that allocates by itself.
    rig.Run(&changes);
    rig.manager->SetUpMidi(rig.vst, rig.pd, 0, *rig.handler, gate);
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
    // One change from the editor and two from the host show that the counted block had real work
    // to do.
    EXPECT_EQ(rig.pd.paramChangeCount, 3u);
}

} // namespace
} // namespace Brenvik::WrapperLib
