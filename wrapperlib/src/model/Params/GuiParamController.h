#pragma once

#include <cstdint>

#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class IParamManager;

// Binds one editor control to one parameter: it hears the changes that
// others make and leaves the manager when destroyed.
class GuiParamController : public IParamListener
{
public:
    GuiParamController(IParamManager* manager, uint32_t paramId);
    ~GuiParamController() override;

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override;

    // The parameter changed through another party.
    virtual void OnValueChanged(const ParamValue& value) = 0;
    virtual void OnValueChangedFromOrigin6(const ParamValue&) {}

    uint32_t GetParamId() const { return mParamId; }
    ParamSource GetOriginTag() const { return mOriginTag; }

protected:
    IParamManager* mParamManager;
    uint32_t mParamId;
    // The origin of this controller's own changes, given by the manager when
    // the derived controller registers.
    ParamSource mOriginTag = ParamSource::kUnregistered;
    // The widget's owning component, opaque here; handed to the editor
    // view's edit hooks.
    void* mWidget = nullptr;
};

} // namespace Brenvik::WrapperLib
