/*
 * Builds cable pins from their XML elements and keeps the little state they need. Plain pins carry
 * a parameter with its indexes, or a target item and a cable colour. Stackable pins add a count of
 * the cables they hold and a ring drawn while they are highlighted. The Create functions hand back
 * a new pin that the caller owns, and throw when a required attribute is missing.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/CablePins.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Plain decimal, as the pins always read these indexes.
int32_t ReadIndex(const WidgetAttributeReader& read, const char* name)
{
    // A missing attribute gives -1. Text is read by atoi, so constants are not resolved, "12px"
    // gives 12 and text without leading digits gives 0.
    const XmlAttribute* attribute = read.Find(name);
    return attribute == nullptr ? -1 : static_cast<int32_t>(std::atoi(attribute->value()));
}

// The output's target is looked up on the element only.
std::string RequireOutTarget(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Checked first because the read below has an empty default and would turn a missing target
    // into an empty string.
    if (XMLUtils::GetAttribute("out-target", node, nullptr) == nullptr)
        BRENVIK_THROW("cable output " + name + ": out-target is required");
    return XMLUtils::GetAttributeWithConstants(shared, "out-target", "", node, nullptr);
}

// The slot keeps a reference to the colour, so the colour must live as long as the pin's slots.
// Both callers pass a member of the pin itself.
void RegisterHighlightSlot(DeclarativeUI::SmartComponent& pin, juce::Colour& colour)
{
    pin.RegisterSlot(
        "SetHighlightColor", e_void_string,
        std::function<void(const std::string&)>([&colour](const std::string& text)
                                                { colour = IStackableCableIO::ParseHighlightColour(text); }));
}

} // namespace

CableInput::CableInput(const std::string& name, int32_t paramId, int32_t noneIndex, int32_t bypassIndex)
    : SmartComponent(name), mParamId(paramId), mNoneIndex(noneIndex), mBypassIndex(bypassIndex)
{
}

CableInput::~CableInput() = default;

CableInput* CableInput::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    return new CableInput(name, parameters.id, ReadIndex(read, "none-index"),
                          ReadIndex(read, "bypass-index"));
}

CableOutput::CableOutput(const std::string& name, std::string outTarget)
    : SmartComponent(name), mOutTarget(std::move(outTarget))
{
}

CableOutput::~CableOutput() = default;

CableOutput* CableOutput::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Held by a unique_ptr until the end, so that an exception while reading the colour frees the
    // pin.
    auto output = std::make_unique<CableOutput>(name, RequireOutTarget(node, name, shared));
    // The pin's present colour is the default, so a missing attribute leaves it as constructed.
    output->mCableColour = WidgetAttributeReader(node, shared).Colour("cable-color", output->mCableColour);
    return output.release();
}

// Reads hexadecimal ARGB, so "ff00ff00" is opaque green. Parsing stops at the first character that
// is no hex digit. Text with no digits at the start, such as "#ff00ff00", or a number too large
// for 64 bits gives transparent white.
juce::Colour IStackableCableIO::ParseHighlightColour(const std::string& text)
{
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // good text.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
    if (end == text.c_str() || errno == ERANGE)
        return juce::Colour(0x00FFFFFFu);
    // Longer numbers keep their low 32 bits: "1ff00ff00" gives ff00ff00.
    return juce::Colour(static_cast<juce::uint32>(value & 0xFFFFFFFFull));
}

void IStackableCableIO::DrawHighlightRing(juce::Graphics& g, int width, int height, juce::Colour colour) const
{
    if (!mHighlighted)
        return;
    const auto d = static_cast<float>(std::min(width, height));
    const juce::Point<float> centre(static_cast<float>(width / 2), static_cast<float>(height / 2));
    const float radius = d * 0.33333334f;
    const float side = d * 0.6666667f;
    g.setColour(mHovered ? colour.interpolatedWith(juce::Colours::white, 0.4f) : colour);
    g.drawEllipse(centre.x - radius, centre.y - radius, side, side, d * (mHovered ? 0.12f : 0.08f));
}

StackableCableInput::StackableCableInput(const std::string& name,
                                         const DeclarativeUI::IParameterControllerGenerator*,
                                         unsigned int paramId, unsigned int secondParamId)
    : CableInput(name, static_cast<int32_t>(paramId), -1, -1), mSecondParamId(secondParamId)
{
    // The base gets -1 for both indexes, and Create fills them in after construction.
    RegisterHighlightSlot(*this, mHighlightColour);
}

StackableCableInput::~StackableCableInput() = default;

StackableCableInput* StackableCableInput::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    // The first id becomes the pin's own parameter and the second the extra one. Further ids are
    // ignored.
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() < 2)
        BRENVIK_THROW("stackable cable input " + name + ": two parameters are required (multiple_params)");
    const WidgetAttributeReader read(node, shared);
    auto input =
        std::make_unique<StackableCableInput>(name, shared.mGenerator, parameters.ids[0], parameters.ids[1]);
    input->mNoneIndex = ReadIndex(read, "none-index");
    input->mBypassIndex = ReadIndex(read, "bypass-index");
    input->mHighlightColour = read.Colour("highlight-color", input->mHighlightColour);
    return input.release();
}

void StackableCableInput::DrawBackground(juce::Graphics& g)
{
    DrawHighlightRing(g, getWidth(), getHeight(), mHighlightColour);
}

// There is a single place, so the index is always 0 and a second call without a removal still
// leaves one cable.
int StackableCableInput::AddCable()
{
    mIsFree = false;
    return 0;
}

bool StackableCableInput::CanAddCable() const
{
    return mIsFree;
}

void StackableCableInput::RemoveCable()
{
    mIsFree = true;
}

int StackableCableInput::GetNbCables() const
{
    return mIsFree ? 0 : 1;
}

StackableCableOutput::StackableCableOutput(const std::string& name, std::string outTarget, int stackMax)
    : CableOutput(name, std::move(outTarget)), mStackMax(stackMax)
{
    RegisterHighlightSlot(*this, mHighlightColour);
}

StackableCableOutput::~StackableCableOutput() = default;

StackableCableOutput* StackableCableOutput::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    // Read before stack-max, so a missing target is the fault reported when both are wrong.
    std::string target = RequireOutTarget(node, name, shared);
    const WidgetAttributeReader read(node, shared);
    int stackMax = 1;
    if (const XmlAttribute* attribute = read.Find("stack-max"); attribute != nullptr)
    {
        const double value = XMLUtils::EvaluateWithConstants(shared, attribute->value());
        // Out of int's range the truncation has no value.
        if (!(value > -2147483649.0 && value < 2147483648.0))
            BRENVIK_THROW("stackable cable output " + name + ": stack-max out of range");
        stackMax = static_cast<int>(value);
    }
    auto output = std::make_unique<StackableCableOutput>(name, std::move(target), stackMax);
    output->mCableColour = read.Colour("cable-color", output->mCableColour);
    output->mHighlightColour = read.Colour("highlight-color", output->mHighlightColour);
    return output.release();
}

void StackableCableOutput::DrawBackground(juce::Graphics& g)
{
    DrawHighlightRing(g, getWidth(), getHeight(), mHighlightColour);
}

// Returns the count before the new cable, which is its index in the stack. With a maximum of 2 the
// calls give 0 and 1, and then CanAddCable is false.
int StackableCableOutput::AddCable()
{
    return mCableCount++;
}

bool StackableCableOutput::CanAddCable() const
{
    // A maximum of zero or less means the output takes no cable at all.
    return mCableCount < mStackMax;
}

int StackableCableOutput::GetNbCables() const
{
    return mCableCount;
}

void StackableCableOutput::RemoveCable()
{
    // Frees the top index: with three cables, the next AddCable after this returns 2 again.
    --mCableCount;
}

} // namespace Brenvik::JuceBrenvikLib
