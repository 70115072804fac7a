/*
 * Builds the item lists that an XML element describes as a range: generated names paired with
 * consecutive integer values. The element is first read and checked into a Generation, from which
 * both the cache key and the items are derived. A list already known under that key is reused,
 * either handed out itself or appended to the caller's list; otherwise the items are generated.
 * The caller's running value is moved on each time, so that the next list can continue the
 * numbering.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "basictools/CException.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"
#include "wrapperlib/src/model/Params/ItemListReader.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The largest double has 309 digits before the point, so 400 characters also hold the sign and the
// six decimals used here.
std::string Fixed(double value, int decimals)
{
    char text[400];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// How a generated list is to be built, from the generating element.
struct Generation
{
    // Chooses the mode: false counts from one integer to another, true takes a start, a step and a
    // number of items.
    bool stepped = false;
    // Integer mode.
    int32_t from = 0;
    // May be below from; the list then counts down.
    int32_t to = 0;
    // Stepped mode.
    float start = 0.0f;
    double step = 1.0;
    // Set in both modes and held to kMaxGeneratedItems before anything is allocated.
    uint64_t count = 0;
    // True when start and step have no fraction; names and key are then written as integers.
    bool whole = false;
    // Prefix of each generated name, and part of the cache key.
    std::string text;
};

// Throws on a contradictory or oversized element. It touches neither the cache nor a list, so a
// refused element leaves both as they were.
Generation ReadGeneration(const XmlNode* element, const std::string& context,
                          const ContentLoader::SPredefinedInfo& info)
{
    const XmlAttribute* from = ContentXml::FindAttribute(element, "from");
    const XmlAttribute* to = ContentXml::FindAttribute(element, "to");
    const XmlAttribute* nb = ContentXml::FindAttribute(element, "nb");
    const XmlAttribute* step = ContentXml::FindAttribute(element, "step");
    if (from == nullptr)
        BRENVIK_THROW("Internal error in GetPrecomputedFromToList.");

    Generation generation;
    generation.text = std::string(ValueOf(ContentXml::FindAttribute(element, "text")));
    if (to != nullptr)
    {
        if (nb != nullptr)
            BRENVIK_THROW(context + ": 'to' and 'nb' are mutually exclusive.");
        if (step != nullptr)
            BRENVIK_THROW(context + ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.");
        const double first = ContentXml::Evaluate(ValueOf(from), info);
        const double last = ContentXml::Evaluate(ValueOf(to), info);
        // The fraction is dropped before the range counts, so 2.9 acts as 2. The check must
        // precede any use of the two ends as integers.
        if (!ContentXml::TruncateToInt32(first, generation.from) ||
            !ContentXml::TruncateToInt32(last, generation.to))
            BRENVIK_THROW(context + ": 'from' and 'to' must be 32-bit integers: " +
                          ContentXml::FormatNumber(first) + ", " + ContentXml::FormatNumber(last));
        // Both ends are included: from 5 to 2 gives |2 - 5| + 1 = 4 items. The difference is taken
        // in 64 bits because the full 32-bit range would overflow an int32_t.
        generation.count =
            static_cast<uint64_t>(std::llabs(static_cast<int64_t>(generation.to) - generation.from)) + 1;
    }
    else if (nb != nullptr)
    {
        generation.stepped = true;
        generation.start = static_cast<float>(ContentXml::Evaluate(ValueOf(from), info));
        generation.step = step != nullptr ? ContentXml::Evaluate(ValueOf(step), info) : 1.0;
        // Truncated first, so 3.7 asks for three items. The test below is written as a negated
        // range because NaN fails both comparisons and is refused with the rest.
        const double count = std::trunc(ContentXml::Evaluate(ValueOf(nb), info));
        // A negative or absurd count must not size anything.
        if (!(count >= 0.0 && count <= static_cast<double>(ContentLoader::kMaxGeneratedItems)))
            BRENVIK_THROW(context + ": 'nb' must be a count from 0 to " +
                          std::to_string(ContentLoader::kMaxGeneratedItems) + ": " +
                          ContentXml::FormatNumber(count));
        generation.count = static_cast<uint64_t>(count);
        generation.whole = generation.step == std::floor(generation.step) &&
                           generation.start == std::floor(generation.start);
    }
    else
    {
        BRENVIK_THROW(context + ": 'from' requires 'to' or 'nb'.");
    }
    // Here this can only stop the from/to mode, as 'nb' has been checked against the same bound.
    // It has to come before Generate reserves memory for count items.
    if (generation.count > ContentLoader::kMaxGeneratedItems)
        BRENVIK_THROW(context + ": too many items in a generated list: " + std::to_string(generation.count) +
                      " (at most " + std::to_string(ContentLoader::kMaxGeneratedItems) + ")");
    return generation;
}

// Two elements share a list when their keys match. From 1 to 4 with the text Ch gives
// __From1_To4_Ch; start 0, step 0.5 and three items give __From0.000000_Step0.500000_Nb3.
std::string CacheKey(const Generation& generation)
{
    std::string key = "__From";
    if (!generation.stepped)
    {
        key += std::to_string(generation.from) + "_To" + std::to_string(generation.to);
    }
    else if (generation.whole)
    {
        // Adding 0 writes -0 as 0, as an integer would be.
        key += Fixed(generation.start + 0.0, 0) + "_Step" + Fixed(generation.step + 0.0, 0) + "_Nb" +
               std::to_string(generation.count);
    }
    else
    {
        key += Fixed(generation.start, 6) + "_Step" + Fixed(generation.step, 6) + "_Nb" +
               std::to_string(generation.count);
    }
    // The text is part of every item name, so equal ranges with different texts need separate
    // lists.
    if (!generation.text.empty())
        key += "_" + generation.text;
    return key;
}

// Appends to the list and keeps what it already holds. Names and values grow in step, one of each
// per item, so an index means the same item in both.
void Generate(const Generation& generation, int32_t firstValue, ItemList& list)
{
    list.mNames.reserve(list.mNames.size() + generation.count);
    list.mValues.reserve(list.mValues.size() + generation.count);
    // Kept in 64 bits so that counting past the largest int32_t is not a signed overflow.
    int64_t value = firstValue;
    if (!generation.stepped)
    {
        const int64_t direction = generation.from <= generation.to ? 1 : -1;
        // The end is tested after the item is added: from 3 to 1 yields 3, 2, 1, and equal ends
        // yield one item.
        for (int64_t k = generation.from;; k += direction)
        {
            list.mNames.push_back(generation.text + std::to_string(k));
            list.mValues.push_back(static_cast<int32_t>(value++));
            if (k == generation.to)
                break;
        }
        return;
    }
    // The sum runs in double and is narrowed for the name only. Start 0, step 0.5 and three items
    // give 0, 0.5 and 1.
    double x = generation.start;
    for (uint64_t n = 0; n < generation.count; ++n)
    {
        std::ostringstream name;
        // Adding 0 writes a truncated -0 as 0.
        name << (generation.whole ? static_cast<float>(std::trunc(x)) + 0.0f : static_cast<float>(x));
        list.mNames.push_back(generation.text + name.str());
        list.mValues.push_back(static_cast<int32_t>(value++));
        x += generation.step;
    }
}

} // namespace

ItemList* GetPrecomputedFromToList(ItemList* list, const XmlNode* element, const std::string& context,
                                   ContentLoader::SPredefinedInfo& info, int32_t& runningValue)
{
    // Read and checked in full before the cache or the caller's list is touched.
    const Generation generation = ReadGeneration(element, context, info);
    const std::string key = CacheKey(generation);

    // An entry holding a null pointer counts as absent and is filled below.
    const auto found = info.mItemLists.find(key);
    if (found != info.mItemLists.end() && found->second != nullptr)
    {
        // Without a list of its own the caller receives the shared list itself, not a copy, so a
        // change to it shows wherever it is used.
        ItemList* result = found->second;
        if (list != nullptr)
        {
            AppendItemList(*list, *found->second);
            result = list;
        }
        // The next value is one past the last in the resulting list; the sum is made in 64 bits so
        // that it cannot overflow.
        runningValue =
            result->mValues.empty() ? 0 : static_cast<int32_t>(int64_t{result->mValues.back()} + 1);
        return result;
    }

    // Only a list created here enters the cache. The caller's own list may hold other items too,
    // so it must not stand for this range.
    ItemList* target = list;
    if (target == nullptr)
    {
        if (info.mDescriptors == nullptr)
            BRENVIK_THROW("No parameter descriptors for item list " + context);
        target = info.mDescriptors->AddItemList();
        info.mItemLists[key] = target;
    }

    int32_t firstValue = runningValue;
    // An explicit first value overrides the running one. The copy gives strtol the terminated text
    // it needs; text without a leading number yields 0.
    if (const XmlAttribute* first = ContentXml::FindAttribute(element, "first-processor-value"))
        firstValue = static_cast<int32_t>(std::strtol(std::string(ValueOf(first)).c_str(), nullptr, 10));
    Generate(generation, firstValue, *target);
    // With a first value of 10 and four items the values are 10 to 13, and the next list starts at
    // 14.
    runningValue = static_cast<int32_t>(int64_t{firstValue} + static_cast<int64_t>(generation.count));
    return target;
}

} // namespace Brenvik::WrapperLib
