#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
}

// The tutorials as read from their files: plain values, copied with their
// owners, in document order. The player and its widgets fill the run-time
// fields of zones and tooltips.
namespace Brenvik::JuceBrenvikLib::TutorialModel
{

// The text styles of a step's blocks; the numbers index the style records of
// the text display and of the list.
enum TextStyle : int32_t
{
    Title = 0,
    Header = 1,
    Body = 2,
    Header2 = 3,
    Body2 = 4,
    Header3 = 5,
    Body3 = 6,
    Tips = 7,
    Image = 8,
    MainTitle = 9,
    AboveHeader = 10,
};

// How a step is left.
enum Condition : int32_t
{
    Next = 0,
    NoCondition = 1,
};

struct ParamSet
{
    uint32_t paramId = 0;
    float value = 0.0f;
    // The value is a displayed one, converted through the parameter's mapping.
    bool mapped = false;
};

struct SignalCall
{
    std::string dest;
    std::string slot;
    std::string value;
};

struct TextBlock
{
    int32_t style = Body;
    // The picture's path for Image.
    std::string text;
};

struct Zone
{
    std::string id;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    // Worked out at run time at the current scale.
    juce::Rectangle<int> displayRect;
    juce::Rectangle<float> adjustedRect;
    int32_t offsetY = 0;
    // The component the zone is placed relative to; resolved at run time.
    std::string parent;
    juce::Component* parentComponent = nullptr;
};

struct TooltipInfo : Zone
{
    std::string text;
    // Placed next to its zone rather than at its own coordinates.
    bool attached = false;
};

struct Action
{
    std::string title;
    std::vector<TextBlock> texts;
    int32_t condition = NoCondition;
    // Names of the focused components, separated by ";".
    std::string components;
    std::vector<Zone> zones;
    std::unordered_map<std::string, std::vector<TooltipInfo>> tooltips;
};

struct Step
{
    // As written in the file, not resolved.
    std::string preset;
    std::vector<ParamSet> paramSets;
    std::vector<SignalCall> signalCalls;
    Action action;
};

struct Tutorial
{
    std::string name;
    std::string category;
    std::string path;
    std::vector<Step> steps;
};

// (tutorial name, full path) of each tutorial file.
using TutorialFile = std::pair<std::string, std::string>;

} // namespace Brenvik::JuceBrenvikLib::TutorialModel
