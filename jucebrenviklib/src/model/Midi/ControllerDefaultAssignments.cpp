#include "jucebrenviklib/src/model/Midi/ControllerDefaultAssignments.h"

#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::JuceBrenvikLib
{

std::vector<std::pair<uint32_t, std::string>>
GetControllerDefaultAssignments(const MidiConfigManager& manager, const ParamDescriptorLookup& descriptorOf)
{
    // A copy: the descriptor lookup may reach code that edits the lists.
    const MidiAssignmentConfig config = manager.GetMidiConfig({kSmallKeyboardControllerName, true});
    std::vector<std::pair<uint32_t, std::string>> knobs;
    for (const int32_t cc : kSmallKeyboardControllerKnobs)
    {
        const MidiCCAssignment* assignment = config.FindCCAssignment(cc, 0);
        // An entry kept only for its flags drives no parameter; internal ids
        // have the top bit set, so only -1 means none.
        if (assignment == nullptr || assignment->paramId == -1)
            continue;
        const auto id = static_cast<uint32_t>(assignment->paramId);
        const WrapperLib::ParamDescriptor& descriptor = descriptorOf(id);
        knobs.emplace_back(id, descriptor.mShortDisplayName.empty() ? descriptor.mDisplayName
                                                                    : descriptor.mShortDisplayName);
    }
    return knobs;
}

} // namespace Brenvik::JuceBrenvikLib
