/*
 * Splits the item index of a source parameter into bit fields that drive other parameters, and
 * puts the index together again when a merging target moves. Create parses and checks the cases
 * before it registers the splitter as a listener. OnParamChanged then filters each change and
 * hands it to SplitSource or MergeTarget, which take the first case that fits from the same list.
 * Both write with the splitter's behaviour id as the source, and the filter uses that id to drop
 * the echo.
 */
#include "wrapperlib/src/core/actions/ParamSplitter.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Display-only changes are ignored; restored and MIDI-learned values of a
// target do not rebuild the source.

size_t SplitItemCount(const ParamDescriptor& descriptor)
{
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames.size() : 0;
}

} // namespace

// Reads left to right, from the highest bit down, and adds to splitCase without clearing it, so it
// needs a fresh one. "1?aa" gives bit 3 in both mask and fixed bits, and a on bits 0 to 1 with an
// end of 2.
void ParamSplitter::ParseBitPattern(const std::string& pattern, SplitCase& splitCase)
{
    // Keeps bit at 31 or below: a larger shift of the 32-bit mask would be undefined.
    if (pattern.size() > kMaxPatternLength)
        BRENVIK_THROW("[param_splitter] bit_pattern is too long: " + pattern);
    const auto length = static_cast<int64_t>(pattern.size());
    for (int64_t position = 0; position < length; ++position)
    {
        const char c = pattern[static_cast<size_t>(position)];
        const int64_t bit = length - 1 - position;
        const uint32_t mask = uint32_t{1} << bit;
        if (c == '?')
            continue;
        if (c == '1' || c == '0')
        {
            splitCase.fixedMask |= mask;
            if (c == '1')
                splitCase.fixedBits |= mask;
            continue;
        }
        const auto found = splitCase.variables.find(c);
        if (found == splitCase.variables.end())
        {
            // The end stays where the first character puts it; later ones only lower lowestBit.
            splitCase.variables.emplace(c, BitVariable{bit, bit + 1});
            continue;
        }
        // A repeat has to sit just right of the one before. In "a1a" the first a is bit 2 and the
        // second is bit 0, not 1, so it throws.
        if (found->second.lowestBit != bit + 1)
            BRENVIK_THROW("[param_splitter] pattern for variable " + std::string(1, c) +
                          " is not continguous: " + pattern);
        found->second.lowestBit = bit;
    }
}

std::unique_ptr<IParamAction> ParamSplitter::Create(const XmlNode& element, const std::string& /*tag*/,
                                                    const ParamNameToId& nameToId, BaseController* controller,
                                                    ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    const uint32_t sourceId = reader.ExpandAndResolve(ActionReader::Required(element, "param"));
    if (sourceId == kInvalidParamId)
        BRENVIK_THROW("[param_splitter] source param not found");
    auto descriptorOf = [controller](uint32_t id) -> const ParamDescriptor*
    { return controller != nullptr ? &controller->GetParamDescriptorById(id) : nullptr; };
    const ParamDescriptor* source = descriptorOf(sourceId);
    if (source != nullptr && !source->mIsDiscrete)
        BRENVIK_THROW("[param_splitter] source param must be discrete: " + source->mName);

    std::unique_ptr<ParamSplitter> splitter(new ParamSplitter(sourceId, controller));
    reader.ForEachChild(
        element, "", false,
        [&](const XmlNode& child)
        {
            const std::string name(NameOf(&child));
            if (name != "case")
                BRENVIK_THROW("[param_splitter] unknown node '" + name + "'");
            SplitCase splitCase;
            const std::string pattern = reader.Expand(ActionReader::Required(child, "bit_pattern"));
            const std::string targetName = reader.Expand(ActionReader::Required(child, "param"));
            splitCase.targetId = reader.Resolve(targetName);
            splitCase.value = reader.Expand(ActionReader::Required(child, "value"));
            if (const XmlAttribute* merge = ActionReader::Find(child, "merge"))
                splitCase.merge = reader.ReadBool(ValueOf(merge), "merge", "param_splitter");
            ParseBitPattern(pattern, splitCase);
            if (splitCase.merge)
            {
                // MergeTarget writes the target's item index into each variable of the case, so
                // two would both get its low bits, and with none the target would have no effect
                // on the source.
                if (splitCase.variables.size() != 1)
                    BRENVIK_THROW("Only 1 variable is allowed when using the `merge` attribute ");
                // Its target is listened to: it must exist.
                if (splitCase.targetId == kInvalidParamId)
                    BRENVIK_THROW("[param_splitter] merge param not found: " + targetName);
                const ParamDescriptor* target = descriptorOf(splitCase.targetId);
                if (target != nullptr)
                {
                    if (!target->mIsDiscrete)
                        BRENVIK_THROW(
                            "Parameter declared with attribute `merge` are required to be discrete: `" +
                            target->mName + "`");
                    const BitVariable& variable = splitCase.variables.begin()->second;
                    // Two bits have room for 4 values, so a list of 5 items is refused. The type
                    // is 64 bits wide because a pattern of 32 equal letters makes the shift 32.
                    const uint64_t room = uint64_t{1} << (variable.endBit - variable.lowestBit);
                    if (room < static_cast<uint64_t>(SplitItemCount(*target)))
                        BRENVIK_THROW("The value does not fit in the bit pattern");
                }
            }
            splitter->mCases.push_back(std::move(splitCase));
        });

    // Reached only when all cases have passed: a throw above destroys the splitter while no
    // parameter refers to it. Without a controller there is nothing to listen to, and the
    // descriptor checks above were skipped.
    if (controller != nullptr)
    {
        splitter->mBehaviourId = TakeBehaviourId(*controller);
        ListenToParam(*controller, sourceId, *splitter);
        for (const SplitCase& splitCase : splitter->mCases)
        {
            if (splitCase.merge)
                ListenToParam(*controller, splitCase.targetId, *splitter);
        }
    }
    return splitter;
}

void ParamSplitter::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // The behaviour id drops the splitter's own writes; mBusy also drops those that others make in
    // answer while MergeTarget is writing the source.
    if (source == ParamSource::kDisplayOnly || source == mBehaviourId || mBusy || mController == nullptr)
        return;
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    // An id that is both the source and a merging target is treated as the source.
    if (id == mSourceId)
        SplitSource(value);
    else if (source != ParamSource::kInstrumentChange && source != ParamSource::kMidiLearned)
        MergeTarget(id, value);
}

void ParamSplitter::SplitSource(const ParamValue& value)
{
    const auto index = static_cast<uint32_t>(
        DiscreteItemIndex(SplitItemCount(mController->GetParamDescriptorById(mSourceId)), value.GetFloat()));
    const auto match = std::find_if(mCases.begin(), mCases.end(),
                                    [index](const SplitCase& splitCase)
                                    { return (index & splitCase.fixedMask) == splitCase.fixedBits; });
    if (match == mCases.end())
        return;

    float target = 0.0f;
    // Needs exactly this text. The variables are not used; the target turns to its opposite, such
    // as 0.25 to 0.75, and the next match turns it back.
    if (match->value == "INV")
    {
        target = 1.0f - mController->GetParameters().GetParamFloatValue(match->targetId);
    }
    else
    {
        VariableMap variables;
        for (const auto& [name, variable] : match->variables)
        {
            // Moves the field down to bit 0 and cuts off what lies above it: index 13 (1101) with
            // a on bits 0 to 1 gives _a_ = 1.
            const uint64_t width = static_cast<uint64_t>(variable.endBit - variable.lowestBit);
            const uint64_t bits =
                (static_cast<uint64_t>(index) >> variable.lowestBit) & ((uint64_t{1} << width) - 1);
            // Built in steps: GCC 12 warns falsely (-Wrestrict) on "_" + s + "_".
            std::string key(1, '_');
            key += name;
            key += '_';
            variables[key] = static_cast<double>(bits);
        }
        double result = 0.0;
        try
        {
            result = ArithmeticExpression::Evaluate(match->value, variables);
        }
        catch (const CException& error)
        {
            // A bad expression leaves the target as it is.
            BRENVIK_LOG("parameters", kLogError, "[param_splitter] ", error.what());
            return;
        }
        const ParamDescriptor& descriptor = mController->GetParamDescriptorById(match->targetId);
        // A discrete target takes the result as an item index with its fraction dropped: item 4 of
        // 5 is 1.0. Any other target takes it as a normalised value.
        if (descriptor.mIsDiscrete)
            target = DiscreteItemValue(std::trunc(result), SplitItemCount(descriptor));
        else
            target = static_cast<float>(std::clamp(result, 0.0, 1.0));
    }
    mController->SetParamValueFromSource(mBehaviourId, match->targetId, ParamValue(target));
}

void ParamSplitter::MergeTarget(uint32_t id, const ParamValue& value)
{
    // Only a merging case rebuilds the source, even when an earlier case
    // drives the same target.
    const auto match = std::find_if(mCases.begin(), mCases.end(),
                                    [id](const SplitCase& splitCase)
                                    { return splitCase.merge && splitCase.targetId == id; });
    if (match == mCases.end())
        return;
    const auto index = static_cast<uint64_t>(
        DiscreteItemIndex(SplitItemCount(mController->GetParamDescriptorById(id)), value.GetFloat()));
    // Starts from the fixed bits, so a '?' bit comes back as 0. With "10bb" and target item 2
    // (10), 1000 becomes 1010, item 10 of the source.
    uint64_t number = match->fixedBits;
    for (const auto& [name, variable] : match->variables)
    {
        for (int64_t bit = variable.lowestBit; bit < variable.endBit; ++bit)
        {
            const uint64_t mask = uint64_t{1} << bit;
            number = (number & ~mask) | (((index >> (bit - variable.lowestBit)) & 1u) << bit);
        }
    }
    const float sourceValue = DiscreteItemValue(
        static_cast<double>(number), SplitItemCount(mController->GetParamDescriptorById(mSourceId)));
    // The assignment yields mBusy itself, which the reference binds to; the destructor clears it
    // even if the write throws.
    struct BusyScope
    {
        bool& busy;
        ~BusyScope() { busy = false; }
    } scope{mBusy = true};
    mController->SetParamValueFromSource(mBehaviourId, mSourceId, ParamValue(sourceValue));
}

} // namespace Brenvik::WrapperLib
