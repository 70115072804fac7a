/*
 * Default bodies for start-up, parameter listing and the output lists of a processor.
 */
#include "processorsdk/IProcessor.h"

namespace Brenvik::Processor
{

// Needs info to be set already: the count goes into it and into the three legacy records,
// whichever one a host reads.
bool IProcessor_V6::Init(IProcessorHandler* newHandler)
{
    const auto count = static_cast<int32_t>(GetParameterCount());
    info->mParameterNumber = count;
    legacyInfoV5.mParameterNumber = count;
    legacyInfoV4.mParameterNumber = count;
    legacyInfoV3.mParameterNumber = count;
    handler = newHandler;
    return QueryFlag19();
}

// Ids equal indexes here; on failure id stays unwritten.
bool IProcessor_V6::GetParameterInfo(uint32_t index, uint32_t* id, ParamDescription* description)
{
    if (!GetParameterDescription(index, description))
        return false;
    *id = index;
    return true;
}

bool IProcessor_V6::GetOutputParameterChanges(ParamChange** list, int32_t* count)
{
    *list = nullptr;
    *count = 0;
    // An empty list still counts as success.
    return true;
}

bool IProcessor_V6::GetOutputPackets(OutputPacket** list, int32_t* count)
{
    *list = nullptr;
    *count = 0;
    return true;
}

bool IProcessor_V6::GetOutputEvents(MidiEvent** list, int32_t* count)
{
    *list = nullptr;
    *count = 0;
    return true;
}

} // namespace Brenvik::Processor
