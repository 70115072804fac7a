#pragma once

#include <pluginterfaces/base/funknown.h>

#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::Morv
{

// The product's controller: the plug-in's one VST 3 object as the factory's
// audio-module class creates it.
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

    // Every slot's editor is built by the product's builder, which knows the
    // product's widgets; each slot keeps its own. Throws std::bad_cast
    // without the wrapper's preset manager.
    WrapperLib::UIBuilderPtr MakeUIBuilder(int32_t slot, const std::string& text, juce::Component* root) override;

    // The product's behaviours of an actions file: "modmatrixinitializer"
    // and "polyconstrainer" (exact names); null for any other element, which
    // the core then reports as unknown. Their description errors pass on.
    std::unique_ptr<WrapperLib::IParamAction> CreateProductAction(const WrapperLib::SlotData& slotData,
                                                                  const XmlNode* element,
                                                                  WrapperLib::ActionsContext& context,
                                                                  std::function<uint32_t(std::string)> nameToId) override;
};

} // namespace Brenvik::Morv
