/*
 * Fills a new factory's text fields from the class constants and builds each processor through
 * DsplibProcessor's Create; the factory keeps no pointer to what it hands out, so the caller owns
 * the processor from then on.
 */
#include "engine/processor/MorvProcessorFactory.h"

#include <cstring>

#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/MorvProcessor.h"

namespace Brenvik::Processor
{

namespace
{

void CopyText(char* field, const char* text)
{
    std::strncpy(field, text, IProcessorFactory::kTextSize - 1);
}

} // namespace

MorvProcessorFactory::MorvProcessorFactory()
{
    CopyText(version, kVersionText);
    CopyText(vendor, kVendorText);
    CopyText(name, kNameText);
}

int32_t MorvProcessorFactory::GetProcessorVersion()
{
    return IProcessor_V6::kInterfaceVersion;
}

IProcessor* MorvProcessorFactory::CreateProcessor()
{
    return DsplibProcessor<MorvProcessor, true>::Create();
}

} // namespace Brenvik::Processor
