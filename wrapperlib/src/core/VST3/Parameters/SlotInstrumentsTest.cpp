/*
 * Drives instruments into and out of processor slots and looks at what is left behind: the slot
 * records, the parameters that answer, the log lines and the resources folder. Small XML files are
 * written into a rig's folder, found through the shared Resources object and parsed into
 * descriptor tables that belong to the process, so results of one parse are visible to later
 * loads. The tests in the middle go through a whole TestController and read its active and live
 * slots after ReloadParams, RebuildSlotView or a preset load. The last two build SlotInstruments
 * directly on fakes, which lets them record the order of the messages a reset sends.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/VST3/EditorLink.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotInstruments.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/RolesRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

// An instrument's parameter file of two host parameters and the extra ones,
// on an engine of the product's (registered by the product's own file, or
// by the test).
std::string SlotInstrumentContents(const std::string& extraVst = {})
{
    // The extra parameters are spliced in after the two fixed ones, so position gives the ids the
    // tests rely on: Brightness is 0, Drive is 1 and the first extra one is 2. Inserting a
    // parameter ahead of them would shift the expected ids throughout.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <vst>
    <param name="Brightness" display_name="Brightness" transmittedtoprocessor="0"/>
    <param name="Drive" display_name="Drive" transmittedtoprocessor="0"/>
)" + extraVst +
           R"(
  </vst>
  <internal>
    <param name="SlotActive1" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)";
}

// Covers the three outcomes of LoadParamFile in turn: parsed, found but unreadable, and not found.
// A caller tells the last two apart by mPath, which still names the file when only the parse
// failed.
TEST(SlotInstrumentsTest, ParamFilesLoadOnceAndLeaveTheResourcesFolderAsItWas)
{
    constexpr int32_t kGoodInstrument = 60;
    constexpr int32_t kBrokenInstrument = 72;
    fixture::ControllerRig rig;
    // The good file lies in a subfolder and the broken one in the root of the resources, so the
    // returned paths also show that both registered folders are searched.
    const std::string good =
        rig.Write("instruments/good/" + JuceBrenvikLib::GetInstrumentName(kGoodInstrument, true) + ".xml",
                  SlotInstrumentContents());
    // The text breaks off inside a tag, so it is not well-formed XML and the parse has to fail
    // although the file exists.
    const std::string broken = rig.Write(JuceBrenvikLib::GetInstrumentName(kBrokenInstrument, true) + ".xml",
                                         "<rootnode><vst><param");
    ProcessorDescriptors::GetInstance()->AddDescriptor("./libslotengine.so", "SlotEngine", true);
    // Held as a raw pointer with the one reference it is created with, which the release at the
    // end gives back. The checks in between are EXPECTs, which do not leave the function, so a
    // failing one does not skip that release.
    auto* controller = new fixture::TestController();
    Resources& resources = *CSingleton<Resources>::GetInstance();
    resources.AddNewResourcesPath(rig.Resources() + "/instruments/good");
    resources.AddNewResourcesPath(rig.Resources());
    // Taken after both folders are registered, because registering may itself change the current
    // folder. This is the state that a successful and a failed load must both put back.
    const std::string before = resources.GetResourcesFolder();
    ::Brenvik::testing::LogCapture capture({"param", "description"}, kLogError);

    const SlotInstruments::ParamFileResult loaded =
        controller->GetInstruments().LoadParamFile(kGoodInstrument);
    EXPECT_TRUE(loaded.mOk) << ::testing::PrintToString(capture.Lines());
    EXPECT_EQ(loaded.mPath, good);
    // Ids count from zero in file order, so the second host parameter is 1.
    EXPECT_EQ(ParameterDescriptors::FindParamIdByName(kGoodInstrument, "Drive"), 1u);
    EXPECT_EQ(resources.GetResourcesFolder(), before);
    // Slot instruments are not offered to MIDI learn.
    ParameterDescriptors& descriptors = ParameterDescriptors::GetDescriptors(kGoodInstrument);
    EXPECT_EQ(descriptors.GetDescriptor(1).mStorageFlags.to_ullong() & kMidiAssignable, 0u);
    // Read once per process: a second load finds it parsed and leaves the
    // descriptors as they are.
    descriptors.ForceStorageFlags(1, kMidiAssignable, 0);
    // The flag forced on above serves as a marker. A second parse would set the descriptor up
    // again without it, so finding it still set shows that the load returned success from the
    // tables already there.
    EXPECT_TRUE(controller->GetInstruments().LoadParamFile(kGoodInstrument).mOk);
    EXPECT_NE(descriptors.GetDescriptor(1).mStorageFlags.to_ullong() & kMidiAssignable, 0u);

    const SlotInstruments::ParamFileResult failed =
        controller->GetInstruments().LoadParamFile(kBrokenInstrument);
    EXPECT_FALSE(failed.mOk);
    EXPECT_EQ(failed.mPath, broken);
    // Exactly one line is expected: the failure must be reported, and not once per folder
    // searched.
    EXPECT_EQ(capture.Matching("The parameter file '" + broken + "' has not been parsed correctly").size(),
              1u);
    EXPECT_EQ(resources.GetResourcesFolder(), before);

    // No file, and no instrument name: nothing found.
    for (int32_t missing : {4, 0})
    {
        const SlotInstruments::ParamFileResult none = controller->GetInstruments().LoadParamFile(missing);
        EXPECT_FALSE(none.mOk);
        EXPECT_EQ(none.mPath, "");
    }
    controller->release();
}

// The controller's loaders give an audio-sample parameter the sample
// browser's record of its default path as its default value.
TEST(SlotInstrumentsTest, AudioSampleParametersDefaultToTheirSampleRecord)
{
    constexpr int32_t kInstrument = 73;
    fixture::ControllerRig rig;
    const std::string path = rig.Write("samples.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0">
  <vst/>
  <internal>
    <param name="Sample" is_audio_sample_object="1" transmittedtoprocessor="0" default_sample_path="Kick.wav"/>
    <param name="Blank" is_audio_sample_object="1" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)");
    ProcessorDescriptors::GetInstance()->AddDescriptor("./libslotengine.so", "SlotEngine", /*isMain=*/true);
    ::Brenvik::testing::LogCapture capture({"description"}, kLogError);
    // The loader is used without a controller and with no controller names. The ASSERT is needed
    // because the lookups below make sense only once the descriptor tables are filled.
    ASSERT_EQ(SlotInstruments::CreateContentLoader(kInstrument, {})->Load(path, ""),
              MultiThreadLoader::kLoaded)
        << ::testing::PrintToString(capture.Lines());
    const ParameterDescriptors& descriptors = ParameterDescriptors::GetDescriptors(kInstrument);
    // A default path gives a record with 0 in its second field, while a parameter without one gets
    // an empty path and -1 there. The third field is -1 in both cases.
    const struct
    {
        const char* name;
        ISamplesManager::AudioSample record;
    } cases[] = {
        {"Sample", ISamplesManager::AudioSample("Kick.wav", 0, -1)},
        {"Blank", ISamplesManager::AudioSample("", -1, -1)},
    };
    for (const auto& c : cases)
    {
        const std::optional<uint32_t> index = descriptors.FindParamIndex(c.name);
        ASSERT_TRUE(index) << c.name;
        const ParamValue& value = descriptors.GetDescriptor(*index).mDefaultValue;
        // The value is copied by pointer and explicit size, since serialised data need not end in
        // a zero byte and may contain some. A plain C string conversion could cut it short or read
        // past its end.
        const std::string bytes(reinterpret_cast<const char*>(value.GetData()), value.GetDataSize());
        EXPECT_EQ(bytes, SerializeAudioSample(c.record)) << c.name;
        // Comparing the bytes alone would accept a serialiser that loses a field on both sides.
        // Reading the record back checks that the stored default can also be decoded.
        EXPECT_EQ(DeserializeAudioSample(bytes), c.record) << c.name;
    }
}

// Instrument files in the rig's resources, found through them. Each test
// runs in a process of its own, where the instruments are not read yet.
class BaseControllerSlotReloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests write their files after SetUp has run, so the folder is created here, ahead of
        // its registration with the resources.
        std::filesystem::create_directories(mRig.Resources());
        ProcessorDescriptors::GetInstance()->AddDescriptor("./libslotengine.so", "SlotEngine", true);
        Resources& resources = *CSingleton<Resources>::GetInstance();
        resources.AddNewResourcesPath(mRig.Resources());
        mBefore = resources.GetResourcesFolder();
        // The manager is put in place by hand because the tests use it directly: for its view
        // flags, its load jobs and its current preset.
        mController->mPresetManager = std::make_unique<PresetManager>(mController.get());
    }

    // The name must be the versioned instrument name, as that is what the parameter file is looked
    // up by. The returned path is the one expected in the parse error.
    std::string WriteInstrument(int32_t id, const std::string& contents)
    {
        return mRig.Write(JuceBrenvikLib::GetInstrumentName(id, true) + ".xml", contents);
    }

    fixture::ControllerRig mRig;
    std::string mBefore;
    // The false tells the smart pointer to adopt the reference the new object already has; adding
    // another would keep the controller alive for good. Being declared after the rig, the
    // controller is also destroyed before it.
    Steinberg::IPtr<fixture::TestController> mController{new fixture::TestController, false};
};

// Stands for a behaviour of an actions file.
class Behaviour : public IParamAction
{
public:
    // Does nothing on a change, because the tests care about which list owns the object and not
    // about its effect.
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override {}
};

// A player's preset, loaded by the user, puts its parts' instruments on the
// slots; a part's load changes that part's slot only, and a single preset
// of the product leaves the slots as they are.
TEST_F(BaseControllerSlotReloadTest, APlayerPresetLoadPutsItsPartsInstrumentsOnTheSlots)
{
    constexpr int32_t kInstrument = 60;
    WriteInstrument(kInstrument, SlotInstrumentContents());
    fixture::TestController& controller = *mController;
    PresetManager& presets = *controller.mPresetManager;
    ::Brenvik::testing::LogCapture capture({"preset"}, kLogInfo);
    // Builds a preset for an instrument with one child per part. A part of 0 stands for a part
    // without an instrument and still takes up its position, so {0, 60} puts 60 on part 2.
    const auto preset = [](int32_t instrument, std::vector<int32_t> parts)
    {
        JuceBrenvikLib::PresetData data;
        data.id.name = "Pair";
        data.id.pack = "User";
        data.id.instrumentId = instrument;
        for (const int32_t part : parts)
        {
            JuceBrenvikLib::PresetDataId child;
            child.instrumentId = part;
            data.children.push_back(child);
        }
        return data;
    };
    // The rows run in order on one controller, so each expectation includes what earlier loads
    // left. Row 1 gives slots {60, 0}, row 2 changes nothing, row 3 adds 60 to slot 2 while slot 1
    // keeps its own, and row 4 empties slot 1 but leaves slot 2 at 60.
    const struct
    {
        const char* what;
        JuceBrenvikLib::PresetData preset;
        int32_t slot;
        std::array<int32_t, 2> instruments;
    } loads[] = {
        {"a player preset with one part", preset(1, {kInstrument}), 0, {kInstrument, 0}},
        {"a single preset", preset(51, {}), 0, {kInstrument, 0}},
        {"part 2 of a player preset", preset(60, {0, kInstrument}), 2, {kInstrument, kInstrument}},
        {"part 1 of a preset without parts", preset(50, {}), 1, {0, kInstrument}},
    };
    for (const auto& load : loads)
    {
        // The table row is const, so the load works on a copy that it may change.
        JuceBrenvikLib::PresetData data = load.preset;
        PresetManager::LoadOptions options;
        options.mSlot = load.slot;
        presets.LoadPreset(data, options, load.slot);
        EXPECT_EQ(controller.mSlots[1].mInstrumentId, load.instruments[0]) << load.what;
        EXPECT_EQ(controller.mSlots[2].mInstrumentId, load.instruments[1]) << load.what;
    }
    // Asking for a part the preset lacks is logged and yields no instrument. The first row has one
    // child when slot 2 is asked for, and the last has none when slot 1 is. One line of each also
    // means that the single preset in row 2 did not ask about slot 1.
    EXPECT_EQ(capture.Matching("Cannot get instrument on slot 2 - only 1 slots availables").size(), 1u);
    EXPECT_EQ(capture.Matching("Cannot get instrument on slot 1 - only 0 slots availables").size(), 1u);
    EXPECT_EQ(CSingleton<Resources>::GetInstance()->GetResourcesFolder(), mBefore);
}

// Walks a single slot through a sequence: a new instrument, the same one again, one whose file is
// broken, the first one once more, and finally none. Each step starts from what the previous one
// left, so the order matters.
TEST_F(BaseControllerSlotReloadTest, ASlotTakesAnInstrumentAndGivesItBack)
{
    constexpr int32_t kInstrument = 60;
    constexpr int32_t kBroken = 72;
    WriteInstrument(kInstrument, SlotInstrumentContents());
    const std::string broken = WriteInstrument(kBroken, "<rootnode><vst><param");
    fixture::TestController& controller = *mController;
    Resources& resources = *CSingleton<Resources>::GetInstance();
    ::Brenvik::testing::LogCapture capture({"param"}, kLogError);

    controller.GetInstruments().ReloadParams(1, kInstrument);
    // A reference, not a copy, so the checks after later reloads see the current state of the
    // slot.
    const ControllerSlot& slot = controller.mSlots[1];
    EXPECT_EQ(slot.mInstrumentId, kInstrument);
    EXPECT_TRUE(slot.mInstrumentChanged);
    // Its preferences are its own, never the main instrument's file.
    EXPECT_EQ(slot.mPreferences.GetFilePath(),
              Preferences::GetUserFolder(JuceBrenvikLib::GetInstrumentName(kInstrument, true)) +
                  Preferences::kFileName);
    // Slot 1's parameters answer at their slot's offset.
    const BaseParameter* drive = controller.GetParameters().GetParameter(kParamIdsPerSlot + 1);
    // Stops the test before the pointer is dereferenced on the next line.
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetId(), kParamIdsPerSlot + 1);
    // Id 1 without an offset belongs to slot 0, which holds no instrument here. A parameter found
    // there would mean that slot 1's were registered in the wrong range.
    EXPECT_EQ(controller.GetParameters().GetParameter(1), nullptr);
    EXPECT_TRUE(controller.mPresetManager->mShowInstrumentView);
    EXPECT_EQ(resources.GetResourcesFolder(), mBefore);

    // The same instrument again: nothing is rebuilt.
    controller.GetInstruments().ReloadParams(1, kInstrument);
    // The address of the parameter is compared, not its value, since rebuilt parameters would have
    // equal contents. The changed flag describes the latest reload, so it drops back to false when
    // that reload had nothing to change.
    EXPECT_EQ(controller.GetParameters().GetParameter(kParamIdsPerSlot + 1), drive);
    EXPECT_FALSE(slot.mInstrumentChanged);

    // A file that does not parse leaves the slot empty, and the resources
    // folder as it was.
    controller.mSlots[1].mOwnedObjects[ControllerSlot::kBehaviourList].push_back(
        std::make_unique<Behaviour>());
    controller.GetInstruments().ReloadParams(1, kBroken);
    // The previous instrument is not kept when the new file fails: its parameters are gone and the
    // instrument view is hidden, just as for an empty slot.
    EXPECT_EQ(slot.mInstrumentId, 0);
    EXPECT_EQ(controller.GetParameters().GetParameter(kParamIdsPerSlot + 1), nullptr);
    EXPECT_FALSE(controller.mPresetManager->mShowInstrumentView);
    EXPECT_EQ(capture.Matching("The parameter file '" + broken + "' has not been parsed correctly").size(),
              1u);
    EXPECT_EQ(resources.GetResourcesFolder(), mBefore);

    // No instrument: the slot's behaviours go.
    controller.GetInstruments().ReloadParams(1, kInstrument);
    // Puts a behaviour in the list first, so that finding it empty after the reload with 0 shows a
    // removal and not merely a list that was empty all along.
    controller.mSlots[1].mOwnedObjects[ControllerSlot::kBehaviourList].push_back(
        std::make_unique<Behaviour>());
    controller.GetInstruments().ReloadParams(1, 0);
    EXPECT_EQ(slot.mInstrumentId, 0);
    EXPECT_TRUE(slot.mOwnedObjects[ControllerSlot::kBehaviourList].empty());
    EXPECT_EQ(controller.GetParameters().GetParameter(kParamIdsPerSlot + 1), nullptr);
    EXPECT_EQ(resources.GetResourcesFolder(), mBefore);
}

// An instrument slot's helpers of the host's MIDI controllers: its own
// parameters of the helpers' names first; a helper only the main
// instrument has reaches the slot's parameter that the slot's instrument's
// MIDI configuration assigns to the main helper's controller on that
// channel (the user's copy before the instrument's own file); anything
// else, or an assignment outside the slot's instrument, is not found.
TEST_F(BaseControllerSlotReloadTest, ASlotsMidiControllerHelpersComeFromItsNamesOrItsMidiConfiguration)
{
    constexpr int32_t kInstrument = 61;
    constexpr uint32_t kMain = 7391;
    const std::string name = JuceBrenvikLib::GetInstrumentName(kInstrument, /*withVersion=*/true);
    ASSERT_FALSE(name.empty());
    WriteInstrument(
        kInstrument,
        SlotInstrumentContents(
            R"(<param name="VST3_CtrlSustainOnOff" display_name="Sustain" transmittedtoprocessor="0"/>
    <param name="Channel2_VST3_CtrlSustainOnOff" display_name="Sustain 2" transmittedtoprocessor="0"/>)"));
    fixture::InstrumentBuilder main(kMain);
    ParameterDescriptors& mainTables = ParameterDescriptors::GetOrCreateDescriptors(kMain);
    // Descriptor tables last as long as the process, so the helpers are added only if they are not
    // there yet. Adding them twice would shift the rows that the enum below names.
    if (main.IsEmpty())
    {
        for (const char* helper : {"VST3_CtrlModWheel", "Channel1_VST3_CtrlModWheel",
                                   "Channel2_VST3_CtrlModWheel", "VST3_CtrlExpression"})
            main.AddVst(helper);
        // Ties the helper names to controllers 1 and 11. These numbers are what the assignments in
        // the MIDI configuration are matched by.
        mainTables.AddMidiChannelParams("VST3_CtrlModWheel", 1);
        mainTables.AddMidiChannelParams("VST3_CtrlExpression", 11);
    }
    // The main instrument has to be in slot 0 before slot 1 is reloaded, because filling slot 1's
    // helper table looks at the main instrument's helpers.
    mController->Load(0, static_cast<int32_t>(kMain));
    const auto prefmidi = [](const std::string& assignments)
    { return R"(<rootnode><midiconfig name="Generic">)" + assignments + "</midiconfig></rootnode>"; };
    mRig.Folder().Write("machine/Brenvik/" + name + "/resources/plugin.prefmidi.xml",
                        prefmidi(R"(<assignment controller="1" channel="0" paramid="1"/>
                    <assignment controller="1" channel="1" paramid="0"/>
                    <assignment controller="11" channel="0" paramid="999999"/>)"));

    // Rows of the helper table. They must follow the order of the table in InternalParamIds.
    enum Helper : uint32_t
    {
        kSustain = 2,
        kExpression = 5,
        kModWheel = 6,
    };
    // Entry 0 is the helper without a channel, and entry n the one whose name starts with
    // "Channel" and n. A row without a match is turned into -1, which cannot be mistaken for a
    // real id such as 0.
    const auto helper = [&](uint32_t slot, Helper row, uint32_t entry)
    {
        const InternalParamIds::MidiHelperEntry& found =
            mController->GetParameters().GetInternalIds(false).GetMidiHelpers(slot)[row][entry];
        return found.mFound ? found.mId : -1;
    };
    mController->GetInstruments().ReloadParams(1, kInstrument);
    ASSERT_EQ(mController->mSlots[1].mInstrumentId, kInstrument);
    // Ids are the slot times 1000000 plus the index in the file. Sustain comes from the slot's own
    // names: index 2 gives 1000002, the Channel2 one 1000003, and there is no Channel1 one. The
    // mod wheel comes from the assignments, whose channels count from 0: entry 1 reads channel 0
    // and gets parameter 1, entry 2 reads channel 1 and gets parameter 0. Entry 3 has no helper in
    // the main instrument.
    const struct
    {
        Helper row;
        uint32_t entry;
        int32_t id;
    } cases[] = {
        {kSustain, 0, 1000002},  {kSustain, 2, 1000003},  {kSustain, 1, -1},
        {kModWheel, 0, 1000001}, {kModWheel, 1, 1000001}, {kModWheel, 2, 1000000},
        {kModWheel, 3, -1},      {kExpression, 0, -1}, // assigned outside the instrument
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper(1, c.row, c.entry), c.id) << c.row << " " << c.entry;
    EXPECT_EQ(helper(0, kModWheel, 0), 0) << "slot 0's own helpers stay";

    // Written after slot 1 was filled, so it takes effect with the reload of slot 2. It assigns
    // controller 1 to parameter 0, where the instrument's own file says 1, which makes the winner
    // visible in the id.
    mRig.Folder().Write("machine/Brenvik/" + name + "/tmp/plugin.prefmidi.xml",
                        prefmidi(R"(<assignment controller="1" channel="0" paramid="0"/>)"));
    mController->GetInstruments().ReloadParams(2, kInstrument);
    EXPECT_EQ(helper(2, kModWheel, 0), 2000000);
    // The user's copy replaces the instrument's file as a whole. It has no assignment for channel
    // 1, and the one in the other file is not used to fill the gap.
    EXPECT_EQ(helper(2, kModWheel, 2), -1);
    EXPECT_EQ(helper(2, kSustain, 0), 2000002);
}

TEST_F(BaseControllerSlotReloadTest, TheMultiPlayersOwnViewKeepsTheSlotViewHidden)
{
    constexpr int32_t kInstrument = 66;
    WriteInstrument(kInstrument, SlotInstrumentContents());
    PresetManager& manager = *mController->mPresetManager;
    manager.mViewMode = 1;
    manager.mPlayerInstrumentId = 60;
    manager.mViewFlags = {true, true};
    // Set beforehand, since a reload with an instrument otherwise turns the view on. Ending up
    // false shows that the reload actively hides it while the player's own view is up.
    manager.mShowInstrumentView = true;
    mController->GetInstruments().ReloadParams(2, kInstrument);
    EXPECT_EQ(mController->mSlots[2].mInstrumentId, kInstrument);
    EXPECT_NE(mController->GetParameters().GetParameter(2 * kParamIdsPerSlot + 1), nullptr);
    EXPECT_FALSE(manager.mShowInstrumentView);
}

TEST_F(BaseControllerSlotReloadTest, ALiveLoadRebuildsTheLiveSlotOnly)
{
    constexpr int32_t kInstrument = 103;
    WriteInstrument(kInstrument, SlotInstrumentContents());
    fixture::TestController& controller = *mController;
    // The loader's own thread, as the live-preset load runs there.
    std::thread loader(
        [&]
        {
            PresetManager::LoadJob job;
            fixture::EnterLiveLoad(controller, job);
            controller.GetInstruments().ReloadParams(1, kInstrument);
            // The job is a local of this thread, so the pointer to it is cleared before the thread
            // ends and the job goes away.
            controller.mPresetManager->GetLoadJobs().SetCurrent(nullptr);
        });
    // The slots are read only after the loader thread has finished, so the checks below need no
    // lock.
    loader.join();
    EXPECT_EQ(controller.mLiveSlots[1].mInstrumentId, kInstrument);
    EXPECT_FALSE(controller.mLiveSlots[1].mInternalParameters.empty());
    EXPECT_EQ(controller.mSlots[1].mInstrumentId, 0);
    EXPECT_TRUE(controller.mSlots[1].mInternalParameters.empty());
    // The new instrument's mappings wait for the swap that ends the load.
    EXPECT_TRUE(controller.mLiveSlots[1].mMappingExchangePending);
    // The mapping manager keeps the live set's states behind those of the active slots, hence the
    // offset of kSlotCount. The active state must stay without the new instrument until the
    // exchange takes place.
    EXPECT_EQ(controller.GetParamMappingMgr().GetSlotState(1 + ParamMappingMgr::kSlotCount).instrumentId,
              kInstrument);
    EXPECT_NE(controller.GetParamMappingMgr().GetSlotState(1).instrumentId, kInstrument);
}

// While the loader applies a live load, a reload made on another thread
// (the message thread's second step of the previous load) rebuilds the slot
// itself and leaves the live set to the loader.
TEST_F(BaseControllerSlotReloadTest, AReloadOffTheLoadersThreadDuringALiveLoadRebuildsTheSlotItself)
{
    constexpr int32_t kInstrument = 103;
    WriteInstrument(kInstrument, SlotInstrumentContents());
    fixture::TestController& controller = *mController;
    if (controller.mPresetManager == nullptr)
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
    PresetManager::LoadJob job;
    job.mMode = PresetManager::kLiveLoad;
    // Makes the live load current without marking a thread as its loader. The reload therefore has
    // to look at the thread it runs on, since the job alone would send it to the live set.
    controller.mPresetManager->GetLoadJobs().SetCurrent(&job);
    // A thread of its own: it carries no loader mark.
    std::thread other([&] { controller.GetInstruments().ReloadParams(1, kInstrument); });
    other.join();
    controller.mPresetManager->GetLoadJobs().SetCurrent(nullptr);
    // The reverse of the result on the loader's thread: the active slot is filled and the live one
    // stays empty.
    EXPECT_EQ(controller.mSlots[1].mInstrumentId, kInstrument);
    EXPECT_FALSE(controller.mSlots[1].mInternalParameters.empty());
    EXPECT_EQ(controller.mLiveSlots[1].mInstrumentId, 0);
}

TEST_F(BaseControllerSlotReloadTest, RebuildingASlotViewTakesTheLiveBehavioursAndDropsTheSlotFromThePreset)
{
    fixture::TestController& controller = *mController;
    ControllerSlot& active = controller.mSlots[1];
    ControllerSlot& live = controller.mLiveSlots[1];
    // Plain pointers remember which objects the live set owned. Since both sets hold one object
    // per list, only the identity can show that ownership moved, a count could not.
    std::array<IParamAction*, 3> liveObjects{};
    for (size_t list = 0; list < 3; ++list)
    {
        active.mOwnedObjects[list].push_back(std::make_unique<Behaviour>());
        live.mOwnedObjects[list].push_back(std::make_unique<Behaviour>());
        liveObjects[list] = live.mOwnedObjects[list].back().get();
    }
    IParamAction* ownBehaviour = active.mOwnedObjects[ControllerSlot::kBehaviourList].back().get();
    JuceBrenvikLib::PresetData& preset = controller.mPresetManager->GetCurrentPreset();
    preset.id.name = "Bells";
    preset.id.pack = "Factory";
    preset.id.instrumentId = JuceBrenvikLib::kPresetPlayerInstrument;
    // The preset names its parts twice, in its id and in its children, and both have to be cleared
    // for the slot. Slot 1 stands for part 1 and so for children[0]; part 2 keeps its 68.
    preset.id.instrumentPart1 = 58;
    preset.id.instrumentPart2 = 68;
    preset.children.resize(2);
    preset.children[0].instrumentId = 58;
    preset.children[1].instrumentId = 68;

    controller.GetInstruments().RebuildSlotView(1);
    // The behaviour list stays; the preset-lock and linked lists are the
    // live set's, which is left without them.
    ASSERT_EQ(active.mOwnedObjects[ControllerSlot::kBehaviourList].size(), 1u);
    EXPECT_EQ(active.mOwnedObjects[ControllerSlot::kBehaviourList][0].get(), ownBehaviour);
    for (size_t list : {ControllerSlot::kPresetLockList, ControllerSlot::kLinkedList})
    {
        ASSERT_EQ(active.mOwnedObjects[list].size(), 1u);
        EXPECT_EQ(active.mOwnedObjects[list][0].get(), liveObjects[list]);
        EXPECT_TRUE(live.mOwnedObjects[list].empty());
    }
    EXPECT_EQ(live.mOwnedObjects[ControllerSlot::kBehaviourList].size(), 1u);
    EXPECT_EQ(preset.id.instrumentPart1, 0);
    EXPECT_EQ(preset.children[0].instrumentId, 0);
    EXPECT_EQ(preset.id.instrumentPart2, 68);
}

// Records the changes its parameters tell.
class ChangeLog : public IParamListener
{
public:
    // Keeps a reference to the caller's list, which must outlive it. Several listeners share one
    // list, so their entries show the order of the calls across parameters.
    ChangeLog(std::vector<std::string>& events, std::string name) : mEvents(events), mName(std::move(name)) {}
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override { mEvents.push_back(mName); }

private:
    std::vector<std::string>& mEvents;
    std::string mName;
};

// The slots' instruments on the roles' fakes: a reset of slot 1 tells its
// parameters' listeners again inside "PresetLoading" 1 ... 0, sent through
// the value link, so that its engine takes them as one block; slot 0's reset
// (which resets every slot that holds an instrument) is not framed so.
TEST(SlotInstrumentsAloneTest, ASlotResetRetellsItsValuesInsideOnePresetLoadingFrame)
{
    fixture::EnsureStandardInstrument();
    fixture::RolesRig rig;
    // Both slots get an instrument, because the reset of slot 0 goes on to the other slots that
    // hold one.
    ASSERT_TRUE(rig.Load(0, fixture::Standard::kInstrument));
    ASSERT_TRUE(rig.Load(1, fixture::Standard::kInstrument));
    rig.status.initialised = true;
    SlotParameters& model = rig.parameters;
    const std::optional<uint32_t> loading = model.GetInternalParamId(InternalParamIds::kPresetLoading, 1);
    ASSERT_TRUE(loading.has_value());

    std::vector<std::string> events;
    // The "PresetLoading" frame around the instrument's values.
    struct Entry : IValueEntry
    {
        Entry(std::vector<std::string>& events, std::optional<uint32_t> loading)
            : events(events), loading(loading)
        {
        }
        bool SetParamValueFromSource(ParamSource, uint32_t id, const ParamValue& value) override
        {
            // Values set for other parameters are accepted without a record, so the list holds
            // just the frame and what the listeners and the completion add.
            if (id == *loading)
                events.push_back("loading " + std::to_string(static_cast<int32_t>(value.GetFloat())));
            return true;
        }
        std::vector<std::string>& events;
        std::optional<uint32_t> loading;
    } entry(events, loading);
    // The links are references and are given in the order of the struct. The local entry must
    // therefore live as long as the instruments object.
    SlotInstruments instruments(
        {model, rig.status, rig.subsystems, rig.changes, rig.learn, rig.hardware, entry});

    const uint32_t cutoff0 = fixture::Standard::kCutoff;
    const uint32_t cutoff1 = MakeParamId(1, fixture::Standard::kCutoff);
    ChangeLog slot0(events, "cutoff 0");
    ChangeLog slot1(events, "cutoff 1");
    model.RegisterParamListener(cutoff0, &slot0);
    model.RegisterParamListener(cutoff1, &slot1);
    const auto completion = [&events] { events.emplace_back("completion"); };

    instruments.RequestSlotReset(1, ParamSource::kController, completion);
    EXPECT_EQ(events, (std::vector<std::string>{"loading 1", "completion", "cutoff 1", "loading 0"}));
    // RequestSlotReset raises this flag before it resets, so finding it lowered shows that the
    // reset was carried through.
    EXPECT_FALSE(rig.sets.slots[1].mResetPending);

    events.clear();
    instruments.RequestSlotReset(0, ParamSource::kController, completion);
    // The completion runs once per slot, not once per request. Slot 0 comes first and has no
    // frame, then slot 1 repeats the sequence it had on its own.
    EXPECT_EQ(events, (std::vector<std::string>{"completion", "cutoff 0", "loading 1", "completion",
                                                "cutoff 1", "loading 0"}));
    EXPECT_FALSE(rig.sets.slots[0].mResetPending);
    // The listeners are locals, so they are taken out of the registry before they are destroyed;
    // otherwise it would keep pointers to dead objects.
    UnregisterListener(cutoff0, &slot0);
    UnregisterListener(cutoff1, &slot1);
}

TEST(SlotInstrumentsAloneTest, AnInstrumentChangeRestartsThePickUpOfSlot0AndTheLightEditors)
{
    fixture::EnsureStandardInstrument();
    fixture::RolesRig rig;
    ASSERT_TRUE(rig.Load(0, fixture::Standard::kInstrument));
    struct Entry : IValueEntry
    {
        bool SetParamValueFromSource(ParamSource, uint32_t, const ParamValue&) override { return true; }
    } entry;
    SlotInstruments instruments(
        {rig.parameters, rig.status, rig.subsystems, rig.changes, rig.learn, rig.hardware, entry});
    JuceBrenvikLib::MidiConfigManager& midi = rig.learn.GetMidiConfigManager();
    // The same controller 1 on channel 0 that the lambda below moves, so the state read back is
    // the one just changed.
    const int32_t modWheel = JuceBrenvikLib::MidiConfigManager::GetControllerIndex(1, 0);
    // Feeds one controller move and returns what the pick-up remembers of it. With the values
    // given here that is 0.8, not the 0.2 held in the local.
    const auto pickUp = [&]
    {
        float value = 0.2f;
        midi.ApplyTakeover(0, 1, 0, JuceBrenvikLib::kTakeoverNone, value, 0.8f);
        return midi.GetTakeoverState(0, modWheel).lastIncoming;
    };

    struct Case
    {
        int32_t slot;
        ParamSource source;
        bool afresh;
    };
    // Every case primes the pick-up again first, so none depends on the one before. The start
    // afresh needs both conditions at once: slot 0 and an instrument change as the source. Two of
    // the three cases are instrument changes, which is the count expected of the light views at
    // the end.
    for (const Case& c :
         {Case{0, ParamSource::kController, false}, Case{1, ParamSource::kInstrumentChange, false},
          Case{0, ParamSource::kInstrumentChange, true}})
    {
        ASSERT_FLOAT_EQ(pickUp(), 0.8f);
        // Without a preset browser the reset ends in its error, after the
        // controllers' part.
        if (c.source == ParamSource::kInstrumentChange)
            EXPECT_THROW(instruments.RequestSlotReset(c.slot, c.source, {}), std::runtime_error);
        else
            instruments.RequestSlotReset(c.slot, c.source, {});
        // A remembered value of -1 lies outside the controller's range from 0 to 1 and means that
        // no move has been seen yet.
        EXPECT_FLOAT_EQ(midi.GetTakeoverState(0, modWheel).lastIncoming, c.afresh ? -1.0f : 0.8f)
            << "slot " << c.slot;
    }
    // Every instrument change, of any slot, lets the light editors follow.
    EXPECT_EQ(std::count(rig.changes.events.begin(), rig.changes.events.end(), "light views"), 2);
}

} // namespace
} // namespace Brenvik::WrapperLib
