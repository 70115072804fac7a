#pragma once

#include <cstdint>

#include "wrapperlib/src/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{

// A parameter behaviour declared in a slot's actions file: it watches
// parameters (or preset loads) and changes others in reply. The slot that
// built it owns it; its listener part unregisters it from every parameter
// when it is destroyed. Message thread.
class IParamAction : public IParamListener
{
public:
    ~IParamAction() override = default;
};

// Bounds how deep the changes behaviours make in reply to changes may nest
// on the message thread, so that behaviours that answer each other stop.
// A scope that finds the bound reached logs and is not entered.
class ActionNestingScope
{
public:
    static constexpr int32_t kMaxDepth = 16;

    explicit ActionNestingScope(uint32_t paramId);
    ~ActionNestingScope();
    ActionNestingScope(const ActionNestingScope&) = delete;
    ActionNestingScope& operator=(const ActionNestingScope&) = delete;

    bool Entered() const { return mEntered; }

private:
    bool mEntered;
};

} // namespace Brenvik::WrapperLib
