/*
 * Exercises MiniPresetManager through the public slots a view would call, against a fake parameter
 * model, and checks the outcome in the model, in the written XML and in the message popup.
 * BuildManager makes the manager "m" as part of a view, while Direct builds that view first and
 * then a second manager that also gets an undo history and a samples folder. Preset files go
 * through the temporary folders of the fixture, so a test writes a file, calls a slot and reads
 * the parameters back with Value and Data. The tests share no state, but inside one test the order
 * matters, because a manager remembers its current file and its last error.
 */
#include "jucebrenviklib/src/toolkit/actions/MiniPresetManager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/fixtures/SampleBrowserRig.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightTestSupport.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// Gives the whole file as text, and an empty text when the file can't be opened, because the
// failed stream has nothing to insert.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps param elements in the root element and version element of a preset file. The version is
// "1" here and not kInstrumentVersion, yet such files are expected to load, so a differing version
// is no reason for refusal.
std::string Preset(const std::string& params)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><instrument_version value=\"1\"/>" + params +
           "</rootnode>";
}

// A preset manager with a real undo system whose clock is the field now, so time moves only when a
// test adds to it. The clock callable captures this, so an object must stay where it was
// constructed.
class UndoPresetManager : public IPresetManager
{
public:
    IUndoSystem* GetUndoSystem() override { return &undo; }

    // Declared before undo, so it already has its value should the constructor of undo ask for the
    // time.
    int64_t now = 1000000000000;
    WrapperLib::UndoSystem undo{[this] { return now; }, [](std::function<void()>) { return false; }};
};

// Cutoff (1: plain 100 to 300), Mode (2: Poly, Mono, Unison), Wave (60: 4
// data bytes), File (61: a path), Loaded (62: the path to load), Loading
// (63), Level (64: resetable, default 0.25). The view holds the message
// popup; the user's configuration folder is a temporary one.
class MiniPresetManagerTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    MiniPresetManagerTest()
    {
        // The length is passed explicitly because the text is raw bytes. Its 4 bytes fill Wave
        // exactly, which is what the oversize case of the value test relies on.
        model.parameters[60] = {"Wave", 0.0f, {}, std::string("\x01\x02\x03\x04", 4), true, 0.0f, 4};
        model.parameters[61] = {"File", 0.0f, {}, "/samples/drums/kick.wav", true, 0.0f, 256, true};
        model.parameters[62] = {"Loaded", 0.0f, {}, {}, true, 0.0f, 256};
        model.parameters[63] = {"Loading", 0.0f, {}, {}, false};
        model.parameters[64] = {"Level", 0.5f, {}, {}, false, 0.25f};
        model.parameters[64].resettable = true;
        model.writable = true;
    }

    // The nested conditions both look at Mode, so "file" needs Poly or Mono and then Mono, which
    // leaves Mono, while "wave" needs the outer one alone. The outer condition starts its list
    // with value and the inner one with value1; both spellings are accepted. The keys come in the
    // order cut, wave, file, level, which the index checks count on.
    static std::string Params()
    {
        return R"(<param key="cut" name="Cutoff"/>
                  <condition param="Mode" value="Poly" value2="Mono">
                    <param key="wave" name="Wave"/>
                    <condition param="Mode" value1="Mono"><param key="file" name="File"/></condition>
                  </condition>
                  <param key="level" name="Level"/>)";
    }
    // A manager "m" built by the view (no samples folder, no undo).
    std::string BuildManager(const std::string& attributes = "", const std::string& params = Params())
    {
        // Returns the error text of the build, empty when it succeeded, so tests compare it with
        // "" before they touch Manager().
        return Build(HighlightTesting::HighlightTestPopupView(), "<mini_preset_manager title=\"m\" " +
                                                                     attributes + ">" + params +
                                                                     "</mini_preset_manager>");
    }
    MiniPresetManager& Manager() { return Get<MiniPresetManager>("m"); }
    // A manager made directly, with the undo history, in a view whose
    // samples manager keeps its samples in "/samples/"; "m" has that
    // folder too.
    std::unique_ptr<MiniPresetManager> Direct(const std::string& attributes)
    {
        // The samples manager must be in place before the view is built, since "m" takes its
        // samples folder during that build. The root ends in a slash because paths are appended to
        // it without a separator.
        samples.root = "/samples/";
        samplesManager = &samples;
        EXPECT_EQ(BuildManager(), "");
        const DeclarativeUI::testing::Fragment element("<mini_preset_manager " + attributes + ">" + Params() +
                                                       "</mini_preset_manager>");
        // Create hands back a raw pointer that the caller owns. The XML element is a local that
        // dies on return, so a manager can only work from what it took out of the node while being
        // created.
        return std::unique_ptr<MiniPresetManager>(
            MiniPresetManager::Create(element.Node(), "d", &presetManager, builder->GetShared()));
    }
    MessagePopup& Popup() { return dynamic_cast<MessagePopup&>(Widget("MessagePopup")); }
    // Looks up with at(), so a wrong id throws instead of quietly adding an empty parameter to the
    // model.
    std::string Data(uint32_t id) const { return model.parameters.at(id).data; }
    float Value(uint32_t id) const { return model.parameters.at(id).value; }

    testing::RootSamplesManager samples;
    // Must be declared before configHome, whose initializer uses its path.
    Brenvik::testing::TempFolder home;
    Brenvik::testing::ScopedEnvironment configHome{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
    // As a member of the fixture it outlives the managers that tests hold in local variables,
    // which lets a test undo after its manager is gone.
    UndoPresetManager presetManager;
};

TEST_F(MiniPresetManagerTest, DeclarationsAreChecked)
{
    ASSERT_EQ(BuildManager(R"(load="Loaded" preset-loading="Loading")"), "");
    std::vector<int32_t> bound;
    for (const ParamControllerEntry& entry : Manager().GetEntries())
        bound.push_back(entry.paramId);
    // Mode (2) is bound although no key names it, because the conditions need its value, and it
    // appears once although two conditions use it. The load and loading parameters are bound too.
    // The ids come in ascending order, not in the order of declaration, where Level (64) precedes
    // 62 and 63.
    EXPECT_EQ(bound, (std::vector<int32_t>{1, 2, 60, 61, 62, 63, 64}));
    ASSERT_EQ(Manager().GetParams().size(), 4u);
    EXPECT_EQ(Manager().GetParams()[2].key, "file");
    // Index 2 is "file", which collects the conditions of both enclosing elements. "level" at
    // index 3 stands after the closed block and so has none.
    EXPECT_EQ(Manager().GetParams()[2].conditions.size(), 2u);
    EXPECT_EQ(Manager().GetParams()[3].conditions.size(), 0u);

    struct Case
    {
        std::string attributes;
        std::string params;
        std::string error;
    };
    const Case cases[] = {
        {"", R"(<param key="a" name="Cutoff"/><param key="a" name="Mode"/>)",
         "[MiniPresetManager] Key: a already found. [m]"},
        {"", R"(<condition param="Mode"/>)",
         "[MiniPresetManager] Condition values are undefined. Make sure to define them as "
         "value=\"MyFirstValue\" "
         "(or value1=\"MyFirstValue\") value2=\"MySecondValue\" etc."},
        {"", R"(<condition param="Cutoff" value="1"/>)",
         "[MiniPresetManager] Condition parameter must be discrete: Cutoff [m]"},
        {"", R"(<condition param="Mode" value="Poly" value2="Duo"/>)",
         "[MiniPresetManager] Condition value Duo not valid for parameter Mode [m]"},
        {R"(load="Cutoff")", "",
         "[MiniPresetManager] Load param should be a data representing a file path. [m]"},
        {"", R"(<param name="Cutoff"/>)", "Attribute (key) required not defined"},
    };
    // Searches for the message inside the build's error, so text around it doesn't matter.
    for (const Case& c : cases)
        EXPECT_NE(BuildManager(c.attributes, c.params).find(c.error), std::string::npos) << c.error;
}

TEST_F(MiniPresetManagerTest, SavedFilesHoldTheValuesWhoseConditionsHoldAndLoadBack)
{
    auto manager = Direct("");
    // 0.25 of the range 100 to 300 is 100 + 0.25 * 200 = 150, the plain value expected in the file
    // below.
    model.parameters.at(1).value = 0.25f;
    model.parameters.at(2).value = 0.5f; // Mono: every condition holds
    const std::string path = home / "presets/one.xml";
    testing::CallSlot(*manager, "SavePreset", path);
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("<rootnode>"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<instrument_version value="1.7.4.6366"/>)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<param key="cut" value="150.000000" normalized="0.250000"/>)"), std::string::npos)
        << text;
    // The bytes 1, 2, 3, 4 in Base64; data parameters carry no normalized attribute.
    EXPECT_NE(text.find(R"(<param key="wave" value="AQIDBA=="/>)"), std::string::npos) << text;
    // A path below the samples folder is stored without it.
    EXPECT_NE(text.find(R"(<param key="file" value="drums/kick.wav"/>)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(key="level")"), std::string::npos) << text;
    // So does the manager the view built.
    testing::CallSlot(Manager(), "SavePreset", home / "presets/view.xml");
    EXPECT_NE(ReadAll(home / "presets/view.xml").find(R"(<param key="file" value="drums/kick.wav"/>)"),
              std::string::npos);

    // Poly: the innermost condition fails, so File is not saved.
    model.parameters.at(2).value = 0.0f;
    testing::CallSlot(*manager, "SavePreset", home / "presets/two.xml");
    EXPECT_EQ(ReadAll(home / "presets/two.xml").find("key=\"file\""), std::string::npos);

    // Every saved parameter gets a different value first, so the checks below can pass only if the
    // load puts the old ones back.
    model.parameters.at(1).value = 0.9f;
    model.parameters.at(60).data = "zzzz";
    model.parameters.at(61).data = "elsewhere";
    model.parameters.at(64).value = 0.9f;
    // Mode is still Poly here and is not part of the file, yet File is expected to be restored:
    // the conditions decide what is saved, not what is loaded.
    testing::CallSlot(*manager, "LoadPreset", path);
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    EXPECT_EQ(Data(60), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(Data(61), "/samples/drums/kick.wav");
    EXPECT_FLOAT_EQ(Value(64), 0.5f);
    EXPECT_EQ(manager->GetCurrentFile(), path);
    EXPECT_EQ(manager->GetLastError(), MiniPresetManager::kNoError);
}

// Texts are plain values mapped to 0 to 1 and clamped: "200" gives (200 - 100) / 200 = 0.5, "1000"
// gives 1 and "-5" gives 0. A space in front or a letter behind makes the whole text invalid.
// Level uses the same range, so "250" gives 0.75.
TEST_F(MiniPresetManagerTest, ValueTextsAreReadLikeTheFileFormatSays)
{
    auto manager = Direct("");
    struct Case
    {
        std::string key;
        std::string value;
        uint32_t id;
        float expected;
    };
    const Case cases[] = {
        {"cut", "200", 1, 0.5f},   {"cut", "1000", 1, 1.0f},  {"cut", "-5", 1, 0.0f},
        {"cut", " 200", 1, -1.0f}, {"cut", "200x", 1, -1.0f}, {"level", "250", 64, 0.75f},
        {"nokey", "1", 1, -1.0f},
    };
    for (const Case& c : cases)
    {
        // -1 lies outside the normalized range, so finding it afterwards proves that the parameter
        // was not touched.
        model.parameters.at(c.id).value = -1.0f;
        const int32_t status = manager->ReadAndNotifyValue(c.key, c.value);
        // A negative expected value marks a refused text. The unknown key also leaves the
        // parameter alone but counts as no error.
        EXPECT_EQ(status, c.expected < 0.0f && c.key != "nokey" ? MiniPresetManager::kCorruptedFile
                                                                : MiniPresetManager::kNoError)
            << c.key << "=" << c.value;
        EXPECT_FLOAT_EQ(Value(c.id), c.expected) << c.key << "=" << c.value;
    }
    // Backslashes of a stored path become slashes; the samples folder goes
    // in front.
    EXPECT_EQ(manager->ReadAndNotifyValue("file", "pads\\warm.wav"), MiniPresetManager::kNoError);
    EXPECT_EQ(Data(61), "/samples/pads/warm.wav");
    // Data over the parameter's size is cut; bad Base64 is refused.
    EXPECT_EQ(manager->ReadAndNotifyValue("wave", "AQIDBAUG"), MiniPresetManager::kNoError);
    // "AQIDBAUG" decodes to the six bytes 1 to 6, of which Wave keeps the first 4.
    EXPECT_EQ(Data(60), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(manager->ReadAndNotifyValue("wave", "!!!"), MiniPresetManager::kCorruptedFile);
}

TEST_F(MiniPresetManagerTest, FaultyFilesAreReportedAndNotRemembered)
{
    ASSERT_EQ(BuildManager(), "");
    struct Case
    {
        std::string content;
        int32_t code;
        std::string text;
    };
    // Codes 2 and 3 are kCannotOpenFile and kCorruptedFile. Text that isn't XML and a wrong root
    // element both count as a file that can't be opened; a faulty param element counts as
    // corrupted content.
    const Case cases[] = {
        {"not xml at all <", 2, "File could not be opened."},
        {"<?xml version=\"1.0\"?><other/>", 2, "File could not be opened."},
        // The first fault is reported even when a later element applies.
        {Preset(R"(<param key="cut"/><param key="level" value="0.5"/>)"), 3, "File content is corrupted."},
        {Preset(R"(<param key="cut" value="abc"/>)"), 3, "File content is corrupted."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string path = folder.Write("bad" + std::to_string(n++) + ".xml", c.content);
        // Hidden before each load, so a visible popup afterwards was opened by this very case.
        Popup().setVisible(false);
        testing::CallSlot(Manager(), "LoadPreset", path);
        EXPECT_EQ(Manager().GetLastError(), c.code) << c.content;
        EXPECT_EQ(Manager().GetCurrentFile(), "") << c.content;
        EXPECT_TRUE(Popup().isVisible()) << c.content;
        EXPECT_EQ(Popup().GetType(), IMessagePopup::kTypeError);
        EXPECT_EQ(Popup().GetMessageComponent()->GetText(),
                  "An error occured when loading file " + path + ". " + c.text);
    }
    // A discrete text that names no item sets the first item.
    model.parameters.at(2).value = 1.0f;
    ASSERT_EQ(BuildManager("", R"(<param key="mode" name="Mode"/>)"), "");
    testing::CallSlot(Manager(), "LoadPreset",
                      folder.Write("mode.xml", Preset(R"(<param key="mode" value="Duo"/>)")));
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
}

TEST_F(MiniPresetManagerTest, SlotsCompleteThePathAndMayKeepTheCurrentFile)
{
    auto manager = Direct(R"(dont-reload="true" preset-loading="Loading")");
    const std::string path = folder.Write("p.xml", Preset(R"(<param key="cut" value="300"/>)"));
    // An empty path is no request at all: no transaction and no error.
    testing::CallSlot(*manager, "LoadPreset", std::string());
    EXPECT_EQ(presetManager.undo.GetNumberOfTransactions(), 0);
    EXPECT_EQ(manager->GetLastError(), MiniPresetManager::kNoError);

    testing::CallSlot(*manager, "LoadPresetFromResourcesFolder", std::string("p.xml"));
    // The file written through folder is found by its bare name, and the remembered path is the
    // completed one, not the text given to the slot.
    EXPECT_EQ(manager->GetCurrentFile(), Resources::GetInstance()->GetResourcesFolder() + "/p.xml");
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    // The loading parameter is back at 0 once the slot returns.
    EXPECT_FLOAT_EQ(Value(63), 0.0f);
    // The current file again applies nothing.
    model.parameters.at(1).value = 0.1f;
    testing::CallSlot(*manager, "LoadPresetFromResourcesFolder", std::string("p.xml"));
    EXPECT_FLOAT_EQ(Value(1), 0.1f);
    testing::CallSlot(*manager, "LoadPreset", path);
    EXPECT_FLOAT_EQ(Value(1), 1.0f);

    // The samples folder text is put directly in front.
    testing::CallSlot(*manager, "LoadPresetFromSampleFolder", std::string("x.xml"));
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(),
              "An error occured when loading file /samples/x.xml. File could not be opened.");
}

TEST_F(MiniPresetManagerTest, ALoadIsOneUndoStepThatOutlivesTheManagerHarmlessly)
{
    auto manager = Direct(R"(undo-redo-transaction="true")");
    model.parameters.at(1).value = 0.25f;
    // Mono makes every condition hold, so a snapshot of the state before the load can take in all
    // four keys.
    model.parameters.at(2).value = 0.5f;
    model.parameters.at(64).value = 0.5f;
    const std::string path = folder.Write(
        "My Sound.mini.xml", Preset(R"(<param key="cut" value="300"/><param key="level" value="300"/>)"));
    testing::CallSlot(*manager, "LoadPreset", path);
    // Two parameters change but the history grows by a single transaction. Its name is the file
    // name without the last extension, so "My Sound.mini.xml" becomes "Load My Sound.mini".
    ASSERT_EQ(presetManager.undo.GetNumberOfTransactions(), 1);
    EXPECT_EQ(presetManager.undo.GetTransactionName(1), "Load My Sound.mini");
    EXPECT_TRUE(presetManager.undo.IsEnabled());
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_FLOAT_EQ(Value(64), 1.0f);

    // The undo clock stands still unless moved, so it is advanced by hand before each undo or
    // redo.
    presetManager.now += 1000000000;
    presetManager.undo.Undo();
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    EXPECT_FLOAT_EQ(Value(64), 0.5f);
    presetManager.now += 1000000000;
    presetManager.undo.Redo();
    EXPECT_FLOAT_EQ(Value(1), 1.0f);

    // Manager and view go while the transaction stays in the history. Undoing it must then change
    // no parameter, but still finish and move the history back to position 0.
    manager.reset();
    builder.reset();
    presetManager.now += 1000000000;
    presetManager.undo.Undo();
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_FALSE(presetManager.undo.IsBusy());
    EXPECT_EQ(presetManager.undo.GetCurrentTransactionNumber(), 0);
}

TEST_F(MiniPresetManagerTest, TheLoadParameterLoadsItsPathUnlessHeld)
{
    ASSERT_EQ(BuildManager(R"(load="Loaded")"), "");
    const std::string path = folder.Write("p.xml", Preset(R"(<param key="cut" value="300"/>)"));
    // While the load parameter is busy, a new path is remembered as the current file but not
    // applied, so Cutoff keeps its 0.5.
    model.parameters.at(62).busy = true;
    model.SetData(62, path);
    EXPECT_EQ(Manager().GetCurrentFile(), path);
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    model.parameters.at(62).busy = false;
    // The path is already the current file by now; without dont-reload it is applied all the same.
    model.SetData(62, path);
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
}

TEST_F(MiniPresetManagerTest, SavesStayInsideTheirFolders)
{
    ASSERT_EQ(BuildManager(), "");
    // A relative path lies in the user's configuration folder; one missing
    // folder level is made.
    testing::CallSlot(Manager(), "SavePreset", std::string("mini/a.xml"));
    const std::string user = MiniPresetManager::InUserFolder("mini/a.xml");
    // rfind from position 0 matches at the very start or not at all, so this tests for the prefix.
    EXPECT_EQ(user.rfind(home.Path() + "/config/", 0), 0u) << user;
    EXPECT_TRUE(fs::exists(user));
    // No file with the added ".tmp" ending may stay behind after a successful save.
    EXPECT_FALSE(fs::exists(user + ".tmp"));

    // A ".." is refused in relative and absolute paths alike, and the message repeats the path as
    // it was given.
    for (const std::string& refused : {std::string("../a.xml"), home / "x/../../b.xml"})
    {
        Popup().setVisible(false);
        testing::CallSlot(Manager(), "SavePreset", refused);
        EXPECT_EQ(Manager().GetLastError(), MiniPresetManager::kCannotWriteFile) << refused;
        EXPECT_EQ(Popup().GetMessageComponent()->GetText(),
                  "An error occured when saving file " + refused + ". File could not be written on disk.");
    }
    EXPECT_FALSE(fs::exists(home / "b.xml"));
    // Two missing levels: the save fails and says so.
    testing::CallSlot(Manager(), "SavePreset", home / "p/q/c.xml");
    EXPECT_FALSE(fs::exists(home / "p/q/c.xml"));
    EXPECT_EQ(Manager().GetLastError(), MiniPresetManager::kCannotWriteFile);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
