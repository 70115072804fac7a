/*
 * Checks how engine_cache elements are read, which faults they raise and what reaches the engine
 * host. The first two tests build single elements through ActionRig, while the last one loads a
 * whole actions file and applies the cache kept by slot 0 to a separate PlugInsManager. They share
 * one processor descriptor, registered in a singleton the first time it is needed.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/actions/EngineCache.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;

constexpr const char* kProcessor = "CacheTestProcessor";

// Looks the name up before adding it, since the descriptors outlive a single test, and returns the
// id that the limits are keyed by.
int32_t EnsureProcessor()
{
    ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    if (processors.FindByInstanceName(kProcessor).processorId == -1)
        processors.AddDescriptor("/nowhere/CacheTest.so", kProcessor, false);
    return processors.FindByInstanceName(kProcessor).processorId;
}

// Fits EngineCache::Create to the signature the rig calls, dropping the tag and the name lookup,
// which it does not take.
std::unique_ptr<IParamAction> CreateCache(const XmlNode& element, const std::string&, const ParamNameToId&,
                                          BaseController* controller, ActionsContext& context)
{
    return EngineCache::Create(element, controller, context);
}

TEST(EngineCacheTest, ReadsCountsAndTransitionKind)
{
    ActionRig rig;
    const int32_t processor = EnsureProcessor();
    // Lets the later "${PROC}" expand to the processor's name.
    rig.context.mStringConstants["PROC"] = kProcessor;
    struct Case
    {
        std::string xml;
        int32_t kind;
        bool wait;
    };
    // Kinds are given as numbers: 0 none, 1 first note, 2 both, 3 auto. The first case shows that
    // smooth_transition="false" wins over a given kind, the second that a missing kind becomes
    // auto. The third writes its boolean as "1".
    const Case cases[] = {
        {R"(<engine_cache max_count="4" smooth_transition="false" transition_kind="play_both"/>)", 0, false},
        {R"(<engine_cache max_count="4" smooth_transition="true"/>)", 3, false},
        {R"(<engine_cache max_count="4" smooth_transition="1" transition_kind="switch_at_first_note"
                          wait_for_async_load="true"/>)",
         1, true},
        {R"(<engine_cache max_count="4" smooth_transition="true" transition_kind="play_both"/>)", 2, false},
    };
    for (const Case& test : cases)
    {
        rig.Run(
            [&]
            {
                const std::unique_ptr<IParamAction> action = rig.Create(&CreateCache, test.xml);
                const auto& cache = static_cast<const EngineCache&>(*action);
                EXPECT_EQ(cache.GetTransitionKind(), test.kind) << test.xml;
                EXPECT_EQ(cache.GetWaitForAsyncLoad(), test.wait) << test.xml;
                EXPECT_EQ(cache.GetMaxCount(), 4u);
                EXPECT_TRUE(cache.GetCacheCounts().empty());
            });
    }

    rig.Run(
        [&]
        {
            // The second element of a processor keeps what it leaves out.
            const std::unique_ptr<IParamAction> action =
                rig.Create(&CreateCache, R"(<engine_cache max_count="2*3">
                                              <instrument name="${PROC}" min_count="1" max_count="2"/>
                                              <instrument name="CacheTestProcessor" max_count="5"/>
                                            </engine_cache>)");
            const auto& cache = static_cast<const EngineCache&>(*action);
            // The attribute "2*3" is evaluated as an expression.
            EXPECT_EQ(cache.GetMaxCount(), 6u);
            // "${PROC}" and the literal name lead to the same processor, so the two elements share
            // one entry: the minimum 1 comes from the first, the maximum 5 from the second.
            ASSERT_EQ(cache.GetCacheCounts().size(), 1u);
            EXPECT_EQ(cache.GetCacheCounts().at(processor).minReady, 1u);
            EXPECT_EQ(cache.GetCacheCounts().at(processor).maxCount, 5u);
        });
}

TEST(EngineCacheTest, DeclarationFaultsThrow)
{
    ActionRig rig;
    EnsureProcessor();
    // Pairs of an element and a text that the error must contain. "Auto" fails because kinds are
    // matched by exact case.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<engine_cache/>)", "engine_cache: Attribute (max_count) required not defined"},
        {R"(<engine_cache max_count="-1"/>)", "engine_cache: max_count out of range: -1"},
        {R"(<engine_cache max_count="2" smooth_transition="true" transition_kind="Auto"/>)",
         "EngineCache: unknown preset transition kind: \"Auto\""},
        {R"(<engine_cache max_count="2"><instrument min_count="1"/></engine_cache>)",
         "Attribute (name) required not defined"},
        {R"(<engine_cache max_count="2"><instrument name="NoSuchProcessor"/></engine_cache>)",
         "Instrument name 'NoSuchProcessor' not linked to an audio processor."},
    };
    for (const auto& [xml, message] : cases)
    {
        ::Brenvik::testing::LogCapture capture({"description"});
        // Structured bindings cannot be captured by name before C++20, hence the explicit
        // reference captures.
        rig.Run([&, &message = message, &xml = xml]
                { EXPECT_NE(rig.ErrorOf(&CreateCache, xml).find(message), std::string::npos) << xml; });
        // Only the unknown processor is also expected in the log, exactly once.
        if (xml.find("NoSuch") != std::string::npos)
        {
            EXPECT_EQ(capture.Matching("ProcessorDescriptors: processor not found: NoSuchProcessor").size(),
                      1u);
        }
    }
}

TEST(EngineCacheTest, SlotKeepsTheLastElementAndHandsItToTheEngineHost)
{
    ActionRig rig;
    const int32_t processor = EnsureProcessor();
    Brenvik::testing::TempFolder folder;
    // Of the two engine_cache elements the later one must win, so a maximum of 3 below would mean
    // that the first was kept.
    rig.controller.GetResourcePaths().mActionsXML =
        folder.Write("Morv V_actions.xml", R"(<rootnode syntax_version="2">
                                   <engine_cache max_count="3"/>
                                   <engine_cache max_count="4" smooth_transition="true" transition_kind="play_both"
                                                 wait_for_async_load="1">
                                     <instrument name="CacheTestProcessor" min_count="0" max_count="2"/>
                                   </engine_cache>
                                 </rootnode>)");
    rig.Run(
        [&]
        {
            rig.controller.GetBehaviours().CreateAndAddAllParamActions(
                rig.controller.GetParameters().GetSlotData(0), "");
        });
    const EngineCache* cache = rig.controller.GetParameters().GetSlot(0, false).mEngineCache.get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetMaxCount(), 4u);

    PlugInsManager host;
    // Seeds a limit under an id the file does not mention; merging would leave its maximum at 1,
    // replacing brings it back to 0.
    host.SetCacheLimits(processor + 1, {1, 1});
    cache->ApplyTo(host);
    EXPECT_EQ(host.GetCacheCapacity(), 4u);
    EXPECT_EQ(host.GetCacheLimits(processor).maxCount, 2u);
    // Replaced, not merged.
    EXPECT_EQ(host.GetCacheLimits(processor + 1).maxCount, 0u);
    EXPECT_EQ(host.GetTransitionKind(), EngineCache::kPlayBoth);
    EXPECT_TRUE(host.GetCacheFlag());
    // The only limit handed over has a minimum of 0, and nothing is expected to be cached after
    // the fill.
    EXPECT_EQ(host.CachedCount(), 0u);
}

} // namespace
} // namespace Brenvik::WrapperLib
