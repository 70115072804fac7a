#pragma once

#include <pluginterfaces/base/funknown.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/processor/WriteThroughs.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::Morv
{

// The product's controller: the plug-in's one VST 3 object as the factory's
// audio-module class creates it, with the product's editor installed.
class MorvController : public WrapperLib::BaseController
{
public:
    // The create function of the "Audio Module Class": the new controller's
    // IEditController with one reference, or null (logged) when construction
    // throws.
    static Steinberg::FUnknown* CreateInstance(void* context);

    MorvController();
    ~MorvController() override;

    // The dispersion amounts are the engine's own while a preset condition
    // is selected: it takes them from the condition's row.
    bool IsDerivedByEngine(uint32_t id) override;

    // What the engine writes through from a master, the plug-in's copies
    // of the targets follow, so that the host and the editor show what
    // plays: the master's value as the engine passes it on.
    void CollectLinkedChanges(int32_t slot, uint32_t id, std::vector<std::pair<uint32_t, float>>& out,
                              float value) override;

    // The sound's tail as the engine's own rule reads it from the values.
    std::optional<double> SoundTailSeconds() override;

    // The product's sections, first what a musician automates.
    int64_t HostOrderRank(const WrapperLib::ParamDescriptor& descriptor) const override;
    bool OffersForHostAutomation(const WrapperLib::ParamDescriptor& descriptor) const override;

    // The product's behaviours of an actions file: "modmatrixinitializer"
    // and "polyconstrainer" (exact names); null for any other element, which
    // the core then reports as unknown. Their description errors pass on.
    std::unique_ptr<WrapperLib::IParamAction>
    CreateProductAction(const WrapperLib::SlotData& slotData, const XmlNode* element,
                        WrapperLib::ActionsContext& context,
                        std::function<uint32_t(std::string)> nameToId) override;

private:
    struct WriteThroughTarget
    {
        uint32_t id;
        const Processor::ControlWriteThrough* control; // null: the master's value as it is
    };
    // Slot 0's masters and their targets, by parameter id, resolved once the
    // instrument's parameters are known.
    const std::unordered_map<uint32_t, std::vector<WriteThroughTarget>>& WriteThroughIds();

    std::unordered_map<uint32_t, std::vector<WriteThroughTarget>> mWriteThroughIds;
    // The names the panels bind, read from the view files at the first use.
    const std::vector<std::string>& PanelNames() const;
    mutable std::optional<std::vector<std::string>> mPanelNames;
    int32_t mWriteThroughInstrument = 0;
};

} // namespace Brenvik::Morv
