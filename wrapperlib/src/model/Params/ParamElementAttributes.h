#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

// The attributes of a param element of the processor contents XML, shared by
// the steps of ContentLoader::ReadParamDescriptor.
namespace Brenvik::WrapperLib::ParamElement
{

enum Attribute : size_t
{
    kAttrName,
    kAttrDisplayName,
    kAttrShortDisplayName,
    kAttrGroupName,
    kAttrParentGroupName,
    kAttrTextDesc,
    kAttrProcessorInstance,
    kAttrProcessorParamName,
    kAttrUnit,
    kAttrResetable,
    kAttrResetValNorm,
    kAttrDefaultValNorm,
    kAttrDefaultValNormEval,
    kAttrDefaultValMapped,
    kAttrDefaultItem,
    kAttrMidiAssignable,
    kAttrMidiPrefixName,
    kAttrMappable,
    kAttrMappingParam,
    kAttrNbMapping,
    kAttrMappedSlot,
    kAttrMapAssignable,
    kAttrIsMappingParam,
    kAttrIsMappingAmountParam,
    kAttrIsMappingAmountEnvParam,
    kAttrIsMappingBaseValueParam,
    kAttrIsMappingTotalValueParam,
    kAttrIsMappingMinValueParam,
    kAttrIsMappingMaxValueParam,
    kAttrMappableParam,
    kAttrMappingIndex,
    kAttrIsMacroNameParam,
    kAttrIgnoreOnLoad,
    kAttrResetOnLoad,
    kAttrNotSetModified,
    kAttrSendAtEndLoading,
    kAttrSingleId,
    kAttrEngineListener,
    kAttrCanLoseMessageFromProcessor,
    kAttrStream,
    kAttrOptimizeSave,
    kAttrOptimizeLoad,
    kAttrOptimizeSaveLoad,
    kAttrHideOnMono,
    kAttrDataSize,
    kAttrVariableSize,
    kAttrDataInitVal,
    kAttrDataInitType,
    kAttrVstNoFlag,
    kAttrBypass,
    kAttrAutomatable,
    kAttrMidiCC,
    kAttrIsMeterValue,
    kAttrIsProgramChange,
    kAttrSavedInState,
    kAttrSavedInPreset,
    kAttrSavedInPrefFile,
    kAttrSavedInPresetIfUserChangeMacro,
    kAttrTransmittedToProcessor,
    kAttrUpdatePresetChangeFromEngine,
    kAttrHistoryIgnoreFromUI,
    kAttrHistoryIgnoreFromProcessor,
    kAttrIsFileIndexer,
    kAttrIndexerMaxPathsCount,
    kAttrIsAudioSampleObject,
    kAttrDefaultSamplePath,
    kAttrIsAudioSamplePath,
    kAttrRpnScaleFactor,
    kAttrRealTimeMidi,
    kAttrMapping,
    kAttrMappingMin,
    kAttrMappingMax,
    kAttrMappingPrecision,
    kAttrMappingPrecisionFineTune,
    kAttrMappingFlipped,
    kAttrMappingTable,
    kAttrParamTransferTarget,
    kAttrPreprocessor,
    kAttrSharedByPreAndProcessor,
    kAttrSendToPreproDuringTransition,
    kAttrTriggerTransition,
    kAttributeCount,
};

// The attribute names, in the order of Attribute.
std::string_view GetAttributeName(Attribute attribute);

// The attributes of one element by their place in the table; names outside
// the table are ignored and a repeated attribute keeps its last value.
class Attributes
{
public:
    explicit Attributes(const XmlNode* element);

    const XmlAttribute* operator[](Attribute attribute) const { return mAttributes[attribute]; }
    bool Has(Attribute attribute) const { return mAttributes[attribute] != nullptr; }
    std::string Text(Attribute attribute) const { return std::string(ValueOf(mAttributes[attribute])); }

private:
    std::array<const XmlAttribute*, kAttributeCount> mAttributes{};
};

// What the reading steps share about the element being read.
struct Reading
{
    const XmlNode* element;
    const Attributes& attributes;
    ContentLoader::SPredefinedInfo& info;
    ParamDescriptor& descriptor;
    bool isVst;

    // Strict boolean, named after the attribute and the parameter.
    bool Bool(Attribute attribute) const;
    // Strict boolean or the name of an arithmetic constant worth 0 or 1.
    bool BoolOrConstant(Attribute attribute) const;
    double Expression(Attribute attribute) const;
    // The text with each IDX_<block> replaced from the parameter's name.
    std::string Indexed(Attribute attribute, int32_t offset) const;
    const std::string& Name() const { return descriptor.mName; }
};

// Step of the reader: MIDI assignability and MIDI prefix.
void ReadMidiAttributes(const Reading& reading, bool allowAssignableInternal, bool midiAssignableByDefault);
// Step of the reader: macro-mapping attributes and roles.
void ReadMappingAndMacroAttributes(const Reading& reading);
// Step of the reader: reset value, VST flags, unit, storage flags, audio
// samples, stream and RPN scale factor.
void ReadFlagAttributes(const Reading& reading);

} // namespace Brenvik::WrapperLib::ParamElement
