/*
 * Creates forcers and proxies from small XML elements on an ActionRig, changes parameters through
 * the rig and checks the values and recorded writes that follow. The work of each test runs inside
 * the callback given to rig.Run. An action acts only while its unique_ptr is held, so the tests
 * keep it in a local even where they never call it. Writes are told apart by source: the action's
 * behaviour id marks its own answers, any other source marks the change that caused them. The
 * write log is emptied with TakeWrites before a count that must not include earlier changes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/actions/ParamForcer.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Actions = fixture::Actions;
using fixture::ActionRig;

TEST(ParamForcerTest, ValReadAsWrittenAndCreationErrors)
{
    ActionRig rig;
    rig.context.mStringConstants = {{"V", "0.5"}};
    struct Case
    {
        std::string xml;
        std::string error;
    };
    const Case cases[] = {
        {R"(<param_forcer val="0"/>)", ""},
        {R"(<param_forcer val="1"/>)", ""},
        {R"(<param_forcer val="-0"/>)", ""},
        {R"(<param_forcer val="${V}"/>)", ""}, // not expanded: reads as 0
        {R"(<param_forcer val="1.0001"/>)",
         "ParamForcer: val attribute's value must be 0 <= x <= 1, but is 1.000100"},
        {R"(<param_forcer val="nan"/>)", "but is nan"},
        {R"(<param_forcer/>)", "ParamForcer: you must specify a val "},
        {R"(<param_forcer val="0"><multiple_params param="Nope"/></param_forcer>)",
         "ParamForcer: unknown param "},
        {R"(<param_forcer val="0"><multiple_params/></param_forcer>)",
         "Attribute (param) required not defined"},
        {R"(<proxy_param><multiple_params param="Nope"/></proxy_param>)", "ParamForcer: unknown param "},
        {R"(<proxy_param><multiple_params param="HostA"/><multiple_params param="A"/><multiple_params param="HostB"/></proxy_param>)",
         "ParamForcer: Only one param should be vst(usualy the param used by engine) , others should be "
         "internal "},
    };
    rig.Run(
        [&]
        {
            for (const Case& test : cases)
            {
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test that picks the factory by element name.
                const bool proxy = test.xml.rfind("<proxy", 0) == 0;
                const std::string error =
                    rig.ErrorOf(proxy ? &ProxyParam::Create : &ParamForcer::Create, test.xml);
                // An empty expectation needs its own branch: the empty string is a prefix of every
                // error, so the check below would pass whatever was thrown.
                if (test.error.empty())
                    EXPECT_EQ(error, "") << test.xml;
                else
                    EXPECT_EQ(error.rfind(test.error, 0) == 0 || error.find(test.error) != std::string::npos,
                              true)
                        << test.xml << " threw " << error;
            }
            // A refused proxy is gone and unregistered: a change of A reaches
            // nobody but the rig.
            rig.Set(Actions::kA, 0.4f);
            // HostA and A both stood in the refused last case. Had that proxy stayed registered,
            // the 0.4 written to A would have been copied here instead of leaving 0.
            EXPECT_FLOAT_EQ(rig.Value(Actions::kHostA), 0.0f);
        });
}

TEST(ParamForcerTest, ForeignChangesAreSetBackOnceAndOwnEchoesIgnored)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            // A is listed twice on purpose: the group must still answer a change of A with one
            // write, not one per mention.
            auto forcer = rig.Create(&ParamForcer::Create, R"(<param_forcer val="0.25">
                <multiple_params param="A"/><multiple_params param="A"/><multiple_params param="HostA"/>
              </param_forcer>)");
            const ParamSource self = static_cast<ParamForcer&>(*forcer).GetBehaviourId();
            // 0.9 has to be corrected, while 0.25 already is the forced value. Both expect exactly
            // one write by the forcer, so it answers without comparing values first. That write
            // comes back to it as a change too, and a count of one shows that it does not answer
            // itself.
            for (const float value : {0.9f, 0.25f})
            {
                rig.TakeWrites();
                rig.Set(Actions::kA, value, ParamSource::kController);
                EXPECT_EQ(rig.Count(Actions::kA, self), 1u) << value;
                EXPECT_EQ(rig.Count(Actions::kA, ParamSource::kController), 1u);
                EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.25f);
            }
            rig.Set(Actions::kHostA, 0.7f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kHostA), 0.25f);

            // Without a group it registers nowhere, but takes an id.
            auto idle = rig.Create(&ParamForcer::Create, R"(<param_forcer val="1"/>)");
            // Behaviour ids are handed out in sequence at creation, so the next action made on
            // this rig has the code right after the first forcer's, even with no parameter to
            // hold.
            EXPECT_EQ(static_cast<ParamForcer&>(*idle).GetBehaviourId(), SourceOfCode(ToCode(self) + 1));
        });
}

TEST(ParamForcerTest, TwoForcersOnOneParameterAreRefused)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            auto first = rig.Create(&ParamForcer::Create,
                                    R"(<param_forcer val="0.2"><multiple_params param="A"/></param_forcer>)");
            // A different value and the very value already forced are refused alike: what counts
            // is that the parameter is held, not whether the two would disagree.
            for (const char* value : {"0.8", "0.2"})
            {
                // B stands before the conflicting A, so the refusal comes after a parameter that
                // was acceptable by itself. The checks after the loop show that B was not left
                // held by the failed creation.
                EXPECT_EQ(
                    rig.ErrorOf(
                           &ParamForcer::Create,
                           std::string(R"(<param_forcer val=")") + value +
                               R"("><multiple_params param="B"/><multiple_params param="A"/></param_forcer>)")
                        .rfind("ParamForcer: param A is forced by another param_forcer", 0),
                    0u);
            }
            // Nothing of the refused ones stays: B is free, A held once.
            rig.TakeWrites();
            rig.Set(Actions::kB, 0.6f);
            rig.Set(Actions::kA, 0.6f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kB), 0.6f);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kA), 0.2f);
            // One write for B, one for A and the first forcer's single correction of A make three.
            // A leftover of a refused forcer would add more.
            EXPECT_EQ(rig.TakeWrites().size(), 3u);
        });
}

TEST(ParamForcerTest, BehavioursThatAnswerEachOtherStopAtTheNestingBound)
{
    // Two forcers of separate files (contexts) that both hold A.
    ActionRig rig;
    rig.Run(
        [&]
        {
            auto first = rig.Create(&ParamForcer::Create,
                                    R"(<param_forcer val="0.2"><multiple_params param="A"/></param_forcer>)");
            // The context remembers which parameters are forced and would refuse the second
            // forcer. Emptying that record stands for a second context, while both actions still
            // listen on the same controller.
            rig.context.mForcedParams.clear();
            auto second =
                rig.Create(&ParamForcer::Create,
                           R"(<param_forcer val="0.8"><multiple_params param="A"/></param_forcer>)");
            rig.TakeWrites();
            ::Brenvik::testing::LogCapture capture({"internal"});
            // The forcers have different behaviour ids, so neither takes the other's write for its
            // own echo: 0.2 is answered with 0.8, that with 0.2, and so on. Only the nesting scope
            // ends this, which is why both the log message and an upper limit on the writes are
            // checked.
            rig.Set(Actions::kA, 0.5f);
            EXPECT_FALSE(capture.Matching("answer each other too deeply").empty());
            // The first change starts one chain per forcer.
            EXPECT_LE(rig.TakeWrites().size(), static_cast<size_t>(1 + 2 * ActionNestingScope::kMaxDepth));
        });
}

TEST(ParamForcerTest, ProxyCopiesAChangeToTheOthersOnceInsideTheGesture)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            auto proxy = rig.Create(&ProxyParam::Create, R"(<proxy_param>
                <multiple_params param="HostA"/><multiple_params param="B"/><multiple_params param="C"/>
              </proxy_param>)");
            const ParamSource self = static_cast<ProxyParam&>(*proxy).GetBehaviourId();
            rig.TakeEvents();
            rig.host.calls.clear();
            // A widget's drag of B: one gesture, three changes.
            rig.controller.BeginEdit(ParamSource::kController, Actions::kB);
            for (const float value : {0.6f, 0.65f, 0.7f})
                rig.Set(Actions::kB, value, ParamSource::kController);
            // Taken before the gesture ends, so the list holds just the three changes of B and the
            // copies they caused.
            const std::vector<fixture::Write> writes = rig.TakeWrites();
            rig.controller.EndEdit(ParamSource::kController, Actions::kB);
            const std::vector<std::string> events = rig.TakeEvents();
            EXPECT_EQ(std::count(events.begin(), events.end(), "write HostA"), 3);
            EXPECT_EQ(std::count(events.begin(), events.end(), "write C"), 3);
            EXPECT_EQ(events.front(), "begin B");
            // With "begin B" first and "end B" last, all copies lie inside the drag: the proxy
            // finishes its work during each change and leaves nothing to follow the end of the
            // gesture.
            EXPECT_EQ(events.back(), "end B");
            EXPECT_EQ(rig.Value(Actions::kHostA), 0.7f);
            EXPECT_EQ(rig.Value(Actions::kC), 0.7f);
            // Copies carry the proxy's own id, while the writes to B keep the source of the drag.
            // That difference lets the proxy recognise its copies when they are reported back to
            // it.
            for (const fixture::Write& write : writes)
                EXPECT_EQ(write.source, write.id == Actions::kB ? ParamSource::kController : self);
            EXPECT_EQ(rig.host.Count('p'), 3u);

            // Already equal: left alone.
            rig.Set(Actions::kC, 0.7f, ParamSource::kController);
            // The drag left the whole group at 0.7, so setting C to 0.7 gives the proxy nothing to
            // copy, and the single write is the rig's own. A forcer, by contrast, answers even an
            // equal value.
            EXPECT_EQ(rig.TakeWrites().size(), 1u);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
