#pragma once

#include <functional>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Registers a slot without arguments that runs on the component while it
// still exists: a posted or late call after it has gone does nothing, and
// what the slot throws is logged, never passed on.
template <typename Self>
void RegisterGuardedSlot(Self& component, const char* name, std::function<void(Self&)> run)
{
    const juce::Component::SafePointer<Self> self(&component);
    component.RegisterSlot(name, e_void_void,
                           std::function<void()>(
                               [self, name, run]
                               {
                                   GuardCallback(name,
                                                 [&]
                                                 {
                                                     if (self != nullptr)
                                                         run(*self.getComponent());
                                                 });
                               }));
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
