/*
 * Runs the controller's initialize against a folder of small XML files and a fake engine, then
 * checks what the start-up leaves behind: the chosen MIDI controller, the accessibility state, the
 * session statistics and the registered listeners. Product writes the files and points the
 * controller at them but leaves initialize to the test, so a test can add or replace files and
 * install fakes before the start-up reads them. Its folder is the shared rig, so what one test
 * writes there can be seen by the next. The last tests cover the editor's visibility and the text
 * exports.
 */
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/core/VST3/Hardware/MidiControllerChoice.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;
using fixture::TestController;

// The MIDI map of a later test names Volume and VST3_CtrlAllSoundsOff, so both have to stay
// declared here for its actions to find a parameter.
std::string StartUpContents()
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <processor instance="Fake" libname="fakeengine" libpath="." is_main="1"/>
  <vst>
    <param name="Volume" display_name="Volume" transmittedtoprocessor="0"/>
    <param name="VST3_CtrlAllSoundsOff" display_name="All Sounds Off" transmittedtoprocessor="0"/>
    <param name="VST3_CtrlAllNotesOff" display_name="All Notes Off" transmittedtoprocessor="0"/>
  </vst>
  <internal>
    <param name="SlotActive1" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)";
}

// A product with a MIDI preference file; the accessibility file lives in the
// test's folder.
struct Product
{
    // An empty text means that no accessibility file exists at start-up, which is a different case
    // from a file whose text switches the feature off.
    explicit Product(const std::string& accessibility = {})
    {
        rig.Write("Morv V.xml", StartUpContents());
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        // The names offered by "MIDI Controller", default first.
        rig.Write(
            "controllers/controllers.prefmidi.xml",
            R"(<rootnode><defaultcontroller name="Sabrel mkII"/>)"
            R"(<controller name="Generic MIDI Controller"/><controller name="Generic 9 Knobs"/></rootnode>)");
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        accessibilityPath = rig.Folder() / "AccessibilityState.txt";
        // The folder is shared, so a file written by an earlier start-up is removed before this
        // one decides whether to have its own.
        std::filesystem::remove(accessibilityPath);
        if (!accessibility.empty())
            rig.Folder().Write("AccessibilityState.txt", accessibility);
        controller = new TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        controller->GetAccessibility().SetAccessibilityStatePath(accessibilityPath);
    }
    // Runs on an early return from a failed ASSERT too, so the controller is terminated and then
    // gives up its reference in every test that uses Product.
    ~Product()
    {
        controller->terminate();
        controller->release();
    }
    // The lookup result is dereferenced without a check, so the name must be one the product
    // declares or creates itself.
    float Value(const std::string& name) const
    {
        return controller->GetParameters().GetParamFloatValue(
            *ParameterDescriptors::FindParamIdByName(51, name));
    }

    ControllerRig& rig = fixture::SharedRig();
    std::string accessibilityPath;
    TestController* controller = nullptr;
};

TEST(BaseControllerStartUpTest, HostKinds)
{
    // Pairs of host code and expected family code. Several hosts may share a family, as 22 and 27
    // both give 4, and 0, 5, 10 and 47 all end in family 0.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},  {1, 1},  {4, 1},   {5, 0},   {7, 2},  {15, 3},
                                                 {22, 4}, {27, 4}, {11, 5},  {12, 5},  {38, 6}, {13, 7},
                                                 {18, 8}, {16, 9}, {21, 10}, {14, 11}, {10, 0}, {47, 0}};
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(ToCode(HostFamilyOf(static_cast<HostApplicationKind>(code))), kind) << code;
}

TEST(BaseControllerStartUpTest, MidiControllerChoice)
{
    // With nothing connected, a preferred name is kept unless it is the one that needs its device:
    // "Sabrel mkII" falls back to the generic controller. With devices connected and no
    // preference, the first one wins, so A and B give A. A preference that is among the connected
    // devices returns the third argument, here "selected".
    const struct
    {
        std::vector<std::string> connected;
        std::string preference;
        std::string expected;
    } cases[] = {
        {{}, "", "Generic MIDI Controller"},
        {{}, "Generic 9 Knobs", "Generic 9 Knobs"},
        {{}, "Sabrel mkII", "Generic MIDI Controller"},
        {{"Sabrel mkII"}, "", "Sabrel mkII"},
        {{"A", "B"}, "", "A"},
        {{"A", "B"}, "B", "selected"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ChooseMidiControllerName(entry.connected, entry.preference, "selected"), entry.expected);
}

// The product's own controllers come from the maker's shared folder, after
// those of the map; the loader reads the same file.
TEST(BaseControllerStartUpTest, TheProductsOwnDeviceMapAddsItsControllers)
{
    Product product;
    const std::filesystem::path own = product.rig.Folder() / "machine/Brenvik/Shared/controllers/Morv V.xml";
    std::filesystem::create_directories(own.parent_path());
    {
        // The inner block closes the stream, so the text is on disk before initialize reads the
        // file.
        std::ofstream out(own);
        out << R"(<rootnode><controller name="Morv Keys" midiname="Morv Keys"/></rootnode>)";
    }
    ASSERT_EQ(product.controller->initialize(nullptr), Steinberg::kResultOk);
    // The rig outlives this test, and a map left in it would add "Morv Keys" to the lists of later
    // tests.
    std::filesystem::remove_all(product.rig.Folder() / "machine/Brenvik/Shared");
    EXPECT_EQ(
        product.controller->GetInstruments().GetControllerNames(),
        (std::vector<std::string>{"Sabrel mkII", "Generic MIDI Controller", "Generic 9 Knobs", "Morv Keys"}));
}

// The keyboard plugged in when the plug-in starts is the one chosen, and
// its port is opened; the ports found are logged.
TEST(BaseControllerStartUpTest, TheConnectedControllerIsChosenAtStartUp)
{
    Product product;
    // Replaces the preference file the constructor wrote, which works because initialize has not
    // run yet. The list order is generic, Sabrel, 9 Knobs, so Sabrel is item 1 and its normalised
    // value is 1 / (3 - 1) = 0.5.
    product.rig.Write(
        "controllers/controllers.prefmidi.xml",
        R"(<rootnode><defaultcontroller name="Generic MIDI Controller"/>)"
        R"(<controller name="Sabrel mkII" midiname="Sabrel mkII">)"
        R"(<action type="set_value" version="1" param="Volume" itemid="1"/></controller>)"
        R"(<controller name="Generic 9 Knobs" midiname="Knobs"/>)"
        R"(<midiconfig name="Sabrel mkII"><assignment param="VST3_CtrlAllSoundsOff" rpn="5" channel="0")"
        R"( sendrpnbyaction="1"/></midiconfig></rootnode>)");
    auto ports = std::make_shared<testing::FakePortLog>();
    ports->portNames = {"Through", "Sabrel mkII"};
    ports->portCount = 2;
    // Installed before initialize, so that the start-up opens its port through the fake factory
    // and the call can be read back from ports.
    product.controller->GetHardwareControls().SetOutputMidiManager(std::make_unique<OutputMidiManager>(
        product.controller, MidiRPN::kUnsigned, std::make_unique<testing::FakeMidiOutputPortFactory>(ports),
        false));
    Brenvik::testing::LogCapture log({"midi"}, kLogNotice);
    ASSERT_EQ(product.controller->initialize(nullptr), Steinberg::kResultOk);

    // Item 1 of 3; the default controller has no port.
    EXPECT_FLOAT_EQ(product.Value("MIDI Controller"), 0.5f);
    EXPECT_EQ(product.controller->GetHardwareControls().FindOutputMidiManager()->GetCurrentControllerName(),
              "Sabrel mkII");
    // Ports count from 0: "Through" is 0 and "Sabrel mkII" is 1. The single entry also shows that
    // the other port was not opened.
    EXPECT_EQ(ports->Calls(), (std::vector<std::string>{"open 1"}));
    EXPECT_EQ(product.controller->GetPresetManager()
                  ->GetStatistics()
                  .GetDocument()
                  .at("session_data")
                  .at("controller"),
              "Sabrel mkII");
    EXPECT_EQ(log.Matching("Device found : Through").size(), 1u);
    EXPECT_EQ(log.Matching("Device found : Sabrel mkII").size(), 1u);
    // The map's actions name the product's parameters, so it loads once they
    // exist, and the manager hears them.
    const uint32_t volume = *ParameterDescriptors::FindParamIdByName(51, "Volume");
    const OutputMidiManager& output = *product.controller->GetHardwareControls().FindOutputMidiManager();
    EXPECT_EQ(output.FindController("Sabrel mkII").paramActions.count(volume), 1u);
    // The chosen controller's configuration sends its learned RPN back, so
    // that parameter is heard too.
    const uint32_t soundsOff = *ParameterDescriptors::FindParamIdByName(51, "VST3_CtrlAllSoundsOff");
    // If both names led to one id, the Volume action alone would satisfy the next check.
    ASSERT_NE(soundsOff, volume);
    EXPECT_EQ(output.FindController("Sabrel mkII").paramActions.count(soundsOff), 1u);
    // The whole set is compared, so a listener left on a further parameter fails here as well.
    EXPECT_EQ(output.GetListenedParams(), (std::set<uint32_t>{volume, soundsOff}));
}

TEST(BaseControllerStartUpTest, InitializeCompletesTheStartUp)
{
    Product product;
    // Two marker files in the Install folder; the start-up is expected to turn them into
    // statistics events, the "predbc" one first.
    product.rig.Folder().Write("Install/predbc_ko.info", "x");
    product.rig.Folder().Write("Install/postdbc_ko.info", "x");
    Brenvik::testing::LogCapture softConnect({"controllers"}, kLogDebug);
    ASSERT_EQ(product.controller->initialize(nullptr), Steinberg::kResultOk);

    // No device: the generic controller, item 1 of 3.
    EXPECT_FLOAT_EQ(product.Value("MIDI Controller"), 0.5f);
    // The hardware manager made, the keyboard is told the plug-in is there.
    EXPECT_EQ(softConnect.Matching("active=1").size(), 1u);
    EXPECT_FLOAT_EQ(product.Value("HardwareSendSoftConnect"), 1.0f);
    // No accessibility file: written from the parameter's value, "On" at first.
    EXPECT_EQ(Brenvik::testing::ReadWhole(product.accessibilityPath), "1");
    EXPECT_TRUE(ControllerAccessibility::IsAccessibilityEnabled());

    // A reference into the statistics' own document, not a copy, so it must not be used once the
    // preset manager is gone.
    const nlohmann::json& session =
        product.controller->GetPresetManager()->GetStatistics().GetDocument().at("session_data");
    EXPECT_EQ(session.at("AppName"), "Morv V");
    EXPECT_EQ(session.at("Version_Id"), "1.7.4.6366");
    EXPECT_EQ(session.at("controller"), "Generic MIDI Controller");
    EXPECT_EQ(session.at("rev"), 2);
    EXPECT_FALSE(session.at("host").get<std::string>().empty());

    const auto& events = product.controller->GetPresetManager()->GetStatistics().GetEvents();
    // An ASSERT and not an EXPECT, because the lines below index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mCategory, "Install");
    EXPECT_EQ(events[0].mName, "predbc_ko.info");
    EXPECT_EQ(events[1].mName, "postdbc_ko.info");
    // The marker is removed once reported, so that a second start does not count the same
    // installation again.
    EXPECT_FALSE(std::filesystem::exists(product.rig.Folder() / "Install/predbc_ko.info"));

    // The controller hears its helper parameters.
    const uint32_t guiVisible = *product.controller->GetParameters().GetReservedInternalParamId(14, 0);
    EXPECT_TRUE(product.controller->GetParameters().GetListenerRegistry().HasListener(
        guiVisible, &product.controller->GetReactions()));
}

TEST(BaseControllerStartUpTest, AccessibilityFile)
{
    // Only the text "1", with or without a line end, switches accessibility on. A blank after the
    // digit or the word "true" counts as off.
    const std::pair<const char*, bool> cases[] = {
        {"1\n", true}, {"1", true}, {"1 \n", false}, {"true", false}};
    for (const auto& [content, on] : cases)
    {
        // A new product per case, since the file is read during initialize; the destructor ends
        // the previous controller before the next one starts.
        Product product(content);
        ASSERT_EQ(product.controller->initialize(nullptr), Steinberg::kResultOk);
        fixture::Flush();
        EXPECT_EQ(ControllerAccessibility::IsAccessibilityEnabled(), on) << content;
        EXPECT_FLOAT_EQ(product.Value("EnableAccessibility"), on ? 1.0f : 0.0f) << content;
    }
}

TEST(BaseControllerStartUpTest, PresetManagerListenersHearTheStartUpOnce)
{
    // Declared before the product, so it is destroyed after the controller that may call it.
    struct Listener : PresetManager::IListener
    {
        void OnPresetListChanged() override {}
        void OnPresetLoaded() override {}
        void OnPresetModified(const JuceBrenvikLib::PresetDataId&, int32_t, int32_t) override { ++calls; }
        int32_t calls = 0;
    } listener;
    Product product;
    // The preset manager is made by initialize: join it from the first
    // parameter change the start-up makes.
    ASSERT_EQ(product.controller->initialize(nullptr), Steinberg::kResultOk);
    product.controller->GetPresetManager()->AddListener(&listener);
    // The listener joined after initialize, so the count below covers this call and not the
    // start-up that came before it.
    MessageThread::CallSync([&] { product.controller->GetStateRestore().StartUpAfterInitProcessing(); });
    EXPECT_EQ(listener.calls, 1);
    product.controller->GetPresetManager()->RemoveListener(&listener);
}

TEST(BaseControllerEditorTest, Visibility)
{
    Product product;
    ASSERT_EQ(product.controller->initialize(nullptr), Steinberg::kResultOk);
    TestController& controller = *product.controller;

    // The view pointer is null here; the expected change of "GUI Visible" does not depend on a
    // real editor.
    controller.editorAttached(nullptr);
    fixture::Flush();
    EXPECT_FLOAT_EQ(product.Value("GUI Visible"), 1.0f);
    controller.editorRemoved(nullptr);
    fixture::Flush();
    EXPECT_FLOAT_EQ(product.Value("GUI Visible"), 0.0f);
}

TEST(BaseControllerExportsTest, ParamNamesAndNksText)
{
    // A rig of its own instead of Product: the export checks need the parameters and groups of
    // FakeContents, and the files they write stay out of the shared folder.
    ControllerRig rig;
    rig.Write("Morv V.xml", fixture::FakeContents());
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
    auto* controller = new TestController();
    controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);

    // The desktop the user's folders name, else "~/Desktop".
    const Brenvik::testing::ScopedEnvironment noDesktopDir("XDG_DESKTOP_DIR", nullptr);
    const struct
    {
        const char* xdgDesktop;
        const char* folder;
    } desktops[] = {{"Bureau", "Bureau"}, {nullptr, "Desktop"}};
    for (const auto& desktop : desktops)
    {
        // The folder has to exist before the export, which does not create a missing one, as the
        // "missing/names.xml" call below shows.
        std::filesystem::create_directories(rig.Folder() / desktop.folder);
        // Kept in a variable so that the pointer from c_str stays valid for as long as the
        // environment scope below lives.
        const std::string named = desktop.xdgDesktop != nullptr ? rig.Folder() / desktop.xdgDesktop : "";
        const Brenvik::testing::ScopedEnvironment desktopDir(
            "XDG_DESKTOP_DIR", desktop.xdgDesktop != nullptr ? named.c_str() : nullptr);
        EXPECT_TRUE(controller->GetExports().WriteParamNamesXml("", 0)) << desktop.folder;
        const std::string names = Brenvik::testing::ReadWhole(
            rig.Folder() / (std::string(desktop.folder) + "/Morv V_ParamNames.xml"));
        EXPECT_NE(names.find("Osc1Level"), std::string::npos) << desktop.folder;
    }
    // Two refusals: a second argument of 3, and a target whose folder does not exist. Both are
    // reported by the return value.
    EXPECT_FALSE(controller->GetExports().WriteParamNamesXml("", 3));
    EXPECT_FALSE(controller->GetExports().WriteParamNamesXml(rig.Folder() / "missing/names.xml", 0));

    // The loop's scope has ended, so XDG_DESKTOP_DIR is unset again and the file goes to the
    // "Desktop" folder that the second case made.
    controller->GetExports().ExportNksText();
    const std::string nks = Brenvik::testing::ReadWhole(rig.Folder() / "Desktop/Morv V_NKS2.txt");
    // Searching backwards from position 0 can match at the very start only, so a result of 0 means
    // that the text begins with this header.
    EXPECT_EQ(nks.rfind("# PERFORMANCE\n# GROUPS\n# ", 0), 0u) << nks;
    EXPECT_NE(nks.find("\n=== Amp\n----- 0 Level\n"), std::string::npos) << nks;
    fixture::Flush();

    controller->terminate();
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
