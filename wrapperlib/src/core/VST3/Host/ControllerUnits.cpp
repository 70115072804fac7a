/*
 * Sorts the saved parameters of the host's list into named sections and groups, then turns that
 * order into numbered units and writes the unit ids into the parameters. BuildUnitsAndProgramLists
 * adds the root, then sixteen channel units with program lists when a program-change parameter
 * exists, then the units for the result of GetParamSections. The section pass has to come last, as
 * it overwrites the unit id a program-change parameter got from its channel. Finished objects go
 * straight to the tables in mLinks, which also do the clearing.
 */
#include <algorithm>
#include <optional>
#include <stdexcept>

#include <public.sdk/source/vst/vsteditcontroller.h>
#include <public.sdk/source/vst/vstparameters.h>

#include "basictools/stlutils/utils.h"
#include "wrapperlib/src/core/VST3/Host/ControllerUnits.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kChannelCount = 16;
constexpr int32_t kProgramCount = 128;
// Ids 1 to 16 belong to the channels, after the root's 0, so sections count from 17 even when no
// channel units are built.
constexpr Steinberg::Vst::UnitID kFirstSectionUnit = 17;

// Texts go to the host as ASCII, one code unit per byte, cut to 127.
void ToString128(const std::string& text, Steinberg::Vst::String128 out)
{
    // String128 holds 128 code units; stopping at 127 keeps one for the closing zero.
    const size_t length = std::min<size_t>(text.size(), 127);
    // Going through unsigned char keeps a byte above 127 positive: 0xE9 becomes 0x00E9, where a
    // signed char would widen to 0xFFE9.
    for (size_t k = 0; k < length; ++k)
        out[k] = static_cast<Steinberg::Vst::TChar>(static_cast<unsigned char>(text[k]));
    out[length] = 0;
}

Steinberg::Vst::Unit* MakeUnit(Steinberg::Vst::UnitID id, Steinberg::Vst::UnitID parent,
                               const std::string& name, Steinberg::Vst::ProgramListID programList)
{
    Steinberg::Vst::UnitInfo info{};
    info.id = id;
    info.parentUnitId = parent;
    ToString128(name, info.name);
    info.programListId = programList;
    return new Steinberg::Vst::Unit(info);
}

// 'Osc 1' gives 'Osc ', 'Env2' gives 'Env'; a name of digits only, or with
// none at its end, has no base.
std::string SectionBase(const std::string& section)
{
    size_t end = section.size();
    while (end > 0 && section[end - 1] >= '0' && section[end - 1] <= '9')
        --end;
    // 'Env2' stops at 3 and has a base; '12' runs down to 0 and 'Amp' stays at its full length,
    // and both give the empty string the caller tests for.
    if (end == section.size() || end == 0)
        return {};
    return section.substr(0, end);
}

} // namespace

void ControllerUnits::RemovePrefixAndTrim(std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return;
    std::string rest = TrimCharacters(std::string_view(text).substr(prefix.size()), kWhiteSpaceCharacters);
    if (rest.empty())
        return;
    if (rest.front() >= '0' && rest.front() <= '9')
        return;
    text = std::move(rest);
}

std::vector<ParamSection> ControllerUnits::GetParamSections()
{
    std::vector<ParamSection> sections;
    const int32_t count = mHostParameters.getParameterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const ParamDescriptor& descriptor = mLinks.tables.GetParamDescriptorById(static_cast<uint32_t>(i));
        // One of the two saved flags is enough to stay in; a parameter with neither is left out.
        if (descriptor.mVstFlags == kVstMidiCCHelper ||
            (descriptor.mStorageFlags.to_ullong() & (kSavedInState | kSavedInPreset)) == 0)
            continue;

        const std::string section =
            descriptor.mParentGroupName.empty() ? "Master" : descriptor.mParentGroupName;
        std::string group = descriptor.mGroupName.empty() ? "Main" : descriptor.mGroupName;
        std::string shortName = descriptor.mDisplayName;
        const std::string base = SectionBase(section);

        // Longest prefix first, and each call works on what the one before left: in section 'Osc
        // 1' and group 'Amp', 'Osc 1 Amp Level' becomes 'Level' at once.
        RemovePrefixAndTrim(shortName, section + " " + group);
        if (!base.empty())
            RemovePrefixAndTrim(shortName, base + " " + group);
        RemovePrefixAndTrim(shortName, group);
        RemovePrefixAndTrim(shortName, section);
        if (!base.empty())
            RemovePrefixAndTrim(shortName, base);
        // The group is shortened after the names, since they may hold its full form: 'Osc 1 Pitch
        // Fine' needs the group 'Osc 1 Pitch' to become 'Fine', and then the group itself becomes
        // 'Pitch'.
        RemovePrefixAndTrim(group, section);

        auto sectionIt = std::find_if(sections.begin(), sections.end(),
                                      [&](const ParamSection& entry) { return entry.mName == section; });
        // Sections keep the order in which they are met, except that 'Master' goes to the front;
        // unit ids are later dealt out in this order.
        if (sectionIt == sections.end())
            sectionIt = sections.insert(section == "Master" ? sections.begin() : sections.end(),
                                        ParamSection{section, {}});
        std::vector<ParamGroup>& groups = sectionIt->mGroups;
        auto groupIt = std::find_if(groups.begin(), groups.end(),
                                    [&](const ParamGroup& entry) { return entry.mName == group; });
        if (groupIt == groups.end())
            groupIt = groups.insert(group == "Main" ? groups.begin() : groups.end(), ParamGroup{group, {}});
        groupIt->mEntries.emplace_back(i, std::move(shortName));
    }
    return sections;
}

void ControllerUnits::BuildUnitsAndProgramLists()
{
    mLinks.tables.AddUnit(MakeUnit(Steinberg::Vst::kRootUnitId, Steinberg::Vst::kNoParentUnitId, "Root",
                                   Steinberg::Vst::kNoProgramListId));

    const std::optional<uint32_t> programChange = mLinks.tables.GetFirstProgramChangeId();
    if (programChange)
    {
        const auto first = static_cast<int64_t>(*programChange);
        for (int32_t channel = 0; channel < kChannelCount; ++channel)
        {
            const std::string number = std::to_string(channel + 1);
            mLinks.tables.AddUnit(
                MakeUnit(channel + 1, Steinberg::Vst::kRootUnitId, "Program Ch" + number, channel));
            // Program-change parameters are expected side by side from first on. A channel whose
            // position lies past the end of the list still gets its unit and program list.
            const int64_t position = first + channel;
            if (position >= 0 && position < mHostParameters.getParameterCount())
                mHostParameters.getParameterByIndex(static_cast<int32_t>(position))->setUnitID(channel + 1);

            Steinberg::Vst::String128 listName;
            ToString128("ProgramList Ch" + number, listName);
            // The list's id is the zero-based channel its unit carries as programListId, and its
            // unit id is channel + 1, so the two point at one another.
            auto* list = new Steinberg::Vst::ProgramList(listName, channel, channel + 1);
            for (int32_t program = 0; program < kProgramCount; ++program)
            {
                Steinberg::Vst::String128 programName;
                ToString128("ProgramChange " + std::to_string(program + 1), programName);
                list->addProgram(programName);
            }
            mLinks.tables.AddProgramList(list);
        }
    }

    // Checked access: a section naming a position the container lacks is a
    // broken description and ends initialize.
    auto parameterAt = [this](int32_t position) -> Steinberg::Vst::Parameter&
    {
        if (position < 0 || position >= mHostParameters.getParameterCount())
            throw std::out_of_range("vector");
        return *mHostParameters.getParameterByIndex(position);
    };

    Steinberg::Vst::UnitID next = kFirstSectionUnit;
    for (const ParamSection& section : GetParamSections())
    {
        const Steinberg::Vst::UnitID sectionUnit = next++;
        mLinks.tables.AddUnit(MakeUnit(sectionUnit, Steinberg::Vst::kRootUnitId, section.mName,
                                       Steinberg::Vst::kNoProgramListId));
        // A lone group adds no level: its parameters sit on the section's unit. With one group in
        // 'Master' and two in 'Osc 1', 'Master' is 17, 'Osc 1' is 18 and its groups are 19 and 20.
        const bool ownUnits = section.mGroups.size() >= 2;
        for (const ParamGroup& group : section.mGroups)
        {
            Steinberg::Vst::UnitID unit = sectionUnit;
            if (ownUnits)
            {
                unit = next++;
                mLinks.tables.AddUnit(
                    MakeUnit(unit, sectionUnit, group.mName, Steinberg::Vst::kNoProgramListId));
            }
            for (const auto& [id, shortName] : group.mEntries)
                parameterAt(id).setUnitID(unit);
        }
    }
}

void ControllerUnits::ClearUnitsAndProgramLists()
{
    mLinks.tables.ClearTables();
}

} // namespace Brenvik::WrapperLib
