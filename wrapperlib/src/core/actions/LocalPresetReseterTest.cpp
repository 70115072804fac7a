#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"
#include "wrapperlib/src/core/actions/LocalPresetReseter.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Actions = fixture::Actions;
using fixture::ActionRig;

// A rig with a preset manager and a resources folder of its own.
class LoadRig : public ActionRig
{
public:
    LoadRig()
        : folder(std::filesystem::temp_directory_path() /
                 ("localreseter-" + std::to_string(::getpid()) + "-" +
                  std::to_string(reinterpret_cast<uintptr_t>(this))))
    {
        std::filesystem::create_directories(folder);
        context.mResourcesFolder = folder.string();
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
    }
    ~LoadRig() { std::filesystem::remove_all(folder); }

    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // What a finished preset load tells the listeners.
    void Loaded()
    {
        controller.GetHostState().ExchangePresetLoading(true);
        for (PresetManager::IListener* listener : controller.mPresetManager->GetListeners())
            listener->OnPresetLoaded();
        controller.GetHostState().ExchangePresetLoading(false);
    }

    std::filesystem::path folder;
};

const char* kLocal = R"(<local_preset_reseter path="values.xml" reset-enable-param="Link">
    <param name="A"/><param name="B"/>
  </local_preset_reseter>)";

TEST(LocalPresetReseterTest, OnLoadResetterWritesTheDefaultAfterPresetLoadsOnly)
{
    LoadRig rig;
    rig.Run(
        [&]
        {
            auto reseter =
                rig.Create(&ParamReseterOnLoad::Create, R"(<param_reseter_onload param="HostB"/>)");
            rig.Set(Actions::kHostB, 0.7f);
            {
                const BaseController::StateApplyScope restoring(rig.controller);
                rig.Loaded();
            }
            EXPECT_FLOAT_EQ(rig.Value(Actions::kHostB), 0.7f);
            rig.TakeWrites();
            rig.Loaded();
            EXPECT_FLOAT_EQ(rig.Value(Actions::kHostB), 0.0f);
            EXPECT_EQ(rig.Count(Actions::kHostB, ParamSource::kController), 1u);

            // A name of no parameter is kept and skipped.
            auto unknown = rig.Create(&ParamReseterOnLoad::Create, R"(<param_reseter_onload param="Nope"/>)");
            rig.Loaded();
            EXPECT_EQ(rig.ErrorOf(&ParamReseterOnLoad::Create, "<param_reseter_onload/>")
                          .find("Attribute (param) required not defined"),
                      0u);
        });
}

TEST(LocalPresetReseterTest, ValuesFileIsAppliedWhenEnabled)
{
    LoadRig rig;
    rig.Write("values.xml",
              R"(<rootnode><param value="0.25"/><other value="0.9"/><param value="0.75" x="1"/></rootnode>)");
    rig.Run(
        [&]
        {
            auto reseter = rig.Create(&LocalPresetReseter::Create, kLocal);
            EXPECT_EQ(static_cast<LocalPresetReseter&>(*reseter).GetFilePath(),
                      (rig.folder / "values.xml").string());
            rig.Set(Actions::kLink, 0.4f);
            rig.Loaded();
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.0f);
            rig.Set(Actions::kLink, 0.5f);
            rig.TakeWrites();
            rig.Loaded();
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.25f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.75f);
            EXPECT_EQ(rig.Count(Actions::kB, ParamSource::kController), 1u);

            // While a state is restored only a new instance loads, whatever
            // the enable parameter says.
            rig.Set(Actions::kA, 0.0f);
            {
                const BaseController::StateApplyScope restoring(rig.controller);
                rig.Loaded();
                EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.0f);
                rig.controller.mInitialised = false;
                rig.Set(Actions::kLink, 0.0f);
                rig.Loaded();
                rig.controller.mInitialised = true;
            }
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.25f);

            // An enable name of no parameter: always enabled.
            rig.Set(Actions::kA, 0.0f);
            auto always = rig.Create(&LocalPresetReseter::Create,
                                     R"(<local_preset_reseter path="/values.xml" reset-enable-param="Nope">
                                          <param name="A"/><param name="B"/></local_preset_reseter>)");
            reseter.reset();
            rig.Loaded();
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.25f);
        });
}

TEST(LocalPresetReseterTest, BadValuesFilesChangeNothing)
{
    LoadRig rig;
    struct Case
    {
        const char* text;
        const char* log;
    };
    const Case cases[] = {
        {R"(<rootnode><param value="0.25"/></rootnode>)",
         "the number of params declared does not correspond"},
        {R"(<rootnode><param value="0.25"/><param value="0.5"/><param value="1"/></rootnode>)",
         "the number of params declared does not correspond"},
        {R"(<rootnode><param value="0.25"/><param/></rootnode>)", ""},
        {R"(<other><param value="0.25"/><param value="0.5"/></other>)", "Error on opening XML file ("},
        {R"(<rootnode><param value="0.25"/)", "Error on opening XML file ("},
        {"", "Error on opening XML file ("},
    };
    rig.Run(
        [&]
        {
            auto reseter = rig.Create(&LocalPresetReseter::Create, kLocal);
            rig.Set(Actions::kLink, 1.0f);
            for (const Case& test : cases)
            {
                rig.Write("values.xml", test.text);
                Brenvik::testing::LogCapture logs;
                rig.Loaded();
                EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.0f) << test.text;
                if (*test.log == '\0')
                    EXPECT_TRUE(logs.Matching("number of params").empty() &&
                                logs.Matching("opening XML").empty())
                        << test.text;
                else
                    EXPECT_TRUE(!logs.Matching(test.log).empty()) << test.text;
            }
            // Values out of 0..1 are kept inside it.
            rig.Write("values.xml", R"(<rootnode><param value="1.5"/><param value="-2"/></rootnode>)");
            rig.Set(Actions::kB, 0.5f);
            rig.Loaded();
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 1.0f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.0f);
        });
}

TEST(LocalPresetReseterTest, CreationErrorsAndPaths)
{
    LoadRig rig;
    struct Case
    {
        std::string xml;
        std::string error;
    };
    const Case cases[] = {
        {R"(<local_preset_reseter path="a" reset-enable-param="Link"><param/></local_preset_reseter>)",
         "Attribute (name) required not defined"},
        {R"(<local_preset_reseter path="a" reset-enable-param="Link"><param name="Nope"/></local_preset_reseter>)",
         "[LocalPresetReseter] preset parameter not found: Nope"},
        {R"(<local_preset_reseter path="a" reset-enable-param="Link"><param name="Data"/></local_preset_reseter>)",
         "[LocalPresetReseter] preset parameters must be floats: Data"},
        {R"(<local_preset_reseter reset-enable-param="Link"/>)",
         "local_preset_reseter: Attribute (path) required not defined"},
        {R"(<local_preset_reseter path="a"/>)",
         "local_preset_reseter: Attribute (reset-enable-param) required not defined"},
    };
    rig.Run(
        [&]
        {
            for (const Case& test : cases)
                EXPECT_EQ(rig.ErrorOf(&LocalPresetReseter::Create, test.xml).find(test.error), 0u)
                    << test.xml;
            EXPECT_TRUE(rig.controller.mPresetManager->GetListeners().empty());

            rig.context.mStringConstants = {{"SUB", "a"}};
            const auto pathOf = [&](const std::string& path)
            {
                auto made = rig.Create(&LocalPresetReseter::Create, R"(<local_preset_reseter path=")" + path +
                                                                        R"(" reset-enable-param="Link"/>)");
                return static_cast<LocalPresetReseter&>(*made).GetFilePath();
            };
            EXPECT_EQ(pathOf("${SUB}/b.xml"), rig.folder.string() + "/a/b.xml");
            EXPECT_EQ(pathOf(""), rig.folder.string());

            // An empty path is logged at load time and changes nothing.
            auto empty = rig.Create(&LocalPresetReseter::Create,
                                    R"(<local_preset_reseter path="" reset-enable-param="Nope"/>)");
            rig.context.mResourcesFolder.clear();
            auto none = rig.Create(&LocalPresetReseter::Create,
                                   R"(<local_preset_reseter path="" reset-enable-param="Nope"/>)");
            Brenvik::testing::LogCapture logs;
            static_cast<LocalPresetReseter&>(*none).LoadLocalPreset();
            EXPECT_TRUE(!logs.Matching(" specified path is empty.").empty());
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
