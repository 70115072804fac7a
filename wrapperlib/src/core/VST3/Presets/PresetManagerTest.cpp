/*
 * Tests the preset manager and its base class, mostly without a controller: how the current preset
 * follows a new id, a removed slot or a rename, what listeners hear and on which thread, when a
 * missing collaborator throws, which versions are refused and what is logged. Ids come from one
 * helper, a recording listener keeps each notice with its thread, and a fake wrapper answers
 * version queries from a map. The listener tests keep a message thread user alive throughout and
 * use CallSync to run code on that thread; an empty call waits for messages posted earlier.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Two calls with the same instrument give equal ids, so a stored id can be compared with a fresh
// one.
JuceBrenvikLib::PresetDataId MakeId(int32_t instrument)
{
    JuceBrenvikLib::PresetDataId id("Warm Pad", "Factory", "Pad", "Tester", 0);
    id.instrumentId = instrument;
    id.instrumentVersion = "1.2";
    return id;
}

TEST(PresetManagerTest, SetCurrentPresetIdCopiesTheIdForASingleInstrument)
{
    PresetManager manager(nullptr);
    manager.GetCurrentPreset().paramValues["Cutoff"] = 0.25f;
    // The second argument equals the id's own instrument, so the id is taken as it is and no
    // children are made around it.
    manager.SetCurrentPresetId(MakeId(51), 51);

    const JuceBrenvikLib::PresetData& current = manager.GetCurrentPreset();
    EXPECT_EQ(current.id, MakeId(51));
    EXPECT_EQ(current.id.instrumentId, 51);
    EXPECT_TRUE(current.children.empty());
    // Only the id changes: the values stay the ones being edited.
    EXPECT_FLOAT_EQ(current.paramValues.at("Cutoff"), 0.25f);
}

// A slot whose instrument goes takes its part of the current player preset
// with it: the part, the child and the child's values.
TEST(PresetManagerTest, RemovingASlotEmptiesThatPartOfTheCurrentPreset)
{
    PresetManager manager(nullptr);
    // A reference to the manager's own preset: the set-up writes straight into it and the checks
    // see what RemoveSlot did.
    JuceBrenvikLib::PresetData& current = manager.GetCurrentPreset();
    current.id = MakeId(60);
    current.children = {MakeId(51), MakeId(51)};
    current.childrenParts.resize(2);
    current.id.instrumentPart2 = 51;
    current.paramValues = {{"_Slot1_Cutoff", 0.1f}, {"_Slot2_Cutoff", 0.2f}};
    // Slots count from 1: slot 2 stands for children[1], instrumentPart2 and the values whose
    // names begin with "_Slot2_".
    EXPECT_TRUE(manager.RemoveSlot(2));
    EXPECT_EQ(current.id.instrumentPart2, 0);
    // The child is emptied in place rather than erased, so the children keep their positions.
    EXPECT_EQ(current.children[1].instrumentId, 0);
    EXPECT_EQ(current.children[0].instrumentId, 51);
    EXPECT_EQ(current.paramValues, (std::map<std::string, float>{{"_Slot1_Cutoff", 0.1f}}));

    // An empty name counts as having no current preset, so the call gives false and the value of
    // slot 1 survives.
    current.id.name.clear();
    EXPECT_FALSE(manager.RemoveSlot(1));
    EXPECT_EQ(current.paramValues.size(), 1u) << "no current preset: nothing removed";
}

TEST(PresetManagerTest, TheCurrentPresetIdFallsBackToAnUnknownCustomPreset)
{
    // A null manager is allowed here and gives a placeholder id, with -1 for both instrument and
    // mode.
    const JuceBrenvikLib::PresetDataId unknown = GetCurrentPresetId(nullptr);
    EXPECT_EQ(unknown.name, "Unknown");
    EXPECT_EQ(unknown.type, "Custom");
    EXPECT_EQ(unknown.instrumentId, -1);
    EXPECT_EQ(unknown.mode, -1);

    PresetManager manager(nullptr);
    manager.SetCurrentPresetId(MakeId(51), 51);
    EXPECT_EQ(GetCurrentPresetId(&manager), MakeId(51));
}

TEST(PresetManagerTest, SetCurrentPresetIdWrapsASinglePresetForAPlayer)
{
    PresetManager manager(nullptr);
    // Both the manager's current id and the new one carry "3.0", so the version check below holds
    // whichever of them supplies it.
    manager.GetCurrentPreset().id.quenzVersionLast = "3.0";
    JuceBrenvikLib::PresetDataId id = MakeId(51);
    // A mode other than 0 shows that the player's id gets its own mode instead of a copy of this
    // one.
    id.mode = 2;
    id.quenzVersionLast = "3.0";
    // Instrument 51 set for instrument 60 is the wrapping case: the outer id becomes 60, the whole
    // id moves to children[0], and part 1 takes its instrument 51 and version "1.2".
    manager.SetCurrentPresetId(id, 60);

    const JuceBrenvikLib::PresetData& current = manager.GetCurrentPreset();
    EXPECT_EQ(current.id.instrumentId, 60);
    EXPECT_EQ(current.id.mode, 0);
    EXPECT_EQ(current.id.instrumentPart1, 51);
    EXPECT_EQ(current.id.instrumentVersionPart1, "1.2");
    EXPECT_EQ(current.id.instrumentVersion, "3.0");
    // Two children are expected although only the first is filled. The check is an ASSERT because
    // the next lines index both.
    ASSERT_EQ(current.children.size(), 2u);
    EXPECT_EQ(current.children[0], id);
    EXPECT_EQ(current.children[1], JuceBrenvikLib::PresetDataId());
}

TEST(PresetManagerTest, SetCurrentPresetIdKeepsAPlayerPresetsParts)
{
    PresetManager manager(nullptr);
    JuceBrenvikLib::PresetDataId id = MakeId(50);
    id.mode = 1;
    manager.SetCurrentPresetId(id, 50);

    const JuceBrenvikLib::PresetData& current = manager.GetCurrentPreset();
    EXPECT_EQ(current.id.mode, 1);
    // MakeId does not set part 1, so the 50 was filled in by SetCurrentPresetId.
    EXPECT_EQ(current.id.instrumentPart1, 50);
    EXPECT_TRUE(current.children.empty());
}

// The editor's actions find the controller's preset manager through the
// library's interface: its loading flag and undo history are the controller's.
TEST(PresetManagerTest, EditorActionsSeeTheControllersLoadingFlagAndUndoHistory)
{
    fixture::ActionRig rig;
    rig.Run(
        [&]
        {
            PresetManager presets(&rig.controller);
            // The calls go through the base pointer, as the editor's actions make them, so they
            // pass only if the base interface leads to the controller's state.
            JuceBrenvikLib::IPresetManager* manager = &presets;
            EXPECT_EQ(manager->GetUndoSystem(), &rig.controller.GetUndo().GetUndoSystem());
            EXPECT_FALSE(manager->IsLoadingPreset());
            // The flag is changed in the host state, not through the manager, so the manager has
            // to read it at each call.
            rig.controller.GetHostState().ExchangePresetLoading(true);
            EXPECT_TRUE(manager->IsLoadingPreset());
            rig.controller.GetHostState().ExchangePresetLoading(false);
        });
}

// The playing preset renamed and moved to another bank after it loaded: it
// is current under its new name and file, and the undo step of that load
// loads it under its new name and bank, and says so; a step's side of
// another preset stays as it was.
TEST(PresetManagerTest, TheUndoStepsOfARenamedPresetLoadItUnderItsNewIdentity)
{
    fixture::ActionRig rig;
    rig.Run(
        [&]
        {
            PresetManager presets(&rig.controller);
            UndoSystem& undo = rig.controller.GetUndo().GetUndoSystem();
            const auto content = [](const std::string& name, const std::string& bank, bool factory)
            {
                auto made = std::make_shared<JuceBrenvikLib::PresetFileContent>();
                made->mPreset.id = JuceBrenvikLib::PresetDataId(name, bank, "Template", "User", 0);
                made->mPreset.id.isFactory = factory;
                return made;
            };
            // The step goes from "Init" to "Beta Slow", so only its after side matches the preset
            // that is moved below.
            undo.AddChange(std::make_unique<PresetUndoableChange>(presets, content("Init", "Factory", true),
                                                                  content("Beta Slow", "WM Bank", false),
                                                                  false, false, 0));
            ASSERT_EQ(undo.GetNumberOfTransactions(), 1);
            ASSERT_EQ(undo.GetTransactionName(1), "Preset Load : Beta Slow");

            // The ids come from newly made contents, so the undo step has to be matched by what
            // the id says, not by sharing an object.
            presets.FollowPresetMove(content("Beta Slow", "WM Bank", false)->mPreset.id,
                                     content("Beta Renamed", "Moved Bank", false)->mPreset.id,
                                     "/presets/Moved Bank/Beta Renamed", /*current=*/true);
            EXPECT_EQ(presets.GetCurrentPreset().id.name, "Beta Renamed");
            EXPECT_EQ(presets.GetCurrentPresetPath(), "/presets/Moved Bank/Beta Renamed");
            EXPECT_EQ(undo.GetTransactionName(1), "Preset Load : Beta Renamed");
            // GetTransaction counts from 0 and GetTransactionName from 1, so this is the step
            // named above. The cast to a reference throws if the step holds another kind of
            // change, which fails the test.
            const auto& load =
                dynamic_cast<const PresetUndoableChange&>(*undo.GetTransaction(0).mChanges.front());
            EXPECT_EQ(load.GetAfter()->mPreset.id.pack, "Moved Bank");
            EXPECT_EQ(load.GetBefore()->mPreset.id.name, "Init");
            EXPECT_EQ(load.GetBefore()->mPreset.id.pack, "Factory");
        });
}

// What the listeners heard, and whether on the message thread.
struct PresetNotice
{
    // 0 is a modified preset, 1 a loaded one and 2 a changed list; 1 and 2 are also the codes
    // given to SendMessage.
    int32_t code;
    std::string name;
    int32_t child;
    // -1 when the notice is about a whole child or the whole preset.
    int32_t subChild;
    bool onMessageThread;
    // Lets whole lists of notices be compared at once, the thread flag included.
    bool operator==(const PresetNotice&) const = default;
};

// Puts the three kinds of notice into one list, which keeps their order. The list has no lock:
// tests read it on the message thread, or after a CallSync has let the posted notices run.
class RecordingListener : public PresetManager::IListener
{
public:
    void OnPresetListChanged() override { Record(2, {}, 0, -1); }
    void OnPresetLoaded() override { Record(1, {}, 0, -1); }
    void OnPresetModified(const JuceBrenvikLib::PresetDataId& id, int32_t child, int32_t subChild) override
    {
        Record(0, id.name, child, subChild);
    }
    std::vector<PresetNotice> heard;
    std::function<void()> onHeard;

private:
    void Record(int32_t code, std::string name, int32_t child, int32_t subChild)
    {
        heard.push_back({code, std::move(name), child, subChild, MessageThread::IsMessageThread()});
        // Called after the notice is stored, so a hook that removes the listener does not lose the
        // notice that set it off.
        if (onHeard)
            onHeard();
    }
};

TEST(PresetManagerBaseTest, MessagesReachTheListenersOnTheMessageThread)
{
    // Declared first and so destroyed last, after the manager and the listener that depend on the
    // message thread.
    MessageThread::ScopedUser messageThread;
    PresetManager manager(nullptr);
    RecordingListener listener;
    MessageThread::CallSync(
        [&]
        {
            manager.AddListener(&listener);
            manager.SendMessage(1);
            EXPECT_EQ(listener.heard.size(), 1u) << "told before SendMessage returns";
            manager.SendMessage(7);
            EXPECT_EQ(listener.heard.size(), 1u) << "an unknown code tells no one";
        });
    // From a worker the message waits for the message thread, which is busy
    // until the worker is done.
    MessageThread::CallSync(
        [&]
        {
            // Joining inside the call keeps the message thread occupied until the worker has
            // posted, so the count must still be 1 here.
            std::thread([&] { manager.SendMessage(2); }).join();
            EXPECT_EQ(listener.heard.size(), 1u);
        });
    // Queued behind the worker's message, so that message has been delivered when this returns.
    MessageThread::CallSync([] {});
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[1], (PresetNotice{2, "", 0, -1, true}));
    // The listener is destroyed before the manager, which holds a plain pointer to it, so it has
    // to be taken off first.
    MessageThread::CallSync([&] { manager.RemoveListener(&listener); });
}

TEST(PresetManagerBaseTest, EachPostedChangeCarriesItsOwnPreset)
{
    MessageThread::ScopedUser messageThread;
    PresetManager manager(nullptr);
    RecordingListener listener;
    MessageThread::CallSync(
        [&]
        {
            manager.AddListener(&listener);
            for (const char* name : {"first", "second"})
            {
                manager.GetCurrentPreset().id.name = name;
                // Both notices wait until the loop is over, when the current name is already
                // "second". That the first still says "first" shows that the id is captured when
                // the change is reported, not when it is delivered.
                std::thread([&] { manager.NotifyPresetModified(name[0] == 'f' ? 1 : 2); }).join();
            }
        });
    MessageThread::CallSync([] {});
    EXPECT_EQ(listener.heard,
              (std::vector<PresetNotice>{{0, "first", 1, -1, true}, {0, "second", 2, -1, true}}));
    EXPECT_TRUE(manager.IsCurrentPresetModified());
    MessageThread::CallSync([&] { manager.RemoveListener(&listener); });
}

TEST(PresetManagerBaseTest, ParameterChangesReportTheChildThatHoldsThem)
{
    MessageThread::ScopedUser messageThread;
    MessageThread::CallSync(
        [&]
        {
            PresetManager manager(nullptr);
            JuceBrenvikLib::PresetData& preset = manager.GetCurrentPreset();
            preset.id.name = "multi";
            preset.id.mode = 1;
            preset.children.resize(2);
            preset.children[0].name = "child 1";
            preset.children[1].name = "child 2";
            preset.children[1].mode = 1;
            preset.childrenParts.resize(2);
            // Only child 2 gets parts; the entry of child 1 stays empty, so a part index has
            // nothing to find there.
            preset.childrenParts[1].resize(2);
            preset.childrenParts[1][1].name = "part 2 of child 2";

            // Nobody listens: only the flag.
            manager.NotifyPresetParameterChanged(5, 0, 0);
            EXPECT_TRUE(manager.IsCurrentPresetModified());

            RecordingListener listener;
            manager.AddListener(&listener);
            struct Case
            {
                int32_t child;
                int32_t subChild;
                std::vector<PresetNotice> heard;
            };
            // Child counts from 1 and subChild from 0. Under child 0, subChild 1 names
            // children[1], "child 2"; subChild 2 is past the end and falls back to "multi" with
            // -1. Under child 2, subChild 1 reaches its second part and 2 falls back to the child.
            // Child 3 does not exist, so no one is told.
            const Case cases[] = {
                {0, 1, {{0, "child 2", 0, 1, true}}},
                {0, 2, {{0, "multi", 0, -1, true}}},
                {0, -1, {{0, "multi", 0, -1, true}}},
                {1, 3, {{0, "child 1", 1, -1, true}}},
                {2, 1, {{0, "part 2 of child 2", 2, 1, true}}},
                {2, 2, {{0, "child 2", 2, -1, true}}},
                {3, 0, {}},
            };
            for (const Case& c : cases)
            {
                listener.heard.clear();
                // Cleared for each case, so the check below shows that this very change set the
                // flag, even where no listener hears of it.
                manager.SetCurrentPresetModified(false);
                manager.NotifyPresetParameterChanged(5, c.child, c.subChild);
                EXPECT_EQ(listener.heard, c.heard) << c.child << " " << c.subChild;
                EXPECT_TRUE(manager.IsCurrentPresetModified());
            }
            manager.RemoveListener(&listener);
        });
}

TEST(PresetManagerBaseTest, ListenersMayLeaveWhileTheyAreTold)
{
    MessageThread::ScopedUser messageThread;
    MessageThread::CallSync(
        [&]
        {
            PresetManager manager(nullptr);
            RecordingListener first;
            RecordingListener second;
            manager.AddListener(&first);
            manager.AddListener(&second);
            // Adding the same listener again has no effect: the count stays at 2.
            manager.AddListener(&second);
            EXPECT_EQ(manager.GetListeners().size(), 2u);
            // Whichever is told first sends both away.
            const auto leave = [&]
            {
                manager.RemoveListener(&first);
                manager.RemoveListener(&second);
            };
            first.onHeard = leave;
            second.onHeard = leave;
            manager.SendMessage(1);
            // The sum is checked because the test does not depend on who is told first. A total of
            // 1 means that the listener removed during the round was no longer told.
            EXPECT_EQ(first.heard.size() + second.heard.size(), 1u);
            EXPECT_TRUE(manager.GetListeners().empty());
        });
}

// Stands in for the wrapper with a fixed map from instrument to installed version; an instrument
// missing from the map gives an empty string.
class FakeWrapper : public JuceBrenvikLib::IPresetParamWrapper
{
public:
    explicit FakeWrapper(std::map<int32_t, std::string> installed) : mInstalled(std::move(installed)) {}
    std::string GetInstrumentVersion(int32_t instrumentId) const override
    {
        const auto it = mInstalled.find(instrumentId);
        return it == mInstalled.end() ? std::string() : it->second;
    }

private:
    std::map<int32_t, std::string> mInstalled;
};

TEST(PresetManagerBaseTest, WrapperAndBrowserControllerAreCheckedBeforeUse)
{
    PresetManager manager(nullptr);
    manager.SetPresetsRootFolder("/presets");
    // The manager comes with its wrapper; a manager left without one says so.
    EXPECT_NO_THROW(manager.CheckPresetParamWrapper());
    manager.SetPresetParamWrapper(nullptr);
    try
    {
        manager.CheckPresetParamWrapper();
        // Reached only if the check did not throw; the same pattern guards the browser controller
        // below.
        ADD_FAILURE() << "no wrapper";
    }
    catch (const CException& error)
    {
        // Searches within the message, so text that the exception adds around it does not matter.
        EXPECT_NE(
            std::string(error.what()).find("You need to define a mPresetParamWrapper to use this function "),
            std::string::npos);
    }
    try
    {
        manager.GetPresetBrowserController();
        ADD_FAILURE() << "no browser controller yet";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
    // Without a browser controller the user folder is the presets root. Once there is one, it is
    // the folder of the database: "/home/user/presets/User/presets.db" gives
    // "/home/user/presets/User".
    EXPECT_EQ(manager.GetUserPresetsFolder(), "/presets");

    manager.SetPresetParamWrapper(std::make_unique<FakeWrapper>(std::map<int32_t, std::string>{}));
    EXPECT_NO_THROW(manager.CheckPresetParamWrapper());
    // The controller is given a pointer to the manager that takes ownership of it.
    manager.SetBrowserController(std::make_unique<JuceBrenvikLib::PresetBrowserController>(
        "/home/user/presets/User/presets.db", &manager, std::vector<std::string>{}));
    EXPECT_EQ(&manager.GetPresetBrowserController(), manager.GetBrowserController());
    EXPECT_EQ(manager.GetUserPresetsFolder(), "/home/user/presets/User");
}

TEST(PresetManagerBaseTest, FactoryPresetsAreKeptOutsideSoundDesign)
{
    // Derives from the base interface directly, so the rule is tested without PresetManager, and
    // the mode can be switched by a plain flag.
    struct Manager : JuceBrenvikLib::IPresetManager
    {
        bool soundDesign = false;
        bool IsSoundDesignMode() override { return soundDesign; }
    } manager;
    JuceBrenvikLib::PresetDataId factory = MakeId(51);
    factory.isFactory = true;
    EXPECT_FALSE(manager.CanSaveOverPreset(factory));
    EXPECT_TRUE(manager.CanSaveOverPreset(MakeId(51)));
    // Only the mode changes between the two checks of the factory preset, so it alone decides
    // whether saving over it is allowed.
    manager.soundDesign = true;
    EXPECT_TRUE(manager.CanSaveOverPreset(factory));
}

TEST(PresetManagerBaseTest, PresetsOfNewerInstrumentVersionsAreRefused)
{
    PresetManager manager(nullptr);
    manager.SetPresetParamWrapper(nullptr);
    EXPECT_THROW(JuceBrenvikLib::IsPresetVersionSupported(manager, {}, 51), CException)
        << "needs the wrapper";
    // Instruments 51 and 13 are installed; 22, 26 and 60, used below, are not, so no installed
    // version limits them.
    manager.SetPresetParamWrapper(
        std::make_unique<FakeWrapper>(std::map<int32_t, std::string>{{51, "1.7.4.6366"}, {13, "2.1"}}));

    const auto single = [](int32_t instrument, const char* version)
    {
        JuceBrenvikLib::PresetData preset;
        preset.id = MakeId(instrument);
        preset.id.instrumentVersion = version;
        return preset;
    };
    struct Case
    {
        JuceBrenvikLib::PresetData preset;
        int32_t kind;
        bool supported;
    };
    // The child of instrument 22 has no installed version to exceed; it is "1.8" against the
    // installed 1.7 of instrument 51 that gets the player refused.
    JuceBrenvikLib::PresetData player = single(60, "5");
    player.children = {single(22, "9.0").id, single(51, "1.8").id};
    JuceBrenvikLib::PresetData playerOk = player;
    // Lowering that one version is enough to have the player accepted, and the empty child added
    // next must not refuse it either.
    playerOk.children[1].instrumentVersion = "1.7";
    playerOk.children.push_back(JuceBrenvikLib::PresetDataId());
    // Only major and minor count: against 1.7.4.6366, "1.8" is refused but "1.7.9" passes. "2",
    // which has no point, and "0.0" pass too. Kind 0 refuses even "1.7", which kind 51 would
    // accept.
    const Case cases[] = {
        {single(51, "1.8"), 51, false}, {single(51, "1.7.9"), 51, true}, {single(51, "0.9"), 51, true},
        {single(13, "2.2"), 13, false}, {single(26, "9.9"), 26, true},   {single(51, "1.7"), 0, false},
        {single(51, "2"), 51, true},    {single(51, "0.0"), 51, true},   {player, 60, false},
        {playerOk, 60, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JuceBrenvikLib::IsPresetVersionSupported(manager, c.preset, c.kind), c.supported)
            << c.preset.id.instrumentId << " " << c.preset.id.instrumentVersion << " kind " << c.kind;
    }
}

// What the manager tells the log: category, level and text (after the
// place it was written at, when it names one), or nothing.
TEST(PresetManagerBaseTest, LogLinesSayWhatHappenedWithTheirCategoryAndLevel)
{
    PresetManager manager(nullptr);
    manager.SetPresetParamWrapper(std::make_unique<FakeWrapper>(std::map<int32_t, std::string>{{51, "1.7"}}));
    const auto versioned = [](const char* version)
    {
        JuceBrenvikLib::PresetData preset;
        preset.id = MakeId(51);
        preset.id.instrumentVersion = version;
        return preset;
    };
    struct Case
    {
        const char* what;
        std::function<void()> run;
        std::string category;
        std::string expected; // "category level text", or empty for no line
    };
    const Case cases[] = {
        {"a version that reads as 0.0",
         [&] { JuceBrenvikLib::IsPresetVersionSupported(manager, versioned("0.0"), 51); }, "preset",
         "preset warning [ParseMajorMinorVersion] Invalid version string : 0.0"},
        {"a version without a point",
         [&] { JuceBrenvikLib::IsPresetVersionSupported(manager, versioned("2"), 51); }, "preset", ""},
        {"an edit of a single player preset's own parameter, without the player's descriptors",
         [&]
         {
             JuceBrenvikLib::PresetData player;
             player.id.name = "Player";
             player.id.instrumentId = JuceBrenvikLib::kPresetPlayerInstrument;
             manager.SetCurrentPreset(player, "", 0);
             // Gets as far as the log line only because the preset is a player in mode 0 and id 7
             // belongs to slot 0; OnParamEdited returns early otherwise.
             manager.OnParamEdited(7);
         },
         "internal", "internal error out of range param id 7. Deduced slot id :0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so lines logged by an earlier case are not counted.
        const Brenvik::testing::LogCapture log({"preset", "internal"}, kLogDebug);
        c.run();
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
        {
            const Brenvik::testing::LogCapture::Entry entry = Brenvik::testing::LogCapture::Split(line);
            // A case may also log under the other captured category; only lines of its own
            // category are compared.
            if (entry.category != c.category)
                continue;
            // The file and line a line was written at come first.
            lines.push_back(entry.category + " " + entry.level + " " +
                            std::regex_replace(entry.text, std::regex("^[A-Za-z]+\\.cpp:[0-9]+ "), ""));
        }
        // The streamed front() is evaluated only when the check fails, and then the list has at
        // least one line.
        if (c.expected.empty())
            EXPECT_TRUE(lines.empty()) << lines.front();
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.expected});
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
