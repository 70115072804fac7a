#pragma once

#include "engine/processor/MorvProcessor.h"
#include "engine/processor/MtsClient.h"

namespace Brenvik::Processor
{

// Note handling's view of the processor's tuning client.
class MtsNoteTuning final : public INoteTuning
{
public:
    bool FiltersNote(uint8_t note, uint8_t channel) override { return client.ShouldFilter(note, channel); }
    float RetuningOffset(uint8_t note, uint8_t channel) override
    {
        return static_cast<float>(client.Retuning(note, channel));
    }

    MtsClient client;
};

} // namespace Brenvik::Processor
