/*
 * Turns an engine_cache element into a settings object and later pushes those settings into the
 * engine host. Create reads the overall maximum, then the limits of each named instrument, keyed
 * by processor id, and last the transition options. A bad count, an unknown instrument or an
 * unknown kind throws, so the caller never gets a half-read object. ApplyTo changes only the host
 * and can be repeated.
 */
#include "wrapperlib/src/core/actions/EngineCache.h"

#include <cmath>
#include <limits>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/actions/ActionReader.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kEngineCacheTag = "engine_cache";

// An unsigned count: an expression over the file's numeric constants,
// truncated; fallback when the attribute is absent and not required.
uint32_t ReadCacheCount(const XmlNode& element, const char* name, const ActionReader& reader,
                        uint32_t fallback, bool required)
{
    const XmlAttribute* attribute = ActionReader::Find(element, name);
    if (attribute == nullptr && !required)
        return fallback;
    const std::string text = ActionReader::Required(element, name, kEngineCacheTag);
    // Truncation comes before the range check, so "2*3" gives 6 and -0.5 passes as 0, while -1 is
    // refused.
    const double value = std::trunc(reader.Evaluate(reader.Expand(text)));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // cast below is defined only for values within the range.
    if (!(value >= 0.0 && value <= static_cast<double>(std::numeric_limits<uint32_t>::max())))
        BRENVIK_THROW(std::string(kEngineCacheTag) + ": " + name + " out of range: " + text);
    return static_cast<uint32_t>(value);
}

// The match is exact, so "Auto" throws. No text stands for kNoTransition; that is the value kept
// when smooth_transition is absent or false.
int32_t CacheTransitionKindOf(const std::string& text)
{
    if (text == "switch_at_first_note")
        return EngineCache::kSwitchAtFirstNote;
    if (text == "play_both")
        return EngineCache::kPlayBoth;
    if (text == "auto")
        return EngineCache::kAutoTransition;
    BRENVIK_THROW("EngineCache: unknown preset transition kind: \"" + text + "\"");
}

} // namespace

std::unique_ptr<EngineCache> EngineCache::Create(const XmlNode& element, BaseController* /*controller*/,
                                                 ActionsContext& context)
{
    ActionReader reader(context, nullptr);
    const uint32_t maxCount = ReadCacheCount(element, "max_count", reader, 0, true);

    PlugInsManager::CacheLimitMap counts;
    reader.ForEachChild(
        element, "instrument", false,
        [&](const XmlNode& child)
        {
            const std::string name = reader.Expand(ActionReader::Required(child, "name"));
            const ProcessorDescriptor& processor =
                ProcessorDescriptors::GetInstance()->FindByInstanceName(name);
            // An unknown name comes back as a descriptor with processorId -1.
            if (processor.processorId == -1)
            {
                BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: processor not found: ", name);
                BRENVIK_THROW("Instrument name '" + name + "' not linked to an audio processor.");
            }
            // A processor named again keeps what the later element leaves out.
            PlugInsManager::CacheLimits& limits = counts[processor.processorId];
            // The limit already stored is the fallback; the first mention of a processor starts
            // from a default entry.
            limits.minReady = ReadCacheCount(child, "min_count", reader, limits.minReady, false);
            limits.maxCount = ReadCacheCount(child, "max_count", reader, limits.maxCount, false);
        });

    std::unique_ptr<EngineCache> cache(new EngineCache(std::move(counts), maxCount));
    const XmlAttribute* smooth = ActionReader::Find(element, "smooth_transition");
    // The kind is read only when smoothing is on, and a missing one then means "auto".
    if (smooth != nullptr && reader.ReadBool(ValueOf(smooth), "smooth_transition", kEngineCacheTag))
    {
        const XmlAttribute* kind = ActionReader::Find(element, "transition_kind");
        cache->mTransitionKind = CacheTransitionKindOf(kind != nullptr ? std::string(ValueOf(kind)) : "auto");
    }
    if (const XmlAttribute* wait = ActionReader::Find(element, "wait_for_async_load"))
        cache->mWaitForAsyncLoad = reader.ReadBool(ValueOf(wait), "wait_for_async_load", kEngineCacheTag);
    return cache;
}

void EngineCache::ApplyTo(PlugInsManager& host) const
{
    host.ReplaceCacheLimits(mCacheCounts);
    host.SetCacheCapacity(mMaxCount);
    // Limits and capacity are set first, so that the fill works with the new numbers.
    host.InitEngineCache();
    host.SetTransitionSettings(mTransitionKind, mWaitForAsyncLoad);
}

} // namespace Brenvik::WrapperLib
