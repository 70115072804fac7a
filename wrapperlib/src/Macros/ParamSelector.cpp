/*
 * Builds the selector around a borrowed mapping manager, which has to outlive it because only a
 * reference is kept.
 */
#include "wrapperlib/src/Macros/ParamSelector.h"

#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Brenvik::WrapperLib
{

ParamSelector::ParamSelector(const std::string& name, ParamMappingMgr& mgr, SAttributes attributes)
    : SmartComponent(name), mMappingMgr(mgr), mAttributes(attributes)
{
    // Each signal is registered by the address of a member, so the names stay usable only while
    // this object lives.
    RegisterSignal("SetParamDefined", JuceBrenvikLib::e_void_int, &mSetParamDefined);
    RegisterSignal("SetAssociatedMacroDefined", JuceBrenvikLib::e_void_int, &mSetAssociatedMacroDefined);
    RegisterSignal("SetNbDiscretizationSteps", JuceBrenvikLib::e_void_int, &mSetNbDiscretizationSteps);
    RegisterSignal("SetBipolar", JuceBrenvikLib::e_void_int, &mSetBipolar);
    RegisterSignal("EnableClick", JuceBrenvikLib::e_void_int, &mEnableClick);
}

ParamSelector::~ParamSelector() = default;

} // namespace Brenvik::WrapperLib
