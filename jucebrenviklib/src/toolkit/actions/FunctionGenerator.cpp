#include "jucebrenviklib/src/toolkit/actions/FunctionGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/actions/UndoRecordingPause.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// By type code.
constexpr std::array<const char*, 8> kFunctionTypeNames{"square", "linear",    "exponential", "sine",
                                                        "cosine", "pure-sine", "pure-cosine", "random"};

juce::Random& GeneratorRandom()
{
    static juce::Random random = []
    {
        juce::Random seeded;
        seeded.setSeedRandomly();
        return seeded;
    }();
    return random;
}

const XmlAttribute* RequiredGeneratorAttribute(const XmlNode* node, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, nullptr);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return attribute;
}

// Leading digits as the C library reads them; no digits read as 0.
int32_t ReadLeadingInteger(const XmlAttribute* attribute)
{
    return static_cast<int32_t>(std::atoi(std::string(ValueOf(attribute)).c_str()));
}

float ReadLeadingFloat(const XmlAttribute* attribute)
{
    return static_cast<float>(std::atof(std::string(ValueOf(attribute)).c_str()));
}

} // namespace

int32_t FunctionGenerator::GetFunctionType(const std::string& name)
{
    for (size_t i = 0; i < kFunctionTypeNames.size(); ++i)
        if (name == kFunctionTypeNames[i])
            return static_cast<int32_t>(i);
    return -1;
}

void FunctionGenerator::SetRandomSeed(int64_t seed)
{
    GeneratorRandom().setSeed(seed);
}

FunctionGenerator::FunctionGenerator(const std::string& name, const Settings& settings,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, IPresetUndoHooks* undoHooks)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mSettings(settings),
      mCurrentType(settings.type), mUndoHooks(undoHooks)
{
    if (paramIds.size() > 2)
        BRENVIK_THROW("Too many parameters attached to this function, only 2 parameters can be used");
    UpdateCycle();
    mCurrentValue = mSettings.reverse ? mSettings.max : mSettings.min;
    mStepCount = static_cast<int32_t>(std::floor(static_cast<double>(mSettings.functionTime) /
                                                 static_cast<double>(mSettings.incrementTime)));
    startTimer(mSettings.incrementTime);
}

FunctionGenerator::~FunctionGenerator()
{
    stopTimer();
}

FunctionGenerator* FunctionGenerator::Create(const XmlNode* node, const std::string& name,
                                             IPresetManager* presetManager, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (parameters.id >= 0 &&
        std::find(ids.begin(), ids.end(), static_cast<uint32_t>(parameters.id)) == ids.end())
        ids.insert(ids.begin(), static_cast<uint32_t>(parameters.id));

    Settings settings;
    settings.incrementTime = ReadLeadingInteger(RequiredGeneratorAttribute(node, "increment-time"));
    settings.functionTime = ReadLeadingInteger(RequiredGeneratorAttribute(node, "function-time"));
    // At least two steps per cycle; a zero increment would divide by zero.
    if (!(settings.incrementTime < settings.functionTime / 2) || settings.incrementTime < 1)
        BRENVIK_THROW("Invalid increment time for this action");
    const std::string typeName(ValueOf(RequiredGeneratorAttribute(node, "function-type")));
    settings.type = GetFunctionType(typeName);
    if (settings.type < 0)
        BRENVIK_THROW("Invalid function type : " + typeName);
    settings.reverse = XMLUtils::GetAttributeBool("reverse", node, nullptr, false, shared.mNumericConstants);
    if (const XmlAttribute* maxTime = XMLUtils::GetAttribute("max-time", node, nullptr))
        settings.maxTime = ReadLeadingInteger(maxTime);
    if (const XmlAttribute* minValue = XMLUtils::GetAttribute("min-val", node, nullptr))
    {
        const float min = ReadLeadingFloat(minValue);
        const float max = ReadLeadingFloat(RequiredGeneratorAttribute(node, "max-val"));
        if (!(min <= max))
            BRENVIK_THROW("Invalid range : min is higher than max");
        settings.min = std::max(min, 0.0f);
        settings.max = std::min(max, 1.0f);
    }
    return new FunctionGenerator(name, settings, shared.mGenerator, ids, presetManager);
}

void FunctionGenerator::UpdateCycle()
{
    if (mControllers.size() < 2 || mControllers[1].controller == nullptr)
        return;
    // The second parameter spans one increment (a plain alternation) up to
    // the longest cycle.
    const double v = std::clamp(static_cast<double>(mControllers[1].controller->GetValue()), 0.0, 1.0);
    const double increment = mSettings.incrementTime;
    mSettings.functionTime = static_cast<int32_t>(increment + v * (mSettings.maxTime - increment));
    mStepCount = static_cast<int32_t>(std::floor(mSettings.functionTime / increment));
    mCurrentType = mStepCount < 2 ? kSquare : mSettings.type;
}

float FunctionGenerator::ValueAt(int32_t step) const
{
    const float min = mSettings.min;
    const float max = mSettings.max;
    const float e = static_cast<float>(step);
    const float f = static_cast<float>(std::max(mStepCount, 1));
    const float angle = e * 6.2831855f / f;
    switch (mCurrentType)
    {
    case kSquare:
        return mCurrentValue == min ? max : min;
    case kLinear:
        return mSettings.reverse ? max + (min - max) * e / f : min + (max - min) * e / f;
    case kExponential:
    {
        const float g = std::exp(-5.0f * e / f);
        const float value = mSettings.reverse ? min + g * (max - min) : min + (1.0f - g) * (max - min);
        return value < min ? min : (value > max ? max : value);
    }
    case kSine:
        return (min + max + (max - min) * std::sin(angle)) * 0.5f;
    case kCosine:
        return (min + max + (max - min) * std::cos(angle)) * 0.5f;
    case kPureSine:
        return (max - min) * std::sin(angle);
    case kPureCosine:
        return (max - min) * std::cos(angle);
    case kRandom:
        return min + (max - min) * GeneratorRandom().nextFloat();
    default:
        return mCurrentValue;
    }
}

float FunctionGenerator::RestValue() const
{
    switch (mCurrentType)
    {
    case kSquare:
        return mCurrentValue == mSettings.min ? mSettings.max : mSettings.min;
    case kSine:
        return mSettings.min + (mSettings.max - mSettings.min) * 0.5f;
    case kCosine:
        return mSettings.max;
    default:
        return mSettings.reverse ? mSettings.max : mSettings.min;
    }
}

void FunctionGenerator::timerCallback()
{
    DeclarativeUI::GuardCallback("FunctionGenerator::timerCallback",
                                 [this]
                                 {
                                     UpdateCycle();
                                     if (mStep > mStepCount)
                                     {
                                         mCurrentValue = RestValue();
                                         mStep = 1;
                                     }
                                     else
                                     {
                                         mCurrentValue = ValueAt(mStep);
                                         ++mStep;
                                     }
                                     Write(mCurrentValue);
                                 });
}

void FunctionGenerator::Write(float value)
{
    if (mControllers.empty() || mControllers[0].controller == nullptr)
        return;
    // The curves that swing around zero would leave the normalised range.
    const float normalized = std::clamp(value, 0.0f, 1.0f);
    // A step every few milliseconds is no edit of the user's: it stays out
    // of the undo history.
    const UndoRecordingPause pause(mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr);
    mControllers[0].controller->SetValue(true, normalized);
}

} // namespace Brenvik::JuceBrenvikLib
