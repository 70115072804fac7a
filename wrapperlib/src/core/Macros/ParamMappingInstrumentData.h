#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::WrapperLib
{

inline constexpr size_t kMappingInstrumentCount = 105;
// An envelope holds at most 32 points, so 31 steps.
inline constexpr size_t kMaxEnvelopeSteps = 31;

// When name changes, linkedParam takes linkedValue (and linkedParam2
// linkedValue2); an if-value of -1 means unconditional.
struct MappingLink
{
    std::string name;
    std::string linkedParam;
    float linkedValue = 1.0f;
    float linkedIfValue = -1.0f;
    std::string linkedParam2;
    float linkedValue2 = 1.0f;
    float linkedIfValue2 = -1.0f;
};

// The text value of displayParamName, when not empty, names name.
struct ParamNameDef
{
    std::string name;
    std::string displayParamName;
};

// An empty condParam applies always; otherwise only while its discrete index
// equals condDiscreteValue.
struct DisplayNameDef
{
    std::string param;
    std::string displayName;
    std::string condParam;
    int32_t condDiscreteValue = 0;
};

// Kept as texts: they are formulas evaluated when a slot's mappings load.
struct MacroEnvelopeDef
{
    std::string min;
    std::string max;
    std::string envYMin;
    std::string envXMid;
    std::string envYMid;
    std::string envYMax;
    std::vector<std::string> steps;
};

// One way to resolve a destination into a target parameter. Every test value
// of -1.0 means "not given".
struct MappingCondition
{
    std::string ifParam;
    float value = -1.0f;
    float greaterThan = -1.0f;
    float lessThan = -1.0f;
    float discreteValue = -1.0f;
    float notDiscreteValue = -1.0f;
    bool sampleActive = false;
    std::string param;
    std::string displayName;
    std::string andIf;
    float andDiscreteValue = -1.0f;
    float andNotDiscreteValue = -1.0f;
    float andValue = -1.0f;
    float andNotValue = -1.0f;
    float andGreaterThan = -1.0f;
    float andLessThan = -1.0f;
    std::string and2If;
    float and2Value = -1.0f;
    float and2NotValue = -1.0f;
    float and2DiscreteValue = -1.0f;
    float and2NotDiscreteValue = -1.0f;
    std::string elseParam;
    std::string elseDisplayName;
    MacroEnvelopeDef envelope;
};

// Puts param in place of the destination's name when the current item of a
// controller parameter is name.
struct DestLayout
{
    std::string name;
    std::string param;
};

struct MappingDestination
{
    std::string name;
    std::string displayName;
    std::string displayParamName;
    bool selectable = true;
    MacroEnvelopeDef envelope;
    std::vector<MappingCondition> conditions;
    std::vector<DestLayout> layouts;

    bool IsDiscrete() const { return !envelope.steps.empty(); }
    bool IsContinuous() const { return envelope.steps.empty() && !name.empty(); }
};

using MappingPage = std::vector<MappingDestination>;

struct MacroDef
{
    std::vector<MappingDestination> dests;
    std::string name;
    std::string displayParamName;
};

class ParamMappingInstrumentData;
using InstrumentMacroDefs = std::array<std::vector<MacroDef>, kMappingInstrumentCount>;
using InstrumentDataArray = std::array<ParamMappingInstrumentData, kMappingInstrumentCount>;

// The presentation data of one instrument's mapping (links, display names,
// bipolar parameters) and the loaders of the mapping files' inner elements.
// The loaders run on the thread that loads the mapping configuration; their
// errors are CExceptions (or the conversions' standard exceptions) for the
// configuration loader to report.
class ParamMappingInstrumentData
{
public:
    std::vector<MappingLink> links;
    std::vector<ParamNameDef> paramNames;
    std::vector<DisplayNameDef> displays;
    std::vector<std::string> bipolarParams;

    // Reads a mapping element into page (replaced) and rebuilds data's four
    // lists; true when the page holds a destination.
    static bool LoadDefaultParams(const XmlNode* element, MappingPage& page,
                                  ParamMappingInstrumentData& data);
    // index and index2 replace "IDX" and "IDX2" unless -1. False, with
    // condition untouched, for a condition without "if" or "param".
    static bool ParseCondition(const XmlNode* element, MappingCondition& condition, int32_t index,
                               int32_t index2);
    // Returns the step count; more than 31 steps throw.
    static uint64_t ReadEnvelope(const XmlNode* element, MacroEnvelopeDef& envelope);
    // Replaces macroDefs[instrumentId] with the "macro" children of element
    // (none when null); an id past the table throws std::out_of_range.
    static void LoadMacros(const XmlNode* element, InstrumentMacroDefs& macroDefs,
                           InstrumentDataArray& dataArray, int32_t instrumentId);
    // Reads the "instrument" children of a "param" element into 105 pages.
    static bool LoadInstrumentPages(const XmlNode* paramElement, std::vector<MappingPage>& pages,
                                    InstrumentMacroDefs& macroDefs, InstrumentDataArray& dataArray);
};

} // namespace Brenvik::WrapperLib
