/*
 * Builds preset managers from short XML views and checks their lists, their error codes, the
 * model's values and the files on disk. The fixture supplies a model whose parameters are set and
 * read directly, a resource folder for factory presets and a temporary home for user presets. The
 * preset list is read when the manager is built and again after a refresh, a save or a delete, so
 * a preset file written by hand must come before the build or be followed by RefreshPresetList.
 * Presets are addressed by one index that runs through the factory list first and the user list
 * after it.
 */
#include "jucebrenviklib/src/toolkit/actions/LocalPresetManager.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/fixtures/SampleBrowserRig.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// The declared count goes into the file as given and is not taken from params, so a test can make
// the two disagree. In a pair, the int is a position within the target, counted from 0, and not a
// parameter id.
std::string Preset(int declared, const std::vector<std::pair<int, std::string>>& params,
                   const std::string& flag = "User")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><protection flag=\"" + flag +
                       "\"/><size nb-params=\"" + std::to_string(declared) + "\"/>";
    // A negative id leaves the attribute out and writes a record with a value alone.
    for (const auto& [id, value] : params)
        text += "<param " + (id >= 0 ? "id=\"" + std::to_string(id) + "\" " : std::string()) + "value=\"" +
                value + "\"/>";
    return text + "</rootnode>";
}

// Parameters P1 (default 0.25), P2 (default 0.75), Blob (4 data bytes),
// Name (16 data bytes), Path (a file path), Sw and Sw2 (two items). The
// user's configuration folder is a temporary one.
class LocalPresetManagerTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    LocalPresetManagerTest()
    {
        // Ids start at 50 so that they can't be mistaken for the positions 0, 1, 2 that preset
        // files use. The starting value 0 of P1 and P2 also differs from their defaults, which
        // keeps an untouched parameter apart from a reset one.
        model.parameters[50] = {"P1", 0.0f, {}, {}, false, 0.25f};
        model.parameters[51] = {"P2", 0.0f, {}, {}, false, 0.75f};
        model.parameters[52] = {"Blob", 0.0f, {}, std::string("\x01\x02\x03\x04", 4), true, 0.0f, 4};
        model.parameters[53] = {"Name", 0.0f, {}, {}, true, 0.0f, 16};
        model.parameters[54] = {"Path", 0.0f, {}, "/elsewhere/kick.wav", true, 0.0f, 256, true};
        model.parameters[55] = {"Sw", 0.0f, {"Off", "On"}, {}, false};
        model.parameters[56] = {"Sw2", 0.0f, {"Off", "On"}, {}, false};
        model.writable = true;
    }

    // A manager "m" of one target holding P1 and P2 (or the given blocks).
    std::string BuildManager(const std::string& attributes = "",
                             const std::string& blocks = R"(<controlled-block preset-name-param="Name">
                                 <controlled param="P1"/><controlled param="P2"/></controlled-block>)",
                             const std::string& components = "")
    {
        // The title must stay "m", since Manager() looks the object up by it, and path="lp" must
        // agree with Factory(). The result is the error text of the build, empty on success.
        return Build(components, R"(<localpresetmanager title="m" extension="xml" path="lp" )" + attributes +
                                     ">" + blocks + "</localpresetmanager>");
    }
    // Looks the manager up on each call, so it finds the current one after a second BuildManager
    // in the same test. A reference kept from before that build should not be used.
    LocalPresetManager& Manager() { return Get<LocalPresetManager>("m"); }
    std::string Factory(const std::string& file) const { return folder / ("resources/lp/Factory/" + file); }
    // at() throws on an unknown id, where operator[] would add an empty parameter and hide a
    // mistyped number.
    float Value(uint32_t id) const { return model.parameters.at(id).value; }
    std::vector<float> Values() const { return {Value(50), Value(51)}; }
    void SetValues(float p1, float p2)
    {
        model.parameters.at(50).value = p1;
        model.parameters.at(51).value = p2;
    }

    // Must stay declared before configHome, whose initialiser reads its path: members are
    // initialised in order of declaration. Destruction runs the other way, so the folder outlives
    // the environment setting that points to it.
    Brenvik::testing::TempFolder home;
    Brenvik::testing::ScopedEnvironment configHome{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
};

TEST_F(LocalPresetManagerTest, BlocksBindTheirParametersAndWidgets)
{
    // One led sits directly in box and the other a level deeper, so the recursive lookup has to
    // descend into inner to reach Sw2.
    const std::string components = R"(<panel title="box" x="0" y="0" w="100" h="100">
                                        <led title="l1" x="0" y="0" w="10" h="10" param="Sw"/>
                                        <panel title="inner" x="0" y="20" w="50" h="50">
                                          <led title="l2" x="0" y="0" w="10" h="10" param="Sw2"/>
                                        </panel>
                                      </panel>)";
    ASSERT_EQ(BuildManager("",
                           R"(<controlled-block preset-name-param="Name"/>
                              <controlled-block><controlled name="box" recursive="true"/>
                                <controlled param="P1"/><controlled name="box"/><controlled name="nobody"/>
                              </controlled-block>
                              <controlled-block><controlled name="l1"/><controlled name="l1"/></controlled-block>)",
                           components),
              "");
    LocalPresetManager& manager = Manager();
    ASSERT_EQ(manager.GetTargetCount(), 3u);
    EXPECT_EQ(manager.GetTargetNameParams(), (std::vector<int32_t>{53, -1, -1}));
    // The name parameter, then the widgets found under box, then P1; the
    // panel itself binds nothing, and unknown names are skipped.
    std::vector<int32_t> bound;
    for (const ParamControllerEntry& entry : manager.GetEntries())
        bound.push_back(entry.paramId);
    // 53 comes from the first block's name parameter; 55, 56 and 50 from the second block; 55
    // twice from the third, as a widget named twice is bound twice. The plain "box" entry adds
    // nothing, because without recursive="true" its children are not searched.
    EXPECT_EQ(bound, (std::vector<int32_t>{53, 55, 56, 50, 55, 55}));
    // The name parameter is bound by the manager but is no item of the target, so it would not be
    // stored among the preset's values.
    EXPECT_TRUE(manager.GetTargets()[0].empty());
    EXPECT_EQ(manager.GetTargets()[1].size(), 3u);
    EXPECT_EQ(manager.GetTargets()[2].size(), 2u);

    struct Case
    {
        const char* controlled;
        const char* error;
    };
    const Case cases[] = {
        {R"(<controlled name="l1" param="P1"/>)",
         "m: controlled can't have both 'name' and 'param' attribute."},
        {R"(<controlled/>)", "m: controlled requires either 'name' or 'param' attribute."},
    };
    // A successful build returns an empty string, in which the search finds nothing, so a missing
    // error fails the check as well as a wrong one.
    for (const Case& c : cases)
        EXPECT_NE(BuildManager("", std::string("<controlled-block>") + c.controlled + "</controlled-block>")
                      .find(c.error),
                  std::string::npos)
            << c.controlled;
    // Calls Build directly because BuildManager always writes its own path attribute.
    EXPECT_NE(Build("", R"(<localpresetmanager title="m" extension="xml" path=""/>)")
                  .find("Local Preset Manager : The preset path is empty."),
              std::string::npos);
}

TEST_F(LocalPresetManagerTest, PresetsAreListedFactoryFirstWithDefaultAtTheTop)
{
    // Three of these files belong in the plain list. Upper.XML is left out because the extension
    // is compared with its case, notes.txt for its extension, and the Pads files for lying in a
    // subfolder.
    for (const char* name : {"Bass.xml", "Default.xml", "Acid.xml", "Upper.XML", "notes.txt", "Pads/Warm.xml",
                             "Pads/Deep/Lost.xml"})
        folder.Write("resources/lp/Factory/" + std::string(name), Preset(0, {}, "Factory"));
    ASSERT_EQ(BuildManager(), "");
    const std::string user = Manager().GetUserFolder();
    EXPECT_EQ(user.rfind(home.Path(), 0), 0u) << user;
    // Nothing has been saved yet, so it is the build that creates the user folder.
    EXPECT_TRUE(fs::is_directory(user));
    for (const char* name : {"Mine", "Default"})
        std::ofstream(user + "/" + name + ".xml") << Preset(0, {});
    // The two user files were written past the manager, which doesn't notice them until it scans
    // again.
    Manager().RefreshPresetList();
    EXPECT_EQ(Manager().GetFactoryPresets(), (std::vector<std::string>{"Default", "Acid", "Bass"}));
    EXPECT_EQ(Manager().GetUserPresets(), (std::vector<std::string>{"Default", "Mine"}));
    // With three factory presets at 0 to 2, the user's Default is 3 and Mine is 4. Index 5 equals
    // the total count and is the first one out of range.
    EXPECT_EQ(Manager().GetPresetNameFromIdx(4), "Mine");
    EXPECT_EQ(Manager().GetPresetNameFromIdx(5), "");
    EXPECT_EQ(Manager().GetLastError(), LocalPresetManager::kFileNotFound);

    // One folder deeper, after the top-level presets; shown without it.
    ASSERT_EQ(BuildManager(R"(show-subfolders="1")"), "");
    // Pads/Warm is listed, while Pads/Deep/Lost, two folders down, is not. The order is not purely
    // alphabetical: Default leads, then the other top-level names, then the subfolder.
    EXPECT_EQ(Manager().GetFactoryPresets(),
              (std::vector<std::string>{"Default", "Acid", "Bass", "Pads/Warm"}));
    EXPECT_EQ(Manager().GetPresetNameFromIdx(3), "Warm");
    EXPECT_EQ(Manager().GetPresetPathFromIdx(3), Factory("Pads/Warm.xml"));
}

TEST_F(LocalPresetManagerTest, SavedPresetsHoldTheShownValuesAndLoadBack)
{
    ASSERT_EQ(BuildManager(R"(verbose-save="true")",
                           R"(<controlled-block preset-name-param="Name"><controlled param="P1"/>
                                <controlled param="Blob"/><controlled param="Path"/><controlled param="Sw"/>
                              </controlled-block>)"),
              "");
    LocalPresetManager& manager = Manager();
    model.parameters.at(50).value = 0.5f;
    model.parameters.at(55).value = 1.0f;
    ASSERT_TRUE(manager.SavePreset("First", 0, true));
    const std::string path = manager.GetUserFolder() + "/First.xml";
    const std::string saved = Brenvik::testing::ReadWhole(path);
    // The id is the position in the block, 0 to 3, not the model's 50 to 55. Data bytes are stored
    // as base64, so 1, 2, 3, 4 become AQIDBA==. Path is written empty because /elsewhere is not
    // below the base folder. The param-name and mapped-value attributes come with verbose-save,
    // and Sw at 1.0 maps to its second item, On.
    for (const char* expected :
         {R"(<protection flag="User"/>)", R"(<size nb-params="4"/>)", R"(param-name="P1" mapped-value=")",
          R"(id="0" value="0.500000")", R"(id="1" value="AQIDBA==")", R"(id="2" value="")",
          R"(mapped-value="On" id="3")"})
        EXPECT_NE(saved.find(expected), std::string::npos) << expected << "\n" << saved;
    EXPECT_EQ(manager.GetTargetPresetName(0), "First");
    // Name holds 16 data bytes, so the 5 letters of "First" are filled up with 11 zero bytes.
    EXPECT_EQ(model.parameters.at(53).data, std::string("First") + std::string(11, '\0'));
    ASSERT_EQ(manager.GetUserPresets(), (std::vector<std::string>{"First"}));

    // Loading restores every value; the path outside the base is empty.
    model.parameters.at(50).value = 0.1f;
    model.parameters.at(52).data = "zzzz";
    model.parameters.at(55).value = 0.0f;
    std::vector<int> signal;
    SignalInfo info;
    ASSERT_TRUE(manager.GetSignal("LocalPresetLoading", info));
    // The any_cast must name the signal's exact pointer type, or it throws. The slot gets 1 when a
    // load starts and 0 when it ends.
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int v) { signal.push_back(v); });
    // There are no factory presets here, so index 0 is the first user preset.
    ASSERT_TRUE(manager.LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Value(50), 0.5f);
    EXPECT_EQ(model.parameters.at(52).data, std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(model.parameters.at(54).data, "");
    EXPECT_FLOAT_EQ(Value(55), 1.0f);
    EXPECT_EQ(signal, (std::vector<int>{1, 0}));

    // Existing names: overwritten, or refused with code 6.
    model.parameters.at(50).value = 0.75f;
    // With failIfExists false the file is replaced, and the next check finds the new value in it.
    EXPECT_TRUE(manager.SavePreset("First", 0, false));
    EXPECT_NE(Brenvik::testing::ReadWhole(path).find(R"(value="0.750000")"), std::string::npos);
    EXPECT_FALSE(manager.SavePreset("First", 0, true));
    EXPECT_EQ(manager.GetLastError(), LocalPresetManager::kAlreadyExists);
}

TEST_F(LocalPresetManagerTest, FilePathsAreStoredBelowTheSamplesFolderOfTheView)
{
    // The view's samples manager keeps its samples in "/samples/".
    testing::RootSamplesManager samples;
    samples.root = "/samples/";
    samplesManager = &samples;
    ASSERT_EQ(BuildManager("", R"(<controlled-block><controlled param="Path"/></controlled-block>)"), "");
    model.parameters.at(54).data = "/samples/drums/kick.wav";
    ASSERT_TRUE(Manager().SavePreset("Kit", 0, true));
    const std::string saved = Brenvik::testing::ReadWhole(Manager().GetUserFolder() + "/Kit.xml");
    // Saving cuts the root off the front: /samples/drums/kick.wav is stored as drums/kick.wav.
    // Loading puts the current root back, so a preset still fits when the samples folder differs.
    EXPECT_NE(saved.find(R"(id="0" value="drums/kick.wav")"), std::string::npos) << saved;

    model.parameters.at(54).data = "/elsewhere/snare.wav";
    ASSERT_TRUE(Manager().LoadPreset(0, 0));
    EXPECT_EQ(model.parameters.at(54).data, "/samples/drums/kick.wav");
}

TEST_F(LocalPresetManagerTest, BadNamesAndTargetsAreRefused)
{
    ASSERT_EQ(BuildManager(), "");
    struct Case
    {
        std::string name;
        uint32_t target;
        int32_t error;
    };
    // A bad target gives kCannotCreateFile when saving, but kTargetOutOfRange when loading. The
    // only target here is 0, so 1 is the first one past the end.
    const Case cases[] = {
        {"", 0, LocalPresetManager::kInvalidFileName},      {"../x", 0, LocalPresetManager::kInvalidFileName},
        {"sub/x", 0, LocalPresetManager::kInvalidFileName}, {"..", 0, LocalPresetManager::kInvalidFileName},
        {"ok", 1, LocalPresetManager::kCannotCreateFile},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Manager().SavePreset(c.name, c.target, false)) << c.name;
        EXPECT_EQ(Manager().GetLastError(), c.error) << c.name;
    }
    // Nothing was written anywhere.
    EXPECT_FALSE(fs::exists(fs::path(Manager().GetUserFolder()).parent_path() / "x.xml"));
    EXPECT_TRUE(fs::is_empty(Manager().GetUserFolder()));
}

TEST_F(LocalPresetManagerTest, FaultyPresetFilesChangeNothing)
{
    // The letter prefixes fix the sorted order, so that A to E get the indices 0 to 4 used below.
    // This file declares 3 records and holds 2.
    folder.Write("resources/lp/Factory/A_count.xml", Preset(3, {{0, "0.9"}, {1, "0.9"}}));
    folder.Write("resources/lp/Factory/B_broken.xml", "<rootnode><size nb-params=\"1\"><param");
    folder.Write("resources/lp/Factory/C_novalue.xml",
                 "<rootnode><size nb-params=\"1\"/><param id=\"0\"/></rootnode>");
    folder.Write("resources/lp/Factory/D_nosize.xml", "<rootnode><param id=\"0\" value=\"0.9\"/></rootnode>");
    folder.Write("resources/lp/Factory/E_noroot.xml", "<other/>");
    ASSERT_EQ(BuildManager(), "");
    struct Case
    {
        uint32_t preset;
        uint32_t target;
        int32_t error;
    };
    // C_novalue declares and holds one record, so its count agrees, yet the load returns false
    // with kNoError: callers must go by the return value, not the code alone. Following B's
    // kCannotOpenFile, it also shows that a load clears the earlier code. The last case pairs a
    // bad target with the corrupted preset 0, so the target is checked before the content.
    const Case cases[] = {
        {0, 0, LocalPresetManager::kCorruptedFile},    {1, 0, LocalPresetManager::kCannotOpenFile},
        {2, 0, LocalPresetManager::kNoError},          {3, 0, LocalPresetManager::kCorruptedFile},
        {4, 0, LocalPresetManager::kCannotOpenFile},   {9, 0, LocalPresetManager::kFileNotFound},
        {0, 5, LocalPresetManager::kTargetOutOfRange},
    };
    for (const Case& c : cases)
    {
        // 0.1 and 0.2 match neither the defaults 0.25 and 0.75 nor the 0.9 in the files, so both a
        // reset and a partly applied preset would show.
        SetValues(0.1f, 0.2f);
        std::vector<int> signal;
        SignalInfo info;
        ASSERT_TRUE(Manager().GetSignal("LocalPresetLoading", info));
        const auto connection = boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
                                    ->connect([&](int v) { signal.push_back(v); });
        EXPECT_FALSE(Manager().LoadPreset(c.preset, c.target)) << c.preset;
        EXPECT_EQ(Manager().GetLastError(), c.error) << c.preset;
        EXPECT_EQ(Values(), (std::vector<float>{0.1f, 0.2f})) << c.preset;
        // The pair 1, 0 is sent for failed loads too, even for an index or target out of range, so
        // a listener is not left waiting for the end.
        EXPECT_EQ(signal, (std::vector<int>{1, 0})) << c.preset;
        // The slot refers to this iteration's vector, so it must be disconnected before that
        // vector goes out of scope.
        connection.disconnect();
    }
    // A broken file cannot be deleted either, and nothing escapes.
    EXPECT_FALSE(Manager().DeletePreset(1));
    EXPECT_EQ(Manager().GetLastError(), LocalPresetManager::kCannotOpenFile);
}

TEST_F(LocalPresetManagerTest, LoadingSkipsUnknownRecordsAndResetsWhatThePresetLacks)
{
    // Positions P1, P2, Sw. Gaps sets P1 and names a position past the list;
    // Sw, at or past the record count, goes back to its default, while P2,
    // before it, keeps its value.
    folder.Write("resources/lp/Factory/Gaps.xml", Preset(2, {{0, "0.6"}, {7, "0.9"}}));
    // Hidden's second record sets Sw, which then keeps that value.
    folder.Write("resources/lp/Factory/Hidden.xml", Preset(2, {{0, "0.6"}, {2, "1"}}));
    ASSERT_EQ(BuildManager("", R"(<controlled-block><controlled param="P1"/><controlled param="P2"/>
                                    <controlled param="Sw"/></controlled-block>)"),
              "");
    SetValues(0.1f, 0.2f);
    // Sw starts away from its default 0 so that the reset is visible. Gaps declares 2 records: Sw
    // at position 2 is reset, while P2 at position 1 is not, although no record names it.
    model.parameters.at(55).value = 1.0f;
    ASSERT_TRUE(Manager().LoadPreset(0, 0));
    EXPECT_EQ(Values(), (std::vector<float>{0.6f, 0.2f}));
    EXPECT_FLOAT_EQ(Value(55), 0.0f);

    SetValues(0.1f, 0.2f);
    // Starts Sw at 0 this time, so the 1 expected below can come only from Hidden's record.
    // Position 2 is again at the count, but the record wins over the reset.
    model.parameters.at(55).value = 0.0f;
    ASSERT_TRUE(Manager().LoadPreset(1, 0));
    EXPECT_EQ(Values(), (std::vector<float>{0.6f, 0.2f}));
    EXPECT_FLOAT_EQ(Value(55), 1.0f);
}

TEST_F(LocalPresetManagerTest, SlotsStepThroughThePresets)
{
    ASSERT_EQ(BuildManager(), "");
    // An empty list: stepping forward loads nothing, back fails on the index.
    testing::CallSlot(Manager(), "LoadNext");
    testing::CallSlot(Manager(), "LoadPrevious");
    EXPECT_EQ(Manager().GetLastError(), LocalPresetManager::kFileNotFound);

    // The presets P0 to P4 set position 0, the parameter P1, to 0.1 through 0.5; preset P4 stores
    // 0.1 * 5 = 0.5. Their names have nothing to do with the parameters P1 and P2.
    for (int i = 0; i < 5; ++i)
        folder.Write("resources/lp/Factory/P" + std::to_string(i) + ".xml",
                     Preset(1, {{0, std::to_string(0.1 * (i + 1))}}));
    Manager().RefreshPresetList();
    testing::CallSlot(Manager(), "LoadPrevious");
    // Stepping back from preset 0 wraps to the last one, 4, and the next step forward wraps from 4
    // to 0.
    EXPECT_EQ(Manager().GetLastPreset(), 4u);
    EXPECT_FLOAT_EQ(Value(50), 0.5f);
    testing::CallSlot(Manager(), "LoadNext");
    EXPECT_EQ(Manager().GetLastPreset(), 0u);
    EXPECT_EQ(Manager().GetTargetPresetName(0), "P0");
    // 5 equals the count and -1 lies below the range. Both are ignored, and the last preset stays
    // 0.
    for (const int index : {5, -1})
        testing::CallSlot(Manager(), "LoadIdx", index);
    EXPECT_EQ(Manager().GetLastPreset(), 0u);
    testing::CallSlot(Manager(), "LoadIdx", 2);
    EXPECT_EQ(Manager().GetLastPreset(), 2u);
    EXPECT_FLOAT_EQ(Value(50), 0.3f);
}

TEST_F(LocalPresetManagerTest, LoadStartedDuringALoadIsRefused)
{
    folder.Write("resources/lp/Factory/A.xml", Preset(1, {{0, "0.4"}}));
    folder.Write("resources/lp/Factory/B.xml", Preset(1, {{0, "0.8"}}));
    ASSERT_EQ(BuildManager(), "");
    std::vector<int> signal;
    // Starts as true so that the check for false also fails if the slot never ran.
    bool nested = true;
    SignalInfo info;
    ASSERT_TRUE(Manager().GetSignal("LocalPresetLoading", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect(
            [&](int v)
            {
                signal.push_back(v);
                // Signals2 calls slots within the emission, so this load begins while the outer
                // one is still under way. It is tied to the value 1 to keep the closing 0 from
                // starting another load.
                if (v == 1)
                    nested = Manager().LoadPreset(1, 0);
            });
    EXPECT_TRUE(Manager().LoadPreset(0, 0));
    EXPECT_FALSE(nested);
    // A single pair shows that the refused load sends no signal of its own, and the value 0.4
    // shows that the outer load still finished with A's content.
    EXPECT_EQ(signal, (std::vector<int>{1, 0}));
    EXPECT_FLOAT_EQ(Value(50), 0.4f);
}

TEST_F(LocalPresetManagerTest, OnlyUserPresetsAreDeleted)
{
    folder.Write("resources/lp/Factory/Fact.xml", Preset(0, {}, "Factory"));
    // A factory file that claims to be a user preset stays too.
    folder.Write("resources/lp/Factory/Liar.xml", Preset(0, {}, "User"));
    ASSERT_EQ(BuildManager(), "");
    ASSERT_TRUE(Manager().SavePreset("Mine", 0, true));
    // SavePreset has already rescanned the folders, so Fact, Liar and Mine are at 0, 1 and 2
    // without a refresh.
    ASSERT_EQ(Manager().GetPresetCount(), 3u);
    // Liar carries the flag "User" and is still refused, so the flag in the file is not enough to
    // allow removal.
    for (const uint32_t factory : {0u, 1u})
    {
        EXPECT_FALSE(Manager().DeletePreset(factory));
        EXPECT_EQ(Manager().GetLastError(), LocalPresetManager::kFactoryRemoval);
    }
    EXPECT_TRUE(fs::exists(Factory("Fact.xml")));
    EXPECT_TRUE(fs::exists(Factory("Liar.xml")));
    // Deleting removes the file and also updates the list, so indices obtained earlier may no
    // longer name the same preset.
    EXPECT_TRUE(Manager().DeletePreset(2));
    EXPECT_FALSE(fs::exists(Manager().GetUserFolder() + "/Mine.xml"));
    EXPECT_EQ(Manager().GetUserPresets().size(), 0u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
