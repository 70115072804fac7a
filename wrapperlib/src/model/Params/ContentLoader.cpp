#include "wrapperlib/src/model/Params/ContentLoader.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <utility>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/files/SharedLibraryExtension.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"
#include "wrapperlib/src/model/Params/MappingTags.h"
#include "wrapperlib/src/model/Params/ParametersParsingHelper.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Plug-in instances of different instruments may read their files at the
// same time on different host threads; the tables those reads fill
// (InstrumentParamDescArray, ProcessorDescriptors) are process-wide and have
// no lock of their own, so reads take turns.
std::mutex& ProcessWideTablesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string CanonicalOrAsGiven(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

} // namespace

// --- included files ----------------------------------------------------------

ContentLoader::IncludedFileScope::IncludedFileScope(SPredefinedInfo& info, const std::string& canonicalPath)
    : mInfo(info)
{
    if (std::find(info.mIncludeChain.begin(), info.mIncludeChain.end(), canonicalPath) !=
        info.mIncludeChain.end())
        BRENVIK_THROW("xml file '" + canonicalPath + "' includes itself.");
    mSavedFile = std::move(info.mCurrentFile);
    info.mCurrentFile = canonicalPath;
    info.mIncludeChain.push_back(canonicalPath);
}

ContentLoader::IncludedFileScope::~IncludedFileScope()
{
    mInfo.mIncludeChain.pop_back();
    mInfo.mCurrentFile = std::move(mSavedFile);
}

// --- loader ------------------------------------------------------------------

ContentLoader::ContentLoader(uint32_t instrument, bool mainInstance, std::vector<std::string> controllerNames)
    : mInstrument(instrument), mMainInstance(mainInstance), mControllerNames(std::move(controllerNames))
{
    mPredefinedInfo.mLoader = this;
    std::lock_guard<std::mutex> lock(ProcessWideTablesMutex());
    mPredefinedInfo.mDescriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
}

ContentLoader::~ContentLoader() = default;

ParameterDescriptors& ContentLoader::GetDescriptorSet() const
{
    return ParameterDescriptors::GetDescriptors(mInstrument);
}

MappingTools::PotardMapping ContentLoader::ParseMappingTag(const std::string& tag)
{
    return ParsePotardMappingTag(tag, -1, 0.0f, 1.0f);
}

void ContentLoader::OnListsRead(SPredefinedInfo&)
{
}

void ContentLoader::OnConstantsRead(ArithmeticConstants&)
{
}

std::unique_ptr<ContentLoader::ParametersParsingHelper>
ContentLoader::CreateParametersParsingHelper(ParameterDescriptors* descriptors, bool isVst, bool mainInstance,
                                             bool allowAssignableInternal, bool midiAssignableByDefault)
{
    return std::make_unique<ParametersParsingHelper>(descriptors, isVst, mainInstance,
                                                     allowAssignableInternal, midiAssignableByDefault);
}

int32_t ContentLoader::ReadContent(const std::string&)
{
    std::lock_guard<std::mutex> lock(ProcessWideTablesMutex());
    mPredefinedInfo.mLoader = this;
    mPredefinedInfo.mCurrentFile = mPath;
    const std::string fileName = GetFileNameFromPath(mPath.c_str(), "/\\", 2);
    CTiming timing("timing", kLogInfo, "Read Parameter XML " + fileName);

    ParameterDescriptors::GetOrCreateDescriptors(mInstrument);
    if (mPath.empty())
    {
        BRENVIK_LOG("description", kLogNotice, "[XML] File not initialized, unlock and exit.");
        return kFailed;
    }
    BRENVIK_LOG("description", kLogNotice, "Parsing processor contents file ", mPath);

    try
    {
        ParseDocument();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", mPath, " : ", error.what());
        mRoot = nullptr;
        mPredefinedInfo.mIncludedDocuments.clear();
        mPredefinedInfo.mIncludeChain.clear();
        return kFailed;
    }
    catch (...)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", mPath);
        mRoot = nullptr;
        mPredefinedInfo.mIncludedDocuments.clear();
        mPredefinedInfo.mIncludeChain.clear();
        return kFailed;
    }

    mPredefinedInfo.mIncludedDocuments.clear();
    if (!CheckBrenvikMandatoryParameterDescriptors())
    {
        BRENVIK_LOG("description", kLogNotice,
                    "[XML] CheckBrenvikMandatoryParameterDescriptors failed, exit.", mPath);
        return kFailed;
    }
    return kLoaded;
}

void ContentLoader::ParseDocument()
{
    // The document's texts are needed only until everything read is copied.
    IncludedDocument file;
    mRoot = LoadXmlRoot(mPath, file.mDocument, file.mText);
    CheckRequiredNode(mRoot, __FILE__, __LINE__, "rootnode");
    mPredefinedInfo.mIncludeChain.assign(1, CanonicalOrAsGiven(mPath));

    ReadRootAttributes();
    ReadProcessors();

    mPredefinedInfo.mArithmeticConstants.clear();
    if (!ParseConstants(mRoot, mPredefinedInfo))
        BRENVIK_THROW("[Param XML] Couldn't parse constants node.");
    OnConstantsRead(mPredefinedInfo.mArithmeticConstants);

    mPredefinedInfo.mDescriptors = &GetDescriptorSet();
    ReadItemLists(mRoot, mPredefinedInfo, true);
    ReadMappingTables(mRoot, mPredefinedInfo);
    OnListsRead(mPredefinedInfo);

    ReadVstAndInternalNodes();

    mRoot = nullptr;
    mPredefinedInfo.mIncludeChain.clear();
}

void ContentLoader::ReadRootAttributes()
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t bugfix = 0;
    ReadVersionAttribute(mRoot, major, minor, bugfix);
    if (major > 127)
        throw CException("Version major should be inferior to 127", "ReadContent", __LINE__);
    if (minor > 127)
        throw CException("Version minor should be inferior to 127", "ReadContent", __LINE__);
    if (bugfix > 127)
        throw CException("Version bugfix should be inferior to 127", "ReadContent", __LINE__);
    ParameterDescriptors& descriptors = GetDescriptorSet();
    // A negative part passes the check and keeps its low byte.
    descriptors.SetContentVersion(
        {static_cast<uint8_t>(major), static_cast<uint8_t>(minor), static_cast<uint8_t>(bugfix)});

    const XmlAttribute* generated = ContentXml::FindAttribute(mRoot, "instrument_version_generated");
    descriptors.SetInstrumentVersionGenerated(std::string(ValueOf(generated)));

    if (const XmlAttribute* attribute = ContentXml::FindAttribute(mRoot, "halvec_params"))
        mHalvecParams = GetBoolAttribute(attribute, NameOf(attribute));
    if (const XmlAttribute* attribute = ContentXml::FindAttribute(mRoot, "allow-assignable-internal-param"))
        mAllowAssignableInternalParam = GetBoolAttribute(attribute, NameOf(attribute));
    if (const XmlAttribute* attribute = ContentXml::FindAttribute(mRoot, "midi-assignable-by-default"))
        mMidiAssignableByDefault = GetBoolAttribute(attribute, NameOf(attribute));
}

void ContentLoader::ReadProcessors()
{
    XmlNode* first = ContentXml::FirstChildElement(mRoot, "processor");
    XmlNode* last = first;
    for (XmlNode* next = first; next != nullptr; next = ContentXml::NextSiblingElement(next, "processor"))
        last = next;
    const bool single = first != nullptr && first == last;

    if (mMainInstance)
    {
        for (XmlNode* processor = first; processor != nullptr;
             processor = ContentXml::NextSiblingElement(processor, "processor"))
            ReadProcessorDescriptor(processor, single);
    }

    if (single)
    {
        // A secondary instrument's processor is not read above; its name is
        // still required.
        mMainProcessorName = ContentXml::RequiredAttribute(first, "instance", __FILE__, __LINE__);
        return;
    }
    const std::vector<ProcessorDescriptor>& processors =
        ProcessorDescriptors::GetInstance()->GetDescriptors();
    const auto main = std::find_if(processors.begin(), processors.end(),
                                   [](const ProcessorDescriptor& processor) { return processor.isMain; });
    if (main != processors.end())
    {
        mMainProcessorName = main->instanceName;
        return;
    }
    BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: main processor not found.");
    mMainProcessorName = ProcessorDescriptors::GetInstance()->GetFallback().instanceName;
}

void ContentLoader::ReadProcessorDescriptor(const XmlNode* element, bool defaultIsMain)
{
    const std::string instance = ContentXml::RequiredAttribute(element, "instance", __FILE__, __LINE__);
    const std::string libName = ContentXml::RequiredAttribute(element, "libname", __FILE__, __LINE__);
    const std::string libPath = ContentXml::RequiredAttribute(element, "libpath", __FILE__, __LINE__);
    const std::string libraryPath = libPath + "/" + "lib" + libName + std::string(kSharedLibraryExtension);

    bool isMain = defaultIsMain;
    if (const XmlAttribute* attribute = ContentXml::FindAttribute(element, "is_main"))
        isMain = GetBoolAttribute(attribute, instance);

    ProcessorDescriptors& processors = *ProcessorDescriptors::GetInstance();
    for (const ProcessorDescriptor& processor : processors.GetDescriptors())
    {
        if (processor.instanceName == instance)
            BRENVIK_THROW("Duplicate processor name " + instance);
    }
    if (!processors.AddDescriptor(libraryPath, instance, isMain))
    {
        const std::string& instance_name = instance;
        BRENVIK_LOG("description", kLogError, "processor descriptor could not be added", "\n[LOG] ## ",
                    "instance_name", " = ", instance_name);
    }
    BRENVIK_LOG("description", kLogInfo, "Processor : id=", instance, ", name=", libraryPath);
}

void ContentLoader::ReadVstAndInternalNodes()
{
    const XmlNode* vst = ContentXml::FirstChildElement(mRoot, "vst");
    CheckRequiredNode(vst, __FILE__, __LINE__, "vst");
    if (ContentXml::NextSiblingElement(vst, "vst") != nullptr)
        BRENVIK_THROW("Only one vst node is allowed");
    const XmlNode* internal = ContentXml::FirstChildElement(mRoot, "internal");
    CheckRequiredNode(internal, __FILE__, __LINE__, "internal");
    if (ContentXml::NextSiblingElement(internal, "internal") != nullptr)
        BRENVIK_THROW("Only one internal node is allowed");

    ParameterDescriptors& descriptors = GetDescriptorSet();
    std::unique_ptr<ParametersParsingHelper> helper = CreateParametersParsingHelper(
        &descriptors, true, mMainInstance, mAllowAssignableInternalParam, mMidiAssignableByDefault);
    helper->SetDefaultProcessorInstance(mMainProcessorName);

    // Capacities only: the lists grow past them if they must.
    const uint64_t vstCount =
        CountParamDescriptors(vst, helper->GetNodeCounts(), mPredefinedInfo) +
        (helper->IsMainInstance() ? kMainInstanceReservedVstParamCount : kReservedVstParamCount);
    const uint64_t internalCount = CountParamDescriptors(internal, helper->GetNodeCounts(), mPredefinedInfo) +
                                   kAutomaticInternalParamCount;
    descriptors.ReserveDescriptors(vstCount, internalCount);

    ReadAndInsertParamsTags(vst, mPredefinedInfo, *helper, BlockContext{});

    if (mMainInstance && Logger().ShouldLog("parameters", kLogInfo))
    {
        std::ostringstream dump;
        dump << "VST Parameters:\n";
        const std::vector<ParamDescriptor>& vstDescriptors = descriptors.GetVstParamDescriptors();
        for (size_t index = 0; index < vstDescriptors.size(); ++index)
        {
            if ((vstDescriptors[index].mVstFlags & kVstCanAutomate) == 0)
                break;
            dump << index << ": " << vstDescriptors[index].mDisplayName << '\n';
        }
        BRENVIK_LOG("parameters", kLogInfo, dump.str());
    }

    AddReservedVstParams(*helper);
    helper->SwitchToInternal();
    ReadAndInsertParamsTags(internal, mPredefinedInfo, *helper, BlockContext{});
    AddAutomaticInternalParams(*helper);
}

bool ContentLoader::CheckKeyboardSeries(const ParameterDescriptors& descriptors, const std::string& baseName)
{
    const std::optional<uint32_t> first = descriptors.FindParamIndex(baseName + "1");
    if (!first)
        return true;
    const std::vector<ParamDescriptor>& table = IsInternalParamId(*first)
                                                    ? descriptors.GetInternalParamDescriptors()
                                                    : descriptors.GetVstParamDescriptors();
    const uint32_t start = GetTableIndex(*first);
    for (uint32_t number = 1; number <= 128; ++number)
    {
        const size_t index = start + number - 1;
        if (index >= table.size() || table[index].mName != baseName + std::to_string(number))
            return false;
    }
    return true;
}

bool ContentLoader::CheckBrenvikMandatoryParameterDescriptors()
{
    BRENVIK_LOG("description", kLogInfo, "[XML] Check Internal Params Mandatory.");
    ParameterDescriptors& descriptors = GetDescriptorSet();
    // These are commands, never settings to restore.
    constexpr uint64_t kUnsaved = kSavedInState | kSavedInPreset;

    if (const std::optional<uint32_t> presetLoading = descriptors.FindParamIndex("PresetLoading"))
        descriptors.ForceStorageFlags(*presetLoading, kIgnoredOnLoad, kUnsaved);

    if (!CheckKeyboardSeries(descriptors, "KeyboardNote"))
    {
        BRENVIK_LOG("description", kLogError,
                    "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
                    "keyboard gui automatically");
        return false;
    }
    if (!CheckKeyboardSeries(descriptors, "NoteColor"))
    {
        BRENVIK_LOG("description", kLogError,
                    "[XML] One parameter NoteColor is defined - 128 need to be defined to handle the "
                    "keyboard gui automatically");
        return false;
    }

    if (!mMainInstance || Resources::IsWrapperTestRun())
        return true;
    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        const std::optional<uint32_t> index = descriptors.FindParamIndex(name);
        if (!index)
        {
            BRENVIK_LOG("description", kLogError, "[XML] Cannot find mandatory parameter ", name);
            return false;
        }
        descriptors.ForceStorageFlags(*index, kIgnoredOnLoad, kUnsaved);
    }
    return true;
}

} // namespace Brenvik::WrapperLib
