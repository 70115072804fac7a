#include "jucebrenviklib/src/toolkit/actions/DataDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kDataDispatcherShortData =
    "Data Dispatcher : there is more target blocks than available data !";

} // namespace

DataDispatcher::DataDispatcher(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator, int32_t mainParamId,
                               bool hasDataBlocks, const std::vector<DataBlock>& blocks,
                               const std::vector<uint8_t>& checkValues, const ForwardSettings& forward,
                               bool buildDataWhenChildrenChanged)
    : ISmartComponentListener(name), mMainParamId(mainParamId), mHasDataBlocks(hasDataBlocks),
      mBlocks(blocks), mCheckValues(checkValues), mIfDestEquals(forward.ifDestEquals),
      mDestOffset(forward.destOffset), mBuildDataWhenChildrenChanged(buildDataWhenChildrenChanged)
{
    if (generator == nullptr)
        BRENVIK_THROW("DataDispatcher " + name + ": no parameter controllers");
    // Every block is read against its check value.
    mCheckValues.resize(mBlocks.size(), 1);
    std::vector<uint32_t> ids{static_cast<uint32_t>(mMainParamId)};
    for (const DataBlock& block : mBlocks)
    {
        if (block.paramId != kGapParamId)
            ids.push_back(block.paramId);
    }
    for (const uint32_t id : ids)
    {
        mControllers.push_back(generator->CreateParameterController(id, nullptr, this));
        if (mControllers.back() == nullptr)
            BRENVIK_THROW("DataDispatcher " + name + ": no controller for parameter " + std::to_string(id));
        mParamList.push_back(mControllers.back().get());
    }
}

DataDispatcher::~DataDispatcher()
{
    mParamList.clear();
    mControllers.clear();
}

DataDispatcher* DataDispatcher::Create(const void* opaqueNode, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const auto mainParamId = static_cast<int32_t>(ResolveActionParameter(shared, node, "param", name));
    const bool hasDataBlocks = node->first_node() != nullptr;
    std::vector<DataBlock> blocks;
    std::vector<uint8_t> checkValues;
    if (hasDataBlocks)
        GetDispatchDataBlocks(node, shared, blocks, checkValues);
    else
        blocks.push_back(DataBlock{ResolveActionParameter(shared, node, "forward_to", name), 4});

    ForwardSettings forward;
    if (const std::optional<double> value = XMLUtils::GetAttributeDouble("if_dest_equals", node, nullptr))
        forward.ifDestEquals = static_cast<float>(*value);
    if (const std::optional<double> value = XMLUtils::GetAttributeDouble("dest_offset", node, nullptr))
        forward.destOffset = static_cast<float>(*value);
    bool build = false;
    if (const XmlAttribute* attribute = node->first_attribute("build_data_when_children_changed"))
        build = GetBoolAttribute(attribute, NameOf(node));
    return new DataDispatcher(name, shared.mGenerator, mainParamId, hasDataBlocks, blocks, checkValues,
                              forward, build);
}

void DataDispatcher::GetDispatchDataBlocks(const XmlNode* node, DeclarativeUI::SShared& shared,
                                           std::vector<DataBlock>& blocks, std::vector<uint8_t>& checkValues)
{
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, {},
        [&](const XmlNode* child)
        {
            if (NameOf(child) != "data_block")
                throw CException("[DATA DISPATCHER] Unknown node " + std::string(NameOf(child)), "operator()",
                                 __LINE__);
            const int skip = XMLUtils::GetOptionalAttributeWithMax<int>("skip", child, nullptr, 0,
                                                                        shared.mNumericConstants, INT32_MAX);
            // A negative size would walk backwards over the data.
            if (skip < 0)
                BRENVIK_THROW("[DATA DISPATCHER] negative skip " + std::to_string(skip));
            if (skip != 0)
            {
                blocks.push_back(DataBlock{kGapParamId, skip});
                checkValues.push_back(1);
                return;
            }
            const uint32_t id = ResolveActionParameter(shared, child, "forward_to", "data_dispatcher");
            const int size = XMLUtils::GetOptionalAttributeWithMax<int>("block_size", child, nullptr, 4,
                                                                        shared.mNumericConstants, INT32_MAX);
            if (size < 1)
                BRENVIK_THROW("[DATA DISPATCHER] block_size must be at least 1, not " + std::to_string(size));
            const auto check = XMLUtils::GetOptionalAttributeWithMax<uint8_t>(
                "check_value", child, nullptr, 1, shared.mNumericConstants, 255);
            blocks.push_back(DataBlock{id, size});
            checkValues.push_back(check);
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
}

IParameterController* DataDispatcher::ControllerOf(uint32_t paramId) const
{
    for (IParameterController* controller : mParamList)
    {
        if (controller->GetInterfaceParamId() == paramId)
            return controller;
    }
    return nullptr;
}

void DataDispatcher::UpdateViewFromModel(uint32_t paramId)
{
    // Our own writes come back here: a dispatch never starts a rebuild.
    if (mUpdating)
        return;
    mUpdating = true;
    const bool isMain = paramId == static_cast<uint32_t>(mMainParamId);
    if (isMain && mHasDataBlocks)
        Dispatch();
    else if (mHasDataBlocks && mBuildDataWhenChildrenChanged && ControllerOf(paramId) != nullptr)
        Rebuild();
    else if (isMain)
        Forward();
    mUpdating = false;
}

void DataDispatcher::Dispatch()
{
    const auto [data, count] = mParamList.front()->GetData();
    uint64_t position = 0;
    for (size_t i = 0; i < mBlocks.size(); ++i)
    {
        const DataBlock& block = mBlocks[i];
        const auto size = static_cast<uint64_t>(block.size);
        if (block.paramId != kGapParamId)
        {
            if (data == nullptr || position + size > count)
            {
                BRENVIK_LOG("parameters", kLogError, "DataDispatcher:", __LINE__, " [UpdateViewFromModel] ",
                            kDataDispatcherShortData);
                return;
            }
            IParameterController* destination = ControllerOf(block.paramId);
            if (size == 4)
            {
                float value = 0.0f;
                std::memcpy(&value, data + position, sizeof(value));
                if (mCheckValues[i] == 0 || destination->GetValue() != value)
                    destination->SetValue(false, value);
            }
            else if (size == 1)
            {
                destination->SetValue(true, static_cast<float>(data[position]) * 0.003921569f);
            }
            else
            {
                destination->SetData(data + position, static_cast<uint32_t>(size), false);
            }
        }
        position += size;
    }
}

void DataDispatcher::Rebuild()
{
    IParameterController* main = mParamList.front();
    const auto [current, count] = main->GetData();
    // Bytes no block writes (gaps, a tail) keep what the main data holds.
    std::vector<uint8_t> rebuilt(current != nullptr ? current : nullptr,
                                 current != nullptr ? current + count : nullptr);
    rebuilt.resize(count, 0);
    uint64_t position = 0;
    for (const DataBlock& block : mBlocks)
    {
        const auto size = static_cast<uint64_t>(block.size);
        if (block.paramId != kGapParamId)
        {
            if (position + size > count)
            {
                BRENVIK_LOG("parameters", kLogError, "DataDispatcher:", __LINE__,
                            " [UpdateViewWhenChildrenChange] ", kDataDispatcherShortData);
                break;
            }
            const IParameterController* destination = ControllerOf(block.paramId);
            if (size == 4)
            {
                const float value = destination->GetValue();
                std::memcpy(rebuilt.data() + position, &value, sizeof(value));
            }
            else if (size == 1)
            {
                const float value = std::clamp(destination->GetValue(), 0.0f, 1.0f);
                rebuilt[position] = static_cast<uint8_t>(std::lround(value * 255.0f));
            }
            else
            {
                const auto [bytes, length] = destination->GetData();
                if (bytes != nullptr)
                    std::memcpy(rebuilt.data() + position, bytes,
                                static_cast<size_t>(std::min(length, size)));
            }
        }
        position += size;
    }
    main->SetData(rebuilt.data(), static_cast<uint32_t>(rebuilt.size()), false);
}

void DataDispatcher::Forward()
{
    IParameterController* main = mParamList.front();
    IParameterController* destination = mParamList.back();
    if (destination->IsDiscrete())
    {
        const int32_t index = destination->GetDiscreteIndex();
        if (mIfDestEquals != -1.0f && mIfDestEquals != static_cast<float>(index))
            return;
        const int32_t source = main->GetDiscreteIndex() + static_cast<int32_t>(mDestOffset);
        if (source == index)
            return;
        const int32_t count = destination->GetItemCount();
        // One value (or none) leaves nothing to divide by.
        destination->SetValue(false,
                              count <= 1 ? 0.0f : static_cast<float>(source) / static_cast<float>(count - 1));
        return;
    }
    const float value = destination->GetValue();
    if (mIfDestEquals != -1.0f && mIfDestEquals != value)
        return;
    if (main->GetValue() == value)
        return;
    destination->SetValue(false, main->GetValue());
}

} // namespace Brenvik::JuceBrenvikLib
