#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The mapping and actions files as the controller's start-up reads them: a
// broken one is a broken installation, which the host is told of, logged.
TEST(ParamMappingMgrStartUpTest, ABrokenActionsOrMappingFileFailsTheStart)
{
    // One resources folder for every run: the process reads a contents file
    // once, so a second folder would fail on its contents, not its mapping.
    fixture::ControllerRig rig;
    rig.Write("Morv V.xml", fixture::FakeContents());
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
    const std::string broken =
        std::string("<rootnode><param name=\"A\"></rootnode>") + std::string(64, '\x07');
    const struct
    {
        const char* mapping;
        const char* actions;
        const char* logged;
        bool started;
    } cases[] = {
        {"<rootnode/>", "<rootnode/>", nullptr, true},
        {broken.c_str(), "<rootnode/>", "[XML] Error on parse mapping file", false},
        {"<rootnode/>", broken.c_str(), "[XML] Error on parse file", false},
    };
    for (const auto& c : cases)
    {
        rig.Write("mapping.pref.xml", c.mapping);
        rig.Write("Morv V_actions.xml", c.actions);
        ::Brenvik::testing::LogCapture log({"init", "parameters", "description"}, kLogError);
        auto* controller = new fixture::TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");

        EXPECT_EQ(controller->initialize(nullptr) == Steinberg::kResultOk, c.started)
            << c.mapping << c.actions;
        EXPECT_EQ(controller->GetParamMappingMgr().mReady, c.started);
        EXPECT_EQ(log.Matching(c.logged != nullptr ? c.logged : "could not be read").size(),
                  c.logged != nullptr ? 1u : 0u);
        EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
        EXPECT_EQ(controller->GetParamMappingMgr().GetPresetManager(), nullptr);
        controller->release();
    }
}

// A mapping file that reads but does not define the family a holder of the
// instrument names does not fit the instrument: a broken installation too.
TEST(ParamMappingMgrStartUpTest, AMappingFileThatDoesNotFitTheParametersFailsTheStart)
{
    fixture::ControllerRig rig;
    rig.Write(
        "Morv V.xml",
        fixture::FakeContents(
            {},
            R"(<param name="Odd_Mapped1" transmittedtoprocessor="0" is_mapping_param="1" mappable_param="Odd"/>)"));
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.Write("Morv V_actions.xml", "<rootnode/>");
    rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
    for (const bool fits : {true, false})
    {
        SCOPED_TRACE(fits ? "a file that defines the family" : "a file that does not");
        rig.Write("mapping.pref.xml", std::string("<rootnode><param name=\"") +
                                          (fits ? "Odd_Mapped" : "Other_Mapped") +
                                          "\" dest_slot=\"any\"><dest name=\"Volume\"/></param></rootnode>");
        ::Brenvik::testing::LogCapture log({"init", "parameters"}, kLogError);
        auto* controller = new fixture::TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr) == Steinberg::kResultOk, fits);
        EXPECT_EQ(controller->GetParamMappingMgr().mReady, fits);
        EXPECT_EQ(log.Matching("Can't find mapping family Odd_Mapped").size(), fits ? 0u : 1u);
        EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
        controller->release();
    }
}

// The product's own parameters name the macros' mapping families, which the
// mapping file defines: without the file the plug-in loads, logs why, and
// its macros have no destinations; a file that does not read fails the
// start, logged.
TEST(ParamMappingMgrStartUpTest, TheProductLoadsWithoutItsMappingFileAndRefusesOneThatDoesNotRead)
{
    fixture::ControllerRig rig;
    rig.CopyProductContents();
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.LinkEngine("libmorvProcessor.so", MORV_PROCESSOR_LIBRARY_PATH);
    const std::string mapping = rig.Resources() + "/mapping.pref.xml";
    const std::string shipped = ::Brenvik::testing::ReadWhole(mapping);
    const auto write = [&rig](const std::string& text) { rig.Write("mapping.pref.xml", text); };
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* logged;
    } cases[] = {
        {"the shipped file", [&] { write(shipped); }, nullptr},
        {"none", [] {}, "No param mapping file"},
        {"an empty file", [&] { write(""); }, "[XML] Error on parse mapping file"},
        {"a cut file", [&] { write(shipped.substr(0, shipped.size() / 2)); },
         "[XML] Error on parse mapping file"},
        {"another root", [&] { write("<other/>"); }, "[XML] Error on parse mapping file"},
        {"bytes that are no text", [&] { write(std::string("\xFF\xFE\0<r", 6)); },
         "[XML] Error on parse mapping file"},
        {"a folder", [&] { std::filesystem::create_directory(mapping); },
         "[XML] Error on parse mapping file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mapping);
        c.make();
        ::Brenvik::testing::LogCapture log({"init", "parameters"}, kLogInfo);
        auto* controller = new fixture::TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        const bool readable = c.logged == nullptr || std::string(c.logged) == "No param mapping file";
        EXPECT_EQ(controller->initialize(nullptr) == Steinberg::kResultOk, readable);
        EXPECT_EQ(controller->GetParamMappingMgr().mReady, readable);
        const size_t families =
            controller->GetParamMappingMgr().GetSlotState(0).families.count("Macro1_Mapped");
        if (c.logged != nullptr)
        {
            EXPECT_EQ(log.Matching(c.logged).size(), 1u);
            EXPECT_EQ(families, 0u);
        }
        else
        {
            EXPECT_EQ(families, 1u);
        }
        EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
