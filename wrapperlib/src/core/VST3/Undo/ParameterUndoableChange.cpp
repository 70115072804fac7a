#include "wrapperlib/src/core/VST3/Undo/ParameterUndoableChange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <utf8cpp/utf8.h>

#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr size_t kMaxHostTextLength = 127;

// A host text with each 16-bit unit cut to its low byte.
// A host text as UTF-8: value texts carry units such as the degree sign.
std::string NarrowHostText(const Steinberg::Vst::TChar* text)
{
    size_t length = 0;
    while (length < kMaxHostTextLength && text[length] != 0)
        ++length;
    std::string narrow;
    try
    {
        utf8::utf16to8(text, text + length, std::back_inserter(narrow));
    }
    catch (const utf8::exception&)
    {
        narrow.clear();
    }
    return narrow;
}

std::string ItemText(const std::vector<std::string>& names, float value)
{
    const auto count = static_cast<int64_t>(names.size());
    const double scaled = std::trunc(static_cast<double>(value) * static_cast<double>(count));
    // Written so that a NaN lands on the first item.
    const double clamped = scaled >= 0.0 ? std::min(scaled, static_cast<double>(count - 1)) : 0.0;
    const auto index = static_cast<size_t>(clamped);
    return names[index];
}

// Fixed notation with three decimals: 0.5 reads "0.500".
std::string ThreeDecimals(float value)
{
    std::string text = std::to_string(value);
    const size_t dot = text.find('.');
    if (dot != std::string::npos && text.size() - dot == 7)
        text.resize(text.size() - 3);
    return text;
}

} // namespace

ParameterUndoableChange::ParameterUndoableChange(uint32_t id, const ParamValue& oldValue,
                                                 const ParamValue& newValue,
                                                 IParameterUndoController& controller)
    : mId(id), mOldValue(oldValue), mNewValue(newValue), mController(&controller)
{
    UpdateDescription();
}

bool ParameterUndoableChange::Redo()
{
    Apply(mNewValue);
    return true;
}

bool ParameterUndoableChange::Undo()
{
    Apply(mOldValue);
    return true;
}

void ParameterUndoableChange::Apply(const ParamValue& value)
{
    // Changes made through the history count as the editor's.
    mController->BeginEdit(ParamSource::kController, mId);
    const ParamValue copy(value);
    mController->SetParamValueFromSource(ParamSource::kController, mId, copy);
    mController->EndEdit(ParamSource::kController, mId);
    mController->MarkCurrentPresetModified();
}

bool ParameterUndoableChange::TryMerge(const UndoableChange& newer)
{
    const auto* change = dynamic_cast<const ParameterUndoableChange*>(&newer);
    if (change == nullptr || change->mId != mId)
        return false;
    mNewValue = change->mNewValue;
    UpdateDescription();
    return true;
}

void ParameterUndoableChange::UpdateDescription()
{
    const ParamInterface& parameter = mController->GetParamInterface(mId);
    const std::string& name = parameter.GetName();
    if (!mOldValue.IsFloat())
    {
        mDescription = name + " modified";
        return;
    }
    const ParamDescriptor& descriptor = mController->GetParamDescriptorById(mId);
    mDescription = name + " : " + ValueText(parameter, descriptor, mOldValue) + " > " +
                   ValueText(parameter, descriptor, mNewValue);
}

std::string ParameterUndoableChange::ValueText(const ParamInterface& parameter,
                                               const ParamDescriptor& descriptor,
                                               const ParamValue& value) const
{
    const float number = value.GetFloat();
    // A declared item list without names has no item to show: the value is
    // written as for a parameter without items.
    if (descriptor.mItemList != nullptr && !descriptor.mItemList->mNames.empty())
        return ItemText(descriptor.mItemList->mNames, number);
    const auto* hostParameter = dynamic_cast<const VstParam*>(&parameter);
    if (IsInternalParamId(mId) || hostParameter == nullptr)
        return ThreeDecimals(number);
    // The host's text of the value, and the unit a host shows beside it.
    Steinberg::Vst::String128 text{};
    hostParameter->toString(number, text);
    std::string written = NarrowHostText(text);
    const std::string unit = NarrowHostText(hostParameter->getInfo().units);
    if (!unit.empty())
        written += " " + unit;
    return written;
}

} // namespace Brenvik::WrapperLib
