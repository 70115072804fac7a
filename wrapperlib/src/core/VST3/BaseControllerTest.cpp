/*
 * Checks a controller mostly without initialize(): its defaults, what it shares with other
 * instances, and its answers to the host about interfaces, buses and units. MakeController builds
 * a TestController whose life ends with its IPtr, and the tests then call the host-facing methods
 * or the helper objects the controller hands out. The logger, the controller count and the
 * descriptor tables belong to the whole process, so tests that touch them compare with a state
 * taken beforehand or keep a second controller alive.
 */
#include "wrapperlib/src/core/VST3/BaseController.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::TestController;
using Steinberg::IPtr;

IPtr<TestController> MakeController()
{
    // The false makes the IPtr take over the reference that new created instead of adding one.
    // With an extra reference the count would never reach zero, and the tests that watch
    // destruction would fail.
    return IPtr<TestController>(new TestController, false);
}

TEST(BaseControllerTest, ConstructedWithoutInitializeHasItsDefaults)
{
    auto controller = MakeController();

    EXPECT_FALSE(controller->mInitialised);
    EXPECT_FALSE(controller->mTerminating.load());
    EXPECT_EQ(controller->mPresetManager, nullptr);
    EXPECT_EQ(controller->mProcessDataManager, nullptr);
    EXPECT_EQ(controller->GetEditorLink().GetEditor(), nullptr);
    // With no instrument loaded, every slot has instrument 0 and finds no identifier, not even for
    // index 0.
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(controller->mSlots[static_cast<size_t>(slot)].mInstrumentId, 0);
        EXPECT_FALSE(controller->GetParameters().GetInternalParamId(0, slot));
        EXPECT_FALSE(controller->GetParameters().GetReservedVstParamId(0, slot));
        EXPECT_FALSE(controller->GetParameters().GetReservedInternalParamId(0, slot));
    }
    // One global channel and 15 note channels make up the 16 channels of a MIDI port; controller
    // 74 is the usual one for slide in MPE.
    const MpeSettings& mpe = controller->GetParameters().GetMpeSettings();
    EXPECT_FALSE(mpe.mEnabled);
    EXPECT_EQ(mpe.mGlobalChannel, 0);
    EXPECT_EQ(mpe.mSlideCC, 74);
    EXPECT_EQ(mpe.mNoteChannelCount, 15);
    EXPECT_FALSE(controller->GetParameters().IsBusy());
    EXPECT_EQ(controller->GetParameters().GetSelectedPart(), 0);
    EXPECT_EQ(controller->GetParameters().GetVstParameters(false).getParameterCount(), 0);
    EXPECT_EQ(controller->GetParameters().GetVstParameters(true).getParameterCount(), 0);
    // The product's instrument is known to the process-wide table.
    EXPECT_NE(InstrumentParamDescArray::GetInstance()->Find(ControllerDescriptors::kProductInstrumentId),
              nullptr);
    // Registration codes start at 13.
    EXPECT_EQ(controller->GetParameters().RegisterController(kInvalidParamId, nullptr),
              ParamSource::kFirstRegistered);
}

TEST(BaseControllerTest, TwoControllersShareOnlyTheProcessWideState)
{
    fixture::EnsureStandardInstrument();
    // The count covers the whole process, so the test compares with this starting value rather
    // than with fixed numbers.
    const int32_t before = BaseControllerInitFirst::GetControllerCount();
    auto first = MakeController();
    // This category is set by hand and serves as a marker: it disappears as soon as anything
    // resets the logger's settings.
    Logger().SetCategoryLevel("shared-check", kLogDebug);
    {
        auto second = MakeController();
        EXPECT_EQ(BaseControllerInitFirst::GetControllerCount(), before + 2);
        // The second one neither re-read nor reset the logger's settings.
        EXPECT_EQ(Logger().GetConfig().categories.count("shared-check"), 1u);

        // Both load the same instrument into the same slot, so equal identifiers must still lead
        // to separate parameter objects.
        first->Load(0, fixture::Standard::kInstrument);
        second->Load(0, fixture::Standard::kInstrument);
        BaseParameter* mine = first->GetParameters().GetParameter(fixture::Standard::kCutoff);
        BaseParameter* theirs = second->GetParameters().GetParameter(fixture::Standard::kCutoff);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(mine, theirs);
        ParamValue value(0.9f);
        mine->SetParamValue(value, ParamSource::kController, 0);
        // The first controller was set to 0.9 while the second still reads 0.25, so values are
        // held per controller.
        EXPECT_FLOAT_EQ(second->GetParameters().GetParamFloatValue(fixture::Standard::kCutoff), 0.25f);

        // A parameter-info action of one instance leaves the other's view of
        // the descriptors alone.
        first->GetParameters().SetParamUnit(fixture::Standard::kCutoff, "Hz");
        // The new unit is seen only through the first controller. The second one and the shared
        // descriptor table keep the empty unit, so a change must go into a copy that belongs to
        // the instance, never into the table.
        EXPECT_EQ(first->GetParamDescriptorById(fixture::Standard::kCutoff).mUnit, "Hz");
        EXPECT_EQ(second->GetParamDescriptorById(fixture::Standard::kCutoff).mUnit, "");
        EXPECT_EQ(ParameterDescriptors::GetDescriptors(fixture::Standard::kInstrument)
                      .GetDescriptor(fixture::Standard::kCutoff)
                      .mUnit,
                  "");
    }
    // Destroying one leaves the logger to the other.
    EXPECT_EQ(BaseControllerInitFirst::GetControllerCount(), before + 1);
    EXPECT_EQ(Logger().GetConfig().categories.count("shared-check"), 1u);
    // Drops the last reference, so the destructor runs here and the count is back at its start.
    // The marker goes only with the last controller of the process, so the check below needs no
    // other one to be alive.
    first = nullptr;
    EXPECT_EQ(BaseControllerInitFirst::GetControllerCount(), before);
    // The last one took the logger down: a new one starts silent.
    EXPECT_EQ(Logger().GetConfig().categories.count("shared-check"), 0u);
}

TEST(BaseControllerTest, TracesConstructionAndDestruction)
{
    auto keeper = MakeController(); // keeps the logger alive past the traced one
    // Started after the keeper is built, so the keeper's own construction lines stay out of the
    // capture.
    Brenvik::testing::LogCapture capture({"init", "exit", "internal"});
    auto controller = MakeController();
    // The text is made from the BaseController pointer because the trace prints that address. With
    // several base classes it may differ from the address of the TestController. It is kept as a
    // string since the object is gone when the lines are searched.
    const std::string address = [&]
    {
        std::ostringstream text;
        text << static_cast<const void*>(static_cast<BaseController*>(controller.get()));
        return text.str();
    }();
    // Read while both controllers are alive: the destructor's line must show this number, that is,
    // the count before it goes down.
    const int32_t count = BaseControllerInitFirst::GetControllerCount();
    controller = nullptr;

    // The address limits the search to the traced instance, and exactly one line each is expected
    // for its construction and destruction.
    const std::vector<std::string> entry = capture.Matching("[BaseController] " + address);
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_NE(entry[0].find("In : BaseController:"), std::string::npos);
    const std::vector<std::string> exit =
        capture.Matching("[~BaseController] " + address + " FirstCtorLastDtor::Id " + std::to_string(count));
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_NE(exit[0].find("In : BaseController:"), std::string::npos);
    EXPECT_TRUE(capture.Matching("mPlugView == 0").empty());
}

TEST(BaseControllerTest, WithoutAnEditorTheHostGetsNoViewAndNothingShows)
{
    auto controller = MakeController();
    Brenvik::testing::LogCapture capture({"midi"});

    // Without an editor the answers differ from call to call, and callers rely on each: LoadGui
    // reports false, BuildLightGui reports true, RebuildGui counts 0, and GetUIBuilderErrorText
    // throws instead of returning an empty text.
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(controller->openAboutBox(false), Steinberg::kResultOk);
    EXPECT_FALSE(controller->GetEditorLink().LoadGui(false));
    EXPECT_EQ(controller->GetEditorLink().RebuildGui(), 0u);
    EXPECT_TRUE(controller->GetEditorLink().BuildLightGui(1));
    EXPECT_FALSE(controller->GetEditorLink().OpenSlotInstrumentView(1, "Some V", false, false));
    EXPECT_THROW(controller->GetEditorLink().GetUIBuilderErrorText(0), std::runtime_error);
    // The port message has no popup to show in: it is logged.
    controller->GetHardwareControls().GetPortLock().ShowCannotOpenPortMessage("Port A");
    EXPECT_EQ(capture.Matching("Cannot open MIDI port Port A").size(), 1u);
}

TEST(BaseControllerTest, AnswersItsInterfacesAndRefusesConnections)
{
    auto controller = MakeController();
    // Returns the result code together with whether an object came back, so that a success without
    // a pointer would also fail. The reference added by queryInterface is released at once,
    // otherwise the controller would outlive its IPtr.
    const auto query = [&](const Steinberg::TUID iid)
    {
        void* object = nullptr;
        const Steinberg::tresult result = controller->queryInterface(iid, &object);
        if (object != nullptr)
            static_cast<Steinberg::FUnknown*>(object)->release();
        return std::make_pair(static_cast<int32_t>(result), object != nullptr);
    };
    EXPECT_EQ(query(Steinberg::Vst::IComponent::iid), std::make_pair(int32_t{Steinberg::kResultOk}, true));
    EXPECT_EQ(query(Steinberg::Vst::IAudioProcessor::iid),
              std::make_pair(int32_t{Steinberg::kResultOk}, true));
    EXPECT_EQ(query(Steinberg::Vst::IProcessContextRequirements::iid),
              std::make_pair(int32_t{Steinberg::kResultOk}, true));
    EXPECT_EQ(query(Steinberg::Vst::IEditController::iid),
              std::make_pair(int32_t{Steinberg::kResultOk}, true));
    EXPECT_EQ(query(Steinberg::Vst::IUnitInfo::iid), std::make_pair(int32_t{Steinberg::kResultOk}, true));
    // The same object answers for both the component and the edit controller, so there is no
    // second half to connect and the host must be told so.
    EXPECT_EQ(query(Steinberg::Vst::IConnectionPoint::iid),
              std::make_pair(int32_t{Steinberg::kNoInterface}, false));
}

TEST(BaseControllerTest, UnitsOfTheEventInputChannels)
{
    auto controller = MakeController();
    using Steinberg::Vst::kAudio;
    using Steinberg::Vst::kEvent;
    using Steinberg::Vst::kInput;
    using Steinberg::Vst::kOutput;
    struct Case
    {
        Steinberg::Vst::MediaType type;
        Steinberg::Vst::BusDirection direction;
        int32_t bus;
        int32_t channel;
        Steinberg::tresult result;
        Steinberg::Vst::UnitID unit;
    };
    // Only event input bus 0 has units, and the unit is the channel plus one: channel 0 gives unit
    // 1 and channel 15 gives unit 16. Channels 16 and -1 lie just outside the range.
    const Case cases[] = {
        {kEvent, kInput, 0, 0, Steinberg::kResultOk, 1},
        {kEvent, kInput, 0, 15, Steinberg::kResultOk, 16},
        {kEvent, kInput, 0, 16, Steinberg::kResultFalse, -7},
        {kEvent, kInput, 0, -1, Steinberg::kResultFalse, -7},
        {kEvent, kOutput, 0, 3, Steinberg::kResultFalse, -7},
        {kEvent, kInput, 1, 3, Steinberg::kResultFalse, -7},
        {kAudio, kInput, 0, 3, Steinberg::kResultFalse, -7},
    };
    for (const Case& item : cases)
    {
        // No real unit is -7, so finding it unchanged afterwards shows that a refused query did
        // not write to the output argument.
        Steinberg::Vst::UnitID unit = -7;
        EXPECT_EQ(controller->getUnitByBus(item.type, item.direction, item.bus, item.channel, unit),
                  item.result);
        EXPECT_EQ(unit, item.unit);
    }
}

TEST(BaseControllerTest, BusesOfTheSingleComponent)
{
    auto controller = MakeController();
    controller->addAudioOutput(STR16("Stereo Out"), Steinberg::Vst::SpeakerArr::kStereo);
    controller->addEventInput(STR16("MIDI In"), 16);
    EXPECT_EQ(controller->getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput), 1);
    EXPECT_EQ(controller->getBusCount(Steinberg::Vst::kEvent, Steinberg::Vst::kInput), 1);
    EXPECT_EQ(controller->getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kInput), 0);

    Steinberg::Vst::BusInfo info{};
    ASSERT_EQ(controller->getBusInfo(Steinberg::Vst::kEvent, Steinberg::Vst::kInput, 0, info),
              Steinberg::kResultTrue);
    EXPECT_EQ(info.channelCount, 16);
    // Bus 1 is one past the only event input, and the direction 7 below is neither input nor
    // output; both are invalid arguments, not empty answers.
    EXPECT_EQ(controller->getBusInfo(Steinberg::Vst::kEvent, Steinberg::Vst::kInput, 1, info),
              Steinberg::kInvalidArgument);
    EXPECT_EQ(controller->getBusInfo(Steinberg::Vst::kAudio, 7, 0, info), Steinberg::kInvalidArgument);

    // Only stereo is accepted, and the busses themselves stay as they are.
    Steinberg::Vst::SpeakerArrangement mono = Steinberg::Vst::SpeakerArr::kMono;
    // The refused request for mono must leave no trace, which is why the arrangement is read back
    // afterwards.
    EXPECT_EQ(controller->setBusArrangements(nullptr, 0, &mono, 1), Steinberg::kResultFalse);
    Steinberg::Vst::SpeakerArrangement arrangement = 0;
    ASSERT_EQ(controller->getBusArrangement(Steinberg::Vst::kOutput, 0, arrangement), Steinberg::kResultTrue);
    EXPECT_EQ(arrangement, Steinberg::Vst::SpeakerArr::kStereo);

    EXPECT_EQ(controller->canProcessSampleSize(Steinberg::Vst::kSample32), Steinberg::kResultTrue);
    EXPECT_EQ(controller->canProcessSampleSize(Steinberg::Vst::kSample64), Steinberg::kResultFalse);

    // Both the normal and the emergency path of terminate() call removeAllBusses, so the two
    // counts drop to 0 either way.
    controller->terminate();
    EXPECT_EQ(controller->getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput), 0);
    EXPECT_EQ(controller->getBusCount(Steinberg::Vst::kEvent, Steinberg::Vst::kInput), 0);
}

TEST(BaseControllerTest, HostAndBusyAnswers)
{
    auto controller = MakeController();
    EXPECT_FALSE(controller->IsAAXWrapper());
    EXPECT_FALSE(controller->GetParameters().IsBusy());
    // One slot that builds its interface is enough to make the whole controller busy. Each flag is
    // cleared before the next one is set, so every check depends on a single cause: interface,
    // initialising, then preset loading.
    controller->mSlots[2].mBuildingUI = true;
    EXPECT_TRUE(controller->GetParameters().IsBusy());
    controller->mSlots[2].mBuildingUI = false;
    controller->GetHostState().SetInitialising(true);
    EXPECT_TRUE(controller->GetParameters().IsBusy());
    controller->GetHostState().SetInitialising(false);
    controller->GetHostState().ExchangePresetLoading(true);
    EXPECT_TRUE(controller->GetParameters().IsBusy());

    // The selected part comes from the preset manager; a controller that has none answers 0.
    controller->mPresetManager = std::make_unique<PresetManager>(controller.get());
    controller->mPresetManager->SetSelectedPart(2);
    EXPECT_EQ(controller->GetParameters().GetSelectedPart(), 2);
}

TEST(BaseControllerTest, ClearsUnitsAndProgramLists)
{
    auto controller = MakeController();
    // The controller takes over the units and the list, so they are not deleted here. The child
    // names unit 1 as its parent, and list 5 belongs to unit 1.
    controller->addUnit(new Steinberg::Vst::Unit(STR16("Root"), 1));
    controller->addUnit(new Steinberg::Vst::Unit(STR16("Child"), 2, 1));
    controller->addProgramList(new Steinberg::Vst::ProgramList(STR16("Programs"), 5, 1));
    ASSERT_EQ(controller->getUnitCount(), 2);
    ASSERT_EQ(controller->getProgramListCount(), 1);

    controller->GetUnits().ClearUnitsAndProgramLists();
    EXPECT_EQ(controller->getUnitCount(), 0);
    EXPECT_EQ(controller->getProgramListCount(), 0);
    // The lookup by identifier must forget list 5 too; a count of 0 alone would not show that.
    EXPECT_EQ(controller->getProgramList(5), nullptr);
}

TEST(BaseControllerTest, TransportStartLetsEveryControllerPickUpAgain)
{
    using JuceBrenvikLib::MidiConfigManager;
    auto controller = MakeController();
    MidiConfigManager& midi = controller->GetMidiLearn().GetMidiConfigManager();
    // A hooked controller far from the value waits and remembers where it was.
    float value = 0.9f;
    // The value stands at 0.9 and the controller sends 0.1, too far away to pick it up, so the
    // call refuses the move but records 0.1 as the last incoming position.
    EXPECT_FALSE(midi.ApplyTakeover(0, 7, 2, JuceBrenvikLib::kTakeoverHook, value, 0.1f));
    const int32_t index = MidiConfigManager::GetControllerIndex(7, 2);
    EXPECT_FLOAT_EQ(midi.GetTakeoverState(0, index).lastIncoming, 0.1f);

    controller->GetEngineHost().ResetControllerValueTable();
    const MidiConfigManager::TakeoverState& state = midi.GetTakeoverState(0, index);
    // Positions run from 0 to 1, so -1 can only mean that none is known. With the old 0.1 left in
    // place, the next move would be judged against a position from before the start.
    EXPECT_FLOAT_EQ(state.lastIncoming, -1.0f);
    EXPECT_FLOAT_EQ(state.lastValue, -1.0f);
    EXPECT_EQ(state.pickedUp, 0);
}

} // namespace
} // namespace Brenvik::WrapperLib
