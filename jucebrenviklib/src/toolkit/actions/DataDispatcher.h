#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

// Keeps parameters consistent without a widget. In block mode the main
// parameter's data is split into consecutive blocks, each written to its
// destination parameter (and optionally rebuilt from them when one of them
// changes); in forward mode the main value is copied one way to a single
// destination. Message thread only.
class DataDispatcher : public IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr uint32_t kGapParamId = 0xFFFFFFFFu;

    struct DataBlock
    {
        // kGapParamId for bytes that belong to no parameter.
        uint32_t paramId = kGapParamId;
        int32_t size = 0;
    };

    struct ForwardSettings
    {
        // -1: always.
        float ifDestEquals = -1.0f;
        float destOffset = 0.0f;
    };

    // The main parameter is bound first, then every destination that is not
    // a gap, in block order.
    DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   int32_t mainParamId, bool hasDataBlocks, const std::vector<DataBlock>& blocks,
                   const std::vector<uint8_t>& checkValues, const ForwardSettings& forward,
                   bool buildDataWhenChildrenChanged);
    ~DataDispatcher() override;

    // Builds one from its "data_dispatcher" element (a const XmlNode*);
    // throws CException on any fault. The caller owns the result.
    static DataDispatcher* Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared);
    // Reads the "data_block" children of node into blocks and checkValues.
    static void GetDispatchDataBlocks(const XmlNode* node, DeclarativeUI::SShared& shared,
                                      std::vector<DataBlock>& blocks, std::vector<uint8_t>& checkValues);

    // A bound parameter changed.
    void UpdateViewFromModel(uint32_t paramId);

    void ParamChanged(uint32_t paramId) override { UpdateViewFromModel(paramId); }
    void ShowDisplayValue(uint32_t, float) override {}
    std::string GetWidgetValueText(uint32_t) override { return {}; }
    IParameterController* GetCurrentListController() override { return nullptr; }
    const std::vector<IParameterController*>& GetParamList() override { return mParamList; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    void Dispatch();
    void Rebuild();
    void Forward();
    IParameterController* ControllerOf(uint32_t paramId) const;

    int32_t mMainParamId = -1;
    bool mHasDataBlocks = false;
    std::vector<DataBlock> mBlocks;
    std::vector<uint8_t> mCheckValues;
    float mIfDestEquals = -1.0f;
    float mDestOffset = 0.0f;
    bool mBuildDataWhenChildrenChanged = false;
    bool mUpdating = false;
    std::vector<std::unique_ptr<IParameterController>> mControllers;
    std::vector<IParameterController*> mParamList;
};

} // namespace Brenvik::JuceBrenvikLib
