/*
 * Turns the MIDI, macro-mapping, VST and storage attributes of one param element into fields and
 * flag bits of the descriptor that Reading refers to. The three public steps at the end write to
 * that same descriptor, so a later write overrides an earlier one and the order of reading is part
 * of the behaviour. The mapping step has to run before the flag step, because it gives a mapping
 * parameter storage bits that an explicit savedinstate or savedinpreset may then change.
 * Contradictory or incomplete attributes end the read with an exception, which can leave the
 * descriptor partly filled.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamElementAttributes.h"

namespace Brenvik::WrapperLib::ParamElement
{
namespace
{

// The companions of is_mapping_param and their roles.
constexpr std::pair<Attribute, MappingRole> kMappingRoleCompanions[] = {
    {kAttrIsMappingAmountParam, MappingRole::kAmount},
    {kAttrIsMappingAmountEnvParam, MappingRole::kEnvelopeAmount},
    {kAttrIsMappingBaseValueParam, MappingRole::kBaseValue},
    {kAttrIsMappingTotalValueParam, MappingRole::kTotalValue},
    {kAttrIsMappingMinValueParam, MappingRole::kMinimum},
    {kAttrIsMappingMaxValueParam, MappingRole::kMaximum},
};

// Size of the sample path a parameter of that kind holds by default.
constexpr uint64_t kAudioSamplePathSize = 260;

// The flag argument may combine several bits, which are then set or cleared together. Clearing
// kSavedInState | kSavedInPreset leaves the other bits as they were.
void SetStorageFlag(ParamDescriptor& descriptor, uint64_t flag, bool set)
{
    if (set)
        descriptor.mStorageFlags |= flag;
    else
        descriptor.mStorageFlags &= ~std::bitset<64>(flag);
}

// Evaluates the expression with the constants of the reading's info and drops the fraction, so "1
// + 2" gives 3. A result that can't become an int32 throws, naming the attribute, the parameter
// and the expression.
int32_t EvaluateInt32(const Reading& reading, const std::string& expression, Attribute attribute)
{
    int32_t result = 0;
    if (!ContentXml::TruncateToInt32(ContentXml::Evaluate(expression, reading.info), result))
        BRENVIK_THROW("Bad " + std::string(GetAttributeName(attribute)) + " for parameter " + reading.Name() +
                      ": " + expression);
    return result;
}

// The role readers call this whenever their attribute is present, whatever its value. So
// is_mapping_param="0" without a mappable_param is still an error.
void StoreMappableParam(const Reading& reading)
{
    XMLUtils::RequireAttribute(reading.attributes[kAttrMappableParam], __FILE__, __LINE__, "mappable_param");
    reading.descriptor.mMappableParamName = reading.Indexed(kAttrMappableParam, 0);
}

// Handles is_mapping_param before its companions, because the loop below looks at the
// kMappingParam role to detect a conflict.
void ReadMappingRoles(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;
    if (attributes.Has(kAttrIsMappingParam))
    {
        const bool isMapping = reading.Bool(kAttrIsMappingParam);
        descriptor.SetMappingRole(MappingRole::kMappingParam, isMapping);
        if (isMapping)
        {
            descriptor.mStorageFlags |= kSavedInState | kSavedInPreset;
            // No macro is mapped yet: slot -1.
            const int32_t unmapped = -1;
            // This replaces the default value with four data bytes, all 0xFF, so the parameter
            // holds an integer and not a normalised float.
            descriptor.mDefaultValue.SetData(&unmapped, sizeof(unmapped));
        }
        StoreMappableParam(reading);
    }
    // Companions may be combined with each other, as the only conflict tested is with
    // is_mapping_param. Each one present stores the same mappable_param and mapping_index again.
    for (const auto& [companion, role] : kMappingRoleCompanions)
    {
        if (!attributes.Has(companion))
            continue;
        const bool value = reading.Bool(companion);
        descriptor.SetMappingRole(role, value);
        // Two roles clash only when both are true. With is_mapping_param="1", a companion set to
        // "0" passes, but it still needs mappable_param and mapping_index.
        if (value && descriptor.HasMappingRole(MappingRole::kMappingParam))
            BRENVIK_THROW("Param " + reading.Name() + " can't have " + "is_mapping_param" + " and " +
                          std::string(GetAttributeName(companion)) + " at the same time.");
        StoreMappableParam(reading);
        XMLUtils::RequireAttribute(attributes[kAttrMappingIndex], __FILE__, __LINE__, "mapping_index");
        // Block indices are replaced in the text first and the result is evaluated afterwards.
        // Inside block Macro2, "IDX_Macro + 1" becomes "2 + 1" and gives 3.
        descriptor.mMappingIndex =
            EvaluateInt32(reading, reading.Indexed(kAttrMappingIndex, 0), kAttrMappingIndex);
    }
}

// Counts the attributes that each set the VST flags on their own.
int32_t CountVstFlagAttributes(const Reading& reading)
{
    const Attributes& attributes = reading.attributes;
    int32_t count = 0;
    // Presence is enough to count here, whatever the value: isprogramchange="0" adds one just as
    // isprogramchange="1" does.
    for (const Attribute attribute :
         {kAttrVstNoFlag, kAttrBypass, kAttrMidiCC, kAttrIsMeterValue, kAttrIsProgramChange})
        count += attributes.Has(attribute) ? 1 : 0;
    // The attribute automatable counts only when it evaluates to 1. That is why bypass="1" with
    // automatable="0" is a legal pair with a count of 1, while bypass="1" with automatable="1"
    // counts 2 and is refused.
    if (attributes.Has(kAttrAutomatable) && static_cast<int64_t>(reading.Expression(kAttrAutomatable)) == 1)
        ++count;
    return count;
}

// The loader's answer takes precedence, so a caller can fix the host kind. Detection is used only
// when the info has no loader.
HostApplicationKind HostKind(const Reading& reading)
{
    return reading.info.mLoader != nullptr ? reading.info.mLoader->GetHostKind() : DetectHostApplication();
}

// The blocks run in a fixed order and mostly assign the whole flag value, so for attributes that
// may appear together the later block wins. With no attribute that applies, a VST parameter keeps
// the flags it came with.
void ReadVstFlags(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;
    const std::string& name = reading.Name();

    const int32_t count = CountVstFlagAttributes(reading);
    if (count > 1)
        BRENVIK_THROW(std::string("Attributes ") + "vstnoflag" + ", " + "bypass" + ", " + "automatable" +
                      ", " + "midicc" + ", and " + "isprogramchange" + " are exclusive.");
    // An internal parameter starts from no flags, and a single counted attribute is already an
    // error for it, even vstnoflag="1".
    if (!reading.isVst)
    {
        if (count == 1)
            BRENVIK_THROW("Internal parameter " + name + " can't have vst flags.");
        descriptor.mVstFlags = kVstNoFlags;
    }

    if (attributes.Has(kAttrVstNoFlag))
    {
        // Only the literal text "1" is accepted. Writing "true" throws like "0" does, because the
        // attribute has a meaning only when it is switched on.
        if (attributes.Text(kAttrVstNoFlag) != "1")
            BRENVIK_THROW("Useless parameters vstnoflag");
        descriptor.mVstFlags = kVstNoFlags;
    }
    if (attributes.Has(kAttrBypass))
    {
        if (attributes.Text(kAttrBypass) != "1")
            BRENVIK_THROW("Useless parameters bypass");
        descriptor.mVstFlags = kVstBypass;
    }
    // A nonzero value asks for what is already the default, so it is logged and changes nothing.
    // For zero, the Studio One branch removes a single bit and keeps the others, such as bypass,
    // while the branch for other hosts replaces the whole value with kVstReadOnly.
    if (attributes.Has(kAttrAutomatable))
    {
        if (reading.Expression(kAttrAutomatable) != 0.0)
            BRENVIK_LOG("description", kLogNotice, "Useless parameters CanAutomate for param ", name);
        else if (HostKind(reading) == HostApplicationKind::kStudioOne)
            descriptor.mVstFlags &= ~kVstCanAutomate; // that host hides read-only parameters from automation
        else
            descriptor.mVstFlags = kVstReadOnly;
    }
    if (attributes.Has(kAttrMidiCC))
    {
        // Unlike bypass, this refuses only the text "0", so midicc="yes" is accepted. The
        // attribute ismetervalue below follows the same rule.
        if (attributes.Text(kAttrMidiCC) == "0")
            BRENVIK_THROW("Useless parameters IsMidiCCHelper");
        descriptor.mVstFlags = kVstMidiCCHelper;
    }
    if (attributes.Has(kAttrIsMeterValue))
    {
        if (attributes.Text(kAttrIsMeterValue) == "0")
            BRENVIK_THROW("Useless parameters metervalue");
        // The storage bits changed here are only a starting point: ReadStorageFlags runs
        // afterwards, so an explicit savedinstate="1" can put a meter back into the state.
        descriptor.mVstFlags = kVstMeterValue;
        // A meter shows the engine's output: nothing to restore or to mark.
        SetStorageFlag(descriptor, kSavedInState | kSavedInPreset, false);
        descriptor.mStorageFlags |= kDoesNotSetModified;
    }
    // A false value leaves the flags alone, though the attribute has already counted towards the
    // exclusivity check.
    if (attributes.Has(kAttrIsProgramChange) && reading.Bool(kAttrIsProgramChange))
        descriptor.mVstFlags = kVstProgramChange;
}

// Attributes that change several bits come first and the single-bit ones follow, so a specific
// attribute refines a broad one. With savedinpreffile="1" and savedinstate="1", the first clears
// the state and preset bits and the second restores the state bit, leaving the parameter in both
// places.
void ReadStorageFlags(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;

    if (attributes.Has(kAttrSavedInPrefFile))
    {
        if (reading.BoolOrConstant(kAttrSavedInPrefFile))
        {
            SetStorageFlag(descriptor, kSavedInState | kSavedInPreset, false);
            descriptor.mStorageFlags |= kSavedInPreferences | kDoesNotSetModified;
        }
        else
        {
            // A false value does not undo the true case: it clears the preferences bit and leaves
            // the state and preset bits untouched.
            SetStorageFlag(descriptor, kSavedInPreferences, false);
        }
    }
    if (attributes.Has(kAttrNotSetModified))
    {
        if (reading.BoolOrConstant(kAttrNotSetModified))
        {
            SetStorageFlag(descriptor, kSavedInState | kSavedInPreset, false);
            descriptor.mStorageFlags |= kDoesNotSetModified;
        }
        else
        {
            // As this runs after savedinpreffile, notsetmodified="0" can remove the
            // kDoesNotSetModified bit which that attribute has just set.
            SetStorageFlag(descriptor, kDoesNotSetModified, false);
        }
    }

    struct FlagAttribute
    {
        Attribute attribute;
        uint64_t flag;
        bool constantAllowed;
    };
    // The last column tells whether the name of an arithmetic constant may stand in for the
    // boolean. The two load flags take strict booleans only, so ignoreonload="ON" is an error even
    // when ON is a known constant.
    static constexpr FlagAttribute kFlagAttributes[] = {
        {kAttrSavedInState, kSavedInState, true},
        {kAttrSavedInPreset, kSavedInPreset, true},
        {kAttrSavedInPresetIfUserChangeMacro, kSavedInPresetOnMacroChange, true},
        {kAttrHistoryIgnoreFromUI, kNoUndoFromEditor, true},
        {kAttrHistoryIgnoreFromProcessor, kNoUndoFromProcessor, true},
        {kAttrIgnoreOnLoad, kIgnoredOnLoad, false},
        {kAttrResetOnLoad, kResetOnPresetLoad, false},
    };
    for (const FlagAttribute& entry : kFlagAttributes)
    {
        if (attributes.Has(entry.attribute))
            SetStorageFlag(descriptor, entry.flag,
                           entry.constantAllowed ? reading.BoolOrConstant(entry.attribute)
                                                 : reading.Bool(entry.attribute));
    }

    if (attributes.Has(kAttrEngineListener))
        descriptor.mIsEngineListener = reading.Bool(kAttrEngineListener);
    if (attributes.Has(kAttrCanLoseMessageFromProcessor))
        descriptor.mCanLoseMessageFromProcessor = reading.Bool(kAttrCanLoseMessageFromProcessor);
}

void ThrowOptimizeLoadWithIgnoreOnLoad(const std::string& name)
{
    BRENVIK_THROW(name + ": Can't have " + "optimizeload" + " and " + "ignoreonload" + " on a parameter.");
}

// Must run after ReadStorageFlags, because it relies on the final kIgnoredOnLoad bit.
void ReadOptimizationFlags(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;
    const std::string& name = reading.Name();
    const bool ignoredOnLoad = descriptor.HasStorageFlag(kIgnoredOnLoad);

    if (attributes.Has(kAttrOptimizeSaveLoad))
    {
        // The combined attribute excludes the separate ones by presence, not by value. If both
        // separate ones are there, the message names optimizesave.
        if (attributes.Has(kAttrOptimizeSave) || attributes.Has(kAttrOptimizeLoad))
            BRENVIK_THROW(name + ": Can't have " +
                          (attributes.Has(kAttrOptimizeSave) ? "optimizesave" : "optimizeload") + " if " +
                          "optimizesaveload" + " is present.");
        // The conflict arises as soon as the attribute is present, so even optimizesaveload="0" is
        // refused on a parameter ignored on load. With ignoreonload="0" the bit is clear and the
        // pair passes.
        if (ignoredOnLoad)
            ThrowOptimizeLoadWithIgnoreOnLoad(name);
        SetStorageFlag(descriptor, kOptimizedSave | kOptimizedLoad, reading.Bool(kAttrOptimizeSaveLoad));
        return;
    }
    // Saving has no conflict with kIgnoredOnLoad, so optimizesave alone is accepted there.
    if (attributes.Has(kAttrOptimizeSave))
        SetStorageFlag(descriptor, kOptimizedSave, reading.Bool(kAttrOptimizeSave));
    if (attributes.Has(kAttrOptimizeLoad))
    {
        if (ignoredOnLoad)
            ThrowOptimizeLoadWithIgnoreOnLoad(name);
        SetStorageFlag(descriptor, kOptimizedLoad, reading.Bool(kAttrOptimizeLoad));
    }
}

// Expects mTransmission to be settled already, as a sample object is refused unless it is
// kNotTransmitted. Both kinds of parameter replace the default value with data bytes.
void ReadAudioSampleFlags(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;
    const std::string& name = reading.Name();

    // This case returns at its end, so is_audio_sample_path on the same element is ignored. With
    // the value "0" the path case below still gets its turn.
    if (attributes.Has(kAttrIsAudioSampleObject) && reading.Bool(kAttrIsAudioSampleObject))
    {
        // The record belongs to the editor's sample slots; the engine never
        // reads it.
        if (descriptor.mTransmission != kNotTransmitted)
            BRENVIK_THROW("Parameter " + name +
                          ": an audio sample object can't be transmitted to the processor "
                          "(it needs transmittedtoprocessor=\"0\").");
        const bool hasPath = attributes.Has(kAttrDefaultSamplePath);
        const std::string path = attributes.Text(kAttrDefaultSamplePath);
        // The state tells a record with a default path (0) from one without (-1), in which case
        // the path text is empty.
        const int32_t state = hasPath ? 0 : -1;
        constexpr int32_t kNoRootFolder = -1;
        const std::string record =
            reading.info.mLoader != nullptr
                ? reading.info.mLoader->SerializeAudioSample(name, path, state, kNoRootFolder)
                : ContentLoader::SerializeAudioSampleUnavailable(name);
        descriptor.mDefaultValue.SetData(record.data(), record.size());
        descriptor.mStorageFlags |= kAudioSampleObject | kVariableSizeData;
        return;
    }
    if (attributes.Has(kAttrIsAudioSamplePath) && reading.Bool(kAttrIsAudioSamplePath))
    {
        if (attributes.Has(kAttrDefaultSamplePath))
            BRENVIK_THROW(name + ": default_sample_path must be on the audio_sample_object, not on the "
                                 "audio_sample_path.");
        descriptor.mStorageFlags |= kAudioSamplePath;
        // A null source with a size gives a buffer of that many zero bytes, so the path starts out
        // empty at its full length.
        descriptor.mDefaultValue.SetData(nullptr, kAudioSamplePathSize);
    }
}

} // namespace

// Only an explicit true attribute sets the bit. If the attribute is absent and assignable is the
// default, nothing is written and the descriptor keeps its initial value.
void ReadMidiAttributes(const Reading& reading, bool allowAssignableInternal, bool midiAssignableByDefault)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;
    if (!reading.isVst && !allowAssignableInternal)
    {
        // For such a parameter the mere presence is an error, so midiassignable="0" throws too.
        if (attributes.Has(kAttrMidiAssignable))
            BRENVIK_THROW("An internal parameter cannot be midiassignable : " + reading.Name());
        SetStorageFlag(descriptor, kMidiAssignable, false);
    }
    else if (attributes.Has(kAttrMidiAssignable))
    {
        SetStorageFlag(descriptor, kMidiAssignable, reading.Bool(kAttrMidiAssignable));
    }
    else if (!midiAssignableByDefault)
    {
        SetStorageFlag(descriptor, kMidiAssignable, false);
    }
    if (attributes.Has(kAttrMidiPrefixName))
        descriptor.mMidiPrefixName = attributes.Text(kAttrMidiPrefixName);
}

// Reads the mappable side first, then the mapping roles, then the macro name, whose checks depend
// on the roles. The default value must already be data if the element has a datasize.
void ReadMappingAndMacroAttributes(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;
    const std::string& name = reading.Name();

    if (attributes.Has(kAttrMappable))
    {
        descriptor.SetMappingRole(MappingRole::kMappable, reading.Bool(kAttrMappable));
        // Needed even with mappable="0", since the test is on the presence of mappable.
        XMLUtils::RequireAttribute(attributes[kAttrMappingParam], __FILE__, __LINE__, "mapping_param");
        descriptor.mMappingParamName = reading.Indexed(kAttrMappingParam, 0);
        if (attributes.Has(kAttrNbMapping))
        {
            // The fraction is dropped before the range check, so 2.9 counts as 2. The condition is
            // written as a negation so that NaN, which fails every comparison, is rejected as
            // well.
            const double count = std::trunc(reading.Expression(kAttrNbMapping));
            // Every mapping becomes a set of parameters: a count past the
            // parameter limit is no count at all.
            if (!(count >= 0.0 && count <= static_cast<double>(ContentLoader::kMaxParamCount)))
                BRENVIK_THROW("Bad nb_mapping for parameter " + name + ": " +
                              ContentXml::FormatNumber(count));
            descriptor.mMappingCount = static_cast<uint64_t>(count);
        }
        // The text is parsed as an integer after index replacement and is not evaluated as an
        // expression the way nb_mapping is.
        if (attributes.Has(kAttrMappedSlot))
            descriptor.mMappedSlot =
                ParseLeadingInt32(reading.Indexed(kAttrMappedSlot, 0), "Parameter " + name + " mapped_slot");
        descriptor.SetMappingRole(MappingRole::kMapAssignable, attributes.Has(kAttrMapAssignable)
                                                                   ? reading.Bool(kAttrMapAssignable)
                                                                   : true);
    }

    ReadMappingRoles(reading);

    if (attributes.Has(kAttrIsMacroNameParam))
    {
        const bool macroName = reading.Bool(kAttrIsMacroNameParam);
        descriptor.SetMappingRole(MappingRole::kMacroName, macroName);
        // Depends on ReadMappingRoles having run, and looks at only two of its roles; the
        // remaining companions may accompany a macro name.
        if (macroName && (descriptor.HasMappingRole(MappingRole::kMappingParam) ||
                          descriptor.HasMappingRole(MappingRole::kAmount)))
            BRENVIK_THROW("Param " + name + " can't have " + "is_macro_name_param" + " and " +
                          "is_mapping_param" + " or " + "is_mapping_amount_param" + " at the same time.");
        // Tested outside the value check, so a float parameter is refused even with
        // is_macro_name_param="0".
        if (descriptor.mDefaultValue.IsFloat())
            BRENVIK_THROW(std::string("Parameter with ") + "is_macro_name_param" +
                          " must be a data parameter. " + "(requires attribute " + "datasize" + ")");
    }
}

// The order of the calls matters: VST flags may alter storage bits, the storage attributes then
// have the last word on them, and the optimisation checks use the result.
void ReadFlagAttributes(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const Attributes& attributes = reading.attributes;

    if (attributes.Has(kAttrResetable))
        descriptor.mIsResetable = reading.Bool(kAttrResetable);
    // Text that is not a number becomes 0 without an error, as atof reports none.
    if (attributes.Has(kAttrResetValNorm))
        descriptor.mResetValue = static_cast<float>(std::atof(attributes.Text(kAttrResetValNorm).c_str()));

    ReadVstFlags(reading);

    if (attributes.Has(kAttrUnit))
    {
        const std::string unit = attributes.Text(kAttrUnit);
        descriptor.mUnit = unit == "noUnit" ? std::string() : unit;
    }

    ReadStorageFlags(reading);
    ReadOptimizationFlags(reading);

    if (attributes.Has(kAttrStream))
    {
        descriptor.mIsStream = true;
        descriptor.mStreamIndex =
            ParseLeadingInt32(attributes.Text(kAttrStream), "Parameter " + descriptor.mName + " stream");
    }
    if (attributes.Has(kAttrHideOnMono))
        SetStorageFlag(descriptor, kHiddenWhenMono, reading.Bool(kAttrHideOnMono));

    ReadAudioSampleFlags(reading);

    if (attributes.Has(kAttrRpnScaleFactor))
    {
        const auto factor = static_cast<float>(std::atof(attributes.Text(kAttrRpnScaleFactor).c_str()));
        // Zero is ignored and the factor already in the descriptor stays. Text that is not a
        // number ends up here as well, because atof turns it into 0.
        if (factor != 0.0f)
            descriptor.mRpnScaleFactor = factor;
    }
    if (attributes.Has(kAttrRealTimeMidi))
        SetStorageFlag(descriptor, kRealTimeMidi, reading.BoolOrConstant(kAttrRealTimeMidi));
    if (attributes.Has(kAttrParamTransferTarget))
        SetStorageFlag(descriptor, kParamTransferTarget, reading.BoolOrConstant(kAttrParamTransferTarget));
}

} // namespace Brenvik::WrapperLib::ParamElement
