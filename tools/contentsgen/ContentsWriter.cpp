#include "tools/contentsgen/ContentsWriter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLTypes.h"
#include "engine/processor/DispersionConditions.h"
#include "engine/processor/WriteThroughs.h"
#include "tools/contentsgen/ParameterPresentation.h"

namespace Brenvik::ContentsGen
{
namespace
{

// The last part of a name, after the module prefixes.
std::string_view LeafName(std::string_view name)
{
    const size_t underscore = name.rfind('_');
    return underscore == std::string_view::npos ? name : name.substr(underscore + 1);
}

// Module inputs that the processor drives per voice, and what modules write
// back: by the last part of their names.
const std::set<std::string_view> kVoiceStateLeaves = {
    "KeyCV",
    "KeyCV1",
    "KeyCV2",
    "VoiceIndex",
    "GateIn",
    "OutState",
    "OutStatePhase",
    "FeedbackNextPoint",
    "FeedbackPositionInSegment",
    "KbTrackingFreq",
    "CurrentPhaseFeedback",
    "CurrentValueLFeedback",
    "OutputValue",
    "GateOut",
    "GateClockOut",
    "GateStartOut",
    "RealignFeedback",
    "CurrentStepIsOn",
    "ClippingLED",
    "OutGainReduction",
    "State",
};

// The same for numbered families, by the part before the number.
const std::set<std::string_view> kVoiceStateFamilies = {"CurrentStep", "PitchDev", "PitchGen"};

// Engine state the editor draws as it plays, read back while the editor is
// open: where each envelope is, its stage and the position inside it.
const std::set<std::string_view> kEditorFeedbackNames = {"Env1_OutState", "Env1_OutStatePhase",
                                                         "Env2_OutState", "Env2_OutStatePhase",
                                                         "VU_LevelLeft",  "VU_LevelRight"};

std::string_view WithoutNumber(std::string_view leaf)
{
    size_t end = leaf.size();
    while (end > 0 && leaf[end - 1] >= '0' && leaf[end - 1] <= '9')
        --end;
    return end < leaf.size() ? leaf.substr(0, end) : std::string_view();
}

// The product processor's outputs and commands.
const std::set<std::string_view> kProcessorStateNames = {
    "Panic",
    "PresetLoading",
    "MTS_HasMaster",
    "VU_LevelLeft",
    "VU_LevelRight",
    "OutOscSpread",
    "OutFilterSpread",
    "OutLFOSpread",
    "ToolTipUpdate",
    "ToolTipText",
    "Spread_Global_Amount_WithModulation",
};

// Module values the processor derives from its dispersion condition and
// envelope seeds: the envelope pair's amount reaches both envelopes, and the
// envelope cloner's six seeds follow the two envelope seeds.
const std::set<std::string_view> kDerivedDispersionNames = {
    "Env1_DispersionAmount", "Env2_DispersionAmount", "DispersionSeed1", "DispersionSeed2",
    "DispersionSeed3",       "DispersionSeed4",       "DispersionSeed5", "DispersionSeed6",
};

bool IsDerivedDispersion(const EngineParameter& parameter)
{
    for (const Processor::DispersionAmount& amount : Processor::kDispersionAmounts)
    {
        if (amount.treeId == parameter.id)
            return true;
    }
    return kDerivedDispersionNames.count(parameter.name) != 0;
}

// MPE is switched per plug-in instance, not automated.
const std::set<std::string_view> kSettingNames = {"MPE_Enabled", "MPE_SlideMode"};

// The parameters the engine writes whenever their master is written.
const std::set<std::string>& WrittenThroughNames()
{
    static const std::set<std::string> names = []
    {
        std::set<std::string> targets;
        Processor::ForEachWriteThrough(
            [&](const std::string& master, const std::string& target, const Processor::ControlWriteThrough*)
            {
                if (master != Processor::kPerformanceMaster)
                    targets.insert(target);
            });
        return targets;
    }();
    return names;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

struct TagName
{
    int32_t type;
    const char* name;
    int arguments;
};

// The mapping tags of the contents files, by mapping type code, with the
// number of curve arguments each type reads.
constexpr TagName kTagNames[] = {
    {1, "linear", 0},
    {2, "X", 1},
    {3, "InvX", 1},
    {4, "Exp", 1},
    {5, "BipolarExp", 1},
    {6, "BipolarX", 1},
    {7, "BipolarVariableCenterInvPow", 2},
    {8, "PotA", 0},
    {9, "EnveloppeTime", 0},
    {10, "MixerTime", 0},
    {11, "VuMeter", 0},
    {12, "Harmonic", 1},
    {13, "reverse", 0},
    {14, "PiecewiseLinear", 1},
    {15, "Inverse", 2},
    {16, "StToFreq", 2},
};

std::string MappingTag(int32_t type, float shape1, float shape2, const std::string& name)
{
    for (const TagName& tag : kTagNames)
    {
        if (tag.type != type)
            continue;
        if (tag.arguments == 0)
            return tag.name;
        if (tag.arguments == 1)
            return std::string(tag.name) + "(" + FormatNumber(shape1) + ")";
        return std::string(tag.name) + "(" + FormatNumber(shape1) + "," + FormatNumber(shape2) + ")";
    }
    throw std::runtime_error("no mapping tag for type " + std::to_string(type) + " of " + name);
}

std::string DisplayName(std::string_view name)
{
    std::string display;
    for (const char c : name)
    {
        const char shown = c == '_' ? ' ' : c;
        if (shown == ' ' && (display.empty() || display.back() == ' '))
            continue;
        display += shown;
    }
    while (!display.empty() && display.back() == ' ')
        display.pop_back();
    return display;
}

class ParamFileWriter
{
public:
    ParamFileWriter()
    {
        mRoot = CreateXmlDocument(&mDocument);
        mRoot->append_node(mDocument.allocate_node(
            rapidxml::node_comment, nullptr,
            " Generated from the engine by morv-contentsgen: regenerate, do not edit. "));
    }

    XmlNode* Element(XmlNode* parent, const char* name)
    {
        XmlNode* node = mDocument.allocate_node(rapidxml::node_element, name);
        parent->append_node(node);
        return node;
    }

    void Attribute(XmlNode* node, const char* name, const std::string& value)
    {
        node->append_attribute(mDocument.allocate_attribute(
            name, mDocument.allocate_string(value.c_str(), value.size() + 1), 0, value.size()));
    }

    void AddParam(const EngineParameter& parameter, Role role)
    {
        XmlNode* param = Element(mRoot, "param");
        Attribute(param, "name", parameter.name);
        std::optional<Presentation> presentation;
        if (IsHostVisible(role))
            presentation = PresentParameter(parameter);
        const std::string display = presentation ? presentation->title : DisplayName(parameter.name);
        if (display != parameter.name)
            Attribute(param, "display_name", display);
        if (presentation && !presentation->shortTitle.empty() && presentation->shortTitle != display)
            Attribute(param, "short_display_name", presentation->shortTitle);
        if (presentation && !presentation->unit.empty())
            Attribute(param, "unit", presentation->unit);
        // A double click or a host's reset brings a sound's value back to
        // the start-up sound's.
        if (role == Role::kHostVisible)
            Attribute(param, "resetable", "1");
        if (role == Role::kEngineState)
        {
            // Not part of a sound, and the engine's own value must not be
            // overwritten when the plug-in binds its parameters.
            Attribute(param, "notsetmodified", "1");
            Attribute(param, "ignoreonload", "1");
            if (kEditorFeedbackNames.count(parameter.name) != 0)
                Attribute(param, "enginelistener", "1");
        }
        else if (role == Role::kEngineDerived || role == Role::kWrittenThrough || role == Role::kPerformance)
        {
            // A saved value would overwrite what a running engine derived, or
            // bring back a pedal held when the sound was saved.
            Attribute(param, "savedinstate", "0");
            Attribute(param, "savedinpreset", "0");
            Attribute(param, "ignoreonload", "1");
        }

        const std::vector<std::string> noItems;
        const std::vector<std::string>& items = presentation ? presentation->items : noItems;
        switch (parameter.kind)
        {
        case EngineParameter::Kind::kText:
            Attribute(param, "datasize", std::to_string(parameter.textSize));
            return;
        case EngineParameter::Kind::kStepped:
            AddItems(param, parameter, items);
            return;
        case EngineParameter::Kind::kMapped:
            if (!items.empty())
                throw std::runtime_error(parameter.name + " maps a range: it has no items");
            if (presentation && presentation->display)
                AddDisplayMapping(param, *presentation->display, parameter.name);
            else
                AddMapping(param, parameter);
            break;
        case EngineParameter::Kind::kPlain:
            if (!items.empty())
            {
                // An off and on switch over the engine's plain 0 to 1.
                if (items.size() != 2)
                    throw std::runtime_error(parameter.name + " is a plain value: a switch has two items");
                AddNamedItems(param, items, parameter.defaultNormalized >= 0.5f ? 1 : 0);
                return;
            }
            if (presentation && presentation->display)
                AddDisplayMapping(param, *presentation->display, parameter.name);
            break;
        }
        Attribute(param, "defaultvalnorm", FormatNumber(parameter.defaultNormalized));
    }

    std::string Text() const { return PrintXmlToString(&mDocument); }

private:
    void AddNamedItems(XmlNode* param, const std::vector<std::string>& names, long defaultItem)
    {
        Attribute(param, "default_item", std::to_string(defaultItem));
        for (const std::string& name : names)
            Attribute(Element(param, "item"), "text", name);
    }

    void AddItems(XmlNode* param, const EngineParameter& parameter, const std::vector<std::string>& names)
    {
        const uint32_t count = parameter.stepCount;
        if (count == 0)
            throw std::runtime_error(parameter.name + " has no steps");
        const long index =
            count == 1 ? 0 : std::lround(parameter.defaultNormalized * static_cast<float>(count - 1));
        if (!names.empty())
        {
            if (names.size() != count)
                throw std::runtime_error(parameter.name + " has " + std::to_string(count) + " steps, not " +
                                         std::to_string(names.size()) + " item names");
            AddNamedItems(param, names, index);
            return;
        }
        Attribute(param, "default_item", std::to_string(index));
        // One generated list per distinct range, shared by the loader.
        XmlNode* item = Element(param, "item");
        Attribute(item, "from", FormatNumber(parameter.first));
        Attribute(item, "nb", std::to_string(count));
        if (parameter.step != 1.0f)
            Attribute(item, "step", FormatNumber(parameter.step));
    }

    void AddDisplayMapping(XmlNode* param, const DisplayMapping& display, const std::string& name)
    {
        Attribute(param, "mapping", MappingTag(display.type, display.shape1, display.shape2, name));
        const MappingTools::PotardMapping mapping =
            MappingTools::CreatePotardMapping(static_cast<MappingTools::MappingType>(display.type), -1,
                                              display.min, display.max, display.shape1, display.shape2);
        if (!mapping.IsAbsolute())
        {
            Attribute(param, "mapping-min", FormatNumber(display.min));
            Attribute(param, "mapping-max", FormatNumber(display.max));
        }
    }

    void AddMapping(XmlNode* param, const EngineParameter& parameter)
    {
        Attribute(param, "mapping",
                  MappingTag(parameter.mappingType, parameter.shape1, parameter.shape2, parameter.name));
        const MappingTools::PotardMapping mapping = MappingTools::CreatePotardMapping(
            static_cast<MappingTools::MappingType>(parameter.mappingType), -1, parameter.min, parameter.max,
            parameter.shape1, parameter.shape2);
        if (!mapping.IsAbsolute())
        {
            Attribute(param, "mapping-min", FormatNumber(parameter.min));
            Attribute(param, "mapping-max", FormatNumber(parameter.max));
        }
        if (parameter.flipped)
            Attribute(param, "mapping-flipped", "1");
    }

    XmlDocument mDocument;
    XmlNode* mRoot = nullptr;
};

} // namespace

Role ClassifyParameter(const EngineParameter& parameter)
{
    const std::string_view name = parameter.name;
    if (name == "GUI Visible" || name == "MPE_GlobalBrightness" || StartsWith(name, "MPE_PitchBend_") ||
        StartsWith(name, "MPE_Aftertouch_") || StartsWith(name, "MPE_Brightness_"))
        return Role::kAddedByLoader;
    if (kSettingNames.count(name) != 0)
        return Role::kSetting;
    // Per-voice dispersion values carry a triple underscore: the processor
    // spreads them over the voices at construction.
    if (kProcessorStateNames.count(name) != 0 || StartsWith(name, "VoicePlaying") ||
        name.find("___") != std::string_view::npos || kVoiceStateLeaves.count(LeafName(name)) != 0 ||
        kVoiceStateFamilies.count(WithoutNumber(LeafName(name))) != 0)
        return Role::kEngineState;
    if (IsDerivedDispersion(parameter))
        return Role::kEngineDerived;
    if (WrittenThroughNames().count(parameter.name) != 0)
        return Role::kWrittenThrough;
    if (name == Processor::kPerformanceMaster)
        return Role::kPerformance;
    return Role::kHostVisible;
}

bool IsHostVisible(Role role)
{
    return role == Role::kHostVisible || role == Role::kEngineDerived || role == Role::kWrittenThrough ||
           role == Role::kPerformance;
}

std::string WriteEngineParameterNames(const std::vector<EngineParameter>& parameters)
{
    std::string text;
    for (const EngineParameter& parameter : parameters)
        text += parameter.name + "\n";
    return text;
}

ParameterFiles WriteParameterFiles(const std::vector<EngineParameter>& parameters)
{
    ParamFileWriter vst;
    ParamFileWriter internal;
    for (const EngineParameter& parameter : parameters)
    {
        const Role role = ClassifyParameter(parameter);
        if (IsHostVisible(role))
            vst.AddParam(parameter, role);
        else if (role != Role::kAddedByLoader)
            internal.AddParam(parameter, role);
    }
    return {vst.Text(), internal.Text()};
}

std::string FormatNumber(float value)
{
    std::array<char, 64> text{};
    // The shortest text that reads back as the same float.
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf(text.data(), text.size(), "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text.data(), nullptr) == value)
            break;
    }
    std::string result = text.data();
    if (result.find('e') == std::string::npos)
        return result;
    // The expression reader takes no exponents: fixed notation instead.
    std::snprintf(text.data(), text.size(), "%.12f", static_cast<double>(value));
    result = text.data();
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.')
        result.pop_back();
    return result;
}

} // namespace Brenvik::ContentsGen
