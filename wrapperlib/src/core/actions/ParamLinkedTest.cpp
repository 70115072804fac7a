/*
 * Checks how ParamLinked builds a link from XML and how a change to one linked parameter reaches
 * the others. The tests work inside the callback given to rig.Run: they build a link, change a
 * parameter through the rig, then compare the values, writes and gesture events that result. Links
 * come from ParamLinked::Create with inline XML, except in the last test, which loads an actions
 * file and goes through the preset manager. Recorded writes and events accumulate until a Take
 * call empties them, so a test discards the earlier ones before the change it wants to measure.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "basictools/files/fixtures/TempFolder.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/ParamLinked.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Actions = fixture::Actions;
using fixture::ActionRig;

// The cast is unchecked, so the action must come from ParamLinked::Create and must not be null,
// which is what a switched-off element gives.
ParamLinked& AsLinked(const std::unique_ptr<IParamAction>& action)
{
    return static_cast<ParamLinked&>(*action);
}

// Runs a table of faulty elements against the message each must raise, then covers the
// switched-off element and a parameter claimed by two links.
TEST(ParamLinkedTest, CreationChecksTheElement)
{
    ActionRig rig;
    struct Case
    {
        std::string xml;
        // Text that must occur somewhere in the thrown message. Empty means that creation must
        // succeed.
        std::string error;
    };
    const Case cases[] = {
        {R"(<param_linked halvec="yes"><param name="A"/></param_linked>)",
         "Invalid argument for attribute halvec in node param_linked"},
        {R"(<param_linked link="Data"><param name="A"/></param_linked>)",
         "[ParamLinked] Link param must be a float param"},
        {R"(<param_linked link="List"><param name="A"/></param_linked>)",
         "[ParamLinked] Link param must be a float param"},
        {R"(<param_linked link="Nope"><param name="A"/></param_linked>)",
         "[ParamLinked] Unknown link param Nope"},
        {R"(<param_linked><param name="A"/><other/></param_linked>)", "[ParamLinked] Unknown node other"},
        {R"(<param_linked><param/></param_linked>)", "Attribute (name) required not defined"},
        {R"(<param_linked><param name="Nope"/></param_linked>)", "[ParamLinked] Unknown param Nope"},
        {R"(<param_linked><param name="A" reverse="2"/></param_linked>)",
         "Invalid argument for attribute reverse in node param"},
        {R"(<param_linked unidirectional="maybe"><param name="A"/></param_linked>)", "unidirectional"},
        {R"(<param_linked><param name="HostA"/></param_linked>)",
         "ParamLinked must be used with internal parameters only"},
        {R"(<param_linked link="Link"><param name="A"/><param name="B" reverse="1"/></param_linked>)",
         "[ParamLinked] reverse and link_param does not work well together"},
        {R"(<param_linked/>)", "[ParamLinked] Found no parameters to link "},
        // An internal parameter of slot 0 may be reversed without a master.
        {R"(<param_linked><param name="A" reverse="true"/><param name="B"/></param_linked>)", ""},
    };
    rig.Run(
        [&]
        {
            for (const Case& test : cases)
            {
                // The context remembers which ids are already linked. Without the clear, a row
                // could fail with "already linked" because of an earlier row instead of its own
                // mistake.
                rig.context.mLinkedParams.clear();
                const std::string error = rig.ErrorOf(&ParamLinked::Create, test.xml);
                if (test.error.empty())
                    EXPECT_EQ(error, "") << test.xml;
                else
                    EXPECT_NE(error.find(test.error), std::string::npos) << test.xml << " threw " << error;
            }

            // Switched off: nothing built, nothing registered.
            rig.context.mLinkedParams.clear();
            EXPECT_EQ(
                rig.Create(&ParamLinked::Create,
                           R"(<param_linked halvec="1"><param name="A"/><param name="B"/></param_linked>)"),
                nullptr);
            // A live link would have carried 0.4 over to B.
            rig.Set(Actions::kA, 0.4f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.0f);

            // One parameter in two links would make them answer each other.
            auto first = rig.Create(&ParamLinked::Create,
                                    R"(<param_linked><param name="A"/><param name="B"/></param_linked>)");
            // rfind with position 0 matches only at the very start, so a result of 0 means the
            // message begins with this text. C is free and listed first, so the refusal comes from
            // B, whose reverse flag makes no difference.
            EXPECT_EQ(
                rig.ErrorOf(&ParamLinked::Create,
                            R"(<param_linked><param name="C"/><param name="B" reverse="1"/></param_linked>)")
                    .rfind("[ParamLinked] Param B is already linked by another param_linked", 0),
                0u);
        });
}

// Covers the one use of a host parameter that a link accepts: reversed, in a slot other than 0,
// with a master to stand for. Success is visible as the master's id in the host parameter's
// mInvertedLink.
TEST(ParamLinkedTest, ReversedHostParametersOfOtherSlotsGetTheirMasterLink)
{
    ActionRig rig;
    // Ids of slot 1 start here, so kSlot1 + Actions::kA is parameter A of slot 1.
    constexpr uint32_t kSlot1 = kParamIdsPerSlot;
    // Each row pairs the child nodes with the start of the expected message. In the third row B is
    // a master but is listed after Mirror, and the reversed entry is still refused, so the order
    // of the nodes matters.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<param name="A" master="1"/><param name="HostA" reverse="1"/>)",
         "Reversed ParamLinked must be used with vst non transmitted to processor only"},
        {R"(<param name="A" master="1"/><param name="Auto" reverse="1"/>)",
         "Reversed ParamLinked must be used with vst non automatable only"},
        {R"(<param name="A"/><param name="Mirror" reverse="1"/><param name="B" master="1"/>)",
         "Reversed ParamLinked must be associated with a master parameter"},
        // A failure after an accepted reversed entry writes no link either.
        {R"(<param name="A" master="1"/><param name="Mirror" reverse="1"/><param name="Nope"/>)",
         "[ParamLinked] Unknown param Nope"},
    };
    // Bound by reference, because the test watches Create write into this very descriptor. A copy
    // taken here would go on showing -1.
    const ParamDescriptor& mirror =
        ParameterDescriptors::GetDescriptors(Actions::kInstrument).GetDescriptor(Actions::kMirror);
    rig.Run(
        [&]
        {
            // Slot 1 needs its instrument before the names in the XML can be resolved there.
            rig.controller.Load(1, Actions::kInstrument);
            for (const auto& [params, message] : cases)
            {
                const std::string error =
                    rig.ErrorOf(&ParamLinked::Create, "<param_linked>" + params + "</param_linked>", 1);
                EXPECT_EQ(error.rfind(message, 0), 0u) << params << " threw " << error;
                // -1 stands for no link. It is checked after every row, so a link written too
                // early by one failing element shows up at once.
                EXPECT_EQ(mirror.mInvertedLink.Get(), -1) << params;
            }
            // Reversed entries and a link parameter exclude each other here too, even though A and
            // Mirror alone would be a valid pair.
            EXPECT_EQ(rig.ErrorOf(&ParamLinked::Create, R"(<param_linked link="Link">
                <param name="A" master="1"/><param name="Mirror" reverse="1"/></param_linked>)",
                                  1)
                          .rfind("[ParamLinked] reverse and link_param does not work well together", 0),
                      0u);

            // B is first but no master, and both A and C are masters ahead of Mirror. Only taking
            // the first master gives A.
            auto link = rig.Create(&ParamLinked::Create, R"(<param_linked>
                <param name="B"/><param name="A" master="1"/><param name="C" master="1"/><param name="Mirror" reverse="1"/>
              </param_linked>)",
                                   1);
            EXPECT_EQ(mirror.mInvertedLink.Get(), static_cast<int32_t>(kSlot1 + Actions::kA));
            // A copy of the descriptor holds the link too.
            const ParamDescriptor copy = mirror;
            EXPECT_EQ(copy.mInvertedLink, static_cast<int32_t>(kSlot1 + Actions::kA));

            // The controller side keeps them opposite.
            rig.controller.SetParamValueFromSource(ParamSource::kController, kSlot1 + Actions::kA,
                                                   ParamValue(0.3f));
            // A is normal and Mirror reversed, so 0.3 on A becomes 1 - 0.3 = 0.7 on Mirror.
            EXPECT_FLOAT_EQ(rig.controller.GetParameters().GetParamFloatValue(kSlot1 + Actions::kMirror),
                            0.7f);
        });
}

// Whether a value is inverted depends on the flags of the changed and the receiving parameter
// together: equal flags copy the value, different flags give 1 - value.
TEST(ParamLinkedTest, ChangesSpreadOneLevelReversedWhereFlagsDiffer)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            auto link = rig.Create(&ParamLinked::Create, R"(<param_linked>
                <param name="A"/><param name="B" reverse="1"/><param name="C"/></param_linked>)");
            // Without a link parameter the constructor starts the link active.
            EXPECT_TRUE(AsLinked(link).IsLinkActive());
            // Drops whatever creation wrote, so that the counts below cover the change to A alone.
            rig.TakeWrites();
            rig.Set(Actions::kA, 0.3f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.7f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.3f);
            // One write each, all with the change's source.
            EXPECT_EQ(rig.Count(Actions::kA, ParamSource::kController), 1u);
            // B's new value notifies the link again. A second write here would mean that this echo
            // was spread as a change of its own.
            EXPECT_EQ(rig.Count(Actions::kB, ParamSource::kController), 1u);
            EXPECT_EQ(rig.Count(Actions::kC, ParamSource::kController), 1u);
            EXPECT_EQ(rig.TakeWrites().size(), 3u);

            // The change now starts at the reversed entry: 0.25 on B gives 1 - 0.25 = 0.75 on both
            // normal ones.
            rig.Set(Actions::kB, 0.25f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.75f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.75f);

            // Already holding the value: untouched.
            rig.TakeWrites();
            rig.Set(Actions::kC, 0.75f, ParamSource::kController);
            // The single write is C's own. A already holds 0.75 and B holds 0.25, its inverse, so
            // neither is written again.
            EXPECT_EQ(rig.TakeWrites().size(), 1u);
        });
}

// Each linked write is wrapped in its own begin and end, closed before the next parameter's
// starts. The wrapping disappears for the sources 1, 4 and 8 and while a preset loads, but the
// values still have to arrive.
TEST(ParamLinkedTest, EachWriteSitsInItsOwnGestureUnlessBusyOrQuiet)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            auto link = rig.Create(
                &ParamLinked::Create,
                R"(<param_linked><param name="A"/><param name="B"/><param name="C"/></param_linked>)");
            using Events = std::vector<std::string>;
            rig.TakeEvents();
            rig.Set(Actions::kA, 0.5f, ParamSource::kController);
            const Events events = rig.TakeEvents();
            // The rig hears A's own change after or before the behaviour.
            const Events spread = {"begin B", "write B", "end B", "begin C", "write C", "end C"};
            // A's own write is filtered out because its place among the events is not part of what
            // is checked. The order of the remaining six is.
            Events withoutA;
            for (const std::string& event : events)
                if (event != "write A")
                    withoutA.push_back(event);
            EXPECT_EQ(withoutA, spread);

            // Sources 1 and 4 notify no listener: they reach a link only
            // through its own replay.
            for (const int32_t quiet : {1, 4, 8})
            {
                // The values are 0.1, 0.4 and 0.8, so a value left over from the previous round
                // cannot pass for the new one.
                const float value = 0.1f * static_cast<float>(quiet);
                if (quiet == 8)
                {
                    rig.Set(Actions::kA, value, SourceOfCode(quiet));
                }
                else
                {
                    rig.Set(Actions::kA, value, ParamSource::kController);
                    // Only the events of the direct OnParamChanged call below are to be examined,
                    // so those of the ordinary change, which does open gestures, are thrown away.
                    rig.TakeEvents();
                    link->OnParamChanged(Actions::kA, ParamValue(value), SourceOfCode(quiet));
                }
                for (const std::string& event : rig.TakeEvents())
                    EXPECT_EQ(event.rfind("write", 0), 0u) << quiet;
                EXPECT_FLOAT_EQ(rig.Value(Actions::kC), value);
            }
            rig.controller.GetHostState().ExchangePresetLoading(true); // busy, without a preset manager
            rig.Set(Actions::kA, 0.95f, ParamSource::kController);
            rig.controller.GetHostState().ExchangePresetLoading(false);
            // Three events are the plain writes of A, B and C. Gestures around B and C would make
            // it seven.
            EXPECT_EQ(rig.TakeEvents().size(), 3u);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.95f);
        });
}

// Follows the link parameter from off to on, on to on, and on to off. Only the first of these
// steps may write to the linked parameters.
TEST(ParamLinkedTest, LinkParameterSwitchesLinkingAndCopiesTheFirstValue)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            // Set before the link exists, so that the first entry holds a value the others can be
            // seen to take over.
            rig.Set(Actions::kA, 0.6f);
            auto link = rig.Create(&ParamLinked::Create, R"(<param_linked link="Link">
                <param name="A"/><param name="B"/><param name="C"/></param_linked>)");
            // A link that has a link parameter is constructed inactive and waits for that
            // parameter.
            EXPECT_FALSE(AsLinked(link).IsLinkActive());
            // While the link is off, B's change stays with B and C remains at 0.
            rig.Set(Actions::kB, 0.1f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.0f);

            rig.TakeEvents();
            // Exactly 0.5 must already count as on.
            rig.Set(Actions::kLink, 0.5f, ParamSource::kController);
            EXPECT_TRUE(AsLinked(link).IsLinkActive());
            std::vector<std::string> events = rig.TakeEvents();
            events.erase(std::find(events.begin(), events.end(), "write Link"));
            // Switching on writes all three entries, the first included, although A already holds
            // the value. An ordinary spread skips entries that need no change.
            EXPECT_EQ(events, (std::vector<std::string>{"begin A", "write A", "end A", "begin B", "write B",
                                                        "end B", "begin C", "write C", "end C"}));
            // B gives up its own 0.1 for A's 0.6.
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.6f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.6f);

            rig.TakeWrites();
            rig.Set(Actions::kLink, 0.8f, ParamSource::kController);
            // Going from 0.5 to 0.8 is on both times, so nothing is copied again and the only
            // write is Link's own.
            EXPECT_EQ(rig.TakeWrites().size(), 1u);

            rig.Set(Actions::kLink, 0.0f, ParamSource::kController);
            EXPECT_FALSE(AsLinked(link).IsLinkActive());
            rig.Set(Actions::kA, 0.9f, ParamSource::kController);
            // Switching off leaves the values where they are, and A's move to 0.9 no longer
            // reaches B.
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.6f);
        });
}

// B's change must leave A at 0, while A, the master, takes B along to 0.7.
TEST(ParamLinkedTest, UnidirectionalLinksFollowTheirMastersOnly)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            auto link = rig.Create(&ParamLinked::Create, R"(<param_linked unidirectional="true">
                <param name="A" master="1"/><param name="B"/></param_linked>)");
            rig.Set(Actions::kB, 0.4f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.0f);
            rig.Set(Actions::kA, 0.7f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.7f);
        });
}

TEST(ParamLinkedTest, RepeatedIdsRegisterOnceAndTakeTheLastReverseFlag)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            auto link = rig.Create(&ParamLinked::Create, R"(<param_linked>
                <param name="A"/><param name="B"/><param name="A" reverse="1"/></param_linked>)");
            rig.TakeWrites();
            rig.Set(Actions::kA, 0.25f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.75f);
            // One write for A and one for B: the repeated entry neither registers a second
            // listener nor writes A again.
            EXPECT_EQ(rig.TakeWrites().size(), 2u);
        });
}

// During a load, parameters arrive one by one, so only masters may spread. Otherwise a value still
// on its way in could overwrite one that was already set.
TEST(ParamLinkedTest, PresetLoadsSpreadMastersOnlyAndKeepTheLinkStateCurrent)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            // The manager makes the difference to the gesture test, which sets the same loading
            // flag without one and still sees the non-master A spread to B.
            rig.controller.mPresetManager = std::make_unique<PresetManager>(&rig.controller);
            auto link = rig.Create(&ParamLinked::Create, R"(<param_linked link="Link">
                <param name="A"/><param name="B" master="1"/><param name="C" reverse="0"/></param_linked>)");
            rig.controller.GetHostState().ExchangePresetLoading(true);
            rig.Set(Actions::kLink, 1.0f, ParamSource::kMapping);
            // The link parameter is followed during the load as well. If it were ignored, the link
            // would be left in its old state afterwards.
            EXPECT_TRUE(AsLinked(link).IsLinkActive());
            rig.Set(Actions::kA, 0.3f, ParamSource::kMapping);
            // A is not a master, so its 0.3 stays with A.
            EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.0f);
            rig.Set(Actions::kB, 0.4f, ParamSource::kMapping);
            // B is the master and overrides the 0.3 that A received a moment ago.
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.4f);

            // Moves C away from B's 0.4, so that Resynchronize has something to repair.
            rig.Set(Actions::kC, 0.9f, ParamSource::kSilent);
            rig.TakeWrites();
            AsLinked(link).Resynchronize();
            EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.4f);
            // The replay uses kInstrumentChange, a source on which ParamReseter fires no resets.
            for (const fixture::Write& write : rig.TakeWrites())
                EXPECT_EQ(write.source, ParamSource::kInstrumentChange);
            rig.controller.GetHostState().ExchangePresetLoading(false);
        });
}

// Goes through the real path: actions are created from a file, a preset is loaded, and no test
// code calls Resynchronize itself.
TEST(ParamLinkedTest, ThePresetApplyStepResynchronisesTheSlotsLinks)
{
    ActionRig rig;
    ::Brenvik::testing::TempFolder folder;
    rig.controller.GetResourcePaths().mActionsXML = folder.Write("Morv V_actions.xml", R"(<rootnode>
        <param_linked><param name="A"/><param name="B" master="1"/><param name="C" reverse="1"/></param_linked>
        <param_linked halvec="true"><param name="Link"/></param_linked></rootnode>)");
    rig.Run(
        [&]
        {
            rig.controller.GetBehaviours().CreateAndAddAllParamActions(rig.controller.SlotDataOf(0, false),
                                                                       "");
            // The file holds two links, but the second is switched off by halvec and must leave no
            // entry in the list that owns them.
            EXPECT_EQ(rig.controller.mSlots[0].mOwnedObjects[ControllerSlot::kLinkedList].size(), 1u);
            rig.controller.mPresetManager = std::make_unique<PresetManager>(&rig.controller);
            JuceBrenvikLib::PresetData preset;
            // The preset contradicts the link on purpose, with 0.9 for A and 0.2 for the master B,
            // and gives nothing for C.
            preset.paramValues["A"] = 0.9f;
            preset.paramValues["B"] = 0.2f;
            rig.controller.mPresetManager->LoadPresetData(preset, PresetManager::LoadOptions{});
            // The master's value wins over the one the preset gave A.
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.2f);
            // C is reversed and gets 1 - 0.2 = 0.8, although the preset has no value for it.
            EXPECT_FLOAT_EQ(rig.Value(Actions::kC), 0.8f);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
