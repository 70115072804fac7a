#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/model/Params/ArithmeticConstants.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

// The only item of "MIDI Controller" when the product knows no controller:
// it names no controller.
inline constexpr std::string_view kNoMidiControllerItem = "None";

// Reads the processor contents XML of one instrument: its engine processors
// (into ProcessorDescriptors, for the plug-in's own instrument only), its
// constants, item lists, mapping tables and the parameters of its "vst" and
// "internal" trees (into the instrument's ParameterDescriptors). Run through
// MultiThreadLoader::Load, so a file is read once per process; the loader
// object stays with its controller afterwards.
class ContentLoader : public MultiThreadLoader
{
public:
    class ParametersParsingHelper;

    // A file pulled in by "xmlfile" or "xmlfile_parameters". The document
    // points into the text.
    struct IncludedDocument
    {
        std::string mText;
        XmlDocument mDocument;
    };

    // The parsing state the element readers share during one read.
    struct SPredefinedInfo
    {
        // The lists live in the descriptor set's pool.
        std::unordered_map<std::string, ItemList*> mItemLists;
        ArithmeticConstants mArithmeticConstants;
        StringConstantMap mStringConstants;
        // By canonical path; a file included several times is parsed once.
        std::map<std::string, std::unique_ptr<IncludedDocument>> mIncludedDocuments;
        // Relative include names are resolved against this file's folder.
        std::string mCurrentFile;
        ParameterDescriptors* mDescriptors = nullptr;
        ContentLoader* mLoader = nullptr;
        // Canonical paths of the files being read, outermost first, so that a
        // file including itself (directly or through others) is refused
        // instead of being read forever.
        std::vector<std::string> mIncludeChain;
    };

    // While an included file is read: it is the current file and is on the
    // include chain. Refuses a file that is already being read.
    class IncludedFileScope
    {
    public:
        IncludedFileScope(SPredefinedInfo& info, const std::string& canonicalPath);
        ~IncludedFileScope();
        IncludedFileScope(const IncludedFileScope&) = delete;
        IncludedFileScope& operator=(const IncludedFileScope&) = delete;

    private:
        SPredefinedInfo& mInfo;
        std::string mSavedFile;
    };

    // Descriptor count per element of the parameter trees, by identity.
    using NodeCounts = std::unordered_map<const XmlNode*, uint64_t>;

    // What the enclosing blocks give every param inside them.
    struct BlockContext
    {
        std::string mNamePrefix;
        std::string mDisplayPrefix;
        std::string mProcessorNamePrefix;
        bool mUnderscore = true;
        bool mNoProcessorPrefix = false;
        std::string mParentGroupDefault;
        std::string mGroupDefault;
    };

    // Host-visible parameters the loader adds after the "vst" tree, and the
    // internal ones after the "internal" tree.
    static constexpr uint64_t kMainInstanceReservedVstParamCount = 2174;
    static constexpr uint64_t kReservedVstParamCount = 94;
    static constexpr uint64_t kAutomaticInternalParamCount = 63;

    // Bounds on what a file may ask for before anything is sized from it. A
    // table cannot hold more parameters than identifiers fit in a slot.
    static constexpr uint64_t kMaxParamCount = kParamIdsPerSlot;
    static constexpr uint64_t kMaxGeneratedItems = 1u << 16;
    static constexpr uint64_t kMaxDataSize = 1u << 20;

    ContentLoader(uint32_t instrument, bool mainInstance, std::vector<std::string> controllerNames);
    ~ContentLoader() override;
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    // The instrument's descriptor set; throws std::out_of_range when the
    // instrument has none.
    ParameterDescriptors& GetDescriptorSet() const;

    // A mapping tag with no precision over 0 to 1. A product's loader may
    // accept further tags.
    virtual MappingTools::PotardMapping ParseMappingTag(const std::string& tag);
    // Called once the item lists and mapping tables are read.
    virtual void OnListsRead(SPredefinedInfo& info);
    // Called once the constants of the contents file are read.
    virtual void OnConstantsRead(ArithmeticConstants& constants);
    virtual std::unique_ptr<ParametersParsingHelper>
    CreateParametersParsingHelper(ParameterDescriptors* descriptors, bool isVst, bool mainInstance,
                                  bool allowAssignableInternal, bool midiAssignableByDefault);
    // The host that loaded the plug-in; some hosts read parameter flags
    // their own way.
    virtual HostApplicationKind GetHostKind() const;
    // The default value of an audio-sample parameter: the sample browser's
    // record of a path and its two integers. Throws CException while no
    // record format is available.
    virtual std::string SerializeAudioSample(const std::string& paramName, const std::string& path,
                                             int32_t state, int32_t rootIndex) const;
    // What SerializeAudioSample does without a record format: throws.
    [[noreturn]] static std::string SerializeAudioSampleUnavailable(const std::string& paramName);

    // Element readers. They throw CException on malformed content.

    // Reads the first "constants" child of node; false on an element that is
    // not supported there.
    static bool ParseConstants(const XmlNode* node, SPredefinedInfo& info);
    static void ReadItemLists(const XmlNode* node, SPredefinedInfo& info, bool clearFirst);
    // One param element with the context of its enclosing blocks; inserts
    // nothing. isVst tells the host-visible tree from the internal one.
    static ParamDescriptor ReadParamDescriptor(const XmlNode* element, SPredefinedInfo& info, bool isVst,
                                               const BlockContext& context,
                                               const std::string& defaultProcessorInstance,
                                               bool allowAssignableInternal, bool midiAssignableByDefault);
    static ItemList* ReadUnversionnedItemList(const XmlNode* element, SPredefinedInfo& info,
                                              const std::string& name, bool transmitted);
    static void ReadMappingTables(const XmlNode* node, SPredefinedInfo& info);
    // The document of the file named by the "filename" attribute of element,
    // resolved against the current file; outPath receives its canonical path.
    static XmlDocument* IncludeXmlFile(const XmlNode* element, SPredefinedInfo& info, std::string& outPath);
    // The first element of an included document.
    static XmlNode* GetIncludedRoot(const XmlDocument& document);

    // How many descriptors the children of node produce; every element
    // visited is cached in counts. Reads the constants of included files.
    static uint64_t CountParamDescriptors(const XmlNode* node, NodeCounts& counts, SPredefinedInfo& info);
    // Replaces each "IDX_<block>" of text by the number that follows <block>
    // in sourceName, plus offset.
    static std::string ReplaceBlockIndexes(const std::string& text, const std::string& sourceName,
                                           int32_t offset);
    // The "datasize" expression of a data parameter as a byte count; refuses
    // negative and absurdly large sizes.
    static size_t EvaluateDataSize(std::string_view expression, const SPredefinedInfo& info,
                                   const std::string& paramName);

    const SPredefinedInfo& GetPredefinedInfo() const { return mPredefinedInfo; }
    const std::string& GetMainProcessorName() const { return mMainProcessorName; }
    const std::vector<std::string>& GetControllerNames() const { return mControllerNames; }
    uint32_t GetInstrument() const { return mInstrument; }
    bool IsMainInstance() const { return mMainInstance; }
    bool GetHalvecParams() const { return mHalvecParams; }
    bool GetAllowAssignableInternalParam() const { return mAllowAssignableInternalParam; }
    bool GetMidiAssignableByDefault() const { return mMidiAssignableByDefault; }

protected:
    int32_t ReadContent(const std::string& argument) override;

    void ReadProcessorDescriptor(const XmlNode* element, bool defaultIsMain);
    void ReadVstAndInternalNodes();
    bool CheckBrenvikMandatoryParameterDescriptors();

    // The loader's own parameters: the reserved host-visible ones between
    // the two trees and the automatic internal ones after them.
    void AddReservedVstParams(ParametersParsingHelper& helper);
    void AddAutomaticInternalParams(ParametersParsingHelper& helper);

private:
    // Steps of the read that run under its error guard.
    void ParseDocument();
    void ReadRootAttributes();
    void ReadProcessors();
    bool CheckKeyboardSeries(const ParameterDescriptors& descriptors, const std::string& baseName);

    uint32_t mInstrument;
    bool mMainInstance;
    std::vector<std::string> mControllerNames;
    SPredefinedInfo mPredefinedInfo;
    // Valid during a read only.
    XmlNode* mRoot = nullptr;
    std::string mMainProcessorName;
    bool mHalvecParams = true;
    bool mAllowAssignableInternalParam = false;
    bool mMidiAssignableByDefault = true;
};

// Whether the named parameter is one of the reserved controls through
// which a keyboard's buttons browse presets, save and undo.
bool IsHardwareControlParam(const std::string& name);

// Walks a parameter tree in document order and inserts a descriptor for
// every param element through helper.
void ReadAndInsertParamsTags(const XmlNode* element, ContentLoader::SPredefinedInfo& info,
                             ContentLoader::ParametersParsingHelper& helper,
                             const ContentLoader::BlockContext& context);

} // namespace Brenvik::WrapperLib
