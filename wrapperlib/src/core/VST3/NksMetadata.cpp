/*
 * Builds a plain NksMetadata value from a controller's parameter model and turns such a value into
 * message-pack bytes. BuildNksMetadata collects the page and the groups first, then asks
 * DescribeNksParameter about one parameter after another and keeps only those that get a
 * description. EncodeNksMetadata needs no controller, just the finished value, so the two steps
 * share no state. Classification works on lower-cased names, item texts and value ranges, and the
 * order of its tests decides which kind wins.
 */
#include "wrapperlib/src/core/VST3/NksMetadata.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Works byte by byte, so the result is as long as the input and a position found in it also fits
// the original text. RemoveOnOffSuffix depends on this.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool Contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// The icon of a waveform item; empty for none.
std::string IconOf(const std::string& item)
{
    const std::string lower = Lower(item);
    // Compared whole, unlike the tests below. The empty result makes DescribeNksParameter give up
    // the entire list.
    if (lower == "on" || lower == "off")
        return {};
    // The first match wins, so an item such as "Random Saw" becomes "Rand" and never reaches the
    // saw test.
    if (Contains(lower, "rand"))
        return "Rand";
    if (Contains(lower, "noise"))
        return "noise";
    if (Contains(lower, "square"))
        return "square";
    if (Contains(lower, "saw"))
    {
        // The direction picks the variant: "Saw Up" gives "saw", "Saw Down" gives "saw2", and a
        // bare "Saw" falls through to "saw3".
        if (Contains(lower, "up"))
            return "saw";
        if (Contains(lower, "down"))
            return "saw2";
        return "saw3";
    }
    if (Contains(lower, "sine"))
        return "sine";
    if (Contains(lower, "tri"))
        return "triangle";
    if (Contains(lower, "s & h") || Contains(lower, "s&h") || Contains(lower, "snh"))
        return "S&H";
    return "default";
}

NksMetadata::Attributes MakeAttributes(uint8_t kind, uint8_t subKind, uint32_t count)
{
    NksMetadata::Attributes attributes;
    attributes.header[0] = kind;
    attributes.header[1] = subKind;
    // Writes the count with its lowest byte first, whatever the machine's byte order: 300 becomes
    // 44, 1, 0, 0 in bytes 4 to 7. Bytes 2 and 3 stay zero from the array's initialiser.
    for (size_t k = 0; k < 4; ++k)
        attributes.header[4 + k] = static_cast<uint8_t>(count >> (8 * k));
    return attributes;
}

using Packer = msgpack::packer<msgpack::sbuffer>;

void PackString(Packer& packer, const std::string& text)
{
    // The announced length and the body that follows must agree, or a reader takes the following
    // bytes for the wrong thing.
    packer.pack_str(static_cast<uint32_t>(text.size()));
    packer.pack_str_body(text.data(), static_cast<uint32_t>(text.size()));
}

// Writes one complete array value with a two-key map for each entry; an empty list still gives a
// valid empty array.
void PackEntries(Packer& packer, const NksMetadata::Entries& entries)
{
    packer.pack_array(static_cast<uint32_t>(entries.size()));
    for (const auto& [id, name] : entries)
    {
        packer.pack_map(2);
        PackString(packer, "id");
        packer.pack_uint32(id);
        PackString(packer, "name");
        PackString(packer, name);
    }
}

// Opens a two-key map but writes only the name and the second key. The caller must pack exactly
// one value next, the list itself, or the map stays incomplete.
template <typename Named> void PackNamed(Packer& packer, const Named& item, const char* listKey)
{
    packer.pack_map(2);
    PackString(packer, "name");
    PackString(packer, item.name);
    PackString(packer, listKey);
}

} // namespace

std::string RemoveOnOffSuffix(const std::string& name)
{
    // The search runs on the lower-cased copy, while the cut below is made in the original so that
    // its capitals survive.
    const size_t position = Lower(name).find("on/off");
    if (position == std::string::npos)
        return name;
    // "Chorus ON/OFF mode" is cut at position 7 and trimmed to "Chorus". "On/Off" is cut at 0,
    // leaves nothing, and so comes back whole.
    std::string candidate = TrimCharacters(std::string_view(name).substr(0, position), kWhiteSpaceCharacters);
    return candidate.empty() ? name : candidate;
}

std::optional<NksMetadata::Attributes> DescribeNksParameter(const ParamDescriptor& descriptor)
{
    const float minimum = descriptor.mMapping.min;
    const float maximum = descriptor.mMapping.max;
    const ItemList* items = descriptor.mItemList;
    const bool hasItems = items != nullptr && !items->mNames.empty();
    // Bipolar needs an exactly symmetric range: -12 to 12 qualifies, -12 to 24 does not. This test
    // comes first, so it also wins over a name or item list that would fit a later kind.
    if (minimum < 0.0f && maximum == -minimum)
        return MakeAttributes(1, 0, 0);
    // The switch test reads the display name, the waveform test below the internal name. A
    // parameter with its own items is never described as a switch, even when they are "Off" and
    // "On".
    if (!hasItems && Contains(Lower(descriptor.mDisplayName), "on/off"))
    {
        NksMetadata::Attributes attributes = MakeAttributes(2, 0, 2);
        attributes.texts = {"Off", "On"};
        return attributes;
    }
    const std::string lowerName = Lower(descriptor.mName);
    // Lists of one or two items get no icons, even under a matching name.
    if (hasItems && items->mNames.size() > 2 && (Contains(lowerName, "wave") || Contains(lowerName, "shape")))
    {
        // The count is fixed before the texts are filled in. It stays right because each item
        // either adds one text or ends the function without a result.
        NksMetadata::Attributes attributes =
            MakeAttributes(3, 6, static_cast<uint32_t>(items->mNames.size()));
        for (const std::string& item : items->mNames)
        {
            std::string icon = IconOf(item);
            if (icon.empty())
                return std::nullopt;
            attributes.texts.push_back(std::move(icon));
        }
        return attributes;
    }
    return std::nullopt;
}

NksMetadata BuildNksMetadata(BaseController& controller)
{
    NksMetadata metadata;
    // The reference stays valid because no second page is added; another emplace_back on pages
    // could move the first one.
    NksMetadata::Page& page = metadata.pages.emplace_back();
    page.name = "Main";
    for (const auto& [id, name] : controller.GetExports().GetControllerDefaultAssignments())
    {
        page.parameters.emplace_back(id, name);
        BRENVIK_LOG("parameters", kLogInfo, "[NKS] Performance: ", name);
    }

    // The controller's sections are the host's groups, their groups the
    // host's sections.
    for (const ParamSection& section : controller.GetUnits().GetParamSections())
    {
        // This reference and hostSection below are used only until their vectors grow again in the
        // next round of their loops.
        NksMetadata::Group& group = metadata.groups.emplace_back();
        group.name = section.mName;
        for (const ParamGroup& entries : section.mGroups)
        {
            NksMetadata::Section& hostSection = group.sections.emplace_back();
            hostSection.name = entries.mName;
            for (const auto& [id, shortName] : entries.mEntries)
            {
                std::string name = RemoveOnOffSuffix(shortName);
                // Logged before the entry is added, since name is moved from there.
                BRENVIK_LOG("parameters", kLogInfo, "[NKS] Group: ", group.name,
                            " Section:", hostSection.name, " Parameter:", name);
                hostSection.parameters.emplace_back(static_cast<uint32_t>(id), std::move(name));
            }
        }
    }

    const int32_t count = controller.getParameterCount();
    // The loop index serves as parameter id for the lookup and as key in details, so no key occurs
    // twice.
    for (int32_t i = 0; i < count; ++i)
    {
        const ParamDescriptor& descriptor = controller.GetParamDescriptorById(static_cast<uint32_t>(i));
        // The flags are compared as a whole, so a descriptor with further bits set besides the
        // helper one is not skipped by this test.
        if (descriptor.mVstFlags == kVstMidiCCHelper ||
            !descriptor.HasStorageFlag(kSavedInState | kSavedInPreset))
            continue;
        if (std::optional<NksMetadata::Attributes> attributes = DescribeNksParameter(descriptor))
            metadata.details.emplace(static_cast<uint32_t>(i), std::move(*attributes));
    }
    return metadata;
}

// Message-pack containers announce their size before their contents, so each count packed here
// must match what is written after it. bytes keeps its old contents when the result is false.
bool EncodeNksMetadata(const NksMetadata& metadata, std::string& bytes)
{
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    // Stands for the keys "pages", "groups" and "details"; a further top-level key needs a higher
    // number here.
    packer.pack_map(3);

    PackString(packer, "pages");
    packer.pack_array(static_cast<uint32_t>(metadata.pages.size()));
    for (const NksMetadata::Page& page : metadata.pages)
    {
        PackNamed(packer, page, "parameters");
        PackEntries(packer, page.parameters);
    }

    PackString(packer, "groups");
    packer.pack_array(static_cast<uint32_t>(metadata.groups.size()));
    for (const NksMetadata::Group& group : metadata.groups)
    {
        PackNamed(packer, group, "sections");
        packer.pack_array(static_cast<uint32_t>(group.sections.size()));
        for (const NksMetadata::Section& section : group.sections)
        {
            PackNamed(packer, section, "parameters");
            PackEntries(packer, section.parameters);
        }
    }

    // Ids in ascending order, so that the same model gives the same bytes.
    std::vector<uint32_t> ids;
    ids.reserve(metadata.details.size());
    for (const auto& [id, attributes] : metadata.details)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    PackString(packer, "details");
    packer.pack_map(static_cast<uint32_t>(ids.size()));
    for (const uint32_t id : ids)
    {
        const NksMetadata::Attributes& attributes = metadata.details.at(id);
        packer.pack_uint32(id);
        packer.pack_map(2);
        PackString(packer, "header");
        // The header goes out as raw binary, not as an array of integers, so its eight bytes keep
        // their layout.
        packer.pack_bin(static_cast<uint32_t>(attributes.header.size()));
        packer.pack_bin_body(reinterpret_cast<const char*>(attributes.header.data()),
                             static_cast<uint32_t>(attributes.header.size()));
        PackString(packer, "texts");
        packer.pack_array(static_cast<uint32_t>(attributes.texts.size()));
        for (const std::string& text : attributes.texts)
            PackString(packer, text);
    }

    // The host stream takes an int32 byte count.
    if (buffer.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    bytes.assign(buffer.data(), buffer.size());
    return true;
}

} // namespace Brenvik::WrapperLib
