/*
 * Exercises what the behaviours share: change-source ids, building from an actions file, preset
 * notifications and the reader of element text. Most tests create objects on an ActionRig, change
 * a parameter or load a preset inside Run, and check the values and the notifications that come
 * out. The reader test needs no controller and works on a context and a name lookup of its own.
 */
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/ParamForcer.h"
#include "wrapperlib/src/core/actions/PresetLoadListener.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Actions = fixture::Actions;
using fixture::ActionRig;

TEST(ParamActionFactoryTest, BehavioursTakeConsecutiveIdsFrom13AndHearTheirOwnChanges)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            // A forcer without parameters is valid and still takes an id, 13, which is why the
            // next one gets 14.
            auto first = rig.Create(&ParamForcer::Create, R"(<param_forcer val="0.5"/>)");
            auto second =
                rig.Create(&ParamForcer::Create,
                           R"(<param_forcer val="0.25"><multiple_params param="A"/></param_forcer>)");
            EXPECT_EQ(static_cast<ParamForcer&>(*first).GetBehaviourId(), ParamSource::kFirstRegistered);
            EXPECT_EQ(static_cast<ParamForcer&>(*second).GetBehaviourId(), SourceOfCode(14));

            // Its own set back reaches every listener with its id.
            rig.Set(Actions::kA, 0.9f);
            // Setting A to 0.9 makes the forcer set 0.25 under its own id. That change comes back
            // to the forcer too; it recognises the id and stays quiet, so the count is one and not
            // an endless series.
            EXPECT_EQ(rig.Count(Actions::kA, SourceOfCode(14)), 1u);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.25f);
        });
}

TEST(ParamActionFactoryTest, ActionsFileBuildsBehavioursByTagAndRefusesUnknownOnes)
{
    ActionRig rig;
    ::Brenvik::testing::TempFolder folder;
    struct Case
    {
        std::string body;
        size_t built;
        std::string error;
    };
    // In the first case ${P} becomes A through the file's constants. In the last one the forcer
    // throws before it is handed over, so the list stays empty.
    const Case cases[] = {
        {R"(<param_forcer val="0.5"><multiple_params param="${P}"/></param_forcer>
            <proxy_param><multiple_params param="B"/><multiple_params param="C"/></proxy_param>)",
         2, ""},
        // Behaviours before the failing element stay.
        {R"(<proxy_param><multiple_params param="B"/></proxy_param><foo/>)", 1, "Unknown action: foo"},
        {R"(<param_forcer val="2"/>)", 0, "val attribute's value must be 0 <= x <= 1, but is 2.000000"},
    };
    for (const Case& test : cases)
    {
        const std::string path = folder.Write(
            "Morv V_actions.xml",
            R"(<rootnode syntax_version="2"><constants><string name="P" value="A"/></constants>)" +
                test.body + "</rootnode>");
        rig.controller.GetResourcePaths().mActionsXML = path;
        ::Brenvik::testing::LogCapture capture({"description"});
        std::string error;
        rig.Run(
            [&]
            {
                // The exception is caught inside Run, so the checks on the list and the log below
                // still happen for the failing cases.
                error = testing::ErrorOf(
                    [&] {
                        rig.controller.GetBehaviours().CreateAndAddAllParamActions(
                            rig.controller.SlotDataOf(0, false), "");
                    });
            });
        auto& list = rig.controller.mSlots[0].mOwnedObjects[ControllerSlot::kBehaviourList];
        EXPECT_EQ(list.size(), test.built) << test.body;
        if (test.error.empty())
        {
            EXPECT_EQ(error, "");
            rig.Run(
                [&]
                {
                    // The forcer holds A; the proxy ties B and C.
                    rig.Set(Actions::kA, 0.9f);
                    rig.Set(Actions::kB, 0.3f);
                    EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.5f);
                    EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.3f);
                });
        }
        else
        {
            EXPECT_NE(error.find(test.error), std::string::npos) << error;
            // A failure is both logged and thrown: one log entry for the parse error, and one that
            // names the file.
            EXPECT_EQ(capture.Matching("[XML] Error on parse file").size(), 1u);
            EXPECT_EQ(capture.Matching(path).size(), 1u);
        }
        // Empties the slot list for the next case, whose count starts from zero and whose
        // parameters must not be held by these behaviours.
        rig.Run([&] { list.clear(); });
    }
}

// The parameter controllers are the editor's (its tests make them); without
// an editor the generator hands out none and still names the preset manager.
TEST(ParamActionFactoryTest, GeneratorWithoutEditorMakesNoControllerAndNamesThePresetManager)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            ActionsParameterControllerGenerator generator(&rig.controller);
            EXPECT_EQ(generator.GetPresetManager(), nullptr);
            EXPECT_EQ(generator.CreateParameterController(Actions::kB, nullptr, nullptr), nullptr);

            // The generator made before this line must now return the manager, so it has to ask
            // the controller at each call and not keep the null it saw first.
            rig.controller.mPresetManager = std::make_unique<PresetManager>(&rig.controller);
            EXPECT_EQ(generator.GetPresetManager(), rig.controller.mPresetManager.get());
        });
}

// Counts the preset loads it hears, and whether the load was still running.
class LoadCounter : public PresetListeningParamAction
{
public:
    explicit LoadCounter(BaseController* controller) : PresetListeningParamAction(controller)
    {
        // Takes effect just when the controller already has a preset manager; a counter made
        // earlier is not added later.
        ListenToPresetLoads();
    }
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override {}
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override
    {
        ++loads;
        // Read during the callback because the flag is down again once LoadPresetData has
        // returned.
        loading = mController->GetHostState().IsPresetLoading();
    }
    int loads = 0;
    bool loading = false;
};

TEST(ParamActionFactoryTest, PresetListenersHearAppliedPresetsWhileTheLoadRuns)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            // Made before the preset manager exists, so it hears nothing: its count is still 0 at
            // the end.
            LoadCounter early(&rig.controller);
            rig.controller.mPresetManager = std::make_unique<PresetManager>(&rig.controller);
            PresetManager& presets = *rig.controller.mPresetManager;
            {
                // The inner scope ends its life before the listener list is checked, which shows
                // that destruction takes it off the list.
                LoadCounter late(&rig.controller);
                JuceBrenvikLib::PresetData preset;
                preset.paramValues["B"] = 0.4f;
                EXPECT_EQ(presets.LoadPresetData(preset, PresetManager::LoadOptions{}), 1);
                EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.4f);
                EXPECT_EQ(late.loads, 1);
                EXPECT_TRUE(late.loading);
                EXPECT_FALSE(rig.controller.GetHostState().IsPresetLoading());
                EXPECT_FALSE(presets.IsPresetLoading());
            }
            EXPECT_TRUE(presets.GetListeners().empty());
            EXPECT_EQ(early.loads, 0);
        });
}

TEST(ParamActionFactoryTest, ReaderExpandsByTheFileSyntaxAndWalksControlElements)
{
    ActionsContext context;
    context.mStringConstants = {{"OSC", "Osc1"}, {"N", "2"}};
    context.mNumericConstants = {{"HALF", 0.5}};
    std::vector<std::string> asked;
    // Knows a single name, so id 7 can come out only if the constant was expanded before the
    // lookup.
    ParamNameToId nameToId = [&](std::string name)
    {
        asked.push_back(name);
        return name == "Osc1Level" ? 7u : kInvalidParamId;
    };

    context.mNewSyntax = true;
    ActionReader modern(context, nameToId);
    // With the new syntax a constant is replaced only inside ${}, so the bare OSC stays. The
    // legacy reader below replaces it in the middle of OSCLevel.
    EXPECT_EQ(modern.Expand("${OSC}Level OSC"), "Osc1Level OSC");
    EXPECT_EQ(modern.ExpandAndResolve("${OSC}Level"), 7u);
    EXPECT_EQ(modern.ExpandAndResolve("Nothing"), kInvalidParamId);
    EXPECT_DOUBLE_EQ(modern.Evaluate("HALF * 3"), 1.5);
    EXPECT_TRUE(modern.ReadBool("true", "a", "b"));
    EXPECT_THROW(modern.ReadBool("yes", "a", "b"), CException);

    context.mNewSyntax = false;
    ActionReader legacy(context, nameToId);
    EXPECT_EQ(legacy.Expand("OSCLevel"), "Osc1Level");

    testing::ParsedXml xml(
        R"(<e a="1" a="2"><x n="p"/><for src="i" from="0" to="1"><x n="${i}"/></for><y/></e>)");
    // The attribute a is given twice; the first one counts.
    EXPECT_EQ(std::string(ValueOf(ActionReader::Find(*xml.root, "a"))), "1");
    // rfind with position 0 tests for a prefix: the message must begin with the tag, and text may
    // follow.
    EXPECT_EQ(testing::ErrorOf([&] { ActionReader::Required(*xml.root, "b", "tag"); })
                  .rfind("tag: Attribute (b) required not defined", 0),
              0u);
    std::vector<std::string> seen;
    // The for element counts from 0 to 1 inclusive and y is passed over, hence p, 0, 1. The reader
    // modern still expands ${i} although the context's mNewSyntax is false by now.
    modern.ForEachChild(*xml.root, "x", false,
                        [&](const XmlNode& child)
                        { seen.push_back(modern.Expand(ValueOf(ActionReader::Find(child, "n")))); });
    EXPECT_EQ(seen, (std::vector<std::string>{"p", "0", "1"}));
}

} // namespace
} // namespace Brenvik::WrapperLib
