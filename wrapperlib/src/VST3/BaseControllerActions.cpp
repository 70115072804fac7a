#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/actions/ActionsContext.h"
#include "wrapperlib/src/actions/EngineCache.h"
#include "wrapperlib/src/actions/ParamActionFactory.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Per-slot internal parameter "SlotActive1"; the three slots' are consecutive.
constexpr int32_t kSlotActiveIndex = 2;
constexpr size_t kEmptyDataSize = 8;

} // namespace

void BaseController::CreateAndAddAllParamActions(const SlotData& slotData, const std::string& baseName)
{
    std::string path;
    if (slotData.mSlotId != 0)
    {
        if (slotData.mSlot != nullptr)
            slotData.mSlot->ClearBehaviours();
        CSingleton<Resources>::GetInstance()->FindFile(baseName + "_actions.xml", path,
                                                       Resources::LookupLog::kNothing);
    }
    else
    {
        path = mActionsXML;
    }
    if (path.empty())
        return;

    try
    {
        // The file and every file it includes.
        ExpansionBudget budget("actions file");
        const ExpansionBudget::Scope scope(budget);
        std::string text;
        XmlDocument document;
        const XmlNode* root = nullptr;
        if (LoadXmlFile(path, document, text))
            root = document.first_node("rootnode");
        CheckRequiredNode(root, kSourceName, 3088, "rootnode");

        ActionsParameterControllerGenerator generator(this);
        ActionsContext context;
        context.mResourcesFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        context.mFilePath = path;
        context.mGenerator = &generator;
        context.mSlot = slotData.mSlotId;
        const bool live = slotData.mLive;
        const uint32_t slot = static_cast<uint32_t>(slotData.mSlotId);
        context.mInstrumentId = [this, live, slot]
        { return slot < InternalParamIds::kSlotCount ? GetSlot(slot, live).mInstrumentId : 0; };

        if (const XMLUtils::FoundAttribute version = XMLUtils::FindAttribute(root, "syntax_version"))
        {
            const double value = ArithmeticExpression::Evaluate(ValueOf(version.attribute), VariableMap{});
            if (!(value <= 2147483647.0) || !(value >= -2147483648.0))
                BRENVIK_THROW("Attribute syntax_version out of range: " +
                              std::string(ValueOf(version.attribute)));
            context.mSyntaxVersion = static_cast<int32_t>(value);
        }
        context.mNewSyntax = context.mSyntaxVersion >= ActionsContext::kNewSyntaxVersion;

        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        ActionFileParsingHelper::ParseActionConstants(root, context, folder);
        std::error_code canonicalError;
        context.mOpenFiles.push_back(std::filesystem::weakly_canonical(path, canonicalError).string());

        for (const XmlNode* child = root->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() == rapidxml::node_element && NameOf(child) != "constants")
                BuildActionsNode(slotData, child, context, folder);
        }
    }
    catch (const std::exception& error)
    {
        LogXmlParseError(path, error.what());
        throw;
    }
    catch (...)
    {
        // Only the file for what is not a standard exception.
        BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", QuoteLogPath(path));
        throw;
    }
}

void BaseController::BuildActionsNode(const SlotData& slotData, const XmlNode* element,
                                      ActionsContext& context, const std::string& folder)
{
    const std::string tag(NameOf(element));
    if (tag == "constants")
        return;
    if (tag == "xmlfile_actions")
    {
        IncludeActionsFile(slotData, element, context, folder);
        return;
    }
    if (tag == "engine_cache")
    {
        // A later element of the slot replaces the earlier one.
        std::unique_ptr<EngineCache> cache = EngineCache::Create(*element, this, context);
        if (slotData.mSlot != nullptr)
            slotData.mSlot->mEngineCache = std::move(cache);
        return;
    }
    if (tag == "poly_limiter")
    {
        // Kept in the record of the slot it names; the first one there wins.
        std::unique_ptr<PolyLimiter> limiter =
            PolyLimiter::Create(*element, static_cast<uint32_t>(slotData.mSlotId), this, context);
        ControllerSlot& target = GetSlot(limiter->GetSlot(), slotData.mLive);
        if (slotData.mSlot != nullptr && target.mPolyLimiter == nullptr)
            target.mPolyLimiter = std::move(limiter);
        return;
    }
    if (const ParamActionKind* kind = FindParamActionKind(tag))
    {
        std::unique_ptr<IParamAction> action = kind->create(
            *element, tag, GetFunParamNameToId(static_cast<uint32_t>(slotData.mSlotId)), this, context);
        if (action != nullptr && slotData.mSlot != nullptr)
            slotData.mSlot->mOwnedObjects[kind->list].push_back(std::move(action));
        return;
    }
    std::unique_ptr<IParamAction> action = CreateProductAction(
        slotData, element, context, GetFunParamNameToId(static_cast<uint32_t>(slotData.mSlotId)));
    if (action == nullptr)
        BRENVIK_THROW("Unknown action: " + tag);
    if (slotData.mSlot != nullptr)
        slotData.mSlot->mOwnedObjects[ControllerSlot::kBehaviourList].push_back(std::move(action));
}

void BaseController::IncludeActionsFile(const SlotData& slotData, const XmlNode* element,
                                        ActionsContext& context, const std::string& folder)
{
    const XMLUtils::FoundAttribute fileName = XMLUtils::FindAttribute(element, "filename");
    XMLUtils::RequireAttribute(fileName.attribute, "wrapperlib/src/VST3/BaseController", 3031, "filename");
    const std::string name(ValueOf(fileName.attribute));
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Could not get file: ", name);
        return;
    }
    if (error)
        throw std::filesystem::filesystem_error("Could not get file status", path, error);

    const OpenActionsFileScope open(context, path.string(), name);

    std::string text;
    XmlDocument document;
    const XmlNode* root = nullptr;
    if (LoadXmlFile(path.string(), document, text))
        root = document.first_node("rootnode");
    CheckRequiredNode(root, "wrapperlib/src/VST3/BaseController", 3043, "rootnode");
    // Included files keep the first file's folder.
    ActionFileParsingHelper::ParseActionConstants(root, context, folder);
    for (const XmlNode* child = root->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            BuildActionsNode(slotData, child, context, folder);
    }
}

void BaseController::ResynchronizeLinkedParams(uint32_t slot)
{
    const uint32_t last = slot == 0 ? InternalParamIds::kSlotCount - 1 : slot;
    for (uint32_t s = slot; s <= last && s < InternalParamIds::kSlotCount; ++s)
    {
        const SlotData slotData = GetSlotData(s);
        if (slotData.mSlot == nullptr)
            continue;
        // By index: a link's writes may not change the list, but stay safe.
        auto& links = slotData.mSlot->mOwnedObjects[ControllerSlot::kLinkedList];
        for (size_t k = 0; k < links.size(); ++k)
        {
            if (auto* linked = dynamic_cast<ParamLinked*>(links[k].get()))
                linked->Resynchronize();
        }
    }
}

bool BaseController::RestorePresetLockedValues(uint32_t slot)
{
    const uint32_t last = slot == 0 ? InternalParamIds::kSlotCount - 1 : slot;
    bool restored = false;
    for (uint32_t s = slot; s <= last && s < InternalParamIds::kSlotCount; ++s)
    {
        const SlotData slotData = GetSlotData(s);
        if (slotData.mSlot == nullptr)
            continue;
        auto& locks = slotData.mSlot->mOwnedObjects[ControllerSlot::kPresetLockList];
        for (size_t k = 0; k < locks.size(); ++k)
        {
            if (auto* lock = dynamic_cast<PresetParametersLock*>(locks[k].get()))
                restored = lock->RestoreLockedValues() || restored;
        }
    }
    return restored;
}

bool BaseController::SelectSlotEngine(const SlotData& slotData, const std::function<void()>& callback)
{
    // Every slot's voice cap follows the instruments; multi while slots 1
    // and 2 both hold one.
    const bool multi = mSlots[1].mInstrumentId != 0 && mSlots[2].mInstrumentId != 0;
    for (ControllerSlot& record : mSlots)
    {
        if (record.mPolyLimiter != nullptr)
            record.mPolyLimiter->ApplyConfiguration(static_cast<uint32_t>(record.mInstrumentId), multi);
    }
    if (mPlugInsManager == nullptr)
        return true;

    auto bind = [this, &callback](uint32_t slot)
    {
        if (slot >= mPlugInsManager->GetSlotCount())
            return true;
        ParameterDescriptors& registry =
            ParameterDescriptors::GetDescriptors(static_cast<uint32_t>(mSlots[slot].mInstrumentId));
        // A preset being loaded brings its own values: only then the preset
        // lists are sent, else the state lists.
        const ParameterDescriptors::SendListSet lists = mPresetLoading
                                                            ? ParameterDescriptors::SendListSet::kPreset
                                                            : ParameterDescriptors::SendListSet::kState;
        const bool bound = mPlugInsManager->BindParameters(mPlugInsManager->ActiveSlot(slot), registry, slot,
                                                           lists, callback);
        // What the editor shows of the engine (spread, voices) starts from
        // the engine's own state, not from the descriptors' defaults.
        for (const ReadBackItem& item : mPlugInsManager->ReadEngineOutputs(slot))
        {
            const float value = ScaleIProcessorValueToParam(GetParamDescriptorById(item.paramId),
                                                            item.valueCount, item.value);
            if (GetParamFloatValue(item.paramId) != value)
                SetParamValueFromSource(ParamSource::kEngine, item.paramId, ParamValue(value));
        }
        return bound;
    };
    auto notify = [this](uint32_t slot)
    {
        if (mProcessDataManager != nullptr)
        {
            mProcessDataManager->OnSlotEngineChanged(slot);
            // One ring per feedback stream of the engine now bound, at the
            // processing rate.
            const PlugInHandler* handler =
                mPlugInsManager != nullptr && slot < mPlugInsManager->GetSlotCount()
                    ? mPlugInsManager->ActiveSlot(slot).handler.get()
                    : nullptr;
            const int32_t streams = handler != nullptr && mSlots[slot].mInstrumentId != 0
                                        ? handler->GetInfo().mAuxOutputNumber
                                        : 0;
            mProcessDataManager->FitFeedbackRings(slot, static_cast<size_t>(std::max(streams, 0)));
        }
        OnSlotEngineSelected(slot);
    };

    const auto s = static_cast<uint32_t>(slotData.mSlotId);
    if (s != 0)
    {
        bool result = true;
        if (s < InternalParamIds::kSlotCount && mSlots[s].mInstrumentId != 0)
            result = bind(s);
        notify(s);
        return result;
    }
    bool result = true;
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
    {
        if (mSlots[k].mInstrumentId != 0)
            result = bind(k) && result;
        notify(k);
    }
    return result;
}

void BaseController::LoadPreferenceParams(uint32_t slot)
{
    SlotData slotData = GetSlotData(slot);
    if (slotData.mSlot == nullptr || (slot != 0 && slotData.mSlot->mInstrumentId == 0))
        return;
    ControllerSlot& record = *slotData.mSlot;
    const auto instrument = static_cast<uint32_t>(record.mInstrumentId);
    PlugInHandler* engine = nullptr;
    if (slot == 0 && !mInitialised && mPlugInsManager != nullptr && mPlugInsManager->GetSlotCount() > 0)
        engine = mPlugInsManager->ActiveSlot(0).handler.get();

    // The descriptor of a preference entry, when it is stored in the
    // preference file.
    auto findStored = [&](const std::string& name, uint32_t& id) -> const ParamDescriptor*
    {
        const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(instrument, name);
        if (!index)
            return nullptr;
        id = slot * kParamIdsPerSlot + *index;
        const ParamDescriptor& descriptor = mParameters.GetParamDescriptor(id, record.mInstrumentId);
        if ((descriptor.mStorageFlags.to_ullong() & kSavedInPreferences) == 0)
            return nullptr;
        return &descriptor;
    };
    auto sizeAccepts = [](const ParamDescriptor& descriptor, uint64_t size)
    {
        return (descriptor.mStorageFlags.to_ullong() & kVariableSizeData) != 0 ||
               descriptor.mDefaultValue.GetDataSize() >= size;
    };

    // Copies: applying a value may let a listener change the preferences.
    const std::vector<Preferences::FloatEntry> floats = record.mPreferences.GetFloats();
    for (const auto& [name, value] : floats)
    {
        uint32_t id = 0;
        const ParamDescriptor* descriptor = findStored(name, id);
        if (descriptor == nullptr)
            continue;
        if (descriptor->mDefaultValue.IsFloat() && sizeAccepts(*descriptor, sizeof(float)))
        {
            if (BaseParameter* parameter = mParameters.FindParamEntry(id, slotData))
            {
                ParamValue newValue(value);
                parameter->MarkChangedSinceNotified();
                parameter->SetParamValue(newValue, ParamSource::kInstrumentChange, 0);
            }
        }
        if (engine != nullptr && descriptor->mEngineParamIndex >= 0)
            engine->SetParameter(*descriptor, value);
        mReactions.CacheInternalSettingFromParam(id);

        const std::optional<uint32_t> midiChannel =
            GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
        if (midiChannel && *midiChannel == id)
        {
            const auto count = static_cast<int32_t>(
                descriptor->mItemList != nullptr ? descriptor->mItemList->mNames.size() : 0);
            const auto index = static_cast<int32_t>(std::trunc(static_cast<float>(count) * value));
            mMidiChannelIndex = (index < 1 || count == 0) ? 0 : std::min(count - 1, index);
        }
    }

    const std::vector<Preferences::DataEntry> data = record.mPreferences.GetData();
    for (const auto& [name, bytes] : data)
    {
        uint32_t id = 0;
        const ParamDescriptor* descriptor = findStored(name, id);
        if (descriptor == nullptr || descriptor->mDefaultValue.IsFloat() ||
            !sizeAccepts(*descriptor, bytes.size()))
            continue;
        ParamValue newValue;
        newValue.SetData(bytes.data(), bytes.size());
        if (BaseParameter* parameter = mParameters.FindParamEntry(id, slotData))
        {
            parameter->MarkChangedSinceNotified();
            parameter->SetParamValue(newValue, ParamSource::kInstrumentChange, 0);
        }
        if (engine != nullptr && descriptor->mEngineParamIndex >= 0)
        {
            auto size = static_cast<uint32_t>(bytes.size());
            engine->SetParameterString(id, bytes.data(), &size);
        }
    }
}

void BaseController::SetSlotActiveParam(uint32_t slotNumber, int32_t instrumentId)
{
    const std::optional<uint32_t> first = GetInternalParamId(kSlotActiveIndex, 0);
    if (!first)
        return;
    BRENVIK_LOG("audio_engine", kLogNotice, "[Controller] set param SlotActive to ", instrumentId,
                " on slot ", slotNumber);
    ParamValue value(instrumentId != 0 ? 1.0f : 0.0f);
    SetParamValueFromSource(ParamSource::kController, *first + slotNumber - 1, value);
}

bool BaseController::SavePreferenceParams(uint32_t slot, std::optional<uint32_t> id)
{
    if (slot >= InternalParamIds::kSlotCount)
        return false;
    ControllerSlot& record = mSlots[slot];
    if (slot != 0 && record.mInstrumentId == 0)
        return true;

    auto store = [&](uint32_t paramId, const ParamDescriptor& descriptor, bool optimize)
    {
        if (descriptor.mDefaultValue.IsFloat())
        {
            const float value = GetParamFloatValue(paramId);
            if (!optimize || value != descriptor.mDefaultValue.GetFloat())
                record.mPreferences.SetFloat(descriptor.mName, value);
            return;
        }
        const BaseParameter* parameter = mParameters.FindParamEntry(paramId, GetSlotData(slot));
        if (parameter != nullptr && !UsesLiveParameterSet())
            record.mPreferences.SetData(descriptor.mName, parameter->GetValue().GetData(),
                                        parameter->GetValue().GetDataSize());
    };

    if (id)
    {
        store(*id, mParameters.GetParamDescriptor(*id, record.mInstrumentId), false);
    }
    else if (const ParameterDescriptors* tables =
                 ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(record.mInstrumentId)))
    {
        for (uint32_t index : tables->GetPreferenceParams())
        {
            const uint32_t paramId = slot * kParamIdsPerSlot + index;
            const ParamDescriptor& descriptor = tables->GetDescriptor(index);
            store(paramId, descriptor, (descriptor.mStorageFlags.to_ullong() & kOptimizedSave) != 0);
        }
    }
    return record.mPreferences.Save();
}

void BaseController::EmptySlotDataParameters(int32_t instrumentId, uint32_t slot)
{
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId));
    if (tables == nullptr)
        return;
    const std::vector<ParamDescriptor>& internals = tables->GetInternalParamDescriptors();
    for (uint32_t index = 0; index < internals.size(); ++index)
    {
        if (internals[index].mDefaultValue.IsFloat())
            continue;
        ParamValue empty;
        const uint8_t zeros[kEmptyDataSize] = {};
        empty.SetData(zeros, kEmptyDataSize);
        SetParamValueFromSource(ParamSource::kEngine, kInternalParamFlag | (slot * kParamIdsPerSlot + index),
                                empty);
    }
}

} // namespace Brenvik::WrapperLib
