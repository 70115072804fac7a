#pragma once

#include <cstdint>
#include <memory>

#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"

namespace Brenvik::JuceBrenvikLib
{

// A builder of views that run without the plug-in: every bound widget gets
// a controller of the basic parameter table. Message thread only.
class BasicUIBuilder : public DeclarativeUI::UIBuilder
{
public:
    // root is not owned.
    explicit BasicUIBuilder(juce::Component* root) : UIBuilder(nullptr, nullptr, root, 0) {}

    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void* widget,
                                                                    IViewControlled* binding) override;
    // Does nothing to a controller of another kind.
    void RebindParameterController(IParameterController& controller, uint32_t paramId) override;
};

} // namespace Brenvik::JuceBrenvikLib
