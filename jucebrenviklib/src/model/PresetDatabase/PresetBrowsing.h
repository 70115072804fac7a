#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

// Stepping through the browser's result list with buttons and encoders, and
// the preset files the browser may load.
namespace Brenvik::JuceBrenvikLib
{

// One encoder or button step: whole steps and a fraction of a step.
struct BrowseDelta
{
    int32_t steps = 0;
    float delta = 0.0f;
};

// An encoder's fractions add up in accumulator; past 0.55 either way they
// turn into a whole step. The whole steps of the move.
int32_t AccumulateBrowseSteps(float& accumulator, const BrowseDelta& step);

// The row steps away from start, wrapping round either end however far the
// step goes, and passing over rows of no instrument; -1 without rows.
int32_t StepThroughRows(const std::vector<PresetListEntry>& rows, int32_t start, int32_t steps);

// The file a load request may open: path itself when it exists, else path
// below the user folder, else below a preset root; canonical, and only below
// one of the preset roots (the presets root, the factory bank's) or the user
// folder. Empty for anything else.
std::string ResolvePresetLoadPath(const std::string& path, const std::vector<std::string>& presetRoots,
                                  const std::string& userFolder);

} // namespace Brenvik::JuceBrenvikLib
